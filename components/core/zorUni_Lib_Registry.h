#pragma once
// Single registry values read and written, keys listed and deleted, every failure turned into a default,
// a Boolean or an error code. Paths are relative to the root key (a leading backslash is allowed); the only
// root key is HKEY_CURRENT_USER, whose store is the user's settings file (SettingsStore). ExtraAccess is
// accepted for the callers' sake: there is a single view of the store, so it changes nothing.
#include "SettingsStore.h"
#include "WinRegistry.h"

#include <QString>
#include <QStringList>
#include <optional>

// Value := the text read, or Default when the key or value is missing, the value is empty or not a string.
void RegReadStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, const QString &Default,
                REGSAM ExtraAccess, QString &Value);
// The step of RegReadStr that opens the key and reads the value: True with Value := the text when a non-empty
// string value exists, else False with Value := empty text.
bool RegTryReadStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, REGSAM ExtraAccess, QString &Value);
// The integer read, or Default when the key or value is missing or the value is not an integer.
Integer RegReadInt(HKEY RootKey, const QString &KeyPath, const QString &ValueName, Integer Default, REGSAM ExtraAccess);
// Creates the key and its parents as needed; ERROR_SUCCESS (0) or the error code.
Integer RegWriteStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, const QString &Value,
                    REGSAM ExtraAccess);
// Creates the key and its parents as needed; True when written.
bool RegWriteInt(HKEY RootKey, const QString &KeyPath, const QString &ValueName, Integer Value, REGSAM ExtraAccess);
// Deletes the key with all its subkeys and values; False when there was no such key or it could not be
// deleted (the root never is).
bool RegDeleteKeyTree(HKEY RootKey, const QString &KeyPath);
// The names of the key's direct subkeys (ordered without case), empty for a key without any, nothing for a
// missing key.
std::optional<QStringList> RegGetSubKeyNames(HKEY RootKey, const QString &KeyPath);

// Values written together by Commit: all of them or none, even when the process is ended during the write.
// Creates the keys and their parents as needed.
class TRegTransaction {
public:
    explicit TRegTransaction(HKEY RootKey) : FRootKey(RootKey) {}
    void WriteInt(const QString &KeyPath, const QString &ValueName, Integer Value);
    void WriteStr(const QString &KeyPath, const QString &ValueName, const QString &Value);
    // ERROR_SUCCESS (0) or the error code, with nothing written.
    Integer Commit() const;

private:
    HKEY FRootKey;
    QList<SettingsStore::Write> FWrites;
};

// 0 when the store of RootKey can be read (also when it holds nothing yet), else the errno that keeps it from being
// read, and every write from replacing it.
int RegStoreReadError(HKEY RootKey);
// The file that holds the store of RootKey; empty for a root without one.
QString RegStoreFile(HKEY RootKey);
