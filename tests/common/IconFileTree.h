#pragma once
// A temporary folder that tests fill with files, folders and icon files.
#include "IconResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class IconFileTree : public testing::Test {
protected:
    QString Path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
    QString Folder(const QString &name) const
    {
        QDir().mkpath(Path(name));
        return Path(name);
    }
    // An icon file with one 32 x 32 image of one colour.
    QString Ico(const QString &name, QRgb colour) const
    {
        icontest::Entry image;
        image.Data = icontest::SolidDib(32, 32, colour);
        image.Width = image.Height = 32;
        return Write(name, icontest::IconFile({image}));
    }

    QTemporaryDir dir;
};
