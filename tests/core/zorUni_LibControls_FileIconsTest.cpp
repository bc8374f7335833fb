/*
 * Checks the file-icon lookups of zorUni_LibControls_FileIcons against a temporary tree from the
 * IconFileTree fixture and a TestIconTheme that maps icon names to solid colours, so the colour
 * and size read back from a handle show which source supplied it. Most tests construct their theme
 * first, then build files, links, pipes and desktop entries, and run table-driven cases through
 * GetFileIcons (via Icons), LookupAssocIcon, ClassifyIconValue, GetShellIcon, GetPidlIcon and the
 * folder-entry checks. Returned handles are released through DestroyIcon or Take, and two tests
 * compare LiveIconCount before and after to show that no icon stays alive.
 */
#include "zorUni_LibControls_FileIcons.h"

#include "DesktopEntry.h"
#include "IconFileTree.h"
#include "IconResources.h"
#include "ScopedOverride.h"
#include "SeenIcon.h"
#include "TestIconTheme.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Images.h"
#include "SolidIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <sys/stat.h>

namespace {

using namespace icontest;

// Extra colours beside the Red, Green, Blue and Grey used unqualified from the helpers, so that
// every icon source in a case has its own colour.
const QRgb Magenta = qRgb(255, 0, 255), Cyan = qRgb(0, 255, 255), Yellow = qRgb(255, 255, 0),
           Orange = qRgb(255, 128, 0), Olive = qRgb(128, 128, 0);

// text-plain red, image-png green, folder blue, desktop entries magenta, an application's icon cyan, the
// generic file grey.
QMap<QString, QRgb> UsualIcons()
{
    // GenericFileIconName maps to Grey, so the generic-file fallback can be told apart from the
    // folder's blue and from the magenta that desktop entries get.
    return {{"text-plain", Red},   {"image-png", Green},       {"folder", Blue}, {"application-x-desktop", Magenta},
            {"vorplex-app", Cyan}, {GenericFileIconName, Grey}};
}

// Expected look of a 16x16 icon in one colour; a default-constructed Seen {} stands for no icon at
// all.
Seen Small(QRgb colour) { return {{16, 16}, colour}; }
Seen Large(QRgb colour) { return {{32, 32}, colour}; }

// Outputs of one GetFileIcons call; iconIndex starts at -1, so a case expecting 0 shows that the
// function wrote it.
struct Found {
    HICON small = 0, large = 0;
    QString iconFile;
    Integer iconIndex = -1;
};

// Passes the arguments in the library's own order, with osFirst, then the two procedures, and
// useOwnIcon last. The default sizes 16 and 32 match Small and Large. The caller must release both
// handles.
Found Icons(bool isFile, const QString &path, bool resolveLinks = true, bool useOwnIcon = false,
            const TFileIconProc &extensionProc = {}, const TFileIconProc &defaultProc = {}, bool osFirst = false,
            Integer smallSize = 16, Integer largeSize = 32)
{
    Found f;
    f.small = f.large = 12345; // set on entry whatever they held
    // Preset so that a case expecting an empty iconFile shows the function clears it rather than
    // leaving the caller's value.
    f.iconFile = "old";
    // Success is expected in every case, including those where only a fallback supplied the icons.
    EXPECT_TRUE(GetFileIcons(isFile, path, smallSize, largeSize, f.small, f.large, f.iconFile, f.iconIndex,
                             resolveLinks, osFirst, extensionProc, defaultProc, useOwnIcon));
    return f;
}

// Adds symbolic links, named pipes and minimal application entries inside the fixture's directory.
class FileIcons : public IconFileTree {
protected:
    // The target need not exist, so dangling links and link loops can be built; the link's own
    // path is returned, not the target.
    QString Link(const QString &target, const QString &name) const
    {
        EXPECT_TRUE(QFile::link(target, Path(name)));
        return Path(name);
    }
    // Opening a FIFO for reading blocks until a writer appears, so the cases that use these pipes
    // check that lookups do not hang on them.
    QString Fifo(const QString &name) const
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(Path(name)).constData(), 0600), 0);
        return Path(name);
    }
    // The icon value goes in verbatim as UTF-8, so it can be a theme name, an absolute or relative
    // path, a device or the entry itself.
    QByteArray DesktopFile(const QString &icon) const
    {
        return "[Desktop Entry]\nType=Application\nIcon=" + icon.toUtf8() + "\n";
    }
};

// LookupAssocIcon maps an extension to a code and a theme icon name. Case does not matter (.TXT,
// .Desktop). A known type whose icon the theme lacks gives aicOwnIcon with no file, an unknown
// extension gives aicNoClass, and an empty extension or a bare dot gives aicNoIconInfo. The index
// stays 0 throughout.
TEST_F(FileIcons, ExtensionsByTheMimeDatabaseAndTheTheme)
{
    const TestIconTheme theme(UsualIcons());
    const struct {
        QString ext;
        TAssocIconCode code;
        QString iconFile;
    } cases[] = {
        {".txt", aicLocation, "text-plain"},
        {".TXT", aicLocation, "text-plain"},
        {".png", aicLocation, "image-png"},
        {".pdf", aicOwnIcon, ""}, // a type whose icons the theme lacks
        {".desktop", aicShortcut, ""},
        {".Desktop", aicShortcut, ""},
        {".vorplex-unknown", aicNoClass, ""},
        {"", aicNoIconInfo, ""},
        {".", aicNoIconInfo, ""},
        {"*", aicOwnIcon, ""}, // the class of all files, without an icon in this theme
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        QString iconFile;
        Integer iconIndex = 0;
        EXPECT_EQ(LookupAssocIcon(c.ext, iconFile, iconIndex), c.code);
        EXPECT_EQ(iconFile, c.iconFile);
        EXPECT_EQ(iconIndex, 0);
    }

    // The generic name of a type counts when the theme lacks its own.
    const TestIconTheme generic({{"text-x-generic", Grey}, {"application-x-generic", Olive}});
    QString iconFile;
    Integer iconIndex = 0;
    // The first theme still exists, yet text-x-generic comes back, so the theme constructed later
    // is the one consulted; "*" now resolves where it gave aicOwnIcon before.
    EXPECT_EQ(LookupAssocIcon(".txt", iconFile, iconIndex), aicLocation);
    EXPECT_EQ(iconFile, "text-x-generic");
    EXPECT_EQ(LookupAssocIcon("*", iconFile, iconIndex), aicLocation);
    EXPECT_EQ(iconFile, "application-x-generic");
}

// The cases trace ClassifyIconValue. An empty value or the %1 placeholder, quoted or not, gives
// defaultCode, except that a .desktop extension in any case gives aicShortcut. A value starting
// "@{" comes back whole as aicResourceRef. Otherwise quotes are stripped, set %NAME% variables are
// expanded while unset ones stay literal, and a trailing ",number" becomes the index, negative
// included. So "\"%VORPLEX_ICON_DIR%/app.ico\",3" gives "/opt/vorplex icons/app.ico" with index 3,
// "a,b" keeps its comma, and "%1,4" counts as a location.
TEST(FileIconValues, ClassifyIconValue)
{
    // The value holds a space, which the expanded, unquoted path in the expected result keeps
    // intact.
    const EnvOverride iconDir("VORPLEX_ICON_DIR", QByteArray("/opt/vorplex icons"));
    const struct {
        QString value;
        TAssocIconCode defaultCode;
        QString ext;
        TAssocIconCode code;
        QString iconFile;
        Integer iconIndex;
    } cases[] = {
        {"", aicOwnIconDefault, ".txt", aicOwnIconDefault, "", 0},
        {"", aicOwnIcon, ".desktop", aicShortcut, "", 0},
        {"%1", aicOwnIconDefault, ".txt", aicOwnIconDefault, "", 0},
        {"\"%1\"", aicOwnIcon, ".txt", aicOwnIcon, "", 0},
        {"\"%1\"", aicOwnIcon, ".DESKTOP", aicShortcut, "", 0},
        {"@{Pkg_1.0?ms-resource://Pkg/Files/logo.png}", aicOwnIconDefault, ".txt", aicResourceRef,
         "@{Pkg_1.0?ms-resource://Pkg/Files/logo.png}", 0},
        {"\"%VORPLEX_ICON_DIR%/app.ico\",3", aicOwnIconDefault, ".txt", aicLocation, "/opt/vorplex icons/app.ico", 3},
        {"%VORPLEX_NOT_SET%/a.ico,-2", aicOwnIconDefault, ".txt", aicLocation, "%VORPLEX_NOT_SET%/a.ico", -2},
        {"text-plain", aicOwnIconDefault, ".txt", aicLocation, "text-plain", 0},
        {"a,b", aicOwnIconDefault, ".txt", aicLocation, "a,b", 0},
        {"%1,4", aicOwnIconDefault, ".txt", aicLocation, "%1", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString() + " " + c.ext.toStdString());
        QString iconFile;
        Integer iconIndex = 0;
        EXPECT_EQ(ClassifyIconValue(c.value, c.defaultCode, c.ext, iconFile, iconIndex), c.code);
        EXPECT_EQ(iconFile, c.iconFile);
        EXPECT_EQ(iconIndex, c.iconIndex);
    }
}

// A tree of files, shortcuts and folders, and what each gives. Where the icon came from the location, the stored
// location loads the same icon again.
TEST_F(FileIcons, TreeOfFilesShortcutsAndFolders)
{
    const TestIconTheme theme(UsualIcons());
    const QString notes = Write("notes.txt", "hello");
    const QString photo = Write("photo.png", SolidPng(8, 8, Yellow));
    const QString pdf = Write("doc.pdf", "%PDF-1.4\n");
    const QString script = Write("noext", "#!/bin/sh\necho hi\n");
    const QString trailingDot = Write("odd.", "x");
    const QString unknown = Write("a.vorplex-unknown", "x");
    const QString ownIco = Ico("icons/own.ico", Green);
    const QString app = Write("app.desktop", DesktopFile(ownIco));
    const QString themed = Write("themed.desktop", DesktopFile("vorplex-app"));
    const QString noSuchIcon = Write("gone.desktop", DesktopFile("no-such-icon"));
    const QString relative = Write("rel.desktop", DesktopFile("icons/sub/../own.ico"));
    const QString link = Link(notes, "link.png"); // the link's own name says picture, its target text
    const QString dangling = Link(Path("nowhere.txt"), "dangling.txt");
    // loop1 points at loop2, which is created on the next line pointing back at loop1, closing the
    // loop.
    const QString loop = Link(Path("loop2"), "loop1");
    Link(loop, "loop2");
    const QString folder = Folder("folder");
    Ico("folder/folder.ico", Yellow);
    // The entry names its icon relative to the folder, not to the working directory.
    Write("folder/.directory", "[Desktop Entry]\nIcon=./folder.ico\n");
    const QString themedFolder = Folder("themed-folder");
    Write("themed-folder/.directory", "[Desktop Entry]\nIcon=vorplex-app\n");
    const QString plain = Folder("plain");

    // Notable rows: the pdf falls back to grey but reports its own path. With resolveLinks false,
    // an entry shows the magenta entry icon and a link shows the icon its own .png name implies,
    // while iconFile still names the target. Folders report their own path even when the entry
    // names a theme icon, and a plain folder reports an empty name.
    const struct {
        const char *name;
        bool isFile;
        QString path;
        bool resolveLinks, useOwnIcon;
        QString iconFile;
        QRgb colour; // of both icons
        // True where feeding iconFile and iconIndex back to ExtractIconFromFile gives the same
        // image at both sizes; false where iconFile is the file itself, a missing icon or empty.
        bool reloads;
    } cases[] = {
        {"type icon", true, notes, true, false, "text-plain", Red, true},
        {"type icon, not the picture", true, photo, true, false, "image-png", Green, true},
        {"own icon: the picture", true, photo, true, true, photo, Yellow, true},
        {"type without icon: fallback", true, pdf, true, false, pdf, Grey, false},
        {"no extension", true, script, true, false, GenericFileIconName, Grey, true},
        {"trailing dot", true, trailingDot, true, false, GenericFileIconName, Grey, true},
        {"unknown extension", true, unknown, true, false, GenericFileIconName, Grey, true},
        {"entry with an icon file", true, app, true, false, ownIco, Green, true},
        {"entry's own shell icon", true, app, false, false, ownIco, Magenta, false},
        {"entry with a theme icon", true, themed, true, false, "vorplex-app", Cyan, true},
        {"entry's icon missing", true, noSuchIcon, true, false, "no-such-icon", Magenta, false},
        {"entry with a relative path", true, relative, true, false, ownIco, Green, true},
        {"link resolved", true, link, true, false, notes, Red, true},
        {"link's shell icon", true, link, false, false, notes, Green, false},
        {"dangling link", true, dangling, true, false, Path("nowhere.txt"), Grey, false},
        {"link loop", true, loop, true, false, Path("loop2"), Grey, false},
        {"link loop unresolved", true, loop, false, false, Path("loop2"), Grey, false},
        {"folder with an icon file", false, folder, true, false, folder, Yellow, true},
        {"folder with a theme icon", false, themedFolder, true, false, themedFolder, Cyan, true},
        {"plain folder", false, plain, true, false, "", Blue, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = Icons(c.isFile, c.path, c.resolveLinks, c.useOwnIcon);
        EXPECT_EQ(f.iconFile, c.iconFile);
        EXPECT_EQ(f.iconIndex, 0);
        EXPECT_EQ(Look(f.small), Small(c.colour));
        EXPECT_EQ(Look(f.large), Large(c.colour));
        // For folders this passes the folder path itself, so extraction from a folder path is
        // expected to yield the icon its entry names.
        if (c.reloads) {
            EXPECT_EQ(IconImage(f.small), IconImage(ExtractIconFromFile(f.iconFile, f.iconIndex, 16)));
            const HICON again = ExtractIconFromFile(f.iconFile, f.iconIndex, 32);
            EXPECT_EQ(IconImage(f.large), IconImage(again));
            DestroyIcon(again);
        }
        // Both handles are released after Look and any reload comparison, one pair per case.
        DestroyIcon(f.small);
        DestroyIcon(f.large);
    }
}

// GetShellIcon judges files without an extension by content: text gives red and PNG bytes give
// green. An entry shows magenta until it is resolved to its Icon value, and an entry without an
// Icon key stays magenta even when resolved. A link to a folder is blue either way, and a missing
// or empty path gives no icon.
TEST_F(FileIcons, ShellIconsGoByContentAndResolveShortcuts)
{
    const TestIconTheme theme(UsualIcons());
    const QString text = Write("words", "plain words\n");
    const QString picture = Write("picture", SolidPng(4, 4, Yellow));
    const QString entry = Write("app.desktop", DesktopFile("vorplex-app"));
    const QString bare = Write("bare.desktop", "[Desktop Entry]\nType=Application\n");
    const QString toFolder = Link(dir.path(), "to-folder");
    const struct {
        QString path;
        bool resolveLinks;
        Seen seen;
    } cases[] = {
        {text, false, Large(Red)},       {picture, false, Large(Green)},
        {picture, true, Large(Green)}, // no shortcut: the shell's icon
        {entry, false, Large(Magenta)},  {entry, true, Large(Cyan)},
        {bare, true, Large(Magenta)},    {toFolder, false, Large(Blue)},
        {toFolder, true, Large(Blue)}, // the target's shell icon
        {Path("missing.txt"), true, {}}, {QString(), true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.resolveLinks ? " resolved" : ""));
        EXPECT_EQ(Take(GetShellIcon(c.path, 32, c.resolveLinks)), c.seen);
    }
}

// The calls strings show the order: the extension procedure E is asked first. When osFirst is
// false, the default procedure D comes next and the system icon last. When osFirst is true, the
// system icon comes straight after E, so D is never reached for the unknown file or the plain
// folder.
TEST_F(FileIcons, FallbackOrder)
{
    const TestIconTheme theme(UsualIcons());
    const QString file = Write("a.vorplex-unknown", "x");
    const QString folder = Folder("plain");
    struct Call {
        char proc;
        bool isFile;
        QString fileName;
        Integer size;
        bool operator==(const Call &) const = default;
    };
    const struct {
        const char *name;
        bool isFile, osFirst, extensionGives, defaultGives;
        QRgb colour;
        QString calls; // which procedures were called, for the small and then the large icon
    } cases[] = {
        {"host's icon for the file", true, false, true, true, Cyan, "EE"},
        {"host's default", true, false, false, true, Orange, "EDED"},
        {"system's icon last", true, false, false, false, Grey, "EDED"},
        {"system's icon first", true, true, false, true, Grey, "EE"},
        {"host's icon before the system's", true, true, true, true, Cyan, "EE"},
        {"folder: host's default", false, false, false, true, Orange, "EDED"},
        {"folder: system's first", false, true, false, true, Blue, "EE"},
        {"folder: system's last", false, false, false, false, Blue, "EDED"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.isFile ? file : folder;
        QList<Call> calls;
        QList<HICON> made;
        // Each procedure records every call and, only when gives is true, makes a fresh icon of
        // the asked size and keeps its handle in made; calls and made are captured by reference
        // and used within this iteration only.
        const auto proc = [&](char name, bool gives, QRgb colour) -> TFileIconProc {
            return [&calls, &made, name, gives, colour](bool isFile, const QString &fileName, Integer size) -> HICON {
                calls.append({name, isFile, fileName, size});
                if (!gives)
                    return 0;
                made.append(SolidIconRgb(size, size, colour));
                return made.last();
            };
        };
        const Found f = Icons(c.isFile, path, true, false, proc('E', c.extensionGives, Cyan),
                              proc('D', c.defaultGives, Orange), c.osFirst);
        EXPECT_EQ(Look(f.small), Small(c.colour));
        EXPECT_EQ(Look(f.large), Large(c.colour));
        QString order;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            order += calls[i].proc;
            EXPECT_EQ(calls[i].isFile, c.isFile);
            EXPECT_EQ(calls[i].fileName, path);
            // The small icon is settled before the large one is asked for, so the first half of
            // the calls use 16 and the second half 32: "EDED" is E16 D16 E32 D32.
            EXPECT_EQ(calls[i].size, i < calls.size() / 2 ? 16 : 32);
        }
        EXPECT_EQ(order, c.calls);
        // A host's icon is handed on as it came: the caller owns that very handle.
        if (!made.isEmpty()) {
            // made holds only handles the procedures returned, so this requires exactly those two
            // handles, small then large, to be the outputs.
            EXPECT_EQ(made, (QList<HICON>{f.small, f.large}));
        }
        DestroyIcon(f.small);
        DestroyIcon(f.large);
    }

    // An icon that was found leaves the host alone.
    bool called = false;
    const TFileIconProc spy = [&called](bool, const QString &, Integer) -> HICON {
        called = true;
        return 0;
    };
    // n.txt has the theme's text-plain icon, so neither procedure is consulted for either size.
    const Found found = Icons(true, Write("n.txt", "x"), true, false, spy, spy);
    EXPECT_FALSE(called);
    DestroyIcon(found.small);
    DestroyIcon(found.large);
}

// With application-octet-stream in the theme, only a name with a real extension takes it (orange).
// Names without an extension, or ending in a dot, still get GenericFileIconName in grey. The bool
// of GetGenericFileIcon selects between those two icons here.
TEST_F(FileIcons, OnlyANameWithAnExtensionTakesTheIconOfAllFiles)
{
    QMap<QString, QRgb> icons = UsualIcons();
    icons.insert("application-octet-stream", Orange);
    const TestIconTheme theme(icons);
    const struct {
        QString path;
        QString iconFile;
        QRgb colour;
    } cases[] = {
        {Write("a.vorplex-unknown", "x"), "application-octet-stream", Orange},
        {Write("noext", "x"), GenericFileIconName, Grey},
        {Write("odd.", "x"), GenericFileIconName, Grey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Found f = Icons(true, c.path);
        EXPECT_EQ(f.iconFile, c.iconFile);
        EXPECT_EQ(Take(f.small), Small(c.colour));
        EXPECT_EQ(Take(f.large), Large(c.colour));
    }
    EXPECT_EQ(Take(GetGenericFileIcon(32, true)), Large(Orange));
    EXPECT_EQ(Take(GetGenericFileIcon(16, false)), Small(Grey));
    EXPECT_EQ(Take(GetShell32Icon(32)), Large(Grey));
}

// A size of zero or below leaves that output null, and the procedures are never asked for such a
// size. Other sizes come back as the expected Seen values show: 8 and 1 give 16x16 icons, while 17
// and 48 give 32x32 icons.
TEST_F(FileIcons, SizesOfNoneSmallAndLarge)
{
    const TestIconTheme theme(UsualIcons());
    const QString notes = Write("notes.txt", "x");
    QList<Integer> asked;
    const TFileIconProc record = [&asked](bool, const QString &, Integer size) -> HICON {
        asked.append(size);
        return 0;
    };
    const struct {
        Integer smallSize, largeSize;
        Seen small, large;
    } cases[] = {
        {0, 32, {}, Large(Red)},         {16, 0, Small(Red), {}},         {-1, -5, {}, {}},
        {8, 48, Small(Red), Large(Red)}, {17, 1, Large(Red), Small(Red)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.smallSize) + " " + std::to_string(c.largeSize));
        // notes is found through the theme, while the folder falls past record (which always
        // returns 0) to the system icon, so the folder is checked only for presence.
        for (const QString &path : {notes, Path("plain")}) { // found, and left to the fallbacks
            // Creates the folder before its first use; later calls leave the existing folder in
            // place.
            QDir().mkpath(Path("plain"));
            asked.clear();
            const bool isFile = path == notes;
            const Found f = Icons(isFile, path, true, false, record, record, false, c.smallSize, c.largeSize);
            for (const Integer size : asked)
                EXPECT_GT(size, 0);
            if (isFile) {
                EXPECT_EQ(f.iconFile, "text-plain");
                EXPECT_EQ(Take(f.small), c.small);
                EXPECT_EQ(Take(f.large), c.large);
            } else {
                EXPECT_EQ(f.small != 0, c.smallSize > 0);
                EXPECT_EQ(f.large != 0, c.largeSize > 0);
                DestroyIcon(f.small);
                DestroyIcon(f.large);
            }
        }
    }
}

// With an empty theme, the library's own drawn icons take over. Text falls back to the
// GetShell32Icon image but reports its own path. The generic file name reloads to the same image.
// A plain folder reports an empty name and the GetFolderDefaultIcon image.
TEST_F(FileIcons, WithoutAnIconThemeTheDrawnIconsStandIn)
{
    const TestIconTheme noTheme({});
    const QString notes = Write("notes.txt", "x");
    const HICON generic = GetShell32Icon(32), folderIcon = GetFolderDefaultIcon(32);
    ASSERT_NE(generic, 0);
    ASSERT_NE(folderIcon, 0);

    Found f = Icons(true, notes);
    EXPECT_EQ(f.iconFile, notes); // the type has no icon here: the file's own
    EXPECT_EQ(IconImage(f.large), IconImage(generic));
    // Only the size of the small icon is checked here; its image is not compared.
    EXPECT_EQ(IconImage(f.small).size(), QSize(16, 16));
    DestroyIcon(f.small);
    DestroyIcon(f.large);

    f = Icons(true, Write("noext", "x"));
    EXPECT_EQ(f.iconFile, GenericFileIconName);
    const HICON again = ExtractIconFromFile(f.iconFile, f.iconIndex, 32);
    EXPECT_EQ(IconImage(again), IconImage(f.large));
    for (const HICON icon : {f.small, f.large, again})
        DestroyIcon(icon);

    f = Icons(false, Folder("plain"));
    EXPECT_EQ(f.iconFile, QString());
    EXPECT_EQ(IconImage(f.large), IconImage(folderIcon));
    for (const HICON icon : {f.small, f.large, generic, folderIcon})
        DestroyIcon(icon);
}

// Entries and links that are broken, huge, binary or point at pipes and devices end in the fallbacks.
TEST_F(FileIcons, HostileEntriesNeitherHangNorCrash)
{
    const TestIconTheme theme(UsualIcons());
    // A pipe named like an icon file, for an entry's Icon key to point at.
    const QString fifoIco = Fifo("pipe.ico");
    // A fixed seed keeps the binary entry identical on every run.
    std::mt19937 random(1126);
    QByteArray binary(4096, '\0');
    for (char &b : binary)
        b = char(random());
    QByteArray huge = DesktopFile(Ico("fine.ico", Green));
    // A valid entry naming a real green icon, padded past MaxDesktopEntrySize; the expected
    // magenta shows that an oversized entry is not used even though its Icon line comes first.
    huge += QByteArray(MaxDesktopEntrySize, '#');

    const QString pipeEntryFolder = Folder("pipe-entry");
    Fifo("pipe-entry/.directory");
    const QString hugeEntryFolder = Folder("huge-entry");
    // A valid Icon line followed by padding beyond the limit; the expected blue shows that the
    // folder ignores its entry.
    Write("huge-entry/.directory", "[Desktop Entry]\nIcon=vorplex-app\n" + QByteArray(MaxDesktopEntrySize, '\n'));
    const QString loopEntryFolder = Folder("loop-entry");
    // .directory and .other point at each other, so following either one never reaches a file.
    Link(Path("loop-entry/.other"), "loop-entry/.directory");
    Link(Path("loop-entry/.directory"), "loop-entry/.other");
    const QString selfFolder = Folder("self");
    // An Icon value of "." names the folder itself.
    Write("self/.directory", "[Desktop Entry]\nIcon=.\n");

    const struct {
        const char *name;
        bool isFile;
        QString path;
        QRgb colour;
    } cases[] = {
        {"huge entry", true, Write("huge.desktop", huge), Magenta},
        {"binary entry", true, Write("binary.desktop", binary), Magenta},
        {"entry naming a device", true, Write("zero.desktop", DesktopFile("/dev/zero")), Magenta},
        {"entry naming a pipe", true, Write("pipe.desktop", DesktopFile(fifoIco)), Magenta},
        {"entry naming itself", true, Write("self.desktop", DesktopFile("./self.desktop")), Magenta},
        {"entry that is a pipe", true, Fifo("fifo.desktop"), Grey},
        {"link to a device", true, Link("/dev/zero", "device.desktop"), Grey},
        {"pipe named as text", true, Fifo("pipe.txt"), Red}, // the extension decides
        {"folder whose entry is a pipe", false, pipeEntryFolder, Blue},
        {"folder whose entry is too large", false, hugeEntryFolder, Blue},
        {"folder whose entry is a link loop", false, loopEntryFolder, Blue},
        {"folder whose entry names the folder", false, selfFolder, Blue},
    };
    // Every handle in the loop is consumed by Take, so an unchanged count shows that no icon made
    // along a failing path is left alive.
    const Integer live = LiveIconCount();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each hostile case is expected to give the same colour whether or not links are resolved;
        // the pipe named .txt gets red from its extension alone.
        for (const bool resolveLinks : {true, false}) {
            const Found f = Icons(c.isFile, c.path, resolveLinks);
            EXPECT_EQ(Take(f.small), Small(c.colour));
            EXPECT_EQ(Take(f.large), Large(c.colour));
        }
    }
    EXPECT_EQ(LiveIconCount(), live);
}

// GetPidlIcon takes the item list from PathToPidl and yields the same icons as the path would:
// yellow for the folder's entry icon and red for text. A missing path, a malformed list and an
// empty one give no icon.
TEST_F(FileIcons, PidlIconsAreTheShellIconsOfTheirPaths)
{
    const TestIconTheme theme(UsualIcons());
    const QString folder = Folder("folder");
    Ico("folder/folder.ico", Yellow);
    Write("folder/.directory", "[Desktop Entry]\nIcon=./folder.ico\n");
    const struct {
        QByteArray pidl;
        Integer size;
        Seen seen;
    } cases[] = {
        {PathToPidl(folder), 32, Large(Yellow)},
        {PathToPidl(Write("notes.txt", "x")), 16, Small(Red)},
        {PathToPidl(Path("missing.txt")), 32, {}},
        {QByteArray("\x09\x00"
                    "ab",
                    4),
         32,
         {}}, // an item that runs past the end
        {QByteArray(), 32, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pidl.toHex().toStdString());
        EXPECT_EQ(Take(GetPidlIcon(c.pidl, c.size)), c.seen);
    }
}

// An entry counts as having an icon only if its [Desktop Entry] group has a non-empty Icon key,
// whether or not that icon loads. The folder check reads the folder's .directory, with or without
// a trailing slash.
TEST_F(FileIcons, FolderEntriesWithAnIcon)
{
    const struct {
        const char *entry;
        bool hasIcon;
    } cases[] = {
        {"[Desktop Entry]\nIcon=folder-music\n", true},
        {"[Desktop Entry]\nIcon=./mine.png\n", true}, // whether the icon loads does not count
        {"[Desktop Entry]\nIcon=\n", false},
        {"[Desktop Entry]\nName=Music\n", false},
        {"[Other]\nIcon=folder-music\n", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // The same folder and entry file are reused, each case writing its own content before the
        // checks.
        const QString folder = Folder("f");
        const QString entry = Write("f/.directory", c.entry);
        EXPECT_EQ(DesktopIniHasIcon(entry), c.hasIcon);
        EXPECT_EQ(FolderHasDesktopIniIcon(folder), c.hasIcon);
        EXPECT_EQ(FolderHasDesktopIniIcon(folder + "/"), c.hasIcon);
    }
    // A folder without an entry, a missing entry and a pipe all give false; the pipe case also
    // must not block.
    EXPECT_FALSE(FolderHasDesktopIniIcon(Folder("empty")));
    EXPECT_FALSE(DesktopIniHasIcon(Path("missing/.directory")));
    EXPECT_FALSE(DesktopIniHasIcon(Fifo("pipe")));
}

// Every handle handed out belongs to the caller: destroying them leaves no icon alive.
TEST_F(FileIcons, TheCallerOwnsEveryHandle)
{
    const TestIconTheme theme(UsualIcons());
    const QString notes = Write("notes.txt", "x");
    const QString ico = Ico("own.ico", Green);
    // Covers a themed file, a picture, an icon file, a type without a theme icon, an entry, a live
    // link, a dangling link, a missing path, a plain folder and the tree's root.
    const QList<std::pair<bool, QString>> paths = {
        {true, notes},
        {true, Write("photo.png", SolidPng(64, 64, Yellow))},
        {true, ico},
        {true, Write("doc.pdf", "x")},
        {true, Write("app.desktop", DesktopFile(ico))},
        {true, Link(notes, "link")},
        {true, Link(Path("nowhere"), "dangling")},
        {true, Path("missing.vorplex-unknown")},
        {false, Folder("plain")},
        {false, dir.path()},
    };
    // Written after the list, so the root folder gets an entry naming own.ico when its case runs.
    Write(".directory", DesktopFile(ico));
    // This default procedure gives an icon of every requested size, so the host path is exercised
    // on every input.
    const TFileIconProc host = [](bool, const QString &, Integer size) { return SolidIconRgb(size, size, Orange); };
    const Integer live = LiveIconCount();
    for (const auto &[isFile, path] : paths)
        for (const bool useOwnIcon : {false, true})
            for (const bool withHost : {false, true}) {
                SCOPED_TRACE(path.toStdString());
                const Found f = Icons(isFile, path, true, useOwnIcon, {}, withHost ? host : TFileIconProc());
                // Two distinct non-null handles are required even for missing paths and dangling
                // links, so every path ends with a usable icon.
                EXPECT_NE(f.small, 0);
                EXPECT_NE(f.large, 0);
                EXPECT_NE(f.small, f.large);
                // DestroyIcon must succeed on each handle, so each is a separate live icon.
                EXPECT_TRUE(DestroyIcon(f.small));
                EXPECT_TRUE(DestroyIcon(f.large));
                for (const bool resolveLinks : {false, true})
                    DestroyIcon(GetShellIcon(path, 32, resolveLinks));
                DestroyIcon(GetPidlIcon(PathToPidl(path), 16));
            }
    // Counted after the shell and pidl icons are destroyed as well, so this holds for all three
    // entry points.
    EXPECT_EQ(LiveIconCount(), live);
}

} // namespace
