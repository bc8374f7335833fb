// A tool's icon: the stored images and the handle made from them for the current size.
#include "zorBar.h"
#include "zorToolsHost.h"

#include <algorithm>

// Zeroing the handle matters: LoadCurIcon skips any tool that still holds a handle, so after this
// call the next LoadCurIcon loads a fresh one.
void TTool::DestroyCurIcon()
{
    if (D.IcoHandleCur)
        DestroyIcon(D.IcoHandleCur);
    D.IcoHandleCur = 0;
}

// The small and large icons are stored as icon-file bytes, not as handles. A null icon is skipped,
// and so is an icon that fails to convert. The caller still owns the handles it passes in.
void TTool::SetIconImages(HICON iSmall, HICON iLarge)
{
    IcoMems.clear();
    const std::pair<HICON, Integer> Given[] = {{iSmall, SmallIconSize}, {iLarge, LargeIconSize}};
    for (const auto &[Icon, DefaultSize] : Given) {
        if (!Icon)
            continue;
        TIconInstance I;
        // When the size can't be read, the size of the icon's slot is used instead.
        if (!GetIconSize(Icon, I.Width, I.Height))
            I.Width = I.Height = DefaultSize;
        if (IconToIcoMem(Icon, I.IcoMem))
            IcoMems.append(I);
    }
}

// This picks the stored image closest to the wanted size by squared distance. For example, with a
// wanted size of 32x32, a 16x16 image and a 48x48 image both score 512, so the 48x48 image wins.
void TTool::MakeCurIconFromImages()
{
    if (!D.IsShowIcon) {
        DestroyCurIcon();
        return;
    }
    qsizetype Best = -1;
    Int64 BestDist = 0;
    for (qsizetype I = 0; I < IcoMems.size(); ++I) {
        const Int64 DW = Int64(IcoMems[I].Width) - D.DstIcoWidth;
        const Int64 DH = Int64(IcoMems[I].Height) - D.DstIcoHeight;
        const Int64 Dist = DW * DW + DH * DH;
        if (Best < 0 || Dist <= BestDist) { // a later image wins a tie
            Best = I;
            BestDist = Dist;
        }
    }
    if (Best < 0)
        return;
    const TIconInstance &Img = IcoMems[Best];
    // The stated size is capped at the number of bytes actually held.
    const DWORD Size = std::min<DWORD>(Img.IcoMem.Size, DWORD(Img.IcoMem.Mem.size()));
    if (Size == 0)
        return;
    const HICON Icon = CreateIconFromResourceEx(reinterpret_cast<const Byte *>(Img.IcoMem.Mem.constData()), Size, 1,
                                                0x30000, Img.Width, Img.Height, LR_DEFAULTCOLOR);
    if (!Icon)
        return;
    // The old handle is destroyed only after the new icon exists, so a failure above leaves the
    // current icon as it was.
    DestroyCurIcon();
    D.IcoHandleCur = Icon;
    HotData_SrcIconWidth = Img.Width;
    HotData_SrcIconHeight = Img.Height;
    // A non-square image keeps its aspect in the wanted square: its longer side gets the larger wanted side.
    if (Img.Width > 0 && Img.Height > 0 && Img.Width != Img.Height) {
        const Int64 M = std::max(D.DstIcoWidth, D.DstIcoHeight);
        D.DstIcoWidth = Img.Width < Img.Height ? Integer(M * Img.Width / Img.Height) : Integer(M);
        D.DstIcoHeight = Img.Width < Img.Height ? Integer(M) : Integer(M * Img.Height / Img.Width);
    }
}

// The sources are tried in order: the icon file named by the tool, then a copy of the given icon,
// then the host's default icon. W and H stay 0 on the file path.
void TTool::LoadIconHandle(Integer iSize, HICON iGivenIcon, HICON &Icon, Integer &W, Integer &H)
{
    if (iSize <= 0)
        iSize = std::min(D.DstIcoWidth, D.DstIcoHeight);
    Icon = 0;
    W = H = 0;
    TToolsHost *Hst = Host();
    if (!D.IconFromFileW.isEmpty()) {
        const QString File = Hst ? Hst->ReplaceVariablesInStringW(D.IconFromFileW) : D.IconFromFileW;
        Icon = ExtractIconFromFile(File, D.IconInFileIndex, iSize);
    } else if (iGivenIcon) {
        Icon = CopyIcon(iGivenIcon);
        if (!GetIconSize(Icon, W, H))
            W = H = 0;
    } else if (Hst) {
        Hst->OnSetDefaultIconToButton(this, iSize, Icon, W, H);
    }
}

void TTool::LoadCurIcon(Integer iSize, HICON iGivenIcon)
{
    if (D.IcoHandleCur || !D.IsShowIcon)
        return;
    LoadIconHandle(iSize, iGivenIcon, D.IcoHandleCur, HotData_SrcIconWidth, HotData_SrcIconHeight);
}

// Both given icons are copied, so the caller keeps its own handles. The copies are destroyed once
// SetIconImages has stored their bytes.
void TTool::RereadIconFromFile(HICON iGivenSmall, HICON iGivenLarge)
{
    if (D.IconFromFileW.isEmpty())
        return;
    DestroyCurIcon();
    IcoMems.clear();
    const auto Load = [this](HICON Given, Integer Size) {
        if (Given)
            return CopyIcon(Given);
        HICON Icon = 0;
        Integer W = 0, H = 0;
        LoadIconHandle(Size, 0, Icon, W, H);
        return Icon;
    };
    const HICON Small = Load(iGivenSmall, SmallIconSize);
    const HICON Large = Load(iGivenLarge, LargeIconSize);
    SetIconImages(Small, Large);
    if (Small)
        DestroyIcon(Small);
    if (Large)
        DestroyIcon(Large);
    MakeCurIconFromImages();
}
