#pragma once
// Desktop entry files, where the freedesktop desktops keep the icon of a launcher or link (a ".desktop" file,
// the shortcut of these desktops) and the icon a folder gives itself (its ".directory" file).
#include <QString>

// The file inside a folder that gives the folder an icon of its own.
inline const QString FolderEntryFileName = QStringLiteral(".directory");
// The extension of a shortcut file.
inline const QString DesktopEntryExt = QStringLiteral(".desktop");

// The group of a desktop entry file that describes the entry.
inline const QString DesktopEntryGroup = QStringLiteral("Desktop Entry");

// Larger files are no desktop entries: nothing of them is read.
inline constexpr qint64 MaxDesktopEntrySize = 1024 * 1024;

// The Icon= value of the file's [Desktop Entry] group as an icon location: a theme icon's name (no "/") as it
// stands, a path made absolute against the file's folder. The file is UTF-8 text in lines; "#" begins a comment,
// "[name]" a group, "Key=Value" a key (blanks around "=" do not count, names keep their case, the first key of
// a name counts; "\s", "\t", "\n", "\r" and "\\" in the value stand for their characters). Empty when the file
// is missing, no regular file or larger than MaxDesktopEntrySize, when it has no such group or key, and when
// the value holds a control character or is longer than a path can be.
QString ReadDesktopEntryIcon(const QString &FileName);

// The value of Key in the first group named Group of a text in that format (a desktop entry, a mimeapps.list),
// escapes resolved; empty when there is none.
QString DesktopEntryValue(const QString &Text, const QString &Group, const QString &Key);

// The text of a desktop entry file read as ReadDesktopEntryIcon reads it; empty for one it does not read.
QString ReadDesktopEntryText(const QString &FileName);
