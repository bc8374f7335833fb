#include "zorWIni.h"

#include "WholeFile.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are no INI files of ours: reads give defaults and writes leave them alone.
constexpr qint64 MaxIniFileSize = 16 * 1024 * 1024;
const QString DefaultLineBreak = QStringLiteral("\r\n");

enum class TIniEncoding { Ansi, Utf16LE, Utf16BE };

struct TIniLine {
    QString Text;  // without its line break
    QString Break; // "\r\n", "\n", "\r", or empty for a last line without one
};

enum class TLineKind { Other, Section, Key };

struct TLineInfo {
    TLineKind Kind = TLineKind::Other;
    QString Name;  // trimmed; the section's or the key's
    QString Value; // trimmed; keys only
};

QString Trimmed(const QString &S)
{
    QString T = S;
    TrimW(T);
    return T;
}

TLineInfo Classify(const QString &Text)
{
    TLineInfo info;
    const QString Line = Trimmed(Text);
    if (Line.isEmpty() || Line.front() == u';')
        return info;
    if (Line.front() == u'[') {
        const qsizetype Close = Line.indexOf(u']');
        info.Kind = TLineKind::Section;
        info.Name = Trimmed(Line.mid(1, Close < 0 ? -1 : Close - 1));
        return info;
    }
    const qsizetype Equals = Line.indexOf(u'=');
    if (Equals <= 0)
        return info;
    info.Name = Trimmed(Line.left(Equals));
    if (info.Name.isEmpty())
        return info;
    info.Kind = TLineKind::Key;
    info.Value = Trimmed(Line.mid(Equals + 1));
    return info;
}

// The file as lines with their classification side by side.
class TIniText {
public:
    static TIniText NewFile() { return TIniText(TIniEncoding::Utf16LE, QString()); }

    static TIniText Decode(const QByteArray &Bytes)
    {
        const auto Unit = [&Bytes](qsizetype i, bool BigEndian) {
            const auto Hi = uchar(Bytes[i + (BigEndian ? 0 : 1)]), Lo = uchar(Bytes[i + (BigEndian ? 1 : 0)]);
            return QChar(char16_t(Hi << 8 | Lo));
        };
        const bool Le = Bytes.startsWith("\xFF\xFE"), Be = Bytes.startsWith("\xFE\xFF");
        if (!Le && !Be) {
            QString S;
            AcpToUnicode(Bytes, S);
            return TIniText(TIniEncoding::Ansi, S);
        }
        // A last odd byte is no character; it does not survive a write.
        QString S;
        S.reserve((Bytes.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < Bytes.size(); i += 2)
            S += Unit(i, Be);
        return TIniText(Be ? TIniEncoding::Utf16BE : TIniEncoding::Utf16LE, S);
    }

    // False when the text does not fit the file's code page.
    bool Encode(QByteArray &Bytes) const
    {
        QString S;
        for (const TIniLine &Line : FLines)
            S += Line.Text + Line.Break;
        if (FEncoding == TIniEncoding::Ansi)
            return UnicodeToAnsiCP(S, CP_ACP, Bytes, WC_ERR_INVALID_CHARS) > 0 || S.isEmpty();
        const bool Be = FEncoding == TIniEncoding::Utf16BE;
        Bytes = Be ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        Bytes.reserve(2 + 2 * S.size());
        for (const QChar Ch : S) {
            const char Hi = char(Ch.unicode() >> 8), Lo = char(Ch.unicode() & 0xFF);
            Bytes += Be ? Hi : Lo;
            Bytes += Be ? Lo : Hi;
        }
        return true;
    }

    qsizetype Count() const { return FLines.size(); }
    const TLineInfo &Info(qsizetype i) const { return FInfos[i]; }

    // The header line of the first section of that name, or -1.
    qsizetype FindSection(const QString &Section) const
    {
        const QString Name = Trimmed(Section);
        for (qsizetype i = 0; i < Count(); ++i)
            if (FInfos[i].Kind == TLineKind::Section && EqualNoCaseW(FInfos[i].Name, Name))
                return i;
        return -1;
    }
    // The line after the last one of the section whose header is at Header.
    qsizetype SectionEnd(qsizetype Header) const
    {
        qsizetype i = Header + 1;
        while (i < Count() && FInfos[i].Kind != TLineKind::Section)
            ++i;
        return i;
    }
    // The first line of the key within the section whose header is at Header, or -1.
    qsizetype FindKey(qsizetype Header, const QString &Ident) const
    {
        const QString Name = Trimmed(Ident);
        for (qsizetype i = Header + 1, End = SectionEnd(Header); i < End; ++i)
            if (FInfos[i].Kind == TLineKind::Key && EqualNoCaseW(FInfos[i].Name, Name))
                return i;
        return -1;
    }

    // The first line of the key replaced by its text up to the "=" and Value.
    void SetValue(qsizetype KeyLine, const QString &Value)
    {
        const QString &Text = FLines[KeyLine].Text;
        SetText(KeyLine, Text.left(Text.indexOf(u'=') + 1) + Value);
    }
    void Insert(qsizetype At, const QString &Text)
    {
        if (At > 0 && FLines[At - 1].Break.isEmpty())
            FLines[At - 1].Break = FBreak;
        FLines.insert(At, {Text, FBreak});
        FInfos.insert(At, Classify(Text));
    }
    // Removes the lines From..To - 1.
    void Remove(qsizetype From, qsizetype To)
    {
        FLines.remove(From, To - From);
        FInfos.remove(From, To - From);
    }

private:
    TIniText(TIniEncoding Encoding, const QString &S) : FEncoding(Encoding)
    {
        qsizetype Start = 0;
        while (Start < S.size()) {
            qsizetype End = Start;
            while (End < S.size() && S[End] != u'\r' && S[End] != u'\n')
                ++End;
            qsizetype Next = End;
            if (Next < S.size())
                Next += S[Next] == u'\r' && Next + 1 < S.size() && S[Next + 1] == u'\n' ? 2 : 1;
            FLines.append({S.mid(Start, End - Start), S.mid(End, Next - End)});
            FInfos.append(Classify(FLines.last().Text));
            Start = Next;
        }
        // New lines follow the file's own line breaks.
        for (const TIniLine &Line : FLines)
            if (!Line.Break.isEmpty()) {
                FBreak = Line.Break;
                break;
            }
    }
    void SetText(qsizetype At, const QString &Text)
    {
        FLines[At].Text = Text;
        FInfos[At] = Classify(Text);
    }

    TIniEncoding FEncoding;
    QString FBreak = DefaultLineBreak;
    QList<TIniLine> FLines;
    QList<TLineInfo> FInfos;
};

QByteArray EncodedPath(const QString &FileName) { return QFile::encodeName(FileName); }

TIniText ReadIni(const QString &FileName)
{
    const FileContents Contents = ReadWholeFile(EncodedPath(FileName), MaxIniFileSize);
    return Contents.State == FileState::Read ? TIniText::Decode(Contents.Bytes) : TIniText::NewFile();
}

bool HasLineBreak(const QString &S) { return S.contains(u'\r') || S.contains(u'\n'); }

bool IsWritableSection(const QString &Section) { return !HasLineBreak(Section) && !Section.contains(u']'); }

bool IsWritableKey(const QString &Ident)
{
    const QString Name = Trimmed(Ident);
    return !Name.isEmpty() && Name.front() != u'[' && Name.front() != u';' && !Name.contains(u'=')
        && !HasLineBreak(Name);
}

// Read-only in the Windows sense: no write permission for anyone counts even for a user (root) whom the
// system would let write.
bool IsReadOnly(const QByteArray &Path)
{
    struct stat Info {};
    if (::stat(Path.constData(), &Info) != 0)
        return false;
    return (Info.st_mode & 0222) == 0 || ::access(Path.constData(), W_OK) != 0;
}

QByteArray TemporaryPathFor(const QByteArray &Path)
{
    const QByteArray Folder = FolderOf(Path);
    const QByteArray Name = Path.mid(Path.lastIndexOf('/') + 1);
    return Folder + "/." + Name + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

// Read-modify-write of the whole file. Change edits the text and tells whether it changed anything; an
// unchanged file is not rewritten. Writers of this process take turns, so none loses another's change.
template <typename Changer> bool ModifyIni(const QString &FileName, Changer Change)
{
    static std::mutex WriteLock;
    const std::lock_guard Lock(WriteLock);
    const QString Target = QFileInfo(FileName).canonicalFilePath(); // the file a symbolic link names
    const QByteArray Path = EncodedPath(Target.isEmpty() ? FileName : Target);
    if (IsReadOnly(Path))
        return false;
    const FileContents Contents = ReadWholeFile(Path, MaxIniFileSize);
    if (Contents.State == FileState::Unreadable)
        return false; // never replace what could not be read
    TIniText Text = Contents.State == FileState::Read ? TIniText::Decode(Contents.Bytes) : TIniText::NewFile();
    if (!Change(Text))
        return true;
    QByteArray Bytes;
    return Text.Encode(Bytes) && ReplaceFileDurably(Path, Bytes, TemporaryPathFor(Path), 0666) == 0;
}

// Names met so far, compared without case.
class TCaselessNames {
public:
    // True the first time a name comes.
    bool IsNew(const QString &Name)
    {
        QString Lower;
        LowerCaseTableW(Lower, Name);
        if (FSeen.contains(Lower))
            return false;
        FSeen.insert(Lower);
        return true;
    }

private:
    QSet<QString> FSeen;
};

// The first line of each key of the first section of that name, in file order.
QList<qsizetype> DistinctKeys(const TIniText &Text, const QString &Section)
{
    QList<qsizetype> Keys;
    const qsizetype Header = Text.FindSection(Section);
    if (Header < 0)
        return Keys;
    TCaselessNames Seen;
    for (qsizetype i = Header + 1, End = Text.SectionEnd(Header); i < End; ++i)
        if (Text.Info(i).Kind == TLineKind::Key && Seen.IsNew(Text.Info(i).Name))
            Keys.append(i);
    return Keys;
}

} // namespace

bool TCustomIniFileW::SectionExists(const QString &Section) const
{
    QStringList Keys;
    ReadSection(Section, Keys);
    return !Keys.isEmpty();
}

Integer TCustomIniFileW::ReadInteger(const QString &Section, const QString &Ident, Integer Default) const
{
    return DigitsToIntDef(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFileW::WriteInteger(const QString &Section, const QString &Ident, Integer Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFileW::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TCustomIniFileW::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TIniFileW::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const TIniText Text = ReadIni(FFileName);
    const qsizetype Header = Text.FindSection(Section);
    const qsizetype Key = Header < 0 ? -1 : Text.FindKey(Header, Ident);
    return Key < 0 ? Default : Text.Info(Key).Value;
}

bool TIniFileW::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    if (!IsWritableSection(Section) || !IsWritableKey(Ident) || HasLineBreak(Value))
        return false;
    return ModifyIni(FFileName, [&](TIniText &Text) {
        const QString KeyLine = Trimmed(Ident) + u'=' + Value;
        qsizetype Header = Text.FindSection(Section);
        if (Header < 0) {
            Text.Insert(Text.Count(), u'[' + Trimmed(Section) + u']');
            Text.Insert(Text.Count(), KeyLine);
            return true;
        }
        if (const qsizetype Key = Text.FindKey(Header, Ident); Key >= 0) {
            if (Text.Info(Key).Value == Trimmed(Value))
                return false;
            Text.SetValue(Key, Value);
            return true;
        }
        // After the section's last key, so that blank lines and comments before the next section stay there.
        qsizetype At = Header + 1;
        for (qsizetype i = At, End = Text.SectionEnd(Header); i < End; ++i)
            if (Text.Info(i).Kind == TLineKind::Key)
                At = i + 1;
        Text.Insert(At, KeyLine);
        return true;
    });
}

void TIniFileW::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    const TIniText Text = ReadIni(FFileName);
    for (const qsizetype Key : DistinctKeys(Text, Section))
        Strings.append(Text.Info(Key).Name);
}

void TIniFileW::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    const TIniText Text = ReadIni(FFileName);
    TCaselessNames Seen;
    for (qsizetype i = 0; i < Text.Count(); ++i)
        if (Text.Info(i).Kind == TLineKind::Section && Seen.IsNew(Text.Info(i).Name))
            Strings.append(Text.Info(i).Name);
}

void TIniFileW::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    const TIniText Text = ReadIni(FFileName);
    for (const qsizetype Key : DistinctKeys(Text, Section))
        Strings.append(Text.Info(Key).Name + u'=' + Text.Info(Key).Value);
}

void TIniFileW::EraseSection(const QString &Section)
{
    const bool Written = ModifyIni(FFileName, [&](TIniText &Text) {
        bool Changed = false;
        for (qsizetype Header = Text.FindSection(Section); Header >= 0; Header = Text.FindSection(Section)) {
            Text.Remove(Header, Text.SectionEnd(Header));
            Changed = true;
        }
        return Changed;
    });
    if (!Written)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
}

void TIniFileW::DeleteKey(const QString &Section, const QString &Ident)
{
    ModifyIni(FFileName, [&](TIniText &Text) {
        const qsizetype Header = Text.FindSection(Section);
        if (Header < 0)
            return false;
        bool Changed = false;
        for (qsizetype Key = Text.FindKey(Header, Ident); Key >= 0; Key = Text.FindKey(Header, Ident)) {
            Text.Remove(Key, Key + 1);
            Changed = true;
        }
        return Changed;
    });
}
