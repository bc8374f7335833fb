#pragma once
// The per-user settings store that stands in for the current user's registry: keys and subkeys addressed
// by "\"-separated paths, values that are either a string or a 32-bit integer, names compared without case.
//
// It lives in one text file, $XDG_CONFIG_HOME/vorplex/settings.txt (default ~/.config/vorplex/settings.txt).
// Every write takes a lock, re-reads the file, applies its change and replaces the file durably (temporary
// file, fsync, rename, fsync of the folder) before it returns, so a process may end right after a write and
// two processes writing at once lose nothing. Reads take no lock: a rename never shows half a file.
//
// Format, one entry a line (UTF-8, each line ends with a newline):
//     key "PATH"                      a key without values or subkeys
//     int "PATH" "NAME" -12           a 32-bit integer value
//     str "PATH" "NAME" "TEXT"        a string value
// Inside quotes \\ \" \n \r \t and \uXXXX (one UTF-16 code unit) are escapes; a PATH separates its keys with
// \\ (a key name never holds a backslash, a value name may). Lines starting with # are comments.
// A damaged file keeps every line that can still be read; a line that cannot (including a last line cut off
// before its newline) is ignored and carried into the next write as a "#? " comment, so nothing a person
// typed is thrown away. A file that cannot be read at all makes reads give defaults and writes fail, so it is
// never replaced.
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

    // Writes create the key and its parents as needed and return ERROR_SUCCESS or a registry error code.
    // A name keeps the case it was first written with.
    Integer WriteString(const QString &keyPath, const QString &valueName, const QString &text);
    Integer WriteInteger(const QString &keyPath, const QString &valueName, Integer number);
    // Deletes the key with all its subkeys and values: ERROR_FILE_NOT_FOUND when it does not exist,
    // ERROR_ACCESS_DENIED for the root.
    Integer DeleteKeyTree(const QString &keyPath);

private:
    Integer WriteValue(const QString &keyPath, const QString &valueName, const Value &value);

    QString FFilePath;
};
