// A new button for a file or folder dropped on a ribbon: its command, working folder, hint, captions and icon, and
// a tool's command as the argument vector the host runs.
#include "zorBar_Drop.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include "zorColorText.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_LibControls_FileIcons.h"
#include "zorUtilsLib_Url.h"
#include "ZorControls_ListBox.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace {

QString Escaped(QString S)
{
    EscapeColorText(S);
    return S;
}

// The command of a dropped file: its path, in quotes when it needs them, and always when it begins with a quote, so
// that taking one pair of enclosing quotes off gives the path back.
QString FileCommand(const QString &Path) { return Path.startsWith(u'"') ? u'"' + Path + u'"' : QuoteIfNeeded(Path); }

void DestroyIconHandle(HICON &Icon)
{
    if (Icon)
        DestroyIcon(Icon);
    Icon = 0;
}

} // namespace

// ---- The command ----

QStringList ToolCommandArgv(const QString &iCmdW, const QString &iParamsW)
{
    if (iCmdW.trimmed().isEmpty())
        return {};
    // The folder is taken as it stands: a name may begin or end with blanks.
    if (iCmdW.size() > 3 && iCmdW.startsWith(QLatin1String("cd "), Qt::CaseInsensitive))
        return {QStringLiteral("cd"), UnquoteStr(iCmdW.mid(3))};
    const QString &Cmd = iCmdW;
    const QString Program =
        Cmd.size() >= 2 && Cmd.startsWith(u'"') && Cmd.endsWith(u'"') ? Cmd.mid(1, Cmd.size() - 2) : Cmd;
    return QStringList{Program} + SplitCommandArgs(iParamsW);
}

bool RunToolCommand(TTool *iTool)
{
    TToolsHost *H = iTool ? iTool->Host() : nullptr;
    if (!H)
        return false;
    QStringList Argv = ToolCommandArgv(iTool->D.CmdW, iTool->D.ParamsW);
    if (Argv.isEmpty())
        return false;
    // Variables are replaced word by word: a value with blanks stays one argument.
    for (QString &A : Argv)
        A = H->ReplaceVariablesInStringW(A);
    const QString WorkPath = H->ReplaceVariablesInStringW(iTool->D.WorkPathW);
    iTool->CallHost([&] { H->ExecuteToolArgv(iTool, Argv, WorkPath); });
    return true;
}

// ---- Icons ----

Integer TTools::GetLimitImageSize() const { return LimitImageSize(Host, RibFields().FOneSubLineHeight); }

Integer TTools::MaxIconSizeHere() const
{
    const Integer BarMax = Host ? Host->BarMaxIconSize(Bar) : 0;
    return std::min(GetLimitImageSize(), BarMax > 0 ? BarMax : DefMaxIconSize);
}

bool TTools::CheckGetPicture(const QString &iFullFileName, HICON &iHIconSmall, HICON &iHIconLarge,
                             QString &iIconFromFileName, Integer &iIconInFileIndex)
{
    iHIconSmall = 0;
    if (!IsImageFileExt(GetPathExtNoDot(iFullFileName)))
        return false;
    std::unique_ptr<TIcon> Icon;
    if (!LoadIconFromImageFile(iFullFileName, Icon, true, MaxIconSizeHere()) || !Icon || Icon->Empty())
        return false;
    iIconInFileIndex = 0;
    iHIconLarge = CopyIcon(Icon->Handle());
    iIconFromFileName = iFullFileName;
    return iHIconLarge != 0;
}

bool TTools::AutoLoadIconFileW(QWidget *iParentForm, TTool *iTool, bool iIsFile, const QString &iFullFilePathW,
                               const QByteArray &iIconFromPidl, bool &iIsIconConverted, QString &iSrcURL,
                               QString &iPictureFileName_FromInternet)
{
    iPictureFileName_FromInternet.clear();
    iIsIconConverted = false;
    QString Source = iTool->D.IconFromFileW;
    QString IconFile;
    Integer IconIndex = 0;
    HICON Small = 0, Large = 0;
    const auto FreeIcons = qScopeGuard([&] {
        DestroyIconHandle(Small);
        DestroyIconHandle(Large);
    });
    bool Found = false;
    bool Fetched = false;
    if (!iIconFromPidl.isEmpty()) {
        Small = GetPidlIcon(iIconFromPidl, SmallIconSize);
        Large = GetPidlIcon(iIconFromPidl, LargeIconSize);
        Found = Small || Large;
        IconFile = Source;
    } else {
        if (Host)
            Source = Host->ReplaceVariablesInStringW(Source);
        const QString SavedSource = Source;
        QString Path = iFullFilePathW;
        if (const TPictureFetchHook Fetch = RibbonOptions().PictureFetchHook) {
            if (Source.isEmpty())
                Source = Path;
            QString Picture;
            bool Created = false;
            bool IsFetched = false;
            // The host's hook may free the tool or this list: a file it made goes afterwards all the same, but never
            // the dropped file itself.
            const bool Lives = iTool->CallHost([&] { IsFetched = Fetch(iParentForm, Source, Picture, Created); });
            const bool IsPicture = IsFetched && !Picture.isEmpty();
            if (IsPicture && Created && QFileInfo(Picture) != QFileInfo(iFullFilePathW))
                iPictureFileName_FromInternet = Picture;
            if (!Lives)
                return false;
            if (IsPicture) {
                Fetched = true;
                Path = Picture;
                iSrcURL = Source;
            }
        }
        if (CheckGetPicture(Path, Small, Large, IconFile, IconIndex)) {
            Found = true;
            iIsIconConverted = true;
        } else if (!Path.trimmed().isEmpty()) {
            const auto ByExtension = [this](bool IsFile, const QString &Name, Integer Size) {
                return Host ? Host->GetDefaultIcon_ByThisProgram_ByExtensionW(IsFile, Name, Size) : HICON(0);
            };
            const auto ByProgram = [this](bool IsFile, const QString &Name, Integer Size) {
                return Host ? Host->GetDefaultIcon_ByThisProgramW(IsFile, Name, Size) : HICON(0);
            };
            // A shortcut shows its target's icon unless the ribbon shows shortcut arrows.
            const TRibBack *Rib = Host && FRibBack ? dynamic_cast<TRibBack *>(Host->RibWidget(FRibBack)) : nullptr;
            const bool IsArrow = Rib && Rib->PIsShowOverlayArrowForLnk && *Rib->PIsShowOverlayArrowForLnk;
            Found = GetFileIcons(iIsFile, Path, SmallIconSize, LargeIconSize, Small, Large, IconFile, IconIndex,
                                 !IsArrow, Host ? Host->IsUseOSIcon(iIsFile) : true, ByExtension, ByProgram, Fetched);
        } else if (Host) {
            Small = Host->GetDefaultIcon(SmallIconSize);
            Large = Host->GetDefaultIcon(LargeIconSize);
            Found = Small || Large;
        }
        // A picture is already at its size; a file's icon may have a larger image, within the same limits.
        if (Found && Large && !iIsIconConverted)
            LoadLargerFileIcon(Path, MaxIconSizeHere(), Large);
        if (!Found && Fetched) {
            if (!iPictureFileName_FromInternet.isEmpty())
                QFile::remove(iPictureFileName_FromInternet);
            iPictureFileName_FromInternet.clear();
            Source = SavedSource;
        }
        if (Found && Fetched)
            iIsIconConverted = true;
        if (!Fetched)
            Source = IconFile;
    }
    if (!Found)
        return false;
    // A shell item's source is the tool's own, as stored; any other is a path or address found now, taken as data.
    iTool->D.IconFromFileW = iIconFromPidl.isEmpty() && Host ? Host->EscapeVariablesInStringW(Source) : Source;
    iTool->D.IconInFileIndex = Fetched ? 0 : IconIndex;
    iTool->SetIconImages(Small, Large);
    return true;
}

// ---- The new button ----

TTool *TTools::AddTool_Button_AndSaveW(Integer iInsInd, Integer iSubLineTop, Integer iSubLineHeight, bool iIsFile,
                                       const QString &iFullFilePathW, const QString &iHintW,
                                       const QByteArray &iIconFromPidl, bool iIsAutoSetCaptions,
                                       const QString &iDirectlyFileName)
{
    if (!BarHasRoomFor(1))
        return nullptr;
    QString FileName = iDirectlyFileName;
    bool IsNamed = !FileName.isEmpty();
    if (!IsNamed && (!Host || !CallOut(LifeToken(), TCallOutStep([&, H = Host, OwnBar = Bar] {
                                           IsNamed = H->CheckForDuplicateBarAndSave(OwnBar, FileName);
                                       })) ||
                     !IsNamed))
        return nullptr;
    TTool *T = AddNewTool(ttButton, iInsInd, iSubLineTop, iSubLineHeight);
    TToolData &D = T->D;
    // The host replaces its variables in these texts when the button runs or shows its hint: the path is data.
    const auto Data = [this](const QString &S) { return Host ? Host->EscapeVariablesInStringW(S) : S; };
    const QString Cd = QStringLiteral("cd ");
    if (iIsFile) {
        D.CmdW = FileCommand(Data(iFullFilePathW));
        D.WorkPathW = Data(GetPathFolder(iFullFilePathW));
    } else {
        D.CmdW = Cd + Data(iFullFilePathW);
        D.WorkPathW.clear();
    }
    D.ToolHintW = Data(Escaped(!iHintW.isEmpty() ? iHintW
                               : iIsFile         ? GetPathFileTitle(iFullFilePathW)
                                                 : Cd + iFullFilePathW));
    D.CDCmdW.clear();
    D.ParamsW.clear();
    if (iIsAutoSetCaptions) {
        QString Caption = iHintW;
        if (Caption.isEmpty()) {
            QString Path = iFullFilePathW;
            while (!iIsFile && Path.size() > 1 && Path.endsWith(u'/'))
                Path.chop(1);
            Caption = iIsFile ? GetPathFileTitle(Path) : GetPathFileName(Path);
        }
        D.ToolCaptionW = Caption;
        const QString InMenu = Escaped(Caption);
        if (InMenu != Caption)
            D.ToolCaptionInMenuW = InMenu;
    }

    bool IsConverted = false;
    QString SrcURL, Picture;
    const auto RemovePicture = qScopeGuard([&] {
        if (!Picture.isEmpty())
            QFile::remove(Picture);
    });
    QWidget *RibW = Host && FRibBack ? Host->RibWidget(FRibBack) : nullptr;
    QWidget *Form = RibW ? RibW->window() : nullptr;
    // The icon's picture hook, the parent bar's marking and the save reach the host, which may free the button or
    // this list (the save frees a button it refused).
    bool IsLoaded = false;
    if (!T->CallHost([&] {
            IsLoaded = AutoLoadIconFileW(Form, T, iIsFile, iFullFilePathW, iIconFromPidl, IsConverted, SrcURL, Picture);
        }))
        return nullptr;
    if (!IsLoaded) {
        D.IconFromFileW.clear();
        D.IconInFileIndex = 0;
    }
    D.IsSaveIcon =
        IsConverted || RibbonOptions().IsSaveIconsOfNewButtons || (!iIconFromPidl.isEmpty() && !T->IcoMems.isEmpty());
    bool IsSaved = false;
    if (!T->CheckDuplicate_InsertTool_ToParent_ForDesigner(0) ||
        !T->CallHost([&] { IsSaved = NewTool_Save_Show_MayDelete(T, nullptr, FileName); }) || !IsSaved)
        return nullptr;
    return T;
}
