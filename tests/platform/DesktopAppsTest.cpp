/*
 * Checks DesktopHasApplicationFor against desktop entries and mimeapps.list files built in a
 * temporary tree. The fixture points the XDG data and configuration variables at that tree and
 * links in the system's MIME database, so other names of the type still resolve. Each table row
 * writes its files, sets the current desktop and asks whether a usable application handles the
 * compiled help type. The rows cover where entries live, hidden entries, list groups and their
 * precedence from folder to folder, desktop-specific lists, TryExec programs, the case of type
 * names and oversized entries.
 */
#include "DesktopApps.h"

#include "ScopedOverride.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>

namespace {

// The compiled help type that every case asks about.
const QString Chm = QStringLiteral("application/vnd.ms-htmlhelp");

// A desktop of its own: the user's and the system's data and configuration folders in a temporary folder.
class DesktopRecords : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test when the temporary folder could not be made, since every path below is
        // built from it.
        ASSERT_TRUE(FRoot.isValid());
        // The system's types of files stay.
        QDir().mkpath(FRoot.filePath(QStringLiteral("usr/share")));
        // Links the host's own MIME folder into the test's system data folder. The type and its
        // other names therefore stay known, while all applications and lists come from the
        // temporary tree.
        QFile::link(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                           QStandardPaths::LocateDirectory),
                    FRoot.filePath(QStringLiteral("usr/share/mime")));
        // Each XDG data and configuration variable is pointed at its own folder of the temporary
        // tree, and the overrides are kept in FEnv for the fixture's lifetime.
        for (const auto &[Name, Folder] : {std::pair{"XDG_DATA_HOME", "home/share"},
                                           {"XDG_DATA_DIRS", "usr/share"},
                                           {"XDG_CONFIG_HOME", "home/config"},
                                           {"XDG_CONFIG_DIRS", "etc/xdg"}})
            FEnv.emplace_back(Name, QFile::encodeName(FRoot.filePath(QString::fromLatin1(Folder))));
        // Starts with no current desktop given; cases that need one set it in the loop below.
        FEnv.emplace_back("XDG_CURRENT_DESKTOP", std::nullopt);
    }

    // Creates missing parent folders first, and fails the test if the file cannot be opened or not
    // all bytes were written.
    void Write(const QString &RelativePath, const QByteArray &Bytes)
    {
        const QString Path = FRoot.filePath(RelativePath);
        QDir().mkpath(QFileInfo(Path).path());
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(File.write(Bytes), Bytes.size());
    }
    // A minimal entry with a name and an Exec line. Keys adds the type, the MIME list and any
    // other lines; the final newline lets a case append more keys such as TryExec.
    static QByteArray Entry(const QByteArray &Keys) { return "[Desktop Entry]\nName=V\nExec=v %f\n" + Keys + "\n"; }

    QTemporaryDir FRoot;
    std::list<EnvOverride> FEnv;
};

// What the desktop's records say of the compiled help's type, as its own lookup reads them.
TEST_F(DesktopRecords, AnApplicationOpensTheTypeAsTheRecordsSay)
{
    // One row of the table: the files to write relative to the root, the current desktop's name or
    // null, and the expected answer.
    struct Case {
        const char *What;
        std::vector<std::pair<QString, QByteArray>> Files;
        const char *Desktop = nullptr;
        bool Has;
    };
    // Viewer lists the compiled help type itself; Other lists only text/plain, so it handles the
    // type only where a list file ties it to it.
    const QByteArray Viewer = Entry("Type=Application\nMimeType=text/plain;" + Chm.toUtf8() + ";");
    const QByteArray Other = Entry("Type=Application\nMimeType=text/plain;");
    // A list whose group names one application for the type.
    const auto Listing = [](const char *Group, const char *Id) {
        return "[" + QByteArray(Group) + "]\n" + Chm.toUtf8() + "=" + QByteArray(Id) + ".desktop;\n";
    };
    const auto Added = [&](const char *Id) { return Listing("Added Associations", Id); };
    const auto Removed = [&](const char *Id) { return Listing("Removed Associations", Id); };
    // Lists name applications by file name within an applications folder, with a vendor subfolder
    // turned into a prefix joined by a dash. A default line may name several applications; a
    // missing first one is skipped in favour of the next. A named application whose TryExec
    // program is missing counts as absent.
    const Case Cases[] = {
        {"no application at all", {}, nullptr, false},
        {"an application of the system lists the type", {{"usr/share/applications/v.desktop", Viewer}}, nullptr, true},
        {"the user's, in a folder of a vendor", {{"home/share/applications/kde/v.desktop", Viewer}}, nullptr, true},
        {"by another name of the type",
         {{"usr/share/applications/v.desktop", Entry("Type=Application\nMimeType=application/x-chm")}},
         nullptr,
         true},
        {"only other types", {{"usr/share/applications/v.desktop", Other}}, nullptr, false},
        {"a link, not an application",
         {{"usr/share/applications/v.desktop", Entry("Type=Link\nMimeType=" + Chm.toUtf8())}},
         nullptr,
         false},
        {"the user's hides the system's",
         {{"usr/share/applications/v.desktop", Viewer},
          {"home/share/applications/v.desktop", Entry("Type=Application\nHidden=true")}},
         nullptr,
         false},
        {"a list removes the association",
         {{"usr/share/applications/v.desktop", Viewer},
          {"home/config/mimeapps.list", "[Removed Associations]\n" + Chm.toUtf8() + "=v.desktop;\n"}},
         nullptr,
         false},
        {"a list names another application as the default",
         {{"usr/share/applications/o.desktop", Other},
          {"etc/xdg/mimeapps.list", "[Default Applications]\n" + Chm.toUtf8() + "=gone.desktop;o.desktop\n"}},
         nullptr,
         true},
        {"a list adds an association of an application in a vendor's folder",
         {{"usr/share/applications/kde/o.desktop", Other},
          {"usr/share/applications/mimeapps.list", "[Added Associations]\n" + Chm.toUtf8() + "=kde-o.desktop;\n"}},
         nullptr,
         true},
        {"a list names an application that is not there",
         {{"home/config/mimeapps.list", "[Default Applications]\n" + Chm.toUtf8() + "=gone.desktop\n"}},
         nullptr,
         false},
        {"the list of the desktop in use",
         {{"usr/share/applications/o.desktop", Other},
          {"home/config/xfce-mimeapps.list", "[Default Applications]\n" + Chm.toUtf8() + "=o.desktop\n"}},
         "XFCE",
         true},
        {"the list of another desktop",
         {{"usr/share/applications/o.desktop", Other},
          {"home/config/kde-mimeapps.list", "[Default Applications]\n" + Chm.toUtf8() + "=o.desktop\n"}},
         "XFCE",
         false},
        // The lists count in their order, folder by folder: a removal hides what lies below it, never above.
        {"a removal in the distribution's list leaves the user's application",
         {{"home/share/applications/v.desktop", Viewer}, {"usr/share/applications/mimeapps.list", Removed("v")}},
         nullptr,
         true},
        {"a removal hides the application of its own folder",
         {{"usr/share/applications/v.desktop", Viewer}, {"usr/share/applications/mimeapps.list", Removed("v")}},
         nullptr,
         false},
        {"an addition below the user's removal",
         {{"usr/share/applications/o.desktop", Other},
          {"home/config/mimeapps.list", Removed("o")},
          {"etc/xdg/mimeapps.list", Added("o")}},
         nullptr,
         false},
        {"an addition above a removal",
         {{"usr/share/applications/o.desktop", Other},
          {"home/config/mimeapps.list", Added("o")},
          {"etc/xdg/mimeapps.list", Removed("o")}},
         nullptr,
         true},
        {"a desktop's own list adds nothing",
         {{"usr/share/applications/o.desktop", Other}, {"home/config/xfce-mimeapps.list", Added("o")}},
         "XFCE",
         false},
        {"a desktop's own list removes nothing",
         {{"usr/share/applications/v.desktop", Viewer}, {"home/config/xfce-mimeapps.list", Removed("v")}},
         "XFCE",
         true},
        {"an application whose program is missing",
         {{"usr/share/applications/v.desktop", Viewer + "TryExec=/nonexistent/viewer\n"}},
         nullptr,
         false},
        {"an application whose program is on the path",
         {{"usr/share/applications/v.desktop", Viewer + "TryExec=sh\n"}},
         nullptr,
         true},
        {"a default whose program is missing",
         {{"usr/share/applications/o.desktop", Other + "TryExec=/nonexistent/viewer\n"},
          {"home/config/mimeapps.list", "[Default Applications]\n" + Chm.toUtf8() + "=o.desktop\n"}},
         nullptr,
         false},
        // Types are names of any case.
        {"an entry lists the type in capitals",
         {{"usr/share/applications/v.desktop", Entry("Type=Application\nMimeType=Application/VND.MS-HTMLHELP;")}},
         nullptr,
         true},
        {"a list names the type in capitals",
         {{"usr/share/applications/o.desktop", Other},
          {"home/config/mimeapps.list", "[Default Applications]\n" + Chm.toUpper().toUtf8() + "=o.desktop\n"}},
         nullptr,
         true},
        {"a list removes the type in capitals",
         {{"usr/share/applications/v.desktop", Viewer},
          {"home/config/mimeapps.list", "[Removed Associations]\n" + Chm.toUpper().toUtf8() + "=v.desktop\n"}},
         nullptr,
         false},
        {"an entry too large to be one",
         {{"usr/share/applications/v.desktop", Viewer + QByteArray(2 << 20, '#')}},
         nullptr,
         false},
    };
    // Each case starts from an empty home, system applications folder and etc tree. usr/share/mime
    // survives because only the applications folder below usr/share is removed.
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        for (const QString Folder : {"home", "usr/share/applications", "etc"})
            QDir(FRoot.filePath(Folder)).removeRecursively();
        for (const auto &[Path, Bytes] : C.Files)
            Write(Path, Bytes);
        // The override is scoped to this iteration, so a desktop name set by one case does not
        // reach the next.
        const EnvOverride Desktop("XDG_CURRENT_DESKTOP",
                                  C.Desktop ? std::optional<QByteArray>(C.Desktop) : std::nullopt);
        // The answer depends only on the files of this case and the desktop set just above.
        EXPECT_EQ(DesktopHasApplicationFor(Chm), C.Has);
    }
}

} // namespace
