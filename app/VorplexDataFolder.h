#pragma once
// Where the program's data (Langs/, Docs/, the licence texts) lies: beside the program, as in the build tree
// or an unpacked copy, else in share/vorplex/ of the prefix the program is installed in.
#include <QString>

// The folder, with a trailing "/": the program's own folder when it holds any of the data or when no
// installed data folder exists; else the installed one.
QString GetDataFolder();
