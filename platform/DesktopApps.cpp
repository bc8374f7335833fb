#include "DesktopApps.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace {

QStringList ListOf(const QString &Value) { return Value.split(u';', Qt::SkipEmptyParts); }

// The mimeapps.list files of a folder, each desktop's own first (XDG_CURRENT_DESKTOP names them).
QStringList MimeAppsLists(const QString &Folder)
{
    QStringList Files;
    for (const QString &Desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        Files << Folder + u'/' + Desktop.toLower() + QStringLiteral("-mimeapps.list");
    return Files << Folder + QStringLiteral("/mimeapps.list");
}

// What the association lists say of the types: the applications named for them, and those whose desktop entries
// must not count for them.
struct TAssociations {
    QSet<QString> Named;
    QSet<QString> Removed;
};

TAssociations AssociationsOf(const QStringList &Types, const QStringList &ApplicationFolders)
{
    QStringList Lists;
    for (const QString &Folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        Lists << MimeAppsLists(Folder);
    for (const QString &Folder : ApplicationFolders)
        Lists << MimeAppsLists(Folder) << Folder + QStringLiteral("/defaults.list");
    TAssociations A;
    for (const QString &List : Lists) {
        const QString Text = ReadDesktopEntryText(List);
        for (const QString &Type : Types) {
            if (Text.isEmpty())
                break;
            for (const char *Group : {"Default Applications", "Added Associations"})
                for (const QString &Id : ListOf(DesktopEntryValue(Text, QString::fromLatin1(Group), Type)))
                    A.Named.insert(Id);
            for (const QString &Id : ListOf(DesktopEntryValue(Text, QStringLiteral("Removed Associations"), Type)))
                A.Removed.insert(Id);
        }
    }
    return A;
}

bool ListsAnyOf(const QStringList &Listed, const QStringList &Types)
{
    for (const QString &Type : Types)
        if (Listed.contains(Type))
            return true;
    return false;
}

} // namespace

bool DesktopHasApplicationFor(const QString &MimeType)
{
    // Entries may name the type by any of its names.
    const QStringList Types = QStringList{MimeType} + QMimeDatabase().mimeTypeForName(MimeType).aliases();
    const QStringList Folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const TAssociations A = AssociationsOf(Types, Folders);
    QSet<QString> Seen; // an id of the user's folder hides the same id of the system's
    int Read = 0;
    for (const QString &Folder : Folders) {
        QDirIterator It(Folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext() && Read < MaxDesktopEntriesRead) {
            const QString File = It.next();
            // An application's id is its path below the folder, with "-" for "/".
            const QString Id = QDir(Folder).relativeFilePath(File).replace(u'/', u'-');
            if (Seen.contains(Id))
                continue;
            Seen.insert(Id);
            if (!A.Named.contains(Id) && A.Removed.contains(Id))
                continue;
            ++Read;
            const QString Text = ReadDesktopEntryText(File);
            if (DesktopEntryValue(Text, DesktopEntryGroup, QStringLiteral("Type")) != u"Application" ||
                DesktopEntryValue(Text, DesktopEntryGroup, QStringLiteral("Hidden")) == u"true")
                continue;
            if (A.Named.contains(Id) ||
                ListsAnyOf(ListOf(DesktopEntryValue(Text, DesktopEntryGroup, QStringLiteral("MimeType"))), Types))
                return true;
        }
    }
    return false;
}
