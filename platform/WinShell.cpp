#include "WinShell.h"

#include "WinError.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr char DefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr char DesktopOpener[] = "xdg-open";

bool IsExecutableFile(const QByteArray &Path)
{
    struct stat st {};
    return stat(Path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(Path.constData(), X_OK) == 0;
}

// The program that a name without "/" stands for; empty entries of PATH (the current folder) are not searched.
QString SearchPath(const QString &Name)
{
    QByteArray path = qgetenv("PATH");
    if (path.isNull())
        path = DefaultSearchPath;
    const QByteArray name = QFile::encodeName(Name);
    for (const QByteArray &dir : path.split(':')) {
        if (dir.isEmpty())
            continue;
        const QByteArray candidate = dir + '/' + name;
        if (IsExecutableFile(candidate))
            return QFile::decodeName(candidate);
    }
    return {};
}

QString InFolder(const QString &Name, const QString &WorkDir)
{
    if (Name.startsWith(u'/'))
        return Name;
    const QString folder = WorkDir.isEmpty() ? QDir::currentPath() : WorkDir;
    return QDir(folder).absoluteFilePath(Name);
}

// "scheme:" as addresses begin: a letter, then letters, digits, "+", "-" or ".".
bool HasUrlScheme(const QString &S)
{
    if (S.isEmpty() || !(S[0].isLetter() && S[0].unicode() < 128))
        return false;
    for (qsizetype i = 1; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (c == u':')
            return true;
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                        c == u'-' || c == u'.';
        if (!ok)
            return false;
    }
    return false;
}

bool IsUsableFolder(const QString &WorkDir)
{
    struct stat st {};
    return WorkDir.isEmpty() || (stat(QFile::encodeName(WorkDir).constData(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Clears what the caller gets back, then checks what every start needs: a name to start or open and a usable
// working folder.
DWORD CheckStart(const QString &Name, const QString &WorkDir, DWORD *ProcessId, HANDLE *ProcessHandle)
{
    if (ProcessId)
        *ProcessId = 0;
    if (ProcessHandle)
        *ProcessHandle = 0;
    if (Name.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    if (!IsUsableFolder(WorkDir))
        return ERROR_DIRECTORY;
    return ERROR_SUCCESS;
}

// Frees the spawned child's process entry once it ends, so that no zombie stays behind.
void ReapWhenEnded(pid_t Pid)
{
    try {
        std::thread([Pid] {
            while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        // Without a thread the child stays a zombie until this process ends; it still runs.
    }
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

DWORD OpenWithOpener(const QString &Argument, const QString &WorkDir, DWORD *ProcessId, HANDLE *ProcessHandle)
{
    const QString opener = SearchPath(QString::fromLatin1(DesktopOpener));
    if (opener.isEmpty())
        return ERROR_NO_ASSOCIATION;
    return ShellStartProgram({opener, Argument}, WorkDir, ProcessId, ProcessHandle);
}

} // namespace

DWORD ShellStartProgram(const QStringList &Argv, const QString &WorkDir, DWORD *ProcessId, HANDLE *ProcessHandle)
{
    if (const DWORD error = CheckStart(Argv.value(0), WorkDir, ProcessId, ProcessHandle); error != ERROR_SUCCESS)
        return error;

    QString program;
    if (Argv[0].contains(u'/')) {
        program = InFolder(Argv[0], WorkDir);
        struct stat st {};
        if (stat(QFile::encodeName(program).constData(), &st) != 0)
            return WinErrorFromErrno(errno);
        if (S_ISDIR(st.st_mode))
            return ERROR_ACCESS_DENIED;
    } else {
        program = SearchPath(Argv[0]);
        if (program.isEmpty())
            return ERROR_FILE_NOT_FOUND;
    }

    std::vector<QByteArray> bytes;
    bytes.reserve(Argv.size());
    for (const QString &arg : Argv) {
        if (arg.contains(QChar(0)))
            return ERROR_INVALID_PARAMETER; // an argument vector cannot carry a NUL
        bytes.push_back(QFile::encodeName(arg));
    }
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    const QByteArray folder = QFile::encodeName(WorkDir);
    if (!WorkDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // Like a program the desktop starts: default signal handling, nothing blocked, free of our terminal.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const QByteArray path = QFile::encodeName(program);
    const int rc = posix_spawn(&pid, path.constData(), &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0)
        return WinErrorFromErrno(rc);

    if (ProcessHandle) {
        const long fd = syscall(SYS_pidfd_open, pid, 0);
        *ProcessHandle = fd < 0 ? 0 : HANDLE(fd);
    }
    if (ProcessId)
        *ProcessId = DWORD(pid);
    ReapWhenEnded(pid);
    return ERROR_SUCCESS;
}

DWORD ShellOpenDocument(const QString &Target, const QString &WorkDir, DWORD *ProcessId, HANDLE *ProcessHandle)
{
    if (const DWORD error = CheckStart(Target, WorkDir, ProcessId, ProcessHandle); error != ERROR_SUCCESS)
        return error;
    // An address is opened as that address, even where a file of its name lies in the folder.
    if (HasUrlScheme(Target))
        return OpenWithOpener(Target, WorkDir, ProcessId, ProcessHandle);
    // An existing path goes to the opener in full, so that it can never be read as one of the opener's options.
    const QString local = InFolder(Target, WorkDir);
    if (QFileInfo::exists(local))
        return OpenWithOpener(local, WorkDir, ProcessId, ProcessHandle);
    return ERROR_FILE_NOT_FOUND;
}

DWORD ShellExecuteOpen(const QString &File, const QStringList &Params, const QString &WorkDir, DWORD *ProcessId,
                       HANDLE *ProcessHandle)
{
    if (const DWORD error = CheckStart(File, WorkDir, ProcessId, ProcessHandle); error != ERROR_SUCCESS)
        return error;
    // An address is only opened, whatever program a file of its name in the folder would be.
    if (HasUrlScheme(File))
        return ShellOpenDocument(File, WorkDir, ProcessId, ProcessHandle);
    if (!File.contains(u'/')) {
        const QString program = SearchPath(File);
        if (!program.isEmpty())
            return ShellStartProgram(QStringList{program} + Params, WorkDir, ProcessId, ProcessHandle);
    } else if (IsExecutableFile(QFile::encodeName(InFolder(File, WorkDir)))) {
        return ShellStartProgram(QStringList{File} + Params, WorkDir, ProcessId, ProcessHandle);
    }
    // A program in the working folder is only opened, never run, unless it is named with a path ("./tool").
    return ShellOpenDocument(File, WorkDir, ProcessId, ProcessHandle);
}
