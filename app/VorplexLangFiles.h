#pragma once
// Files kept per language beside the program: "<Base> (<code>)<Tail>" for the chosen language, then
// "<Base> (en)<Tail>", then "<Base><Tail>".
#include <QStringList>

// The names to look for, in that order. The chosen language (CurLangCode) is left out when it is empty or
// could lead out of Base's folder, since it comes from the settings.
QStringList LanguageFileNames(const QString &Base, const QString &Tail);
