/*
 * Maps the registry-style calls onto the user's settings store. A call with a root other than
 * HKEY_CURRENT_USER is answered without touching the store, and every other call goes to
 * SettingsStore::CurrentUser(). TRegTransaction only collects writes and hands them all to the
 * store in one call on Commit.
 */
#include "zorUni_Lib_Registry.h"

void RegReadStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, const QString &Default,
                REGSAM ExtraAccess, QString &Value)
{
    if (!RegTryReadStr(RootKey, KeyPath, ValueName, ExtraAccess, Value))
        Value = Default;
}

bool RegTryReadStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, REGSAM, QString &Value)
{
    // Value is cleared first, so every False result leaves it empty.
    Value.clear();
    if (RootKey != HKEY_CURRENT_USER)
        return false;
    const std::optional<SettingsStore::Value> stored = SettingsStore::CurrentUser().ReadValue(KeyPath, ValueName);
    // An empty text is stored without data and so counts as unreadable, like a value of another type.
    if (!stored || stored->Type != SettingsStore::ValueType::String || stored->Text.isEmpty())
        return false;
    Value = stored->Text;
    return true;
}

Integer RegReadInt(HKEY RootKey, const QString &KeyPath, const QString &ValueName, Integer Default, REGSAM)
{
    if (RootKey != HKEY_CURRENT_USER)
        return Default;
    const std::optional<SettingsStore::Value> stored = SettingsStore::CurrentUser().ReadValue(KeyPath, ValueName);
    if (!stored || stored->Type != SettingsStore::ValueType::Integer)
        return Default;
    return stored->Number;
}

Integer RegWriteStr(HKEY RootKey, const QString &KeyPath, const QString &ValueName, const QString &Value, REGSAM)
{
    // Other roots give ERROR_INVALID_HANDLE, the same code Commit returns for them.
    if (RootKey != HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    return SettingsStore::CurrentUser().WriteString(KeyPath, ValueName, Value);
}

bool RegWriteInt(HKEY RootKey, const QString &KeyPath, const QString &ValueName, Integer Value, REGSAM)
{
    // The store's error code is dropped; only success turns into True.
    return RootKey == HKEY_CURRENT_USER &&
           SettingsStore::CurrentUser().WriteInteger(KeyPath, ValueName, Value) == ERROR_SUCCESS;
}

bool RegDeleteKeyTree(HKEY RootKey, const QString &KeyPath)
{
    return RootKey == HKEY_CURRENT_USER && SettingsStore::CurrentUser().DeleteKeyTree(KeyPath) == ERROR_SUCCESS;
}

std::optional<QStringList> RegGetSubKeyNames(HKEY RootKey, const QString &KeyPath)
{
    if (RootKey != HKEY_CURRENT_USER)
        return std::nullopt;
    return SettingsStore::CurrentUser().SubKeyNames(KeyPath);
}

void TRegTransaction::WriteInt(const QString &KeyPath, const QString &ValueName, Integer Value)
{
    // Writes are only queued and reach the store on Commit; a second write of the same value is
    // appended, not merged.
    FWrites.append({KeyPath, ValueName, {SettingsStore::ValueType::Integer, QString(), Value}});
}

void TRegTransaction::WriteStr(const QString &KeyPath, const QString &ValueName, const QString &Value)
{
    FWrites.append({KeyPath, ValueName, {SettingsStore::ValueType::String, Value, 0}});
}

Integer TRegTransaction::Commit() const
{
    if (FRootKey != HKEY_CURRENT_USER)
        return ERROR_INVALID_HANDLE;
    // Commit leaves FWrites as it is, so a second Commit writes the same values again.
    return SettingsStore::CurrentUser().WriteValues(FWrites);
}

int RegStoreReadError(HKEY RootKey)
{
    // Roots without a store report 0, as if readable.
    return RootKey == HKEY_CURRENT_USER ? SettingsStore::CurrentUser().ReadError() : 0;
}

QString RegStoreFile(HKEY RootKey)
{
    return RootKey == HKEY_CURRENT_USER ? SettingsStore::CurrentUserFilePath() : QString();
}
