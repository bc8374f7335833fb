// Icon locations: theme names, folders, icon files and pictures, and shortcuts, as ExtractIconFromFile and the
// shortcut reader take them.
#include "zorUni_Lib_Images.h"

#include "IconFileTree.h"
#include "IconResources.h"
#include "SeenIcon.h"
#include "TestIconTheme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using namespace icontest;

// Adds named pipes to the tree helpers: Fifo creates one with mode 0600 and returns its path, and
// a failed mkfifo is recorded without stopping the test.
class IconLocations : public IconFileTree {
protected:
    QString Fifo(const QString &name) const
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(Path(name)).constData(), 0600), 0);
        return Path(name);
    }
};

// ExtractIconFromFile takes a location, an index and a size; here it runs against a theme of three
// icons: red text-plain, a green application icon and blue folder.
TEST_F(IconLocations, ThemeNamesFoldersAndFiles)
{
    const TestIconTheme theme({{"text-plain", Red}, {"vorplex-app", Green}, {"folder", Blue}});
    const QString own = Folder("own");
    Ico("own/pic.ico", Green);
    Write("own/.directory", "[Desktop Entry]\nIcon=./pic.ico\n");
    const QString themed = Folder("themed");
    Write("themed/.directory", "[Desktop Entry]\nIcon=text-plain\n");
    const QString broken = Folder("broken");
    Write("broken/.directory", "[Desktop Entry]\nIcon=./missing.ico\n");
    // Two folders whose entries name each other: neither is looked into for the other's icon.
    const QString a = Folder("a"), b = Folder("b");
    Write("a/.directory", "[Desktop Entry]\nIcon=../b\n");
    Write("b/.directory", "[Desktop Entry]\nIcon=../a\n");
    const QString picture = Write("big.png", SolidPng(64, 64, qRgb(0, 0, 255)));
    // The same PNG bytes with no extension, which the cases below still expect to be taken as a
    // picture.
    const QString pictureByContent = Write("picture-without-extension", SolidPng(64, 64, qRgb(0, 0, 255)));
    const QString text = Write("notes.txt", "hello");

    // Sizes come from what the theme holds: the green icon asked for at 8 gives 16 x 16 and at 48
    // gives 32 x 32. A folder whose entry is broken, points into a loop or is absent gets the
    // folder icon. A plain text file gets its type's icon, and an empty Seen marks a location that
    // yields nothing.
    const struct {
        QString location;
        Integer index, size;
        Seen seen;
    } cases[] = {
        {"text-plain", 0, 32, {{32, 32}, Red}},
        {"vorplex-app", 0, 16, {{16, 16}, Green}},
        {"vorplex-app", 0, 8, {{16, 16}, Green}},
        {"vorplex-app", 0, 48, {{32, 32}, Green}},
        {"vorplex-app", 1, 32, {}}, // one icon per location
        {"no-such-icon", 0, 32, {}},
        {QString(300, u'a'), 0, 32, {}},
        {own, 0, 32, {{32, 32}, Green}}, // the icon its .directory names, relative to the folder
        {themed, 0, 16, {{16, 16}, Red}},
        {broken, 0, 32, {{32, 32}, Blue}}, // the folder icon
        {a, 0, 32, {{32, 32}, Blue}},
        {dir.path(), 0, 32, {{32, 32}, Blue}},
        {Path("own/pic.ico"), 0, 32, {{32, 32}, Green}},
        {picture, 0, 32, {{32, 32}, Blue}}, // a picture fitted into the size
        {picture, 0, 16, {{16, 16}, Blue}},
        {pictureByContent, 0, 32, {{32, 32}, Blue}},
        {text, 0, 32, {{32, 32}, Red}}, // the type's icon
        {Path("missing.txt"), 0, 32, {}},
        {QString(), 0, 32, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.left(80).toStdString() + " " + std::to_string(c.size));
        EXPECT_EQ(Take(ExtractIconFromFile(c.location, c.index, c.size)), c.seen);
    }
}

// A pipe opened for reading waits for a writer and /dev/zero never ends, so reading any of these
// would hang the test. Each one gives 0: a pipe, a link to a device, the device itself, or a loop
// of two links.
TEST_F(IconLocations, PipesDevicesAndLinkLoopsAreNeverRead)
{
    const TestIconTheme theme({{"folder", Blue}});
    const QString fifoIco = Fifo("pipe.ico");
    const QString fifoPng = Fifo("pipe.png");
    ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.ico")));
    ASSERT_TRUE(QFile::link(Path("loop2.ico"), Path("loop1.ico")));
    ASSERT_TRUE(QFile::link(Path("loop1.ico"), Path("loop2.ico")));
    const QString folder = Folder("f");
    // A .directory naming a pipe, and a .directory that is itself a pipe, both leave their folder
    // with the plain folder icon.
    Write("f/.directory", "[Desktop Entry]\nIcon=" + QFile::encodeName(fifoIco) + "\n");
    const QString pipeEntry = Folder("p");
    Fifo("p/.directory");

    for (const QString &location : {fifoIco, fifoPng, Path("zero.ico"), Path("loop1.ico"), QString("/dev/zero")}) {
        SCOPED_TRACE(location.toStdString());
        EXPECT_EQ(ExtractIconFromFile(location, 0, 32), 0);
    }
    EXPECT_EQ(Take(ExtractIconFromFile(folder, 0, 32)), (Seen{{32, 32}, Blue}));
    EXPECT_EQ(Take(ExtractIconFromFile(pipeEntry, 0, 32)), (Seen{{32, 32}, Blue}));
}

// With an empty theme the generic file and folder icons are still drawn at the requested size. The
// folder icon is the same whether asked for by default, by name or by a folder's path.
TEST_F(IconLocations, WithoutAThemeTheGenericIconsAreDrawn)
{
    const TestIconTheme noTheme({});
    for (const Integer size : {16, 32}) {
        SCOPED_TRACE(size);
        const HICON file = ExtractIconFromFile(GenericFileIconName, 0, size);
        const HICON folder = GetFolderDefaultIcon(size);
        const HICON folderByName = ExtractIconFromFile(FolderIconName, 0, size);
        const HICON folderByPath = ExtractIconFromFile(dir.path(), 0, size);
        ASSERT_NE(file, 0);
        ASSERT_NE(folder, 0);
        const QImage fileImage = IconImage(file), folderImage = IconImage(folder);
        EXPECT_EQ(fileImage.size(), QSize(size, size));
        EXPECT_EQ(folderImage.size(), QSize(size, size));
        // Each is a shape: opaque inside, transparent around it; and the two differ.
        for (const QImage &image : {fileImage, folderImage}) {
            // A point two-thirds down the middle lies inside the drawn shape and the corner lies
            // outside it, at both 16 and 32.
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size * 2 / 3)), 255);
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        }
        EXPECT_NE(fileImage, folderImage);
        EXPECT_EQ(IconImage(folderByName), folderImage);
        EXPECT_EQ(IconImage(folderByPath), folderImage);
        // Every handle here was handed out by the calls, so each is destroyed before the next
        // size.
        for (const HICON icon : {file, folder, folderByName, folderByPath})
            DestroyIcon(icon);
    }
    // Other names and types have no drawn stand-in.
    EXPECT_EQ(ExtractIconFromFile("text-plain", 0, 32), 0);
    EXPECT_EQ(ExtractIconFromFile(Write("notes.txt", "x"), 0, 32), 0);
}

// A symbolic link is a shortcut whose target is the link's text, even when it dangles or names a
// .desktop file. A .desktop file counts only when it carries an Icon key, whatever the case of its
// extension, and a relative icon path comes back joined to the file's folder. Desktop-entry text
// under another extension, a plain file and a missing file are not shortcuts.
TEST_F(IconLocations, ShortcutsAreDesktopEntriesAndSymbolicLinks)
{
    const QString target = Write("target.txt", "x");
    ASSERT_TRUE(QFile::link(target, Path("link")));
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling")));
    const QString withIcon = Write("app.desktop", "[Desktop Entry]\nType=Application\nIcon=vorplex-app\n");
    const QString upper = Write("APP.DESKTOP", "[Desktop Entry]\nIcon=icons/a.png\n");
    const QString withoutIcon = Write("bare.desktop", "[Desktop Entry]\nType=Application\n");
    ASSERT_TRUE(QFile::link(withIcon, Path("linked.desktop")));
    const QString notAnEntry = Write("entry.txt", "[Desktop Entry]\nIcon=vorplex-app\n");

    const struct {
        QString link;
        bool isShortcut;
        QString target, iconLocation;
    } cases[] = {
        {Path("link"), true, target, ""},
        {Path("dangling"), true, Path("nowhere"), ""},
        {withIcon, true, "", "vorplex-app"},
        {upper, true, "", Path("icons/a.png")},
        {Path("linked.desktop"), true, withIcon, ""}, // a link is a link, whatever it names
        {withoutIcon, false, "", ""},
        {notAnEntry, false, "", ""},
        {target, false, "", ""},
        {Path("missing.desktop"), false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Every output starts as old or 7, so the checks see each one overwritten, also when the
        // call returns false.
        QString linkTarget = "old", location = "old", iconFile = "old";
        Integer index = 7, iconIndex = 7;
        EXPECT_EQ(ReadShortcutLink(c.link, linkTarget, location, index), c.isShortcut);
        EXPECT_EQ(linkTarget, c.target);
        EXPECT_EQ(location, c.iconLocation);
        EXPECT_EQ(index, 0);
        // ResolveShortcutIcon gives the icon location when the shortcut has one and the target
        // otherwise, always with index 0.
        ResolveShortcutIcon(c.link, iconFile, iconIndex);
        EXPECT_EQ(iconFile, c.iconLocation.isEmpty() ? c.target : c.iconLocation);
        EXPECT_EQ(iconIndex, 0);
    }
}

// Types are found by content as well as by name: the extensionless PNG gets image-png and the
// shell script the script icon. A PDF, for which the theme has no icon, gets none, as does an
// empty name.
TEST_F(IconLocations, FileTypeIconsByNameAndContent)
{
    const TestIconTheme theme(
        {{"text-plain", Red}, {"image-png", Green}, {"text-x-script", Grey}, {"inode-fifo", Blue}});
    const QString png = Write("picture", SolidPng(8, 8, qRgb(1, 2, 3)));
    const QString script = Write("run", "#!/bin/sh\necho hello\n");
    const QString fifo = Fifo("pipe.txt");
    const struct {
        QString file;
        Seen seen;
    } cases[] = {
        {Write("notes.txt", "x"), {{32, 32}, Red}},
        {png, {{32, 32}, Green}},
        {script, {{32, 32}, Grey}}, // the type's generic icon when the theme lacks its own
        {fifo, {{32, 32}, Blue}},   // a pipe has a type of its own, whatever its name
        {Write("doc.pdf", "%PDF-1.4\n"), {}},
        {QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(Take(GetFileTypeIcon(c.file, 32)), c.seen);
    }
}

} // namespace
