#include "zorWIni.h"

#include "WholeFile.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

// Larger files are no INI files of ours: reads give defaults and writes leave them alone. A file holds its text
// once and a small record per line, so a file of line breaks costs no more than a few times its size.
constexpr qint64 MaxIniFileSize = 16 * 1024 * 1024;
constexpr qsizetype MaxIniLines = 1 << 20;
const QString DefaultLineBreak = QStringLiteral("\r\n");

enum class TIniEncoding { Ansi, Utf16LE, Utf16BE };

// Where a line lies in the text; its break runs up to the next line's start. A text of ours stays far below
// 4 Gi characters (writes refuse values longer than a file may be).
struct TIniLine {
    quint32 Start = 0;
    quint32 Length = 0; // without its line break
};

enum class TLineKind { Other, Section, Key };

// Views into the text they were classified from.
struct TLineInfo {
    TLineKind Kind = TLineKind::Other;
    QStringView Name;  // trimmed; the section's or the key's
    QStringView Value; // trimmed; keys only
};

// As TrimW trims.
QStringView Trimmed(QStringView S)
{
    qsizetype From = 0, To = S.size();
    while (From < To && S[From].unicode() <= 32)
        ++From;
    while (To > From && S[To - 1].unicode() <= 32)
        --To;
    return S.sliced(From, To - From);
}

TLineInfo Classify(QStringView Text)
{
    TLineInfo info;
    const QStringView Line = Trimmed(Text);
    if (Line.isEmpty() || Line.front() == u';')
        return info;
    if (Line.front() == u'[') {
        const qsizetype Close = Line.indexOf(u']');
        info.Kind = TLineKind::Section;
        info.Name = Trimmed(Line.sliced(1, (Close < 0 ? Line.size() : Close) - 1));
        return info;
    }
    const qsizetype Equals = Line.indexOf(u'=');
    if (Equals <= 0)
        return info;
    info.Name = Trimmed(Line.first(Equals));
    if (info.Name.isEmpty())
        return info;
    info.Kind = TLineKind::Key;
    info.Value = Trimmed(Line.sliced(Equals + 1));
    return info;
}

bool SameName(QStringView A, const QString &B) { return EqualNoCaseW(A.toString(), B); }

// The file's text and where its lines lie. An edit rebuilds the text once, so every call stays linear.
class TIniText {
public:
    static TIniText NewFile() { return TIniText(TIniEncoding::Utf16LE, QString()); }

    // Nothing for a file of more lines than an INI file of ours holds.
    static std::optional<TIniText> Decode(const QByteArray &Bytes)
    {
        const auto Unit = [&Bytes](qsizetype i, bool BigEndian) {
            const auto Hi = uchar(Bytes[i + (BigEndian ? 0 : 1)]), Lo = uchar(Bytes[i + (BigEndian ? 1 : 0)]);
            return QChar(char16_t(Hi << 8 | Lo));
        };
        const bool Le = Bytes.startsWith("\xFF\xFE"), Be = Bytes.startsWith("\xFE\xFF");
        QString S;
        if (!Le && !Be) {
            AcpToUnicode(Bytes, S);
        } else {
            // A last odd byte is no character; it does not survive a write.
            S.reserve((Bytes.size() - 2) / 2);
            for (qsizetype i = 2; i + 1 < Bytes.size(); i += 2)
                S += Unit(i, Be);
        }
        TIniText Text(!Le && !Be ? TIniEncoding::Ansi
                      : Be       ? TIniEncoding::Utf16BE
                                 : TIniEncoding::Utf16LE,
                      std::move(S));
        if (Text.Count() > MaxIniLines)
            return std::nullopt;
        return Text;
    }

    // False when the text does not fit the file's code page or would be more than a file of ours holds.
    bool Encode(QByteArray &Bytes) const
    {
        if (Count() > MaxIniLines)
            return false;
        if (FEncoding == TIniEncoding::Ansi)
            return (UnicodeToAnsiCP(FText, CP_ACP, Bytes, WC_ERR_INVALID_CHARS) > 0 || FText.isEmpty()) &&
                   Bytes.size() <= MaxIniFileSize;
        const bool Be = FEncoding == TIniEncoding::Utf16BE;
        Bytes = Be ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        Bytes.reserve(2 + 2 * FText.size());
        for (const QChar Ch : FText) {
            const char Hi = char(Ch.unicode() >> 8), Lo = char(Ch.unicode() & 0xFF);
            Bytes += Be ? Hi : Lo;
            Bytes += Be ? Lo : Hi;
        }
        return Bytes.size() <= MaxIniFileSize;
    }

    qsizetype Count() const { return FLines.size(); }
    TLineInfo Info(qsizetype i) const { return Classify(LineText(i)); }

    // The header line of the first section of that name, or -1.
    qsizetype FindSection(const QString &Section) const
    {
        const QString Name = Trimmed(Section).toString();
        for (qsizetype i = 0; i < Count(); ++i)
            if (const TLineInfo Line = Info(i); Line.Kind == TLineKind::Section && SameName(Line.Name, Name))
                return i;
        return -1;
    }
    // The line after the last one of the section whose header is at Header.
    qsizetype SectionEnd(qsizetype Header) const
    {
        qsizetype i = Header + 1;
        while (i < Count() && Info(i).Kind != TLineKind::Section)
            ++i;
        return i;
    }
    // The first line of the key within the section whose header is at Header, or -1.
    qsizetype FindKey(qsizetype Header, const QString &Ident) const
    {
        const QString Name = Trimmed(Ident).toString();
        for (qsizetype i = Header + 1, End = SectionEnd(Header); i < End; ++i)
            if (const TLineInfo Line = Info(i); Line.Kind == TLineKind::Key && SameName(Line.Name, Name))
                return i;
        return -1;
    }

    // The first line of the key replaced by its text up to the "=" and Value.
    void SetValue(qsizetype KeyLine, const QString &Value)
    {
        const qsizetype ValueAt = FLines[KeyLine].Start + LineText(KeyLine).indexOf(u'=') + 1;
        Rebuild(FText.left(ValueAt) + Value + FText.mid(LineEnd(KeyLine)));
    }
    void Insert(qsizetype At, const QString &Text)
    {
        const qsizetype Pos = At < Count() ? FLines[At].Start : FText.size();
        const bool NeedsBreak = At > 0 && NextStart(At - 1) == LineEnd(At - 1);
        Rebuild(FText.left(Pos) + (NeedsBreak ? FBreak : QString()) + Text + FBreak + FText.mid(Pos));
    }
    // Removes, in one pass, every line for which Drop(index) holds; False when none did.
    template <typename Predicate>
    bool RemoveLinesIf(Predicate Drop)
    {
        QString Kept;
        Kept.reserve(FText.size());
        bool Removed = false;
        for (qsizetype i = 0; i < Count(); ++i) {
            if (Drop(i))
                Removed = true;
            else
                Kept += QStringView(FText).sliced(FLines[i].Start, NextStart(i) - FLines[i].Start);
        }
        if (Removed)
            Rebuild(std::move(Kept));
        return Removed;
    }

private:
    TIniText(TIniEncoding Encoding, QString S) : FEncoding(Encoding)
    {
        Rebuild(std::move(S));
        // New lines follow the file's own line breaks.
        for (qsizetype i = 0; i < Count(); ++i)
            if (NextStart(i) > LineEnd(i)) {
                FBreak = FText.mid(LineEnd(i), NextStart(i) - LineEnd(i));
                break;
            }
    }
    QStringView LineText(qsizetype i) const { return QStringView(FText).sliced(FLines[i].Start, FLines[i].Length); }
    qsizetype LineEnd(qsizetype i) const { return qsizetype(FLines[i].Start) + FLines[i].Length; }
    qsizetype NextStart(qsizetype i) const { return i + 1 < Count() ? FLines[i + 1].Start : FText.size(); }
    // Splits the text into lines; stops once there are more than a file of ours holds.
    void Rebuild(QString S)
    {
        FText = std::move(S);
        FLines.clear();
        const QStringView T = FText;
        FLines.reserve(std::min<qsizetype>(T.count(u'\n') + T.count(u'\r') + 1, MaxIniLines + 1));
        qsizetype Start = 0;
        while (Start < T.size() && FLines.size() <= MaxIniLines) {
            qsizetype End = Start;
            while (End < T.size() && T[End] != u'\r' && T[End] != u'\n')
                ++End;
            qsizetype Next = End;
            if (Next < T.size())
                Next += T[Next] == u'\r' && Next + 1 < T.size() && T[Next + 1] == u'\n' ? 2 : 1;
            FLines.append({quint32(Start), quint32(End - Start)});
            Start = Next;
        }
    }

    TIniEncoding FEncoding;
    QString FBreak = DefaultLineBreak;
    QString FText;
    QList<TIniLine> FLines;
};

QByteArray EncodedPath(const QString &FileName) { return QFile::encodeName(FileName); }

TIniText ReadIni(const QString &FileName)
{
    const FileContents Contents = ReadWholeFile(EncodedPath(FileName), MaxIniFileSize);
    std::optional<TIniText> Text;
    if (Contents.State == FileState::Read)
        Text = TIniText::Decode(Contents.Bytes);
    return Text ? *std::move(Text) : TIniText::NewFile();
}

bool HasLineBreak(QStringView S) { return S.contains(u'\r') || S.contains(u'\n'); }

bool IsWritableSection(const QString &Section) { return !HasLineBreak(Section) && !Section.contains(u']'); }

bool IsWritableKey(const QString &Ident)
{
    const QStringView Name = Trimmed(Ident);
    return !Name.isEmpty() && Name.front() != u'[' && Name.front() != u';' && !Name.contains(u'=') &&
           !HasLineBreak(Name);
}

// Read-modify-write of the whole file. Change edits the text and tells whether it changed anything; an
// unchanged file is not rewritten. Writers of this process take turns, so none loses another's change.
template <typename Changer>
bool ModifyIni(const QString &FileName, Changer Change)
{
    static std::mutex WriteLock;
    const std::lock_guard Lock(WriteLock);
    const QString Target = QFileInfo(FileName).canonicalFilePath(); // the file a symbolic link names
    const QByteArray Path = EncodedPath(Target.isEmpty() ? FileName : Target);
    if (IsReadOnlyFile(Path))
        return false;
    const FileContents Contents = ReadWholeFile(Path, MaxIniFileSize);
    if (Contents.State == FileState::Unreadable)
        return false; // never replace what could not be read
    std::optional<TIniText> Text = TIniText::NewFile();
    if (Contents.State == FileState::Read)
        Text = TIniText::Decode(Contents.Bytes);
    if (!Text)
        return false; // no file of ours: left alone
    if (!Change(*Text))
        return true;
    QByteArray Bytes;
    return Text->Encode(Bytes) && ReplaceFileDurably(Path, Bytes, 0666) == 0;
}

// Names met so far, compared without case.
class TCaselessNames {
public:
    // True the first time a name comes.
    bool IsNew(QStringView Name)
    {
        QString Lower;
        LowerCaseTableW(Lower, Name.toString());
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
    return Key < 0 ? Default : Text.Info(Key).Value.toString();
}

bool TIniFileW::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    if (!IsWritableSection(Section) || !IsWritableKey(Ident) || HasLineBreak(Value) || Value.size() > MaxIniFileSize)
        return false;
    return ModifyIni(FFileName, [&](TIniText &Text) {
        const QString KeyLine = Trimmed(Ident).toString() + u'=' + Value;
        qsizetype Header = Text.FindSection(Section);
        if (Header < 0) {
            Text.Insert(Text.Count(), u'[' + Trimmed(Section).toString() + u']');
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
        Strings.append(Text.Info(Key).Name.toString());
}

void TIniFileW::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    const TIniText Text = ReadIni(FFileName);
    TCaselessNames Seen;
    for (qsizetype i = 0; i < Text.Count(); ++i)
        if (Text.Info(i).Kind == TLineKind::Section && Seen.IsNew(Text.Info(i).Name))
            Strings.append(Text.Info(i).Name.toString());
}

void TIniFileW::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    const TIniText Text = ReadIni(FFileName);
    for (const qsizetype Key : DistinctKeys(Text, Section))
        Strings.append(Text.Info(Key).Name.toString() + u'=' + Text.Info(Key).Value.toString());
}

void TIniFileW::EraseSection(const QString &Section)
{
    const bool Written = ModifyIni(FFileName, [&](TIniText &Text) {
        const QString Name = Trimmed(Section).toString();
        bool InSection = false;
        return Text.RemoveLinesIf([&](qsizetype i) {
            if (const TLineInfo Line = Text.Info(i); Line.Kind == TLineKind::Section)
                InSection = SameName(Line.Name, Name);
            return InSection;
        });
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
        const QString Name = Trimmed(Ident).toString();
        const qsizetype End = Text.SectionEnd(Header);
        return Text.RemoveLinesIf([&](qsizetype i) {
            const TLineInfo Line = Text.Info(i);
            return i > Header && i < End && Line.Kind == TLineKind::Key && SameName(Line.Name, Name);
        });
    });
}
