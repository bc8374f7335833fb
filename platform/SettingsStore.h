#pragma once
// The per-user settings store that stands in for the current user's registry: keys and subkeys addressed
// by "\"-separated paths, values that are either a string or a 32-bit integer, names compared without case.
//
// It lives in one text file, $XDG_CONFIG_HOME/vorplex/settings.txt (default ~/.config/vorplex/settings.txt).
// Every write locks the file's folder, re-reads the file, applies its change and replaces the file durably
// (a temporary file made afresh beside it, fsync, rename, fsync of the folder) before it returns, so a process
// may end right after a write and two processes writing at once lose nothing; the temporary of a write that was
// ended goes with the next write. Reads take no lock: a rename never shows half a file. The last parse is kept
// with the bytes it came from, so that a read or write of a file that still holds them (also the one this
// process wrote last) parses nothing.
// A settings file that is a symbolic link stays one: the write replaces the file the link points to.
//
// Format, one entry a line (UTF-8, each line ends with a newline):
//     key "PATH"                      a key without values or subkeys
//     int "PATH" "NAME" -12           a 32-bit integer value
//     str "PATH" "NAME" "TEXT"        a string value
// Inside quotes \\ \" \n \r \t and \uXXXX (one UTF-16 code unit) are escapes; a PATH separates its keys with
// \\ (a key name never holds a backslash, a value name may) and holds at most MaxKeyDepth keys and
// MaxKeyPathLength characters; the empty PATH is the root key, which holds values too. Lines starting with #
// are comments.
// A last line without its newline (as some editors save) is read like any other. A damaged file keeps every
// line that can still be read; a line that cannot is ignored and carried into the next write as a "#? "
// comment, so what a person typed is not thrown away; comments and such lines are carried only up to
// MaxKeptBytes, so a file of rubbish cannot grow with each write. A file that cannot be read at all (also one
// larger than MaxFileSize) makes reads give defaults and writes fail, so it is never replaced; a write whose file
// would be larger than that fails too, and so does every write to a file the user made read-only (no write
// permission for anyone), as for the INI files.
#include "WinTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

class SettingsStore {
public:
    enum class ValueType { String, Integer };
    struct Value {
        ValueType Type = ValueType::String;
        QString Text;       // when Type is String
        Integer Number = 0; // when Type is Integer
    };

    // One value of a write made of several.
    struct Write {
        QString KeyPath;
        QString ValueName;
        Value Data;
    };

    // Comments and unreadable lines beyond this many bytes are dropped at the next write.
    static constexpr qsizetype MaxKeptBytes = 64 * 1024;
    // Larger files were not written by the store; they are left alone rather than read into memory.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // A key path of more keys or characters is invalid, also on a line of the file, which is then damaged.
    static constexpr qsizetype MaxKeyDepth = 64;
    static constexpr qsizetype MaxKeyPathLength = 8192;
    // Keys and values in all: a line of the file past them is damaged, and a write past them fails.
    static constexpr qsizetype MaxEntries = 65536;

    explicit SettingsStore(QString filePath);

    // The current user's store; the folder is looked up at each call, so a changed XDG_CONFIG_HOME counts.
    static SettingsStore CurrentUser();
    static QString CurrentUserFilePath();

    const QString &FilePath() const { return FFilePath; }

    // Reads: a missing key, a missing value, an invalid path or an unreadable file give nothing.
    std::optional<Value> ReadValue(const QString &keyPath, const QString &valueName) const;
    bool KeyExists(const QString &keyPath) const;
    // The names of the key's direct subkeys, ordered without case; nothing when the key is missing.
    std::optional<QStringList> SubKeyNames(const QString &keyPath) const;

    // Writes create the key and its parents as needed and return ERROR_SUCCESS or a registry error code:
    // ERROR_ACCESS_DENIED for a file that cannot be read or is read-only, ERROR_FILE_TOO_LARGE for one that is
    // or would become larger than MaxFileSize or hold more than MaxEntries, ERROR_DISK_FULL when the disk or the
    // user's quota is full.
    // A name keeps the case it was first written with.
    Integer WriteString(const QString &keyPath, const QString &valueName, const QString &text);
    Integer WriteInteger(const QString &keyPath, const QString &valueName, Integer number);
    // Deletes the key with all its subkeys and values: ERROR_FILE_NOT_FOUND when it does not exist,
    // ERROR_ACCESS_DENIED for the root.
    Integer DeleteKeyTree(const QString &keyPath);
    // Writes all values in one replacement of the file: a process ended at any moment leaves all of them or
    // none. ERROR_INVALID_PARAMETER, and nothing written, when a path is invalid.
    Integer WriteValues(const QList<Write> &writes);

    // 0 when the file can be read or does not exist yet; else the errno that keeps it from being read (and
    // every write from replacing it).
    int ReadError() const;

private:
    QString FFilePath;
};
