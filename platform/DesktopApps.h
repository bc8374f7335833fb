#pragma once
// What the desktop knows about the applications that open files.
#include <QString>

// False only when the desktop's type lookup answers that no application opens files of FileName's type. When it
// names one, or cannot be asked, the result is True and the opener itself decides.
bool DesktopHasApplicationFor(const QString &FileName);
