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

#include <QMimeDatabase>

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
    // One search at a time: a second F1 meanwhile would only open the help twice.
    if (FHelpSearch)
        return;
    const QString Base = GetDataFolder() + QStringLiteral("Docs/Vorplex");
    auto Search = std::make_shared<THelpSearch>();
    Search->Page = iDefPage;
    for (const QString &Tail : {QStringLiteral(".chm"), HtmlHelpTail})
        for (const QString &File : LanguageFileNames(Base, Tail))
            if (IsFileExist(File))
                Search->Files << File;
    if (Search->Files.isEmpty()) {
        // F1 that does nothing would leave the user guessing.
        ShowMessage(
            EFOpenError(Base + QStringLiteral(" (en)") + HtmlHelpTail, QString::fromLocal8Bit(std::strerror(ENOENT)))
                .Message());
        return;
    }
    // The desktop is asked once per type of file, and the window goes on meanwhile.
    QStringList Types;
    for (const QString &File : Search->Files) {
        const QString Type = FileTypeOf(File);
        if (!Types.contains(Type)) {
            Types << Type;
            Search->Asking << File;
        }
    }
    FHelpSearch = Search;
    for (const QString &File : Search->Asking)
        AskDesktopHasApplicationFor(File, this, [this, Search, Type = FileTypeOf(File)](bool HasApplication) {
            Search->Shown.insert(Type, HasApplication);
            if (Search->Shown.size() == Search->Asking.size())
                FinishHelpSearch(*Search);
        });
}

void TfmMain::FinishHelpSearch(const THelpSearch &Search)
{
    FHelpSearch.reset();
    for (const QString &File : Search.Files)
        if (Search.Shown.value(FileTypeOf(File)) && TryOpenHelp(File, Search.Page))
            return;
    // Named is a file that the user can open: the pages in any web browser, before the compiled help.
    QString Named = Search.Files.first();
    for (const QString &File : Search.Files)
        if (File.endsWith(HtmlHelpTail)) {
            Named = File;
            break;
        }
    ShowMessage(EFOpenError(Named, QStringLiteral("No application on this desktop shows such a file.")).Message());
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
