#pragma once
// The icons that stand for a file or a folder: a small and a large icon handle, and the icon location (icon file
// and index) that can be stored and given to ExtractIconFromFile later for the same icon.
//
// A file's type and its icon come from the MIME database and the desktop's icon theme; a location is an icon
// file's path or a theme icon's name, with index 0 (zorUni_Lib_Images.h). A shortcut is a desktop entry file
// (".desktop", its Icon= entry) or a symbolic link (its target); a folder names an icon of its own in its
// ".directory" file. The system's generic file and folder icons are drawn when the theme has none.
//
// Every icon handle handed out here, including those that the callbacks return through these routines, belongs
// to the caller, who destroys it. A size is an icon's edge in pixels: 16 or less asks for the small icon
// (16 x 16), more for the large one (32 x 32); 0 or less means that icon is not wanted. Nothing raises: what
// cannot be read or found yields empty text or a 0 icon, and the lookup goes on with its next step.
#include "WinIcons.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What LookupAssocIcon found for an extension, and so where GetFileIcons takes the icon from.
using TAssocIconCode = Byte;
inline constexpr TAssocIconCode aicNoClass = 0;        // the extension has no type: the location of all files
inline constexpr TAssocIconCode aicNoIconInfo = 1;     // no extension: the generic file icon's location
inline constexpr TAssocIconCode aicShortcut = 2;       // a shortcut: its icon location or target
inline constexpr TAssocIconCode aicPif = 3;            // handled as a shortcut; no file type gives it here
inline constexpr TAssocIconCode aicOwnIconDefault = 4; // the icon value names the file itself ("%1")
inline constexpr TAssocIconCode aicOwnIcon = 5;        // the type has no icon: the file's own icon
inline constexpr TAssocIconCode aicLocation = 6;       // IconFile and IconIndex hold the icon location
inline constexpr TAssocIconCode aicResourceRef = 7;    // a resource reference "@{...}": the file's own icon

// A host's icon for a file (IsFile) or a folder: a new handle that the caller of GetFileIcons then owns, or 0.
using TFileIconProc = std::function<HICON(bool IsFile, const QString &FileName, Integer Size)>;

// Fills SmallIcon at SmallSize and LargeIcon at LargeSize (each only when its size is above 0; both start as 0)
// and the icon location (IconFile empty and IconIndex 0 when none is found). Always True: the caller judges the
// outcome by the two handles.
//   A folder (IsFile False) with an icon in its ".directory" gets the shell's icons (GetShellIcon) and that
// folder as its location; then, for an icon still missing, DefaultIconProc and the folder icon, the folder
// icon first with UseOSIconFirst, each after ExtensionIconProc; the callbacks are given IsFile False.
//   A file: its own icon when UseOwnIcon, a shortcut's icon when it is a symbolic link, else by LookupAssocIcon
// of its extension. For an icon still missing: ExtensionIconProc, then DefaultIconProc and GetGenericFileIcon,
// the latter first with UseOSIconFirst. ResolveLinks takes a shortcut's icon from its icon location or target
// rather than the shell's icon of the shortcut file.
bool GetFileIcons(bool IsFile, const QString &Path, Integer SmallSize, Integer LargeSize, HICON &SmallIcon,
                  HICON &LargeIcon, QString &IconFile, Integer &IconIndex, bool ResolveLinks, bool UseOSIconFirst,
                  const TFileIconProc &ExtensionIconProc, const TFileIconProc &DefaultIconProc, bool UseOwnIcon);

// The shell's icon of the item an item ID list names (zorUni_Lib_Files.h); 0 for a damaged list or an item
// that does not exist.
HICON GetPidlIcon(const QByteArray &Pidl, Integer Size);

// The icon of the type that files with the extension Ext (".txt"; "*" for the class of all files) have in the
// MIME database. An empty Ext or "." gives aicNoIconInfo, an extension of no type aicNoClass. A type with an icon
// in the theme gives that icon's name as the location (aicLocation); one without, aicOwnIcon; a desktop entry
// names its own icon, so ".desktop" gives aicShortcut. IconFile and IconIndex are set only with aicLocation and
// aicResourceRef.
TAssocIconCode LookupAssocIcon(const QString &Ext, QString &IconFile, Integer &IconIndex);

// Judges an icon value found for Ext: an empty value or "%1" (quoted or not) gives aicShortcut for ".desktop",
// else DefaultCode; a value that begins with "@{" is IconFile (index 0), aicResourceRef; any other is split into
// IconFile and IconIndex (SplitIconLocation), "%Name%" in IconFile expanded, aicLocation.
TAssocIconCode ClassifyIconValue(const QString &Value, TAssocIconCode DefaultCode, const QString &Ext,
                                 QString &IconFile, Integer &IconIndex);

// The shell's icon of a path: a folder's own icon (its ".directory"), else the folder icon; the theme's icon of a
// file's type. With ResolveLinks a shortcut gives the icon at its icon location, else at its target (or the
// shell's icon of the target), before the shell's icon of the shortcut file itself. 0 for a path that does not
// exist.
HICON GetShellIcon(const QString &Path, Integer Size, bool ResolveLinks);

// The system's own file icon: GenericFileIconName's (index 0); never 0 for a size above 0.
HICON GetShell32Icon(Integer Size);
// The generic file icon: for a name with an extension (HasExt) the icon of the class of all files when the theme
// has one, else GetShell32Icon.
HICON GetGenericFileIcon(Integer Size, bool HasExt);

// True when the folder's ".directory" file names an icon (DesktopIniHasIcon).
bool FolderHasDesktopIniIcon(const QString &Folder);
// True when the file exists and its [Desktop Entry] group has a usable Icon= entry.
bool DesktopIniHasIcon(const QString &IniFile);
