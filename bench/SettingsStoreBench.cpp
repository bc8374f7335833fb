// Start-up reads about twenty settings one by one, each from the file afresh: this prints what that costs
// with a store of realistic size (the settings and a few dozen templates) and what one durable write costs.
#include "SettingsStore.h"
#include "WinRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

int main()
{
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    SettingsStore store = SettingsStore::CurrentUser();
    const QString key = "Software\\Zorvane\\Vorplex";
    const QStringList names = {"PauseBefore", "Time", "Priority", "ClassPriority", "Rhythm", "Threads"};

    using Clock = std::chrono::steady_clock;
    const auto writeStart = Clock::now();
    int writes = 0;
    for (int t = 0; t < 40; ++t)
        for (const QString &name : names) {
            store.WriteInteger(key + "\\Templates\\Template " + QString::number(t), name, t);
            ++writes;
        }
    for (const QString &name : names)
        store.WriteInteger(key, name, 1);
    store.WriteString(key, "Place", "1:1920x1080,100,100,640,480,0;2560x1440,200,200,640,480,0");
    const double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - writeStart).count();

    constexpr int Rounds = 200;
    const auto readStart = Clock::now();
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < 20; ++i)
            store.ReadValue(key, names[i % names.size()]);
        store.SubKeyNames(key + "\\Templates");
    }
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count() / Rounds;

    std::printf("store file: %lld bytes\n", QFile(store.FilePath()).size());
    std::printf("start-up reads (20 values + template list): %.3f ms\n", readMs);
    std::printf("one durable write: %.3f ms\n", writeMs / (writes + names.size() + 1));
    return 0;
}
