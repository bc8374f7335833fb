#pragma once
// What the desktop knows about the applications that open files.
#include <QString>

// No more desktop entries are listed, or read, for one answer.
inline constexpr int MaxDesktopEntriesRead = 10000;

// Whether an application of the desktop opens files of the type MimeType (by any of its names, in any case), from
// the freedesktop records that the desktop's own type lookup reads. The folders count in their order: the user's
// configuration, the system's, then the applications/ folders of the user's and the system's data. A list of them
// may name an installed application as the type's default (mimeapps.list, the lists of the desktops in
// XDG_CURRENT_DESKTOP, defaults.list). Otherwise an installed application (at any depth of applications/; the
// first file of an id hides the others) counts when its entry lists the type or a mimeapps.list adds it, unless a
// mimeapps.list of its folder or one before it removes it: only files named mimeapps.list add or remove. An entry
// whose TryExec program is missing is not installed. Read here and at once: the lookup program starts some fifty
// others for an answer, seconds on a busy machine. Each file is read up to MaxDesktopEntrySize, and at most
// MaxDesktopEntriesRead desktop entries are listed.
bool DesktopHasApplicationFor(const QString &MimeType);
