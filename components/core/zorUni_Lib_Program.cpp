/*
 * Finds the running program and the current folder, expands environment variables, splits command
 * lines at the first blank outside double quotes, and starts commands either through the shell's
 * open call or inside a terminal window. RunCommand chooses the path: console show types go to
 * RunInConsole, a non-empty item list is turned into a path, otherwise the program part is opened
 * with the split parameters, and a program that cannot be found can fall back to the console.
 * ElfReader reads the version note of a program file, searching note sections first and note
 * segments second, with every read bounded by the file size.
 */
#include "zorUni_Lib_Program.h"

#include "VersionNote.h"
#include "WinError.h"
#include "WinShell.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Strings.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---- Program and environment ----

QString GetExePath()
{
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        // readlink writes no terminating zero and fills the whole buffer when the link may be
        // longer, so a result as long as the buffer counts as cut off and the buffer is doubled.
        if (size_t(n) < buf.size())
            return QFile::decodeName(QByteArray(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

QString GetExeFolder() { return DirWithBackslash(GetPathFolder(GetExePath())); }

QString GetCurrentFolder()
{
    std::vector<char> buf(PATH_MAX);
    // getcwd fails with ERANGE only when the buffer is too small; any other failure gives an empty
    // text.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return {};
        buf.resize(buf.size() * 2);
    }
    return QFile::decodeName(buf.data());
}

QString GetEnvVar(const QString &Name)
{
    // Empty names and names holding "=" cannot name an environment variable and give an empty text
    // without a lookup.
    if (Name.isEmpty() || Name.contains(u'='))
        return {};
    return qEnvironmentVariable(Name.toLocal8Bit().constData());
}

void ExpandEnvVars(QString &S)
{
    qsizetype from = 0;
    for (;;) {
        // from only moves forward, so each "%" pair is looked at once: "%HOME%/x" with
        // HOME=/home/u becomes "/home/u/x" and the search goes on at index 7, behind the value.
        const qsizetype open = S.indexOf(u'%', from);
        if (open < 0)
            return;
        const qsizetype close = S.indexOf(u'%', open + 1);
        if (close < 0)
            return;
        const QString value = GetEnvVar(S.mid(open + 1, close - open - 1));
        if (value.isEmpty()) {
            // An unset or empty variable keeps its text, and the search goes on behind its closing
            // "%" so that this "%" cannot open the next pair: in "%A%B%" with A unset, "B" is
            // never looked up.
            from = close + 1;
        } else {
            S.replace(open, close - open + 1, value);
            from = open + value.size(); // an inserted value is not expanded again
        }
    }
}

Integer GetProcessIdOfHandle(HANDLE ProcessHandle)
{
    // The handle is used as a file descriptor; 0 and negative values give no process.
    if (ProcessHandle <= 0)
        return 0;
    // The kernel's fdinfo text of a pidfd holds a "Pid:" line with the process id.
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(ProcessHandle));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("Pid:")) {
            bool ok = false;
            const int pid = line.mid(4).trimmed().toInt(&ok);
            // Only the first "Pid:" line is read; a value that is not a positive number gives 0.
            return ok && pid > 0 ? pid : 0;
        }
    }
    return 0;
}

// ---- Command lines ----

Integer FindBlankOutsideQuotes(const QString &S, Integer FromPos)
{
    bool quoted = false;
    // FromPos below 1 counts as 1. Each double quote toggles the quoted state, so "" inside quotes
    // toggles twice and keeps it; for "\"a b\" c" the blank at position 6 is returned.
    for (qsizetype i = qMax<Integer>(FromPos, 1) - 1; i < S.size(); ++i) {
        if (S[i] == u'"')
            quoted = !quoted;
        else if (S[i] == u' ' && !quoted)
            return Integer(i + 1);
    }
    return Integer(S.size() + 1);
}

QString ExtractCommandPath(const QString &S)
{
    qsizetype start = 0;
    while (start < S.size() && S[start] == u' ')
        ++start;
    // A command without a leading quote comes back whole, parameters included, only trimmed.
    if (start == S.size() || S[start] != u'"')
        return S.mid(start).trimmed();
    // Searching from the opening quote toggles into the quoted state there, so blanks inside the
    // quoted path are skipped.
    const Integer blank = FindBlankOutsideQuotes(S, Integer(start + 1));
    QString path = S.mid(start, blank - 1 - start);
    // A comma right before the separating blank is dropped: "\"/x/p\", -1" gives "/x/p".
    if (blank <= S.size() && path.endsWith(u','))
        path.chop(1);
    // UnquoteStr strips the quotes only when exactly two are present, one at each end.
    return UnquoteStr(path);
}

QStringList SplitCommandArgs(const QString &S)
{
    QStringList args;
    QString arg;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (c == u'"') {
            // Inside quotes "" stands for one quote, while outside a quote only toggles. A quote
            // also marks an argument as present, so "" alone gives an empty argument: "a \"b c\"
            // \"\"" splits into "a", "b c" and "".
            if (quoted && i + 1 < S.size() && S[i + 1] == u'"') {
                arg += c;
                ++i;
            } else {
                quoted = !quoted;
            }
            inArg = true;
        } else if (c == u' ' && !quoted) {
            // Runs of blanks outside quotes give no empty arguments, because inArg is false after
            // the first blank.
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    return args;
}

namespace {

// Only VerbOpen is carried out; RunCommand refuses every other verb kind.
constexpr Integer VerbOpen = 0;
constexpr Integer VerbOpenWith = 1;

// Terminals that run "-e program arguments...", tried in this order.
constexpr std::array<const char *, 2> Terminals = {"x-terminal-emulator", "xterm"};
// Runs its arguments as a command, then stays open in the user's shell. The text is fixed; the command comes as
// separate arguments and is never read by the shell as text.
constexpr char KeepOpenScript[] = "\"$@\"; exec \"${SHELL:-/bin/sh}\"";

// Only the two console kinds open a terminal; every other show type is started directly.
bool IsConsoleType(TRunWinType T) { return T == rwtCMD_NoExit || T == rwtCMD_WithExit; }

QString WorkingFolder(const QString &WorkDir)
{
    // An empty WorkDir means the process's current folder at the time of the call.
    if (WorkDir.isEmpty())
        return GetCurrentFolder();
    return WithTrailingBackslash(WorkDir);
}

} // namespace

Integer RunInConsole(const QString &CmdLine, const QString &WorkDir, HWND, TRunWinType ShowType, DWORD *ProcessId,
                     HANDLE *ProcessHandle)
{
    QStringList command;
    const QStringList args = SplitCommandArgs(CmdLine);
    // The keep-open form runs the arguments through /bin/sh -c with the fixed script, with "sh"
    // filling $0 so the arguments become "$@"; the other form hands them straight to -e. With no
    // arguments and rwtCMD_WithExit no -e is passed, and the terminal opens on its own.
    if (ShowType == rwtCMD_NoExit)
        command << QStringLiteral("-e") << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                << QString::fromLatin1(KeepOpenScript) << QStringLiteral("sh") << args;
    else if (!args.isEmpty())
        command << QStringLiteral("-e") << args;

    const QString folder = WorkingFolder(WorkDir);
    DWORD result = ERROR_FILE_NOT_FOUND;
    // Each terminal is tried in turn; only ERROR_FILE_NOT_FOUND moves on to the next, so any other
    // result, success or error, is final.
    for (const char *terminal : Terminals) {
        result =
            ShellStartProgram(QStringList{QString::fromLatin1(terminal)} + command, folder, ProcessId, ProcessHandle);
        if (result != ERROR_FILE_NOT_FOUND)
            break;
    }
    return Integer(result);
}

Integer RunCommand(const QByteArray &Pidl, const QString &CmdLine, const QString &WorkDir, HWND OwnerWnd,
                   Integer VerbKind, bool OpenWithWhenNoAssoc, TRunWinType ShowType, TRunWinType ConsoleFallback,
                   DWORD *ProcessId, HANDLE *ProcessHandle)
{
    // The outputs are cleared first, so every failure path and the item-list mode leave them at 0.
    if (ProcessId)
        *ProcessId = 0;
    if (ProcessHandle)
        *ProcessHandle = 0;
    if (IsConsoleType(ShowType))
        return RunInConsole(CmdLine, WorkDir, OwnerWnd, ShowType, ProcessId, ProcessHandle);
    if (VerbKind != VerbOpen)
        return Integer(ERROR_NOT_SUPPORTED);

    const QString folder = WorkingFolder(WorkDir);
    // The first blank outside quotes splits the program from its parameters. With none the
    // position is Length + 1 and the parameter text is empty. mid(blank) starts behind the blank
    // because its 1-based position equals the 0-based index of the next character.
    const Integer blank = FindBlankOutsideQuotes(CmdLine, 1);
    const QStringList params = SplitCommandArgs(CmdLine.mid(blank));
    DWORD result;
    if (!Pidl.isEmpty()) {
        // An item to open comes with no process to hand back, as the shell's item-list mode.
        QString path;
        PidlToDisplayName(Pidl, SHGDN_FORPARSING, 0, path);
        result = path.isEmpty() ? ERROR_INVALID_PARAMETER : ShellExecuteOpen(path, params, folder);
    } else {
        // The program part passes through SplitCommandArgs so its quotes are resolved; an empty
        // part gives an empty file name.
        const QString file = SplitCommandArgs(CmdLine.left(blank - 1)).value(0);
        result = ShellExecuteOpen(file, params, folder, ProcessId, ProcessHandle);
    }
    // A program that cannot be found is retried in a terminal only when ConsoleFallback is a
    // console kind.
    if (result == ERROR_FILE_NOT_FOUND && IsConsoleType(ConsoleFallback))
        return RunInConsole(CmdLine, WorkDir, OwnerWnd, ConsoleFallback, ProcessId, ProcessHandle);
    // The retry passes VerbOpenWith, which the verb check above answers with ERROR_NOT_SUPPORTED;
    // the false flag keeps the call from recursing again.
    if (result == ERROR_NO_ASSOCIATION && OpenWithWhenNoAssoc)
        return RunCommand({}, CmdLine, WorkDir, OwnerWnd, VerbOpenWith, false, rwtNormal, rwtNormal, ProcessId);
    return Integer(result);
}

// ---- Version note ----

namespace {

// 1 << 20 is 1 MiB and 16 << 20 is 16 MiB; both bound how much a header field can make Read
// allocate.
constexpr quint64 MaxNoteRange = 1 << 20;    // notes are small; a larger range is read only this far
constexpr quint64 MaxHeaderTable = 16 << 20; // section or program header tables beyond this are not read
// The ELF section type and program header type that mark note entries.
constexpr uint32_t SectionTypeNote = 7;
constexpr uint32_t SegmentTypeNote = 4;

// Fields of an ELF file, every read checked against the file's size.
class ElfReader {
public:
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, which FindVersionNote then
    // rejects as not a regular file, and O_CLOEXEC keeps the descriptor out of programs started
    // later. A failed open leaves FFd at -1.
    explicit ElfReader(const QString &FileName)
        : FFd(open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~ElfReader()
    {
        if (FFd >= 0)
            close(FFd);
    }
    ElfReader(const ElfReader &) = delete;
    ElfReader &operator=(const ElfReader &) = delete;

    // Must run before any other member, because it sets FSize, the class, the byte order and
    // FHeader, which every later read depends on.
    std::optional<std::array<uint32_t, 4>> FindVersionNote()
    {
        struct stat st {};
        if (FFd < 0 || fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        FSize = quint64(st.st_size);
        const QByteArray ident = Read(0, 16);
        if (ident.size() != 16 || !ident.startsWith("\x7f"
                                                    "ELF"))
            return std::nullopt;
        // Byte 4 of the ELF identification is the class (1 for 32-bit, 2 for 64-bit) and byte 5
        // the byte order (1 little, 2 big); any other value stops the search.
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
            return std::nullopt;
        FIs64 = ident[4] == 2;
        FBigEndian = ident[5] == 2;
        // 52 and 64 bytes are the ELF header sizes of the two classes; a shorter file gives an
        // empty header.
        FHeader = Read(0, FIs64 ? 64 : 52);
        if (FHeader.isEmpty())
            return std::nullopt;
        // Note segments are searched only when no note section gave a version note.
        if (auto parts = FromSections())
            return parts;
        return FromSegments();
    }

private:
    QByteArray Read(quint64 Offset, quint64 Size)
    {
        // Written as Size > FSize - Offset so that no sum can overflow; Offset <= FSize is checked
        // first.
        if (Offset > FSize || Size > FSize - Offset)
            return {};
        QByteArray data(qsizetype(Size), Qt::Uninitialized);
        quint64 done = 0;
        while (done < Size) {
            // pread may return fewer bytes, so the loop goes on at the new offset. An interrupted
            // call is retried, and an error or end of file makes the whole read fail.
            const ssize_t n = pread(FFd, data.data() + done, Size - done, off_t(Offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            done += quint64(n);
        }
        return data;
    }

    // An unsigned field of Width bytes at Offset of Data; 0 when it lies outside.
    quint64 Field(const QByteArray &Data, quint64 Offset, int Width) const
    {
        // Bounds are checked in the same overflow-free way as in Read, against the buffer instead
        // of the file.
        if (Offset > quint64(Data.size()) || quint64(Width) > quint64(Data.size()) - Offset)
            return 0;
        const uchar *p = reinterpret_cast<const uchar *>(Data.constData()) + Offset;
        switch (Width) {
        case 2:
            return FBigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        case 4:
            return FBigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        default:
            // Every width other than 2 and 4 is read as 8 bytes.
            return FBigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
        }
    }
    quint64 Address(const QByteArray &Data, quint64 Offset) const { return Field(Data, Offset, FIs64 ? 8 : 4); }

    QByteArray Table(quint64 Offset, quint64 EntrySize, quint64 MinEntrySize, quint64 Count)
    {
        // Offset 0 means the table is absent, entries below the standard size are refused, and
        // Count is bounded so that EntrySize * Count stays within MaxHeaderTable and cannot
        // overflow: with 64-byte entries, at most 262144.
        if (Offset == 0 || EntrySize < MinEntrySize || Count == 0 || Count > MaxHeaderTable / EntrySize)
            return {};
        return Read(Offset, EntrySize * Count);
    }

    std::optional<std::array<uint32_t, 4>> FromSections()
    {
        // Offsets 40/32, 58/46 and 60/48 are the section table's offset, entry size and count in
        // the 64-bit and 32-bit ELF headers.
        const quint64 offset = Address(FHeader, FIs64 ? 40 : 32);
        const quint64 entrySize = Field(FHeader, FIs64 ? 58 : 46, 2);
        quint64 count = Field(FHeader, FIs64 ? 60 : 48, 2);
        const quint64 minEntry = FIs64 ? 64 : 40;
        if (count == 0 && offset != 0 && entrySize >= minEntry) // many sections: the count is in entry 0
            count = Address(Read(offset, entrySize), FIs64 ? 32 : 20);
        // In a section header the type is at 4, and the file offset, size and alignment are at
        // 24/16, 32/20 and 48/32.
        return FromNoteEntries(Table(offset, entrySize, minEntry, count), entrySize, count, 4, SectionTypeNote,
                               FIs64 ? 24 : 16, FIs64 ? 32 : 20, FIs64 ? 48 : 32);
    }

    std::optional<std::array<uint32_t, 4>> FromSegments()
    {
        const quint64 offset = Address(FHeader, FIs64 ? 32 : 28);
        const quint64 entrySize = Field(FHeader, FIs64 ? 54 : 42, 2);
        const quint64 count = Field(FHeader, FIs64 ? 56 : 44, 2);
        // In a program header the type is at 0, and the file offset, file size and alignment are
        // at 8/4, 32/16 and 48/28.
        return FromNoteEntries(Table(offset, entrySize, FIs64 ? 56 : 32, count), entrySize, count, 0, SegmentTypeNote,
                               FIs64 ? 8 : 4, FIs64 ? 32 : 16, FIs64 ? 48 : 28);
    }

    // The first version note in the entries of a section or program header table whose 4-byte type at TypeAt is
    // NoteType; each such entry gives the file offset, size and alignment of its notes at StartAt, SizeAt, AlignAt.
    std::optional<std::array<uint32_t, 4>> FromNoteEntries(const QByteArray &Table, quint64 EntrySize, quint64 Count,
                                                           quint64 TypeAt, uint32_t NoteType, quint64 StartAt,
                                                           quint64 SizeAt, quint64 AlignAt)
    {
        // A failed Table read is empty and ends the loop at once; an out-of-range type field reads
        // 0 and never matches.
        for (quint64 i = 0; !Table.isEmpty() && i < Count; ++i) {
            const quint64 at = i * EntrySize;
            if (Field(Table, at + TypeAt, 4) != NoteType)
                continue;
            if (auto parts =
                    FromNotes(Address(Table, at + StartAt), Address(Table, at + SizeAt), Address(Table, at + AlignAt)))
                return parts;
        }
        return std::nullopt;
    }

    std::optional<std::array<uint32_t, 4>> FromNotes(quint64 Start, quint64 Size, quint64 Align)
    {
        // A range reaching past the end of the file makes Read fail, so notes is empty and the
        // loop never runs.
        const QByteArray notes = Read(Start, qMin(Size, MaxNoteRange));
        // Only an alignment of 8 pads to 8; every other value pads to 4. padded rounds up, so a
        // name size of 5 becomes 8.
        const quint64 align = Align == 8 ? 8 : 4;
        const auto padded = [align](quint64 n) { return (n + align - 1) & ~(align - 1); };
        const quint64 total = quint64(notes.size());
        quint64 pos = 0;
        // Each note starts with three 4-byte fields (name size, descriptor size, type), followed
        // by the padded name and the padded descriptor.
        while (total - pos >= 12) {
            const quint64 nameSize = Field(notes, pos, 4);
            const quint64 descSize = Field(notes, pos + 4, 4);
            const quint64 type = Field(notes, pos + 8, 4);
            const quint64 name = pos + 12;
            const quint64 desc = name + padded(nameSize);
            // Both checks avoid sums that could overflow; a note running past the data read ends
            // the search.
            if (desc > total || descSize > total - desc)
                return std::nullopt;
            // A version note has the expected type and name and a 16-byte descriptor of four
            // 4-byte parts, read in the file's byte order.
            if (type == VersionNote::Type && nameSize == sizeof(VersionNote::Name) && descSize == 16 &&
                std::memcmp(notes.constData() + name, VersionNote::Name, sizeof(VersionNote::Name)) == 0) {
                std::array<uint32_t, 4> parts{};
                for (int i = 0; i < 4; ++i)
                    parts[i] = uint32_t(Field(notes, desc + 4 * i, 4));
                return parts;
            }
            const quint64 next = desc + padded(descSize);
            if (next > total)
                return std::nullopt;
            pos = next;
        }
        return std::nullopt;
    }

    // -1 when the open failed.
    int FFd;
    // Set by FindVersionNote from fstat; while it is 0, Read refuses every range of non-zero size.
    quint64 FSize = 0;
    bool FIs64 = false;
    bool FBigEndian = false;
    QByteArray FHeader;
};

} // namespace

void GetFileVersionParts(const QString &FileName, QString &VersionText, bool &IsDebug, Integer &Release, Integer &Build,
                         QString *ProductSuffix)
{
    if (ProductSuffix)
        ProductSuffix->clear();
    // The reader is a temporary, so its descriptor is closed at the end of this statement; an
    // empty name is never opened.
    const auto parts = FileName.isEmpty() ? std::nullopt : ElfReader(FileName).FindVersionNote();
    if (!parts) {
        VersionText = QStringLiteral("CRASH");
        IsDebug = true;
        Release = 0;
        Build = -1;
        return;
    }
    // Parts {2, 5, 1, 300} give "2.5", Release 1 and Build 300.
    VersionText = QStringLiteral("%1.%2").arg((*parts)[0]).arg((*parts)[1]);
    IsDebug = false;
    Release = Integer((*parts)[2]);
    Build = Integer((*parts)[3]);
}
