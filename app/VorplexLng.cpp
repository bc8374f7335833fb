// Reading a language file into the message table, bounded and checked.
#include "VorplexLng.h"

#include "VorplexDataFolder.h"
#include "VorplexLngs.h"
#include "VorplexSettings.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorUtilsLib_Url.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QStringView>
#include <QTranslator>

QString CurLangCode;
QString LoadedLangCode;

namespace {

const QString LangExt = QStringLiteral(".lng");

char16_t AsciiLower(QChar Ch)
{
    const char16_t C = Ch.unicode();
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// A row line: digits, "=", then at least one character of text; the number, wrapped to 32 bits, is above 0.
bool SplitRowLine(QStringView Line, Integer &Number, QStringView &RawText)
{
    const qsizetype Eq = Line.indexOf(u'=');
    if (Eq < 0)
        return false;
    Number = DigitsToIntDef(Line.left(Eq).toString(), 0);
    RawText = Line.mid(Eq + 1);
    return Number > 0 && !RawText.isEmpty();
}

// Apostrophes around a text let it keep leading and trailing blanks.
void StripApostrophes(QString &S)
{
    if (S.size() >= 2 && S.front() == u'\'' && S.back() == u'\'')
        S = S.mid(1, S.size() - 2);
}

// The index of the row numbered Number at or after From; -1 when none.
Integer FindRow(Integer Number, Integer From)
{
    for (Integer i = From; i < Integer(MesTable.size()); ++i)
        if (MesTable[size_t(i)].Num == Number)
            return i;
    return -1;
}

// Qt's own texts (the edit menu of a text field, the buttons of its dialogs) in the chosen language, where Qt's
// translations for it are installed.
void LoadQtTranslations(const QString &Code) // empty: Qt's English
{
    static QPointer<QTranslator> Installed;
    delete Installed;
    if (!qApp || Code.isEmpty() || Code.contains(u'/') || Code.contains(QChar(0)))
        return;
    auto *Translator = new QTranslator(qApp);
    if (Translator->load(QStringLiteral("qtbase_") + Code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(Translator);
        Installed = Translator;
    } else {
        delete Translator;
    }
}

} // namespace

QString GetLangsFolder() { return GetDataFolder() + QStringLiteral("Langs/"); }

bool SameLangCode(const QString &Code1, const QString &Code2)
{
    if (Code1.size() != Code2.size())
        return false;
    for (qsizetype i = 0; i < Code1.size(); ++i)
        if (AsciiLower(Code1[i]) != AsciiLower(Code2[i]))
            return false;
    return true;
}

QString GetLangFilePath(const QString &Code)
{
    // The code comes from the settings: it names a file of the folder, never a path leading out of it.
    if (Code.contains(u'/') || Code.contains(QChar(0)))
        return QString();
    const QString Folder = GetLangsFolder();
    const QString Exact = Folder + Code + LangExt;
    if (IsFileExist(Exact))
        return Exact;
    // Codes and the extension ignore case, as the menu lists files; names on disk need not.
    QStringList Files;
    FindFilesToList(Files, Folder, QStringLiteral("*") + LangExt, QString(), fmFilesOnly, false, true, 0);
    for (const QString &File : Files)
        if (SameLangCode(GetPathFileName(File), Code + LangExt))
            return File;
    return Exact;
}

QList<TLangText> ParseLangText(const QString &Text)
{
    QList<TLangText> Rows;
    const QChar *Cursor = Text.constData();
    const QChar *const End = Cursor + Text.size();
    Integer From = 0;
    for (;;) {
        const QChar *const LineStart = Cursor;
        const Integer LineBytes = ReadLineW(Cursor, End);
        if (LineBytes < 0)
            break;
        Integer Number = 0;
        QStringView RawText;
        if (!SplitRowLine(QStringView(LineStart, LineBytes / Integer(sizeof(QChar))), Number, RawText))
            continue;
        const Integer Index = FindRow(Number, From);
        if (Index < 0)
            continue;
        QString Translation = RawText.toString();
        UnescapeTextW(Translation);
        StripApostrophes(Translation);
        Rows.append({Index, Translation});
        From = Index + 1;
    }
    return Rows;
}

QString ParseLangName(const QString &Text)
{
    const QChar *Cursor = Text.constData();
    const Integer LineBytes = ReadLineW(Cursor, Text.constData() + Text.size());
    QString Name = Text.left(qMax(LineBytes, 0) / Integer(sizeof(QChar)));
    if (Name.startsWith(QChar(0xFEFF)))
        Name.remove(0, 1);
    TrimW(Name);
    return Name;
}

void ReadLangFileHeader(const QString &FileName, QString &Name)
{
    QString Text;
    Name = LoadFileToStrW(Text, FileName, LangHeaderMaxBytes) ? ParseLangName(Text) : QString();
}

void LoadLangFile()
{
    if (LoadedLangCode == CurLangCode)
        return;
    LoadedLangCode = CurLangCode;
    ResetMesTexts();
    LoadQtTranslations(QString());
    if (CurLangCode.isEmpty())
        return;
    const QString FileName = GetLangFilePath(CurLangCode);
    QString Text;
    if (FileName.isEmpty() || !LoadFileToStrW(Text, FileName, LangFileMaxBytes))
        return;
    for (const TLangText &Row : ParseLangText(Text))
        MesTable[size_t(Row.Index)].NewText = Row.Text;
    LoadQtTranslations(CurLangCode);
}

void LoadLanguage()
{
    CurLangCode = ReadSettingStr(QStringLiteral("LangCode"), QString());
    LoadLangFile();
}
