#pragma once
// An icon theme that a test writes into a folder of its own and makes the application's theme while it lives:
// each icon a solid colour, in a 16- and a 32-pixel size. Without icons, no theme is found at all.
#include "IconResources.h"
#include "ScopedOverride.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace icontest {

class TestIconTheme {
public:
    explicit TestIconTheme(const QMap<QString, QRgb> &Icons)
    {
        const QDir root(folder.path());
        root.mkpath("vtheme/16");
        root.mkpath("vtheme/32");
        Put("vtheme/index.theme", "[Icon Theme]\nName=vtheme\nDirectories=16,32\n\n[16]\nSize=16\nType=Fixed\n\n"
                                  "[32]\nSize=32\nType=Fixed\n");
        for (auto it = Icons.begin(); it != Icons.end(); ++it) {
            Put(QStringLiteral("vtheme/16/%1.png").arg(it.key()), SolidPng(16, 16, it.value()));
            Put(QStringLiteral("vtheme/32/%1.png").arg(it.key()), SolidPng(32, 32, it.value()));
        }
        paths.emplace(QIcon::themeSearchPaths(), QIcon::setThemeSearchPaths,
                      QStringList{Icons.isEmpty() ? root.filePath("nowhere") : root.path()});
        name.emplace(QIcon::themeName(), QIcon::setThemeName, QStringLiteral("vtheme"));
    }
    TestIconTheme(const TestIconTheme &) = delete;
    TestIconTheme &operator=(const TestIconTheme &) = delete;

private:
    void Put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(QDir(folder.path()).filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QTemporaryDir folder;
    std::optional<ScopedSetting<QStringList>> paths;
    std::optional<ScopedSetting<QString>> name;
};

} // namespace icontest
