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

#include <cerrno>
#include <cstring>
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
    QString Unopened; // the first help file found that nothing on this desktop shows
    for (const QString &Tail : {QStringLiteral(".chm"), HtmlHelpTail}) {
        for (const QString &File : LanguageFileNames(Base, Tail)) {
            if (TryOpenHelp(File, iDefPage))
                return;
            if (Unopened.isEmpty() && IsFileExist(File))
                Unopened = File;
        }
    }
    // F1 that does nothing would leave the user guessing.
    const EFOpenError Failure =
        Unopened.isEmpty()
            ? EFOpenError(Base + QStringLiteral(" (en)") + HtmlHelpTail, QString::fromLocal8Bit(std::strerror(ENOENT)))
            : EFOpenError(Unopened, QStringLiteral("No application on this desktop shows such a file."));
    ShowMessage(Failure.Message());
}

bool TfmMain::TryOpenHelp(const QString &iFileName, const QString &iDefPage)
{
    // A help file that no application on this desktop opens counts as missing, so that the next one is tried.
    if (!IsFileExist(iFileName) || !DesktopHasApplicationFor(iFileName))
        return false;
    return ShellOpenDocument(HelpTopicFile(iFileName, iDefPage), GetPathFolder(iFileName)) == ERROR_SUCCESS;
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
