/*
 * Reads a whole regular file under a size cap, and replaces a file durably. The new bytes go to a
 * hidden, randomly named file beside the target; it is flushed and renamed over the target, and
 * then the folder is flushed. RemoveLeftoverTemporaries deletes files left in that pattern by a
 * replace that never finished. FileDescriptor closes what it holds when destroyed, unless Close
 * took it first.
 */
#include "WholeFile.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool FileDescriptor::Close()
{
    // FFd becomes -1 before the close, so the destructor never closes this number again, even when
    // close fails.
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
}

FileContents ReadWholeFile(const QByteArray &path, qint64 maxSize)
{
    FileContents contents;
    // Without O_NONBLOCK a pipe in the file's place would hang the program; a regular file ignores it.
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        contents.Error = errno;
        contents.State = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
        return contents;
    }
    contents.State = FileState::Unreadable;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        contents.Error = errno;
        return contents;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > maxSize) {
        // A regular file over maxSize gives EFBIG; any non-regular file (a directory, pipe or
        // device) gives EISDIR.
        contents.Error = S_ISREG(info.st_mode) ? EFBIG : EISDIR;
        return contents;
    }
    // Read in place, with one byte more than the file's size to see its end (or that it grew) without a copy.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (true) {
        // A full buffer means the file grew after fstat, so the buffer doubles but never past
        // maxSize + 1. With size 10 and maxSize 30 it goes 11, 22, 31. Filling all 31 bytes proves
        // the file is over 30.
        if (done == bytes.size()) {
            if (done > maxSize) {
                contents.Error = EFBIG;
                return contents;
            }
            bytes.resize(qsizetype(std::min<qint64>(2 * done, maxSize + 1)));
        }
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            contents.Error = errno;
            return contents;
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    contents.State = FileState::Read;
    contents.Bytes = bytes;
    return contents;
}

bool IsReadOnlyFile(const QByteArray &path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    // A file is read-only when no write bit is set or this process may not write it. A path that
    // stat cannot reach counts as writable.
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    // "/a" gives "/", "a/b/c" gives "a/b", and "name" gives ".".
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

namespace {

bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, since retrying it could loop without end.
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

QByteArray NameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// A hidden name beside the file: "." NAME "." and 16 hexadecimal digits ".tmp".
constexpr qsizetype RandomDigits = 16;
const QByteArray TemporarySuffix = ".tmp";

QByteArray TemporaryPathFor(const QByteArray &path)
{
    const QByteArray digits = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // number drops leading zeros, so the digits are padded to 16: 0x1f becomes "000000000000001f".
    return FolderOf(path) + "/." + NameOf(path) + '.' + QByteArray(RandomDigits - digits.size(), '0') + digits +
           TemporarySuffix;
}

bool IsTemporaryNameOf(const QByteArray &name, const QByteArray &fileName)
{
    const QByteArray prefix = '.' + fileName + '.';
    if (name.size() != prefix.size() + RandomDigits + TemporarySuffix.size() || !name.startsWith(prefix) ||
        !name.endsWith(TemporarySuffix))
        return false;
    const QByteArrayView digits = QByteArrayView(name).sliced(prefix.size(), RandomDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A new file, never one that stands at its name: O_EXCL refuses any name in use, a link or a pipe included,
// without following or opening it, so another name is tried.
int CreateTemporary(const QByteArray &path, mode_t createMode, QByteArray &temporaryPath)
{
    // Each of the 16 tries uses a fresh random name. Any error but EEXIST returns -1 at once, with
    // errno set.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath = TemporaryPathFor(path);
        const int fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

int ReplaceFileDurably(const QByteArray &path, const QByteArray &bytes, mode_t createMode)
{
    struct stat existing {};
    // The permission bits of an existing file carry over to the replacement; createMode, narrowed
    // by the umask, serves only a new file.
    const bool keepMode = ::stat(path.constData(), &existing) == 0;
    QByteArray temporaryPath;
    FileDescriptor fd(CreateTemporary(path, createMode, temporaryPath));
    if (fd.Get() < 0)
        return errno;
    // A failure at any step up to the rename deletes the temporary and returns that step's errno,
    // and the target stays as it was.
    if ((keepMode && ::fchmod(fd.Get(), existing.st_mode & 07777) != 0) || !WriteAll(fd.Get(), bytes) ||
        ::fsync(fd.Get()) != 0 || !fd.Close() || ::rename(temporaryPath.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.constData());
        return error;
    }
    FileDescriptor folder(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Flushing the folder makes the rename survive a crash. If it fails, the new contents are
    // already in place, but an error is returned.
    if (folder.Get() < 0 || ::fsync(folder.Get()) != 0)
        return errno;
    return 0;
}

void RemoveLeftoverTemporaries(const QByteArray &path)
{
    DIR *folder = ::opendir(FolderOf(path).constData());
    if (!folder)
        return;
    const QByteArray fileName = NameOf(path);
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        struct stat info {};
        // Only regular files owned by this user whose names match the exact pattern go. A symbolic
        // link is not followed, so a link with such a name is left alone.
        if (IsTemporaryNameOf(name, fileName) &&
            ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}
