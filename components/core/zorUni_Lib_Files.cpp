/*
 * Reads files through a raw descriptor with size limits, lists folders under name masks, and
 * handles item ID lists as byte arrays of 16-bit counted names mapped onto absolute paths.
 * InputFile gives both loaders the size and the bytes. FileLister keeps one visited set and one
 * count limit for a whole FindFilesToList call, and a False from any level ends every level. Most
 * item-list routines check counts through ListLength and PidlItems before touching bytes, and
 * results are rebuilt with BuildPidl or cut at the end mark. GetKeyValueFromList walks the tokens
 * of a separated list.
 */
#include "zorUni_Lib_Files.h"

#include "zorFilterLib.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Paths.h"
#include "zorUni_Lib_Strings.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <linux/limits.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// ---- Files ----

namespace {

constexpr quint64 FourGiB = quint64(1) << 32;
// Read length for files of 4 GiB or more when MaxBytes is 0; see BytesToRead.
constexpr quint64 BigFileDefaultBytes = 104857600;

// A file opened for reading, with its size.
class InputFile {
public:
    // O_NONBLOCK keeps the open from waiting on a FIFO; the file is then read only with pread at
    // explicit offsets.
    explicit InputFile(const QString &FileName)
        : FFd(open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat st {};
        // FSize stays empty when the open or fstat fails or the path is a folder, and both loaders
        // return False on an empty size.
        if (FFd >= 0 && fstat(FFd, &st) == 0 && !S_ISDIR(st.st_mode))
            FSize = quint64(st.st_size);
        else
            FSize.reset();
    }
    ~InputFile()
    {
        if (FFd >= 0)
            close(FFd);
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::optional<quint64> Size() const { return FSize; }

    // Up to Count bytes from the start; fewer when the file ends sooner. False when reading fails.
    bool Read(quint64 Count, QByteArray &Bytes) const
    {
        // The buffer is sized to the request first and cut down to the bytes actually read, so a
        // file that ends sooner gives a shorter result rather than trailing zeros.
        Bytes.resize(qsizetype(Count));
        quint64 done = 0;
        while (done < Count) {
            const ssize_t n = pread(FFd, Bytes.data() + done, Count - done, off_t(done));
            // A read cut by a signal is retried at the same offset.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                Bytes.clear();
                return false;
            }
            if (n == 0)
                break;
            done += quint64(n);
        }
        Bytes.truncate(qsizetype(done));
        return true;
    }

private:
    int FFd;
    std::optional<quint64> FSize;
};

// Files under 4 GiB give min(Size, MaxBytes), so MaxBytes 0 reads nothing; bigger files ignore
// their size. Example: a 10-byte file with MaxBytes 4 reads 4.
quint64 BytesToRead(quint64 Size, quint64 MaxBytes)
{
    if (Size >= FourGiB)
        return MaxBytes ? MaxBytes : BigFileDefaultBytes;
    return qMin(Size, MaxBytes);
}

} // namespace

bool LoadFileToStrW(QString &S, const QString &FileName, Cardinal MaxBytes)
{
    S.clear();
    const InputFile file(FileName);
    if (!file.Size())
        return false;
    QByteArray bytes;
    // The count is rounded down to even so every UTF-16 unit is whole: a 7-byte file with MaxBytes
    // 100 reads 6 bytes, 3 units.
    if (!file.Read(BytesToRead(*file.Size(), MaxBytes) & ~quint64(1), bytes))
        return false;
    S.resize(bytes.size() / 2);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    // Each unit is taken little-endian, whatever the host's byte order.
    for (qsizetype i = 0; i < S.size(); ++i)
        S[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return true;
}

bool LoadFileToStrA(QByteArray &Bytes, const QString &FileName, Integer MaxBytes, bool *IsMore)
{
    Bytes.clear();
    if (IsMore)
        *IsMore = false;
    const InputFile file(FileName);
    if (!file.Size())
        return false;
    const quint64 size = *file.Size();
    // A negative MaxBytes only tests that the file opens: Bytes stays empty and IsMore is True
    // even for an empty file.
    if (MaxBytes < 0) {
        if (IsMore)
            *IsMore = true;
        return true;
    }
    if (!file.Read(BytesToRead(size, quint64(MaxBytes)), Bytes))
        return false;
    if (IsMore)
        *IsMore = size >= FourGiB || size > quint64(Bytes.size());
    return true;
}

bool FolderExists(const QString &Path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return !Path.isEmpty() && stat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DecodeTextBytes(const QByteArray &Bytes, QString &S)
{
    // The size test lets the three mark bytes alone give an empty string, while two bytes go
    // through the locale decoder.
    if (Bytes.size() > 2 && Bytes.startsWith("\xEF\xBB\xBF"))
        Utf8ToStr(Bytes.mid(3), S);
    else
        S = QString::fromLocal8Bit(Bytes);
}

// ---- File lists ----

namespace {

// 100-ns steps since 1601-01-01, as a FILETIME counts.
quint64 FileTimeOf(const struct timespec &T)
{
    constexpr qint64 SecondsFrom1601To1970 = 11644473600;
    // Example: tv_sec 0 and tv_nsec 0 give 11644473600 x 10^7; tv_nsec is cut to whole 100-ns
    // steps.
    return quint64((qint64(T.tv_sec) + SecondsFrom1601To1970) * 10000000 + T.tv_nsec / 100);
}

struct FolderEntry {
    QString Name;
    struct stat Stat;
};

bool NameBefore(const FolderEntry &A, const FolderEntry &B)
{
    const int c = A.Name.compare(B.Name, Qt::CaseInsensitive);
    // Names equal ignoring case are ordered case-sensitively, so the order is total: "a" before
    // "B", and "A" before "a".
    return c != 0 ? c < 0 : A.Name < B.Name;
}

// Walks one folder tree for FindFilesToList, appending to the caller's list and sharing the
// visited set and the count limit across every recursion level.
class FileLister {
public:
    FileLister(QStringList &List, const QString &FileMask, const QString &FolderMask, Integer Mode, bool Recursive,
               Integer MaxCount, Cardinal Prefixes)
        : FList(List), FWantFiles(Mode == fmFilesAndFolders || Mode == fmFilesOnly),
          FWantFolders(Mode == fmFilesAndFolders || Mode == fmFoldersOnly), FRecursive(Recursive),
          FHasFileMask(!FileMask.isEmpty()), FHasFolderMask(!FolderMask.isEmpty()), FMaxCount(MaxCount),
          FPrefixes(Prefixes)
    {
        // Both masks are compiled once here and tested against every name during the walk.
        CompileFiltersOrClear(FileMask, FFileFilters, true);
        CompileFiltersOrClear(FolderMask, FFolderFilters, true);
    }

    // Lists Folder (with a trailing "/"); False once the count limit ends the whole listing.
    bool ListFolder(const QString &Folder)
    {
        struct stat self {};
        // Folders are identified by device and inode, so a folder reached again through a second
        // path is listed once; a Folder that cannot be stat'ed or is no folder is skipped without
        // stopping the listing.
        if (stat(QFile::encodeName(Folder).constData(), &self) != 0 || !S_ISDIR(self.st_mode) ||
            !FVisited.insert({self.st_dev, self.st_ino}).second)
            return true;
        std::vector<FolderEntry> files, folders;
        ReadFolder(Folder, files, folders);
        // Files are listed only when wanted and an empty file mask lists none; any Add returning
        // False ends the whole walk.
        if (FWantFiles && FHasFileMask) {
            for (const FolderEntry &e : files) {
                if (MatchFilters(e.Name, FFileFilters) && !Add(Folder + e.Name, e.Stat))
                    return false;
            }
        }
        // Folder entries are needed either to list them or to go into them; without a folder mask
        // neither happens, while fmFilesOnly with Recursive still descends through folders that
        // match the folder mask.
        if (!(FWantFolders || FRecursive) || !FHasFolderMask)
            return true;
        for (const FolderEntry &e : folders) {
            if (!MatchFilters(e.Name, FFolderFilters))
                continue;
            const QString path = Folder + e.Name;
            // Each folder is added before its contents, so a parent always precedes what lies
            // under it.
            if (FWantFolders && !Add(path, e.Stat))
                return false;
            // The path gets PathDelim so names can be appended directly on the next level.
            if (FRecursive && !ListFolder(path + PathDelim))
                return false;
        }
        return true;
    }

private:
    // The folder's entries, sorted. A symbolic link counts as what it points to, except that a link to a folder is
    // left out (so no listing runs in a loop) and a dangling one too.
    static void ReadFolder(const QString &Folder, std::vector<FolderEntry> &Files, std::vector<FolderEntry> &Folders)
    {
        const QByteArray folder = QFile::encodeName(Folder);
        DIR *dir = opendir(folder.constData());
        if (!dir)
            return;
        while (const dirent *d = readdir(dir)) {
            const QByteArray name(d->d_name);
            if (name == "." || name == "..")
                continue;
            FolderEntry e{QFile::decodeName(name), {}};
            const QByteArray path = folder + name;
            // An entry that vanished or cannot be stat'ed is skipped.
            if (lstat(path.constData(), &e.Stat) != 0)
                continue;
            const bool isLink = S_ISLNK(e.Stat.st_mode);
            // For a link, e.Stat is overwritten with the target's data; a dangling link fails here
            // and is skipped.
            if (isLink && stat(path.constData(), &e.Stat) != 0)
                continue;
            if (!S_ISDIR(e.Stat.st_mode))
                Files.push_back(std::move(e));
            else if (!isLink)
                Folders.push_back(std::move(e));
        }
        closedir(dir);
        // Sorting both groups gives an order independent of what readdir returns.
        std::sort(Files.begin(), Files.end(), NameBefore);
        std::sort(Folders.begin(), Folders.end(), NameBefore);
    }

    bool Add(const QString &Path, const struct stat &St)
    {
        QString entry;
        // The owner's write bit decides: no S_IWUSR gives "1".
        if (FPrefixes & fpReadOnly)
            entry += (St.st_mode & S_IWUSR) ? u'0' : u'1';
        // Four code units, lowest 16 bits first, carry the 64-bit time; a unit can hold any value,
        // zero included.
        if (FPrefixes & fpLastWriteTime) {
            const quint64 time = FileTimeOf(St.st_mtim);
            for (int i = 0; i < 4; ++i)
                entry += QChar(char16_t(time >> (16 * i)));
        }
        FList << entry + Path;
        // The count includes entries List held before the call: with MaxCount 3 and one entry
        // already there, the listing ends after two Adds.
        return FMaxCount <= 0 || FList.size() < FMaxCount;
    }

    QStringList &FList;
    const bool FWantFiles, FWantFolders, FRecursive, FHasFileMask, FHasFolderMask;
    const Integer FMaxCount;
    const Cardinal FPrefixes;
    TFilterDatas FFileFilters, FFolderFilters;
    // Device and inode of every folder entered during the whole walk.
    std::set<std::pair<dev_t, ino_t>> FVisited;
};

} // namespace

void FindFilesToList(QStringList &List, const QString &Folder, const QString &FileMask, const QString &FolderMask,
                     Integer Mode, bool Recursive, bool, Integer MaxCount, Cardinal Prefixes)
{
    FileLister(List, FileMask, FolderMask, Mode, Recursive, MaxCount, Prefixes)
        .ListFolder(WithTrailingBackslash(Folder));
}

// ---- Item ID lists ----

namespace {

// The largest item whose count, item size plus two, still fits 16 bits.
constexpr qsizetype MaxItemBytes = 0xFFFF - 2;
// No path the system can open needs a longer list: every name takes at least one byte and a separator.
constexpr qsizetype MaxJoinedListBytes = 2 * PATH_MAX + 2;
// What the lists of one item-list block may add up to.
constexpr qsizetype MaxBlockListsBytes = 16 << 20;

// The bytes of a list's items (its end mark not counted) when it ends within Pidl and MaxBytes; nothing otherwise.
std::optional<qsizetype> ListLength(const QByteArray &Pidl, qsizetype Offset,
                                    qsizetype MaxBytes = std::numeric_limits<qsizetype>::max())
{
    qsizetype pos = Offset;
    for (;;) {
        // Stops when the offset is outside the bytes, fewer than two bytes remain for a count, or
        // the items so far plus the two-byte end mark would exceed MaxBytes.
        if (pos < 0 || Pidl.size() - pos < 2 || pos - Offset > MaxBytes - 2)
            return std::nullopt;
        const quint16 count = qFromLittleEndian<quint16>(Pidl.constData() + pos);
        if (count == 0)
            return pos - Offset;
        // A count below 2 is smaller than its own count field and one past the bytes runs off the
        // end; both mark the list damaged. Example: 05 00 'a' 'b' 'c' 00 00 gives length 5 and one
        // item "abc".
        if (count < 2 || count > Pidl.size() - pos)
            return std::nullopt;
        pos += count;
    }
}

// The items of a list that ends within its bytes; nothing for a damaged one.
std::optional<QList<QByteArray>> PidlItems(const QByteArray &Pidl, qsizetype Offset = 0)
{
    const auto length = ListLength(Pidl, Offset);
    if (!length)
        return std::nullopt;
    QList<QByteArray> items;
    for (qsizetype pos = Offset; pos < Offset + *length;) {
        const quint16 count = qFromLittleEndian<quint16>(Pidl.constData() + pos);
        // ListLength already checked every count, so these reads stay within Pidl.
        items << Pidl.mid(pos + 2, count - 2);
        pos += count;
    }
    return items;
}

QByteArray BuildPidl(const QList<QByteArray> &Items)
{
    QByteArray pidl;
    for (const QByteArray &item : Items) {
        // An item too large for its count makes the whole result empty, which the readers here
        // treat as damaged.
        if (item.size() > MaxItemBytes)
            return {};
        const quint16 count = quint16(item.size() + 2);
        pidl.append(char(count & 0xFF)).append(char(count >> 8)).append(item);
    }
    return pidl.append(2, '\0');
}

// The path of a list whose items are all plain names; empty otherwise.
QString ItemsToPath(const QList<QByteArray> &Items)
{
    QString path;
    for (const QByteArray &item : Items) {
        // Items that are empty, "." or "..", or contain a separator or a NUL cannot be one path
        // name, so the list has no path.
        if (item.isEmpty() || item == "." || item == ".." || item.contains('/') || item.contains('\0'))
            return {};
        path += PathDelim + QFile::decodeName(item);
    }
    // The empty list is the root.
    return path.isEmpty() ? QString(PathDelim) : path;
}

} // namespace

QByteArray PathToPidl(const QString &Path)
{
    // Relative paths have no list; the empty result counts as damaged for the readers here.
    if (!Path.startsWith(PathDelim))
        return {};
    QList<QByteArray> items;
    // cleanPath resolves "." and ".." first: "/a/./b/../c" becomes items "a" and "c".
    for (const QString &name : QDir::cleanPath(Path).split(PathDelim, Qt::SkipEmptyParts))
        items << QFile::encodeName(name);
    return BuildPidl(items);
}

Integer NextItemId(const QByteArray &Pidl, Integer Offset)
{
    if (Offset < 0 || Pidl.size() - Offset < 2)
        return -1;
    const quint16 count = qFromLittleEndian<quint16>(Pidl.constData() + Offset);
    // The next item needs at least its two-byte count or end mark after this one: for 05 00 'a'
    // 'b' 'c' 00 00, offset 0 gives 5, and offset 5, the end mark, gives -1 since its count is 0.
    if (count < 2 || Pidl.size() - Offset - count < 2)
        return -1;
    return Offset + count;
}

Integer PidlSize(const QByteArray &Pidl)
{
    const auto items = PidlItems(Pidl);
    if (!items)
        return 0;
    // Two bytes for the end mark plus each item's count.
    qsizetype size = 2;
    for (const QByteArray &item : *items)
        size += item.size() + 2;
    return Integer(size);
}

Integer PidlItemCount(const QByteArray &Pidl)
{
    const auto items = PidlItems(Pidl);
    return items ? Integer(items->size()) : 0;
}

// Anything after the end mark is dropped; a damaged list gives left(0), empty.
QByteArray CopyPidl(const QByteArray &Pidl) { return Pidl.left(PidlSize(Pidl)); }

QByteArray JoinPidls(const QByteArray &P, const QByteArray &Q, Integer SkipItems)
{
    // An empty P or Q counts as an empty list here, not as damaged.
    const auto first = P.isEmpty() ? QList<QByteArray>() : PidlItems(P);
    const auto second = Q.isEmpty() ? QList<QByteArray>() : PidlItems(Q);
    if (!first || !second)
        return {};
    // SkipItems is taken from the front of P and clamped to its items: P = [a, b, c], SkipItems 1,
    // Q = [d] gives [b, c, d]; a negative value skips none.
    return BuildPidl(first->mid(std::clamp<qsizetype>(SkipItems, 0, first->size())) + *second);
}

bool SplitLastItem(QByteArray &Pidl, QByteArray &Last)
{
    // A damaged or empty list returns False and leaves both arguments as they were.
    auto items = PidlItems(Pidl);
    if (!items || items->isEmpty())
        return false;
    if (items->size() == 1) {
        Last = BuildPidl({});
        return true;
    }
    // Both results are rebuilt, so Pidl loses any bytes it carried past its end mark.
    Last = BuildPidl({items->takeLast()});
    Pidl = BuildPidl(*items);
    return true;
}

bool CidaToPidlArr(const QByteArray &Cida, TPidlArr &Pidls)
{
    Pidls.clear();
    // Pidls is cleared first, so every False leaves it empty.
    if (Cida.size() < 4)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(Cida.constData());
    const quint64 count = qFromLittleEndian<quint32>(p);
    if (count == 0)
        return true;
    // Four bytes per offset follow the count, the parent's first: a block with count 2 needs at
    // least 16 bytes.
    if ((quint64(Cida.size()) - 4) / 4 < count + 1)
        return false;
    const auto offsetAt = [&](quint64 Index) { return qsizetype(qFromLittleEndian<quint32>(p + 4 + 4 * Index)); };
    const auto parent = ListLength(Cida, offsetAt(0), MaxJoinedListBytes);
    if (!parent)
        return false;
    // The parent's items without its end mark, so each item list can follow it directly.
    const QByteArray parentItems = Cida.mid(offsetAt(0), *parent);
    // Every entry may point at the same long list: the work stays within what the joined lists may hold.
    qsizetype total = 0;
    TPidlArr result;
    for (quint64 i = 1; i <= count; ++i) {
        // Each item list may only add what the parent leaves of MaxJoinedListBytes.
        const auto item = ListLength(Cida, offsetAt(i), MaxJoinedListBytes - *parent);
        total += *parent + (item ? *item : 0) + 2;
        if (!item || total > MaxBlockListsBytes)
            return false;
        // The item list keeps its own end mark (*item + 2), which ends the joined list.
        result << parentItems + Cida.mid(offsetAt(i), *item + 2);
    }
    // Assigned only after every entry passed, so a damaged block never gives a partial result.
    Pidls = result;
    return true;
}

bool GetPidlAttributes(const QByteArray &Pidl, DWORD &Attributes)
{
    const auto items = PidlItems(Pidl);
    // Only lists of plain names have a path; anything else fails the empty-path test below.
    const QString path = items ? ItemsToPath(*items) : QString();
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || lstat(native.constData(), &st) != 0)
        return false;
    // Every item found here is in the file system.
    DWORD has = SFGAO_FILESYSTEM;
    if (S_ISLNK(st.st_mode)) {
        has |= SFGAO_LINK;
        stat(native.constData(), &st); // what a working link points to; a dangling one stays a plain link
    }
    if (S_ISDIR(st.st_mode))
        has |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    else if (S_ISREG(st.st_mode))
        has |= SFGAO_STREAM;
    // Read-only means the owner's write bit is off, as in the file lists.
    if (!(st.st_mode & S_IWUSR))
        has |= SFGAO_READONLY;
    // Names starting with a dot count as hidden; the root has no last item and is never hidden.
    if (!items->isEmpty() && items->last().startsWith('.'))
        has |= SFGAO_HIDDEN;
    // Only bits the caller asked for survive: asking for SFGAO_FOLDER | SFGAO_READONLY on a
    // writable folder gives SFGAO_FOLDER.
    Attributes &= has;
    return true;
}

void PidlToDisplayName(const QByteArray &Pidl, DWORD Flags, Integer Mode, QString &Name)
{
    Name.clear();
    const auto items = PidlItems(Pidl);
    if (!items || ItemsToPath(*items).isEmpty())
        return;
    if (Mode == 0) {
        // A full path only for parsing without SHGDN_INFOLDER; the root has no own name and always
        // gives its path "/".
        const bool fullPath = (Flags & SHGDN_FORPARSING) && !(Flags & SHGDN_INFOLDER);
        Name = fullPath || items->isEmpty() ? ItemsToPath(*items) : QFile::decodeName(items->last());
        return;
    }
    QStringList names;
    QList<QByteArray> walked;
    for (const QByteArray &item : *items) {
        names << QFile::decodeName(item);
        walked << item;
        // The first item that is no existing folder is still included, then the walk stops: for
        // /home/u/file.txt Mode 1 gives "home/u/file.txt" and Mode 2 "/home/u/file.txt"; for a
        // missing /x/y/z both stop after "x".
        if (!FolderExists(ItemsToPath(walked)))
            break;
    }
    Name = names.join(PathDelim);
    if (Mode == 2)
        Name.prepend(PathDelim);
}

void PidlsToStrings(const TPidlArr &Pidls, QStringList &Strings)
{
    Strings.clear();
    for (const QByteArray &pidl : Pidls) {
        QString path;
        // A damaged list or one that is no plain path gives an empty string, so Strings keeps one
        // entry per list.
        PidlToDisplayName(pidl, SHGDN_FORPARSING, 0, path);
        Strings << path;
    }
}

// ---- Key=value lists ----

void GetKeyValueFromList(const QString &List, const QString &Key, bool UseEscapes, QChar Sep, bool KeepRaw,
                         Integer *PPos, QString &Value)
{
    Value.clear();
    // Positions below 1 count as 1; without PPos the search starts at the first character.
    Integer pos = PPos ? qMax<Integer>(*PPos, 1) : 1;
    QString item;
    // Each token read moves pos past its separator, and after the last token pos is beyond
    // List.size(), ending the loop.
    while (pos <= List.size()) {
        if (UseEscapes)
            GetTokenEscW(item, List, pos, Sep, u'\\');
        else
            GetTokenW(item, List, pos, Sep);
        const qsizetype eq = item.indexOf(u'=');
        // Items without '=' are skipped; the key is compared trimmed, so " Name =x" matches Key
        // "name".
        if (eq < 0 || item.left(eq).trimmed().compare(Key, Qt::CaseInsensitive) != 0)
            continue;
        Value = item.mid(eq + 1);
        if (!KeepRaw) {
            Value = Value.trimmed();
            // Example: 'Name = "x" ' gives '"x"' after trimming and then x; a lone '"' keeps its
            // quote because two characters are needed.
            if (Value.size() >= 2 && Value.startsWith(u'"') && Value.endsWith(u'"'))
                Value = Value.mid(1, Value.size() - 2);
        }
        // PPos is written only on a match, pointing behind that item's separator, so a following
        // call finds the next match.
        if (PPos)
            *PPos = pos;
        return;
    }
}
