// Main window: the help, the licence agreement, the About box and the update check.
#include "VorplexMain.h"

#include "DesktopApps.h"
#include "SysUtils.h"
#include "VclApplication.h"
#include "VorplexAbout.h"
#include "VorplexDataFolder.h"
#include "VorplexLangFiles.h"
#include "VorplexLic.h"
#include "VorplexLngs.h"
#include "VorplexSite.h"
#include "WinError.h"
#include "WinShell.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorUtilsLib_Url.h"

#include <QMap>
#include <QMimeDatabase>

#include <memory>

namespace {

const QString HtmlHelpTail = QStringLiteral("/index.html");

// A topic of the HTML help is a page beside its index; the desktop's CHM viewers cannot be told one, so a
// compiled help opens at its start.
QString HelpTopicFile(const QString &HelpFile, const QString &Page)
{
    if (Page.isEmpty() || Page.contains(u'/') || !HelpFile.endsWith(HtmlHelpTail))
        return HelpFile;
    const QString Topic = GetPathFolder(HelpFile) + Page + QStringLiteral(".html");
    return IsFileExist(Topic) ? Topic : HelpFile;
}

} // namespace

void TfmMain::GetFileVersionText(const QString &FileName, QString &Version, QString &ShortText, QString &LongText,
                                 bool &IsDebug, Integer &Build)
{
    Integer Release = 0;
    QString ProductSuffix;
    GetFileVersionParts(FileName, Version, IsDebug, Release, Build, &ProductSuffix);
    ShortText = Version;
    LongText = Version + u'.' + QString::number(Release) + QStringLiteral(" (") + GetMes(79) + u' ' +
               QString::number(Build) + u')';
    if (!ProductSuffix.isEmpty()) {
        ShortText += u' ' + ProductSuffix;
        LongText += u' ' + ProductSuffix;
    }
}

void TfmMain::GetProgramVersionText(QString &Version, QString &ShortText, QString &LongText, bool &IsDebug,
                                    Integer &Build)
{
    GetFileVersionText(GetExePath(), Version, ShortText, LongText, IsDebug, Build);
}

QString TfmMain::UpdateCheckToken(const QString &LongText, Integer Build)
{
    QString Token;
    Integer Pos = 1;
    GetTokenW(Token, LongText, Pos, u' ');
    ReplaceAllW(Token, Token, QStringLiteral("."), QStringLiteral("_"));
    return Token + u'~' + QString::number(Build);
}

QString TfmMain::UpdateCheckAddress(const QString &LongText, Integer Build)
{
    return SiteUrl(QStringLiteral("/vx/checkupdate/") + EncodeUrlQueryText(UpdateCheckToken(LongText, Build)));
}

void TfmMain::miHelpHelpClick() { OpenHelp(QString()); }

void TfmMain::miCautionsClick() { OpenHelp(QStringLiteral("cautions")); }

void TfmMain::OpenHelp(const QString &iDefPage)
{
    const QString Base = GetDataFolder() + QStringLiteral("Docs/Vorplex");
    QStringList Files;
    for (const QString &Tail : {QStringLiteral(".chm"), HtmlHelpTail})
        for (const QString &File : LanguageFileNames(Base, Tail))
            if (IsFileExist(File))
                Files << File;
    if (Files.isEmpty()) {
        // F1 that does nothing would leave the user guessing.
        ShowMessage(FormatMes(98, Base + QStringLiteral(" (en)") + HtmlHelpTail));
        return;
    }
    // The desktop's records are read once per type of file, here: F1 answers at once.
    QMap<QString, bool> Shown;
    for (const QString &File : Files) {
        const QString Type = FileTypeOf(File);
        if (!Shown.contains(Type))
            Shown.insert(Type, DesktopHasApplicationFor(Type));
        if (Shown.value(Type) && TryOpenHelp(File, iDefPage))
            return;
    }
    // Named is a file that the user can open: the pages in any web browser, before the compiled help, at the page
    // asked for.
    QString Named = Files.first();
    for (const QString &File : Files)
        if (File.endsWith(HtmlHelpTail)) {
            Named = File;
            break;
        }
    ShowMessage(FormatMes(97, HelpTopicFile(Named, iDefPage)));
}

QString TfmMain::FileTypeOf(const QString &File) { return QMimeDatabase().mimeTypeForFile(File).name(); }

bool TfmMain::TryOpenHelp(const QString &iFileName, const QString &iDefPage)
{
    return IsFileExist(iFileName) &&
           ShellOpenDocument(HelpTopicFile(iFileName, iDefPage), GetPathFolder(iFileName)) == ERROR_SUCCESS;
}

void TfmMain::miLicClick()
{
    std::unique_ptr<TfmLic> Form;
    try {
        Form = std::make_unique<TfmLic>(this);
    } catch (const Exception &E) {
        ShowMessage(E.Message());
        return;
    }
    Form->exec();
}

void TfmMain::miAboutClick()
{
    TfmAbout Form(this);
    Form.exec();
}

void TfmMain::miUpdatesClick()
{
    QString Version, ShortText, LongText;
    bool IsDebug = false;
    Integer Build = 0;
    GetProgramVersionText(Version, ShortText, LongText, IsDebug, Build);
    OpenUrlInBrowser(UpdateCheckAddress(LongText, Build), true);
}
