// The width of a tool: a separator's from its caption, a button's from its icon, caption and drop zone;
// also the icon size that a button shows, the size of its drop zone and the caption font of a tool.
#include "zorBar.h"
#include "zorToolsHost.h"

#include "ZorBut.h"
#include "zorUni_Lib_TextMeasure.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr Integer GroupWidth = 28;
constexpr Integer GroupEndWidth = 32;
constexpr Integer SeparatorWithoutCaptionWidth = 8;
constexpr Integer CheckBoxIconSize = 13;
// A drop zone is measured with this margin around its triangle and this space to its caption.
constexpr Integer ZoneTriangleMargin = 2;
constexpr Integer ZoneTextSpace = 4;
// The least drop zone, and what a zone leaves of the room it is cut from.
constexpr Integer MinZoneSize = 8;

// The room left and right of a button's content, wider by the frame of a joined border.
Integer ButtonInset(TGroupBrdType iType)
{
    switch (iType) {
    case gbtStartGroup:
    case gbtEndGroup:
        return 7;
    case gbtWholeGroup:
        return 8;
    default:
        return 6;
    }
}

// One measuring of a button: the terms that every step reads, and the caption measures once known.
class TButtonMeasure {
public:
    TButtonMeasure(TTool &Tool, Integer iTop, Integer iBot, bool iIsFixedWidth)
        : T(Tool), D(Tool.D), FIsFixedWidth(iIsFixedWidth)
    {
        const TTools *L = T.Tools();
        OneSubLineHeight = L ? L->OneSubLineHeight : 0;
        // Down to the bottom of the line, or of the group's member rows under the group's caption band.
        const bool InGroupRows = D.GrpTool && !(L && L->IsOneSubLineRibbon);
        RawSubLines = D.SubLineCount > 0 ? D.SubLineCount : iBot + 1 - D.SubLineTop - (InGroupRows ? 1 : 0);
        SubLines = std::max(RawSubLines, 1);
        Text = T.GetCaptionForSubLines(SubLines, iBot - iTop + 1);
        ZoneRight = D.IsTriangleAtRight || SubLines <= 1;
        HasList = D.IsWithDropList || D.ListItems;
        SeparateZone = HasList && !D.IsWholeTriangle;
        CaptionApart = !(SeparateZone && D.IsTextInTriangle);
        CaptionBelow = D.CaptionPlaceAtBottom && (RawSubLines > 1 || (RawSubLines < 1 && OneSubLineHeight < D.Height));
    }

    Integer Run()
    {
        Integer Room = SubLines * OneSubLineHeight - 4;
        if (!Text.isEmpty() && CaptionBelow && CaptionApart) {
            Room -= CaptionHeight();
            if (D.IsShowIcon && *FCapH > 0)
                Room -= 2;
        }
        if (SeparateZone && !ZoneRight) {
            D.tmpTriangleZoneSize = ZoneSize(Room, false);
            Room -= D.tmpTriangleZoneSize;
        }
        Integer Icon = T.IsCheckBox_SlowCheck() ? CheckBoxIconSize : IconSize(SnapRoom(Room));

        const Integer Inset = ButtonInset(D.GroupBrdType);
        Integer Width;
        if (!FIsFixedWidth && D.IsAutoWidth) {
            Width = Icon;
            if (CaptionApart) {
                const Integer CapW = CaptionWidth(HasList);
                if (CaptionBelow) {
                    Width = std::max(Width, CapW);
                } else {
                    if (Width > 0 && CapW > 0)
                        Width += 2;
                    Width += CapW;
                }
            }
            if (ZoneRight && SeparateZone) {
                D.tmpTriangleZoneSize = ZoneSize(INT_MAX, true);
                Width += D.tmpTriangleZoneSize;
            }
            Width += Inset;
            if (SeparateZone && !ZoneRight)
                Width = std::max(Width, ZoneSize(INT_MAX, true));
        } else {
            Width = D.Width;
            Integer Avail = Width - Inset;
            if (ZoneRight && SeparateZone) {
                D.tmpTriangleZoneSize = ZoneSize(Width, true);
                Avail -= D.tmpTriangleZoneSize;
            }
            if (!CaptionBelow && CaptionApart) {
                const Integer CapW = CaptionWidth(HasList);
                if (CapW > 0)
                    Avail -= CapW + 2;
            }
            Icon = std::min(Icon, IconSize(Avail));
        }

        if (D.IsTextInTriangle && SeparateZone && !ZoneRight && !Text.isEmpty())
            Width = std::max(Width, BottomZoneCaptionWidth() + 8);
        Width = std::max(Width, MinToolWidth(ttButton));

        if (D.DstIcoWidth != Icon || D.DstIcoHeight != Icon) {
            // The tool control makes the icon again at the new size.
            T.DestroyCurIcon();
            D.DstIcoWidth = D.DstIcoHeight = Icon;
        }
        if (HasList && D.IsTriangleZoneSizeAuto && !D.IsWholeTriangle)
            ZoneGrow(Width);
        return Width;
    }

private:
    // Rooms that come close to a standard icon size show that size.
    static Integer SnapRoom(Integer Room)
    {
        if (Room >= 17 && Room <= 22)
            return 16;
        if (Room >= 33 && Room <= 40)
            return 32;
        return Room;
    }

    Integer IconSize(Integer A) const
    {
        if (!D.IsShowIcon)
            return 0;
        Integer Size = 1;
        if (A > 0) {
            Size = A;
            if (A > 16) {
                // A host's built-in icon comes in steps of 16; an icon from a file or stored images in 4.
                const bool BuiltIn = D.SpecID > 0 && D.IconFromFileW.isEmpty() && T.IcoMems.isEmpty();
                const Integer Step = BuiltIn ? 16 : 4;
                Size = A / Step * Step;
            }
        }
        TToolsHost *H = T.Host();
        const Integer BarMax = H ? H->BarMaxIconSize(T.GetBar()) : 0;
        Size = std::min(Size, BarMax > 0 ? BarMax : DefMaxIconSize);
        return Size < 8 ? 0 : Size;
    }

    Integer CaptionWidth(bool iIsWithList)
    {
        if (iIsWithList && D.IsWholeTriangle) {
            Integer W = GetTriangleZoneTextSize(Text, ZoneTriangleMargin, ZoneTextSpace, true, D.IsShowTriangle,
                                                T.GetCanvas_ForCaption(), {});
            if (ZoneRight && D.IsShowTriangle)
                W += 2;
            return W;
        }
        Integer W = 0;
        if (!Text.isEmpty()) {
            W = T.GetCaptionTextWidth(Text);
            if (iIsWithList && ZoneRight)
                W += 3;
        }
        FCapW = W;
        return W;
    }

    Integer CaptionHeight()
    {
        if (!FCapH)
            FCapH = T.GetCaptionTextHeight(Text);
        return *FCapH;
    }

    Integer ZoneSize(Integer A, bool iIsRight) const
    {
        Integer Size = D.TriangleZoneSize;
        if (D.IsTriangleZoneSizeAuto) {
            const QString ZoneText = D.IsTextInTriangle ? Text : QString();
            Size = GetTriangleZoneTextSize(ZoneText, ZoneTriangleMargin, ZoneTextSpace, iIsRight, D.IsShowTriangle,
                                           T.GetCanvas_ForCaption(), {}) +
                   (ZoneRight ? 6 : 4);
        }
        if (Int64(Size) + MinZoneSize > A)
            Size = std::max(A - MinZoneSize, MinZoneSize);
        return Size;
    }

    // The width a bottom drop zone needs for the caption it carries.
    Integer BottomZoneCaptionWidth()
    {
        if (!D.IsShowTriangle)
            return CaptionWidth(false);
        const TCanvas *Canvas = T.GetCanvas_ForCaption();
        if (!Canvas)
            return 0;
        TButtonTextDesc Desc;
        Desc.Wrap = true;
        TButtonTextMeasure M;
        const TButtonTrianglePos &Triangle = ButStylePresets().ButTrianglePos;
        MeasureButtonText(true, Desc, Triangle.SpaceBetween, Triangle.TrSize, *Canvas, Text, M);
        // The widest line, or the glyph's end after the last line (TextWidth's other term lies inside it).
        return std::max(M.TriOffsetX + 2 * Triangle.TrSize + 1, M.TextWidth);
    }

    // An automatic drop zone takes part of the room that the content leaves.
    void ZoneGrow(Integer Width)
    {
        Integer Content;
        Integer Spare;
        Integer MaxSpare;
        if (ZoneRight) {
            if (D.IsAutoWidth && !FIsFixedWidth)
                return;
            Content = D.IsTextInTriangle ? 0 : FCapW ? *FCapW : T.GetCaptionTextWidth(Text);
            if (D.IsShowIcon) {
                if (CaptionBelow) {
                    Content = std::max(Content, D.DstIcoWidth);
                } else {
                    if (Content > 0)
                        Content += 2;
                    Content += D.DstIcoWidth;
                }
            }
            Content += D.GroupBrdType == gbtNone ? 7 : 6;
            Spare = Width - Content;
            MaxSpare = 32;
        } else {
            Content = D.IsTextInTriangle ? 0 : CaptionHeight();
            if (D.IsShowIcon) {
                if (CaptionBelow) {
                    if (Content > 0)
                        Content += 2;
                    Content += D.DstIcoHeight;
                } else {
                    Content = std::max(Content, D.DstIcoHeight);
                }
            }
            Content += 4;
            Spare = SubLines * OneSubLineHeight - Content;
            MaxSpare = 26;
        }
        if (Spare <= 0)
            return;
        if (Content < 32)
            Spare /= 2;
        D.tmpTriangleZoneSize = std::max(D.tmpTriangleZoneSize, std::min(Spare, MaxSpare));
    }

    TTool &T;
    TToolData &D;
    bool FIsFixedWidth;
    Integer OneSubLineHeight = 0;
    Integer RawSubLines = 0; // below 1 when the tool's span is not known
    Integer SubLines = 1;
    QString Text;
    bool ZoneRight = false;
    bool HasList = false;
    bool SeparateZone = false;
    bool CaptionApart = false;
    bool CaptionBelow = false;
    std::optional<Integer> FCapW;
    std::optional<Integer> FCapH;
};

} // namespace

TCanvas *TTool::GetCanvas_ForCaption() const
{
    const TTools *L = Tools();
    if (!L || !L->FRibBack || !L->Host)
        return nullptr;
    TCanvas *Canvas = L->Host->RibCanvas(L->FRibBack);
    if (Canvas)
        AssignCaptionFont(Canvas->Font);
    return Canvas;
}

bool TTool::AssignCaptionFont(TFont &Font) const
{
    if (const TTools *L = Tools(); L && L->FRibBack && L->Host)
        Font.Assign(L->Host->RibFont(L->FRibBack));
    Font.SetStyle(D.CaptionStyle);
    Font.SetName(D.CaptionFontName);
    if (D.CaptionFontSize > 0)
        Font.SetSize(D.CaptionFontSize);
    if (D.CaptionColor < 0)
        return false;
    Font.SetColor(TColor(D.CaptionColor));
    return true;
}

Integer TTool::GetCaptionTextWidth(const QString &Text) const
{
    TCanvas *Canvas = GetCanvas_ForCaption();
    return Canvas ? CalcTextRectWidth(*Canvas, Text) : 0;
}

Integer TTool::GetCaptionTextHeight(const QString &Text) const
{
    TCanvas *Canvas = GetCanvas_ForCaption();
    return Canvas ? CalcTextHeight(*Canvas, Text) : 0;
}

bool TTool::IsCheckBox_SlowCheck() const { return D.SpecID > 0 && Host() && Host()->IsCheckBox_BySpecId(D.SpecID); }

void TTool::CalcToolWidth(Integer &iTop, Integer &iBot)
{
    if (!D.IsAutoWidth)
        return;
    switch (D.ToolType) {
    case ttButton:
        D.Width = CalcButtonWidth(iTop, iBot, false);
        if (D.GroupBrdType == gbtStartGroup || D.GroupBrdType == gbtEndGroup)
            D.Width += 1;
        else if (D.GroupBrdType == gbtWholeGroup)
            D.Width += 2;
        break;
    case ttVerSeparator:
        CalcSeparatorWidth();
        break;
    case ttGroup:
        D.Width = GroupWidth;
        break;
    case ttGroupEnd:
        D.Width = GroupEndWidth;
        break;
    }
}

Integer TTool::CalcButtonWidth(Integer &iTop, Integer &iBot, bool iIsFixedWidth)
{
    if (iTop < 0 && Tools())
        Tools()->GetLineMinMaxSubLines_Start(-1, iTop, iBot);
    return TButtonMeasure(*this, iTop, iBot, iIsFixedWidth).Run();
}

void TTool::CalcSeparatorWidth()
{
    const QString Caption = GetCaptionForSubLines(0, 0);
    const TCanvas *Canvas = Caption.isEmpty() ? nullptr : GetCanvas_ForCaption();
    // Without a ribbon to measure on, the separator is as wide as one without a caption.
    D.Width = Canvas ? GetSepThickness(Caption, *Canvas, D.CaptionTextOrient) : SeparatorWithoutCaptionWidth;
}
