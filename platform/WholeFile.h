#pragma once
// Files that are read and rewritten in one piece: a bounded whole-file read and a durable replacement.
#include <QByteArray>
#include <sys/types.h>

// Owns a file descriptor (-1 for none) and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : FFd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return FFd; }
    // Closes now and reports the error a deferred write would show only here.
    bool Close();

private:
    int FFd;
};

enum class FileState { Missing, Read, Unreadable };

struct FileContents {
    FileState State = FileState::Missing;
    QByteArray Bytes;
    int Error = 0; // the errno when the file is missing or unreadable
};

// The bytes of a regular file. Anything else (a folder, a pipe, a device) and a file larger than maxSize
// bytes is Unreadable, and is never waited on.
FileContents ReadWholeFile(const QByteArray &path, qint64 maxSize);

// A file the user has made read-only: no write permission for anyone, which holds also for a user (root) whom
// the system would let write, or none for this process. False for a file that does not exist.
bool IsReadOnlyFile(const QByteArray &path);

// The folder part of a path: "." when it has none, "/" for a file in the root.
QByteArray FolderOf(const QByteArray &path);

// Replaces the file at path with bytes so that a reader or a crash sees either the old or the new contents,
// and the new contents are on disk before this returns. The bytes go first to a temporary file beside it that
// is made afresh under a random name, so that nothing standing at some name (a link, a pipe, a file left by an
// ended process) is written through or waited on. An existing file keeps its permission bits; a new one gets
// createMode less the umask. 0 or an errno.
int ReplaceFileDurably(const QByteArray &path, const QByteArray &bytes, mode_t createMode);

// Removes the temporary files that replacements of path left when their process was ended during one: only
// regular files of this user named as those temporaries are. Call it only while no replacement of path can be
// under way, under a lock that every writer of the file takes.
void RemoveLeftoverTemporaries(const QByteArray &path);
