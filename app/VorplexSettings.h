#pragma once
// The program's values in the current user's settings: the settings key and, through SubKey, the keys below
// it. SubKey is appended to the key path as it is: empty for the settings key itself, or "\Templates\" + name.
#include "zorUni_Lib_Registry.h"

#include <QString>
#include <QStringList>
#include <optional>

inline const QString SettingsKey = QStringLiteral("Software\\Zorvane\\Vorplex");

// Default when the key or value is missing or holds no integer.
Integer ReadSettingInt(const QString &Name, Integer Default, const QString &SubKey = QString());
// Default when the value cannot be read (missing, empty, or not a string).
QString ReadSettingStr(const QString &Name, const QString &Default, const QString &SubKey = QString());
// Create the key when needed; False when it could not be created or written.
bool WriteSettingInt(const QString &Name, Integer Value, const QString &SubKey = QString());
bool WriteSettingStr(const QString &Name, const QString &Value, const QString &SubKey = QString());
// Deletes the key with everything below it; False when it was not there or could not be deleted.
bool DeleteSettingsKey(const QString &SubKey);
// The names of the key's direct subkeys; nothing when the key is missing.
std::optional<QStringList> GetSettingsSubKeyNames(const QString &SubKey);

// Settings values written together by Commit: all of them or none.
class TSettingsWrites {
public:
    void WriteInt(const QString &Name, Integer Value, const QString &SubKey = QString());
    void WriteStr(const QString &Name, const QString &Value, const QString &SubKey = QString());
    // False when nothing could be written.
    bool Commit() const;

private:
    TRegTransaction FWrites{HKEY_CURRENT_USER};
};

// 0 when the settings can be read, else the errno that keeps their file from being read (and replaced).
int SettingsReadError();
// The file that holds the settings.
QString SettingsFile();
