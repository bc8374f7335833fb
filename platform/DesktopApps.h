#pragma once
// What the desktop knows about the applications that open files.
#include <QString>

// No more desktop entries are read for one answer.
inline constexpr int MaxDesktopEntriesRead = 10000;

// Whether an application of the desktop opens files of the type MimeType (by any of its names), from the freedesktop
// records that the desktop's own type lookup reads: an installed application (in applications/ of the user's and
// the system's data folders, at any depth; the user's hides the system's of the same id) whose desktop entry lists
// the type, unless a mimeapps.list removes that association, or one that a mimeapps.list or defaults.list names as
// the type's default or adds for it (also the lists of the desktops in XDG_CURRENT_DESKTOP). Read here and at once:
// the lookup program starts some fifty others for an answer, seconds on a busy machine. Each file is read up to
// MaxDesktopEntrySize, and at most MaxDesktopEntriesRead desktop entries.
bool DesktopHasApplicationFor(const QString &MimeType);
