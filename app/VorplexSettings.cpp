// The program's keys in the settings store and their one-write groups.
#include "VorplexSettings.h"

#include "zorUni_Lib_Registry.h"

namespace {
// SubKey is appended with no separator of its own, so it must bring its leading backslash; an
// empty SubKey names the settings key itself.
QString KeyPath(const QString &SubKey) { return SettingsKey + SubKey; }
} // namespace

Integer ReadSettingInt(const QString &Name, Integer Default, const QString &SubKey)
{
    // Every access goes to the current user's hive through the 64-bit registry view, so 32-bit and
    // 64-bit builds read and write the same key.
    return RegReadInt(HKEY_CURRENT_USER, KeyPath(SubKey), Name, Default, KEY_WOW64_64KEY);
}

QString ReadSettingStr(const QString &Name, const QString &Default, const QString &SubKey)
{
    QString Value;
    RegReadStr(HKEY_CURRENT_USER, KeyPath(SubKey), Name, Default, KEY_WOW64_64KEY, Value);
    return Value;
}

bool WriteSettingInt(const QString &Name, Integer Value, const QString &SubKey)
{
    return RegWriteInt(HKEY_CURRENT_USER, KeyPath(SubKey), Name, Value, KEY_WOW64_64KEY);
}

bool WriteSettingStr(const QString &Name, const QString &Value, const QString &SubKey)
{
    // RegWriteStr reports an error code, and only ERROR_SUCCESS counts as written.
    return RegWriteStr(HKEY_CURRENT_USER, KeyPath(SubKey), Name, Value, KEY_WOW64_64KEY) == ERROR_SUCCESS;
}

bool DeleteSettingsKey(const QString &SubKey) { return RegDeleteKeyTree(HKEY_CURRENT_USER, KeyPath(SubKey)); }

std::optional<QStringList> GetSettingsSubKeyNames(const QString &SubKey)
{
    return RegGetSubKeyNames(HKEY_CURRENT_USER, KeyPath(SubKey));
}

void TSettingsWrites::WriteInt(const QString &Name, Integer Value, const QString &SubKey)
{
    // The value is only added to the transaction here; the store is unchanged until Commit.
    FWrites.WriteInt(KeyPath(SubKey), Name, Value);
}

void TSettingsWrites::WriteStr(const QString &Name, const QString &Value, const QString &SubKey)
{
    FWrites.WriteStr(KeyPath(SubKey), Name, Value);
}

// The transaction's result is an error code, and only ERROR_SUCCESS gives True.
bool TSettingsWrites::Commit() const { return FWrites.Commit() == ERROR_SUCCESS; }

int SettingsReadError() { return RegStoreReadError(HKEY_CURRENT_USER); }

QString SettingsFile() { return RegStoreFile(HKEY_CURRENT_USER); }
