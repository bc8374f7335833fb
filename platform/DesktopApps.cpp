#include "DesktopApps.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <optional>
#include <vector>

namespace {

QStringList ListOf(QStringView Value)
{
    QStringList Items;
    for (QStringView Item : Value.split(u';', Qt::SkipEmptyParts))
        Items << Item.trimmed().toString();
    return Items;
}

// Types are names of any case.
bool IsOneOf(QStringView Type, const QStringList &Types)
{
    for (const QString &T : Types)
        if (Type.compare(T, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// What an association list says of the type: the ids of its three groups' keys that name it.
struct TListed {
    QStringList Defaults, Added, Removed;
};

// One pass over the list's lines.
TListed ListedFor(const QString &Text, const QStringList &Types)
{
    TListed Listed;
    QStringList *Group = nullptr;
    for (QStringView Line : QStringView(Text).split(u'\n')) {
        Line = Line.trimmed();
        if (Line.isEmpty() || Line.front() == u'#')
            continue;
        if (Line.front() == u'[') {
            Group = Line == u"[Default Applications]"   ? &Listed.Defaults
                    : Line == u"[Added Associations]"   ? &Listed.Added
                    : Line == u"[Removed Associations]" ? &Listed.Removed
                                                        : nullptr;
            continue;
        }
        const qsizetype Equals = Line.indexOf(u'=');
        if (Group && Equals > 0 && IsOneOf(Line.left(Equals).trimmed(), Types))
            *Group << ListOf(Line.mid(Equals + 1));
    }
    return Listed;
}

// A folder of the lookup, in the order of precedence: the user's and the system's configuration (lists only),
// then their applications (lists beside desktop entries).
struct TFolder {
    TListed Listed;       // by its mimeapps.list, the one list that may add and remove
    QStringList Defaults; // by each of its lists, in their order
    QStringList Ids;      // of the desktop entries that lie here and are the ones their ids stand for
};

// The lists of a folder that may name a default: each desktop's own first (XDG_CURRENT_DESKTOP names them), then
// mimeapps.list, then the older defaults.list beside the applications.
QStringList ListNames(bool HasApplications)
{
    QStringList Names;
    for (const QString &Desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        Names << Desktop.toLower() + QStringLiteral("-mimeapps.list");
    Names << QStringLiteral("mimeapps.list");
    if (HasApplications)
        Names << QStringLiteral("defaults.list");
    return Names;
}

// The desktop's records of the type; each file is read at most once.
class TDesktopRecords {
public:
    explicit TDesktopRecords(const QStringList &Types) : FTypes(Types)
    {
        for (const QString &Path : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
            AddFolder(Path, false);
        for (const QString &Path : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
            AddFolder(Path, true);
    }

    const std::vector<TFolder> &Folders() const { return FFolders; }

    // The entry an id stands for is an application the desktop shows and can start.
    bool IsApplication(const QString &Id) { return CanStart(Read(Id)); }
    // ...and it lists the type.
    bool ListsType(const QString &Id)
    {
        TEntry &E = Read(Id);
        for (const QString &Type : E.Types)
            if (IsOneOf(Type, FTypes))
                return CanStart(E);
        return false;
    }

private:
    struct TEntry {
        bool Application = false; // of that type, and not hidden
        QStringList Types;
        QString TryExec;
        std::optional<bool> TryExecFound; // looked for once, when it counts
    };

    static bool CanStart(TEntry &E)
    {
        if (!E.Application)
            return false;
        if (!E.TryExecFound)
            E.TryExecFound = E.TryExec.isEmpty() || !QStandardPaths::findExecutable(E.TryExec).isEmpty();
        return *E.TryExecFound;
    }

    void AddFolder(const QString &Path, bool HasApplications)
    {
        TFolder F;
        for (const QString &Name : ListNames(HasApplications)) {
            TListed Listed = ListedFor(ReadDesktopEntryText(Path + u'/' + Name), FTypes);
            F.Defaults << Listed.Defaults;
            if (Name == u"mimeapps.list")
                F.Listed = std::move(Listed);
        }
        if (HasApplications) {
            // An application's id is its path below the folder with "-" for "/"; the first file of an id hides
            // those after it.
            const QString Root = QDir::cleanPath(Path);
            QDirIterator It(Root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (It.hasNext() && FFiles.size() < MaxDesktopEntriesRead) {
                const QString File = It.next();
                const QString Id = File.mid(Root.size() + 1).replace(u'/', u'-');
                if (!FFiles.contains(Id)) {
                    FFiles.insert(Id, File);
                    F.Ids << Id;
                }
            }
        }
        FFolders.push_back(std::move(F));
    }

    TEntry &Read(const QString &Id)
    {
        if (const auto Known = FEntries.find(Id); Known != FEntries.end())
            return *Known;
        const QString Text = ReadDesktopEntryText(FFiles.value(Id));
        const auto Value = [&Text](const char *Key) {
            return DesktopEntryValue(Text, DesktopEntryGroup, QString::fromLatin1(Key));
        };
        TEntry E;
        E.Application = Value("Type") == u"Application" && Value("Hidden") != u"true";
        if (E.Application) {
            E.Types = ListOf(Value("MimeType"));
            E.TryExec = Value("TryExec");
        }
        return *FEntries.insert(Id, E);
    }

    QStringList FTypes;
    std::vector<TFolder> FFolders;
    QHash<QString, QString> FFiles; // id -> the file it stands for
    QHash<QString, TEntry> FEntries;
};

// A list names an installed application as the type's default; a default needs no association of its own.
bool HasDefault(TDesktopRecords &Records)
{
    for (const TFolder &Folder : Records.Folders())
        for (const QString &Id : Folder.Defaults)
            if (Records.IsApplication(Id))
                return true;
    return false;
}

// Folder by folder: the additions of its mimeapps.list, then its entries that list the type, each unless a removal
// of that folder or one before it holds the id. A folder's entries hide their ids from the folders after it.
bool HasAssociation(TDesktopRecords &Records)
{
    QSet<QString> Hidden;
    for (const TFolder &Folder : Records.Folders()) {
        for (const QString &Id : Folder.Listed.Added)
            if (!Hidden.contains(Id) && Records.IsApplication(Id))
                return true;
        for (const QString &Id : Folder.Listed.Removed)
            Hidden.insert(Id);
        for (const QString &Id : Folder.Ids)
            if (!Hidden.contains(Id) && Records.ListsType(Id))
                return true;
        for (const QString &Id : Folder.Ids)
            Hidden.insert(Id);
    }
    return false;
}

} // namespace

bool DesktopHasApplicationFor(const QString &MimeType)
{
    // Entries may name the type by any of its names.
    TDesktopRecords Records(QStringList{MimeType} + QMimeDatabase().mimeTypeForName(MimeType).aliases());
    return HasDefault(Records) || HasAssociation(Records);
}
