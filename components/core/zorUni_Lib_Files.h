#pragma once
// Reading whole files, folder tests, text bytes with a UTF-8 mark, file lists under name masks, item ID lists and
// key=value lists.
#include "WinTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Files.
// MaxBytes bytes at most (an even count) as UTF-16 code units; no byte-order mark handling. A file of 4 GB or more is
// read up to MaxBytes, or up to 100 MiB when MaxBytes is 0; a smaller file with MaxBytes 0 gives an empty S.
bool LoadFileToStrW(QString &S, const QString &FileName, Cardinal MaxBytes);
// The same for bytes; IsMore tells that the file holds more than was read (nothing is read for a negative MaxBytes).
bool LoadFileToStrA(QByteArray &Bytes, const QString &FileName, Integer MaxBytes, bool *IsMore = nullptr);
bool FolderExists(const QString &Path);
// More than 2 bytes beginning with the UTF-8 mark are UTF-8 without it; anything else is in the locale's encoding.
void DecodeTextBytes(const QByteArray &Bytes, QString &S);

// File lists.
enum : Integer { fmFilesAndFolders = 0, fmFoldersOnly = 1, fmFilesOnly = 2 }; // Mode
enum : Cardinal { fpLastWriteTime = 1, fpReadOnly = 2 };                      // Prefixes
// Appends the full paths (Folder with a trailing "/" + name) of the folder's files and subfolders whose names match
// the ";"-separated masks, files first, each group sorted by name. An empty mask lists nothing of its kind.
// Recursive goes into the matching subfolders (never into symbolic links, never twice into one folder). MaxCount
// above 0 ends the whole listing once List holds that many entries. Prefixes put the last-write time (the 8 bytes of
// a FILETIME as 4 UTF-16 code units) and, in front of that, "1" or "0" for read-only before each path. Names are
// always tested by the mask engine, so UseMasks has nothing left to change.
void FindFilesToList(QStringList &List, const QString &Folder, const QString &FileMask, const QString &FolderMask,
                     Integer Mode, bool Recursive, bool UseMasks, Integer MaxCount, Cardinal Prefixes = 0);

// Item ID lists. An item is a 16-bit little-endian byte count (the count included) and one name of a path, in the
// file system's encoding; a zero count ends the list. The empty list (only the end mark) is the root folder "/".
// Every routine checks the counts against the bytes it is given: a list whose items run past its end is damaged.
using TPidlArr = QList<QByteArray>;

inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

inline constexpr DWORD SFGAO_LINK = 0x00010000;
inline constexpr DWORD SFGAO_READONLY = 0x00040000;
inline constexpr DWORD SFGAO_HIDDEN = 0x00080000;
inline constexpr DWORD SFGAO_STREAM = 0x00400000;
inline constexpr DWORD SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr DWORD SFGAO_FOLDER = 0x20000000;
inline constexpr DWORD SFGAO_FILESYSTEM = 0x40000000;

QByteArray PathToPidl(const QString &Path);                 // the list of an absolute path; empty for a relative one
Integer NextItemId(const QByteArray &Pidl, Integer Offset); // offset of the next item; -1 at the end or when damaged
Integer PidlSize(const QByteArray &Pidl);                   // bytes with the end mark; 0 when damaged
Integer PidlItemCount(const QByteArray &Pidl);              // 0 when damaged
QByteArray CopyPidl(const QByteArray &Pidl);                // the list up to its end mark; empty when damaged
QByteArray JoinPidls(const QByteArray &P, const QByteArray &Q, Integer SkipItems); // P less SkipItems items, then Q
bool SplitLastItem(QByteArray &Pidl, QByteArray &Last);
// A block of the shell's item-list layout (count, offset of the parent list, offsets of the item lists) to absolute
// lists; False for an empty or damaged block.
bool CidaToPidlArr(const QByteArray &Cida, TPidlArr &Pidls);
// Attributes (in: the wanted SFGAO bits, out: those of them the item has); False when the item does not exist.
bool GetPidlAttributes(const QByteArray &Pidl, DWORD &Attributes);
// Mode 0: the full path with SHGDN_FORPARSING, else the item's own name; Mode 1: the names from the root joined by
// "/", up to the first item that is no folder; Mode 2: the same behind the root "/". Empty for a damaged list.
void PidlToDisplayName(const QByteArray &Pidl, DWORD Flags, Integer Mode, QString &Name);
void PidlsToStrings(const TPidlArr &Pidls, QStringList &Strings);

// Key=value lists: the value of the first item (up to the next Sep) whose trimmed key equals Key ignoring case.
// Unless KeepRaw the value is trimmed and loses enclosing double quotes. PPos, when given, is where the search
// starts (1-based) and receives the position behind the item found; it stays when none is found.
void GetKeyValueFromList(const QString &List, const QString &Key, bool UseEscapes, QChar Sep, bool KeepRaw,
                         Integer *PPos, QString &Value);
