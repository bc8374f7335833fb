// Painting a described item, and the mouse and keys over its item buttons.
#include "zorListDrawLib.h"

#include "ZorControls_ListBox.h"

#include "WinIcons.h"
#include "WinInput.h"
#include "zorButLib.h"
#include "zorColorText.h"
#include "zorControlsLib.h"
#include "zorHintApp.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Geometry.h"

#include <algorithm>

// ---- The list control ----

TPListDescription TDescribedListControl::GetListDescription() const
{
    // Without a lister there is no description; otherwise the lister's list at this control's
    // ListInd.
    return PLister ? PLister->ListAt(ListInd) : nullptr;
}

// Any index below -1 stands for the current item: with -2 and ItemIndex 3, item 3 is returned. -1
// and indexes past the end give null.
TPItemDescription TDescribedListControl::GetListItemDescription(Integer iInd)
{
    TListDescription *LD = GetListDescription();
    if (!LD)
        return nullptr;
    if (iInd < -1)
        iInd = ItemIndex();
    return iInd >= 0 && size_t(iInd) < LD->ItemDescs.size() ? &LD->ItemDescs[size_t(iInd)] : nullptr;
}

namespace {

// Matches only the list and item of the lister's tracked item-button record; callers check the
// button index themselves.
bool HoldsDrawnButton(const TListsDescription &Lister, Integer ListInd, Integer Index)
{
    return Lister.DrawnItemButton_ListInd == ListInd && Lister.DrawnItemButton_ItemInd == Index;
}

// The pen colour and style are set on every call, so the canvas pen is left changed for later
// drawing.
void HLine(TCanvas &Canvas, Integer X1, Integer X2, Integer Y, TColor Color)
{
    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = psSolid;
    Canvas.MoveTo(X1, Y);
    Canvas.LineTo(X2, Y);
}

void VLine(TCanvas &Canvas, Integer X, Integer Y1, Integer Y2, TColor Color)
{
    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = psSolid;
    Canvas.MoveTo(X, Y1);
    Canvas.LineTo(X, Y2);
}

// A dotted pen: every other pixel from X1, the gaps left as they are.
void DottedHLine(TCanvas &Canvas, Integer X1, Integer X2, Integer Y, TColor Color)
{
    // Pixels fall on X1, X1+2 and so on while below X2. With X1 10 and X2 15, pixels 10, 12 and 14
    // are set.
    for (Integer x = X1; x < X2; x += 2)
        Canvas.SetPixel(x, Y, Color);
}

// The brush stays solid in Color afterwards, which FrameRect calls below rely on being set again.
void FillRect(TCanvas &Canvas, const TRect &R, TColor Color)
{
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.FillRect(R);
}

// Each side moves inward by its own margin: R {0,0,100,20} with Margs {2,3,4,5} gives {2,3,96,15}.
TRect Shrunk(const TRect &R, const TRect &Margs)
{
    return {R.Left + Margs.Left, R.Top + Margs.Top, R.Right - Margs.Right, R.Bottom - Margs.Bottom};
}

// The colours one painting works with.
struct TItemColors {
    // Body colour; left as clNone when focused until the glass is drawn, then set to the glass's
    // second colour and handed to OnDrawText.
    TColor Back = clNone;
    TColor Marg = clNone;
    TColor Sep = clNone;
    TColor Frame = clNone;
    // Gradient for a focused margin; Marg then takes its first colour.
    TGlassRec MargGlass{};
};

// ---- Texts ----

struct TTextPart {
    // Held by reference, so a part must not outlive the string it was built from.
    const QString &Text;
    TColor Color;
    TFontStyles Style;
    // Zero keeps the list font's height instead of a point size.
    Byte Size;
    bool Wrap;
    bool Accel;
};

// The part's style is added to the base style, not put in its place, so a bold list stays bold.
void SetTextFont(TCanvas &Canvas, const TTextPart &Part, TFontStyles BaseStyle, Integer ListFontHeight)
{
    Canvas.Font.SetStyle(BaseStyle + Part.Style);
    if (Part.Size)
        Canvas.Font.SetSize(Part.Size);
    else
        Canvas.Font.SetHeight(ListFontHeight);
    Canvas.Font.SetColor(Part.Color);
}

// Wrap turns on word breaks; without Accel, '&' is drawn as is rather than as an underline prefix.
UINT PlainFlags(const TTextPart &Part) { return (Part.Wrap ? DT_WORDBREAK : 0) | (Part.Accel ? 0 : DT_NOPREFIX); }

// The block a text takes in R: for mark-up from R's top-left, centred by half the difference of heights;
// plain text placed by the flags.
TRect MeasureText(TCanvas &Canvas, const TTextPart &Part, const TRect &R, bool IsColorText, UINT Align)
{
    // For mark-up the measured block is moved down by half the spare height: R 40 high and a
    // 16-high block gives a shift of 12.
    TRect m = R;
    if (IsColorText) {
        CalcColorTextRect(Part.Text, Canvas, Part.Wrap, m);
        const Integer shift = (R.Height() - m.Height()) / 2;
        m.Top += shift;
        m.Bottom += shift;
        return m;
    }
    // DT_CALCRECT only measures into m; nothing is drawn.
    DrawTextAligned(Canvas, Part.Text, m, PlainFlags(Part) | Align | DT_CALCRECT);
    return m;
}

// Plain text is placed by the flags alone; mark-up is placed through MeasureText first.
void DrawText(TCanvas &Canvas, const TTextPart &Part, TRect R, bool IsColorText, UINT Align, bool IsLeftText)
{
    if (IsColorText) {
        // Mark-up has no vertical placement of its own: it starts at the top of its measured block.
        TRect block = MeasureText(Canvas, Part, R, true, 0);
        // Only the top moves; the bottom of R stays so wrapped mark-up keeps its room.
        if (Align & DT_VCENTER)
            R = {R.Left, block.Top, R.Right, R.Bottom};
        // Left texts are drawn unaligned; right texts align right only when DT_RIGHT is in Align.
        if (IsLeftText)
            DrawColorTextSimple(Part.Text, Canvas, R, Part.Wrap, Part.Color, false);
        else
            DrawColorTextAligned(Part.Text, Canvas, R, Part.Wrap, Part.Color,
                                 (Align & DT_RIGHT) ? taRightJustify : taLeftJustify, false);
        return;
    }
    DrawTextAligned(Canvas, Part.Text, R, PlainFlags(Part) | Align);
}

// RightTextPlace chooses the layout: 2 with both texts stacks left over right, 1 puts the right
// text just after the left one, any other value aligns the right text to T's right edge.
void DrawDefaultTexts(TCanvas &Canvas, const TItemDescription &ID, const TRect &T, TFontStyles BaseStyle,
                      Integer ListFontHeight)
{
    Canvas.Brush.Style = bsClear;
    const bool isColorText = ID.Flags.Contains(ifColorText);
    const TTextPart left{ID.LeftT,
                         ID.FontLeftColor,
                         ID.FontLeftStyle,
                         ID.FontLeftSize,
                         ID.Flags.Contains(ifLeftWrap),
                         ID.Flags.Contains(ifLeftAccel)};
    const TTextPart right{ID.RightT,
                          ID.FontRightColor,
                          ID.FontRightStyle,
                          ID.FontRightSize,
                          ID.Flags.Contains(ifRightWrap),
                          ID.Flags.Contains(ifRightAccel)};
    // Stacking needs both texts; with only one, the single-line layouts below are used.
    const bool both = !ID.LeftT.isEmpty() && !ID.RightT.isEmpty();
    const Integer place = RightTextPlace(ID);

    // The pair is centred as a whole: with T from 0 to 40, the left block 16 high centres to
    // 12..28, half of a 14-high right block lifts it to 5..21, and with a spacing of 2 the right
    // text takes 23..37. Both are then drawn wrapped from their tops.
    if (place == 2 && both) {
        SetTextFont(Canvas, right, BaseStyle, ListFontHeight);
        const TRect rightBlock = MeasureText(Canvas, right, T, isColorText, DT_VCENTER);
        SetTextFont(Canvas, left, BaseStyle, ListFontHeight);
        TRect leftBlock = MeasureText(Canvas, left, T, isColorText, DT_VCENTER);
        const Integer up = rightBlock.Height() / 2;
        leftBlock = {T.Left, leftBlock.Top - up, T.Right, leftBlock.Bottom - up};
        const Integer rightTop = leftBlock.Bottom + ID.SpaceBetweenLeftRightTexts;
        const TRect rightRect{T.Left, rightTop, T.Right, rightTop + rightBlock.Height()};
        DrawText(Canvas, {left.Text, left.Color, left.Style, left.Size, true, left.Accel}, leftBlock, isColorText,
                 DT_TOP, true);
        // The left text's font is still set, so the right one's is set again before drawing.
        SetTextFont(Canvas, right, BaseStyle, ListFontHeight);
        DrawText(Canvas, {right.Text, right.Color, right.Style, right.Size, true, right.Accel}, rightRect, isColorText,
                 DT_TOP, false);
        return;
    }

    // The left width is measured only for place 1, the one layout that needs it.
    Integer leftWidth = 0;
    if (!ID.LeftT.isEmpty()) {
        SetTextFont(Canvas, left, BaseStyle, ListFontHeight);
        if (place == 1)
            leftWidth = MeasureText(Canvas, left, T, isColorText, DT_VCENTER).Width();
        DrawText(Canvas, left, T, isColorText, DT_VCENTER, true);
    }
    if (!ID.RightT.isEmpty()) {
        SetTextFont(Canvas, right, BaseStyle, ListFontHeight);
        if (place == 1) {
            // The right text starts after the measured left text plus the item's spacing.
            const TRect r{T.Left + leftWidth + ID.SpaceBetweenLeftRightTexts, T.Top, T.Right, T.Bottom};
            DrawText(Canvas, right, r, isColorText, DT_VCENTER, false);
        } else {
            DrawText(Canvas, right, T, isColorText, DT_VCENTER | DT_RIGHT, false);
        }
    }
}

// ---- Item buttons ----

// A frame of the button in Color over R, filled with the canvas brush unless Fill is clNone.
void DrawButtonFrame(TCanvas &Canvas, const TRect &R, TColor Color, TColor Fill, Integer SkipSides, Integer Round)
{
    // With any side skipped the button is square: R is filled, then only the kept sides get a
    // line, and Round is not used.
    if (SkipSides != 0) {
        if (Fill != clNone)
            FillRect(Canvas, R, Fill);
        if (Color == clNone)
            return;
        if (!(SkipSides & SkipSide_Top))
            HLine(Canvas, R.Left, R.Right, R.Top, Color);
        if (!(SkipSides & SkipSide_Bottom))
            HLine(Canvas, R.Left, R.Right, R.Bottom - 1, Color);
        if (!(SkipSides & SkipSide_Left))
            VLine(Canvas, R.Left, R.Top, R.Bottom, Color);
        if (!(SkipSides & SkipSide_Right))
            VLine(Canvas, R.Right - 1, R.Top, R.Bottom, Color);
        return;
    }
    // Filled buttons are a rounded rectangle; with no frame colour the pen is cleared so only the
    // fill shows.
    if (Fill != clNone) {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = Fill;
        Canvas.Pen.Style = Color == clNone ? psClear : psSolid;
        Canvas.Pen.Color = Color;
        Canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, Round, Round);
        // The pen goes back to solid so later lines are not drawn invisible.
        Canvas.Pen.Style = psSolid;
        return;
    }
    // With neither fill nor frame nothing is drawn; a frame alone goes through FrameRect in the
    // brush colour.
    if (Color == clNone)
        return;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Color;
    Canvas.FrameRect(R);
}

// clDefault picks the fallback; clNone and other colours pass through.
TColor DefaultedTo(TColor Color, TColor Default) { return Color == clDefault ? Default : Color; }

// Draws one button: its face, then its picture, then its caption, each placed inside the button
// rectangle.
void DrawItemButton(TCanvas &Canvas, const TListDescription &LD, const TItemButtonDesc &Button,
                    const TItemButProp &Prop, const TRect &ItemRect, bool IsPressed)
{
    // The pressed state reaches GetItemButtonRect, the margins shrink the result and its bottom is
    // clipped to the item; an empty result draws nothing.
    TRect d = Shrunk(GetItemButtonRect(Button, ItemRect, IsPressed), Prop.Margs);
    d.Bottom = std::min(d.Bottom, ItemRect.Bottom);
    if (d.Width() <= 0 || d.Height() <= 0)
        return;

    // A back colour of clDefault draws the button like a focused item: the focus glass one pixel
    // in, with radius half its height, under a rounded frame in the focused frame colour.
    if (Prop.ButBackColor == clDefault) {
        const TRect inner{d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1};
        DrawGlassRect(Canvas, inner, inner.Height() / 2, LD.FocusedBackColors);
        Canvas.Brush.Style = bsClear;
        Canvas.Pen.Style = psSolid;
        Canvas.Pen.Color = LD.FocusedFrameColor;
        Canvas.RoundRect(d.Left, d.Top, d.Right, d.Bottom, Button.Round, Button.Round);
    } else {
        // The frame colour falls back to the back colour; a second frame one pixel in is drawn
        // only when FrameColor2 is not clNone.
        DrawButtonFrame(Canvas, d, DefaultedTo(Prop.FrameColor, Prop.ButBackColor), Prop.ButBackColor, Prop.SkipSides,
                        Button.Round);
        if (Prop.FrameColor2 != clNone)
            DrawButtonFrame(Canvas, {d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1},
                            DefaultedTo(Prop.FrameColor2, Prop.ButBackColor), Prop.ButBackColor, Prop.SkipSides,
                            Button.Round);
    }

    // The caption font is set before measuring so the width matches what is drawn; the width
    // includes the picture-to-caption gap.
    const TButCaptionDesc &cap = Prop.CapDesc;
    Integer capWidth = 0;
    if (!cap.ButCaption.isEmpty()) {
        Canvas.Font.SetName(cap.FontName);
        if (cap.FontSize > 0)
            Canvas.Font.SetSize(cap.FontSize);
        Canvas.Font.SetColor(cap.CapColor);
        Canvas.Font.SetStyle({});
        capWidth = Canvas.TextWidth(cap.ButCaption) + cap.BetweenImgAndCap_Space;
    }

    // The picture size comes from the image list, else the icon size, else stays 0 when there is
    // no picture.
    Integer picWidth = 0;
    Integer picHeight = 0;
    if (Prop.ImageList) {
        picWidth = Prop.ImageList->Width();
        picHeight = Prop.ImageList->Height();
    } else if (Prop.IconHandle) {
        picWidth = Prop.IconSize;
        picHeight = Prop.IconSize;
    }
    // Centred buttons centre picture and caption together: a width of 60, a picture of 16 and a
    // caption width of 30 give picX = d.Left + 7.
    const Integer picX =
        Button.PicX == ButPicX_Centered ? d.Left + (d.Width() - picWidth - capWidth) / 2 : d.Left + Button.PicX;
    const Integer picY = d.Top + (d.Height() - picHeight) / 2;
    if (Prop.ImageList)
        // A disabled picture is half blended into the button face.
        ImageList_DrawEx(Prop.ImageList.get(), Prop.ImageIndex, Canvas, picX, picY, 0, 0, clNone, clBtnFace,
                         ILD_TRANSPARENT | (Button.ImageEnabled ? 0 : ILD_BLEND50));
    else if (Prop.IconHandle) {
        if (Button.ImageEnabled)
            DrawIconEx(Canvas.Image(), picX, picY, Prop.IconHandle, picWidth, picHeight);
        else
            DrawIconDisabled(Canvas, picX, picY, Prop.IconHandle, picWidth, picHeight);
    }

    if (!cap.ButCaption.isEmpty()) {
        // The caption follows the picture and gap and is centred by the height of one digit; both
        // edges are clamped inside the button.
        TRect r{picX + picWidth + cap.BetweenImgAndCap_Space,
                d.Top + (d.Height() - Canvas.TextHeight(QStringLiteral("0"))) / 2, d.Right, d.Bottom};
        r.Left = std::max(r.Left, d.Left);
        r.Top = std::max(r.Top, d.Top);
        Canvas.Brush.Style = bsClear;
        DrawTextW(Canvas, cap.ButCaption, r, DT_SINGLELINE | DT_NOPREFIX);
    }
}

// Draws the buttons of the item's set in order, each with the look for its state.
void DrawItemButtons(TCanvas &Canvas, const TListsDescription &Lister, const TListDescription &LD,
                     const TItemDescription &ID, Integer ListInd, Integer Index, const TRect &Rect,
                     TOwnerDrawState State)
{
    const TItemButtonDescs *buttons = Lister.ItemButtons(ID);
    if (!buttons)
        return;
    const bool holds = HoldsDrawnButton(Lister, ListInd, Index);
    // DrawItemButton changes the font for captions, so the item's font is put back before each
    // button and at the end.
    const TFont font = Canvas.Font;
    for (size_t i = 0; i < buttons->size(); ++i) {
        const TItemButtonDesc &button = (*buttons)[i];
        // Only the tracked button of this item with the mouse on it is hot, and it is pressed only
        // while the mouse is also down.
        const bool hot =
            holds && Lister.DrawnItemButton_ButtonInd == Integer(i) && Lister.DrawnItemButton_MouseOnButton;
        const bool pressed = hot && Lister.ItemButton_MouseDown;
        // Hot looks win over selected ones, and selected over passive ones.
        const TItemButProp &prop = hot                          ? button.Hot_ButProp
                                   : State.Contains(odSelected) ? button.ActItem_ButProp
                                                                : button.PasItem_ButProp;
        Canvas.Font = font;
        DrawItemButton(Canvas, LD, button, prop, Rect, pressed);
    }
    Canvas.Font = font;
}

// ---- Marks ----

// The item's marks from X, in their fixed order, around the row Y.
void DrawMarks(TCanvas &Canvas, const TItemDescription &ID, Integer X, Integer Y, TColor MarkColor)
{
    // Each mark moves X by its own fixed step so later marks sit after it.
    const TMarkTypes marks = ID.MarkTypes;
    if (marks.Contains(mtDownButtonForCheck)) {
        DrawRoundedRect(Canvas, {X, Y - 8, X + 17, Y + 9}, ID.BallColorLight, ID.BallColor);
        X += 5;
    }
    // A check meant to sit above the picture is drawn here only when the item has no icon; with an
    // icon it is drawn over the icon later.
    if (marks.Contains(mtCheck) || (marks.Contains(mtCheckAbove) && !ID.IconHandle)) {
        // A mark colour of clNone hides the check and triangle but still keeps their space.
        if (MarkColor != clNone)
            DrawCheckOrQuestionMark(Canvas, X, Y - 6, MarkColor, true);
        X += 10;
    }
    if (marks.Contains(mtTriangle)) {
        if (MarkColor != clNone)
            DrawTriangleMark(Canvas, X, Y, 4, MarkColor);
        X += 8;
    }
    if (marks.Contains(mtBall)) {
        DrawBallMark(Canvas, X, Y, ID.BallColorDark, ID.BallColor, ID.BallColorLight);
        X += 8;
    }
    if (marks.Contains(mtEmptyBall)) {
        DrawEmptyBallMark(Canvas, X, Y, ID.BallColor);
        X += 8;
    }
    if (marks.Contains(mtRoundQuad) || marks.Contains(mtRoundQuadEmpty)) {
        DrawRoundQuadMark(Canvas, X, Y - 2, 5, ID.BallColor, ID.BallColorDark, marks.Contains(mtRoundQuad));
        X += 5;
    }
    if (marks.Contains(mtSmallCross)) {
        DrawCrossMark(Canvas, X, Y - 1, 4, ID.BallColor);
        X += 5;
    }
    // This is the last mark, so X is not moved after it.
    if (marks.Contains(mtDownButtonForBut))
        DrawRoundedRect(Canvas, {X - 1, Y - 10, X + 19, Y + 10}, ID.BallColorLight, ID.BallColor);
}

// The item on Canvas in Rect, its colours, lines, marks, picture, texts and buttons.
void PaintDescribedItem(TDescribedListControl &ListBox, TCanvas &Canvas, TListsDescription &Lister, TListDescription &L,
                        TItemDescription &ID, Integer Index, const TRect &Rect, TOwnerDrawState State)
{
    // Painting order matters: body, margin and right field first, then lines, marks, picture,
    // texts and buttons over them.
    const Integer listInd = ListBox.ListInd;
    const TListItemStyle *S = Lister.ItemStyle(ID);
    // The font's style and height are saved to restore them after the texts, before the buttons
    // are drawn.
    const TFontStyles baseStyle = Canvas.Font.Style();
    const Integer listFontHeight = Canvas.Font.Height();

    bool subListShown = false;
    // The focus look needs IsItemFocusDrawn, an enabled state of 0, and no button of this item
    // tracked, so a hovered button does not sit on a focused row.
    const bool focused = IsItemFocusDrawn(State, Lister.DrawFocusType, ListBox, subListShown, ID, Index) &&
                         ItemEnabledState(ID) == 0 &&
                         !(HoldsDrawnButton(Lister, listInd, Index) && Lister.DrawnItemButton_ButtonInd >= 0);
    const bool underline = ID.Flags.Contains(ifUnderline);

    TItemColors c;
    if (focused) {
        c.Frame = L.FocusedFrameColor;
        // The item's own focused margin colours are used when their first colour is set, else the
        // list's.
        c.MargGlass = ID.MargFocusColors.Color1 != clNone ? ID.MargFocusColors : L.FocusedMargColors;
        c.Marg = c.MargGlass.Color1;
        c.Sep = L.FocusedMargSepColor;
    } else {
        c.Back = ID.BackColor;
        c.Marg = ID.MargColor;
        c.Sep = ID.SepColor;
    }

    // Body.
    TRect B{Rect.Left + ID.MargWidth, Rect.Top, Rect.Right, Rect.Bottom};
    if (focused) {
        // Under an underline the focus look keeps off the last row, which the underline takes.
        if (underline)
            --B.Bottom;
        // The glass is one pixel in at top and bottom; the frame drawn later covers those rows.
        TRect G{B.Left, B.Top + 1, B.Right, B.Bottom - 1};
        // Until its sub-list is shown, the right zone of the focused row is filled apart: with
        // B.Right 200, OtherMargRight 12 and no right field, it starts at 190 and takes the
        // control's colour.
        if (ID.Flags.Contains(ifSubListByRightField) && !subListShown && S) {
            const Integer zoneLeft = B.Right + 2 - std::max<Integer>(ID.OtherMargRight, S->RightField_Width);
            FillRect(Canvas, {zoneLeft, G.Top, B.Right, G.Bottom},
                     S->RightField_Width < 1 ? ListBox.Color() : S->RightField_BackColor);
            G.Right = zoneLeft;
        }
        DrawGlassRect(Canvas, G, B.Height() / 2, L.FocusedBackColors);
        // Later text drawing sees the glass's second colour as the back colour.
        c.Back = L.FocusedBackColors.Color2;
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = c.Frame;
        // With a margin, the frame starts one pixel to the left so it joins the margin's outline.
        Canvas.FrameRect({B.Left - (ID.MargWidth > 0 ? 1 : 0), B.Top, B.Right, B.Bottom});
    } else {
        FillRect(Canvas, B, c.Back);
    }

    // Margin.
    if (ID.MargWidth > 0) {
        // The margin is the left MargWidth pixels of the row.
        TRect M{Rect.Left, Rect.Top, Rect.Left + ID.MargWidth, Rect.Bottom};
        if (focused && underline)
            --M.Bottom;
        if (focused)
            DrawGlassRect(Canvas, {M.Left, M.Top + 1, M.Right, M.Bottom - 1}, M.Height() / 2, c.MargGlass);
        else
            FillRect(Canvas, M, c.Marg);
        // The separator is drawn only when the item has a separator colour, though in the colour
        // chosen for the state.
        if (ID.SepColor != clNone)
            VLine(Canvas, M.Right - 1, M.Top, M.Bottom, c.Sep);
        if (focused) {
            HLine(Canvas, M.Left, M.Right, M.Top, c.Sep);
            HLine(Canvas, M.Left, M.Right, M.Bottom - 1, c.Sep);
            VLine(Canvas, M.Left, M.Top, M.Bottom, c.Sep);
            // Under an underline the margin's last row is repainted in the margin colour with a
            // separator pixel, and M grows by that row so a left line covers it too.
            if (underline) {
                HLine(Canvas, M.Left, M.Right, M.Bottom, ID.MargColor);
                Canvas.SetPixel(M.Right - 1, M.Bottom, ID.SepColor);
                ++M.Bottom;
            }
        }
        if (ID.Flags.Contains(ifLeftLine))
            VLine(Canvas, M.Left, M.Top, M.Bottom, c.Sep);
    }

    // Right field.
    if (S && S->RightField_Width > 0) {
        // The right field's two separator columns lie just left of F.
        const TRect F{Rect.Right - S->RightField_Width + 2, Rect.Top, Rect.Right, Rect.Bottom};
        VLine(Canvas, F.Left - 2, F.Top, F.Bottom, focused ? S->RightField_Focus_SepColor1 : S->RightField_SepColor1);
        VLine(Canvas, F.Left - 1, F.Top, F.Bottom, focused ? S->RightField_Focus_SepColor2 : S->RightField_SepColor2);
        if (focused) {
            Canvas.Pen.Color = L.FocusedMargSepColor;
            Canvas.Pen.Style = psSolid;
            // A focused field gets no fill, only a frame along its top, right and bottom edges.
            Canvas.Polyline(
                {{F.Left - 2, F.Top}, {F.Right - 1, F.Top}, {F.Right - 1, F.Bottom - 1}, {F.Left - 3, F.Bottom - 1}});
        } else {
            FillRect(Canvas, F, S->RightField_BackColor);
        }
    }

    // Lines.
    const Integer R = Rect.Left + ID.MargWidth;
    const Integer T = Rect.Top;
    // Pixels around the top corner where margin and body meet, chosen by the focus state.
    if (ID.Flags.Contains(ifMargJoint)) {
        Canvas.SetPixel(R, T + 1, c.Sep);
        Canvas.SetPixel(R + 1, T, c.Sep);
        Canvas.SetPixel(R, T, focused ? c.Sep : c.Marg);
        Canvas.SetPixel(R - 1, T, focused ? c.Sep : c.Marg);
        Canvas.SetPixel(R - 1, T + 1, c.Marg);
    }
    // The top separator spans the whole row, margin included.
    if (ID.Flags.Contains(ifTopSeparator))
        HLine(Canvas, Rect.Left, Rect.Right, T, ID.SepColor);
    const bool dotted = ID.Flags.Contains(ifDottedLines);
    // Both underline and middle line start at UnderlineFromX and run to the right edge.
    const auto line = [&](Integer Y, TColor Color) {
        if (dotted)
            DottedHLine(Canvas, Rect.Left + ID.UnderlineFromX, Rect.Right, Y, Color);
        else
            HLine(Canvas, Rect.Left + ID.UnderlineFromX, Rect.Right, Y, Color);
    };
    // An underline colour of clDefault falls back to the separator colour.
    if (underline)
        line(Rect.Bottom - 1, DefaultedTo(ID.UnderlineColor, ID.SepColor));
    if (ID.Flags.Contains(ifMiddleLine))
        line((Rect.Top + Rect.Bottom) / 2, ID.SepColor);

    // Marks.
    const Integer Y = (Rect.Top + Rect.Bottom) / 2;
    // A selected item uses its focused check colour unless that is clDefault.
    const TColor markColor =
        State.Contains(odSelected) && ID.CheckColorFocus != clDefault ? ID.CheckColorFocus : ID.CheckColor;
    if (!ID.MarkTypes.Empty())
        DrawMarks(Canvas, ID, Rect.Left + ID.InMargLeftStart, Y, markColor);

    // Sub-list arrow.
    if (Lister.GetOtherListInd_MaybeAddList(listInd, Index) >= 0) {
        // e is the arrow's distance from the right edge: with a right field it is o; otherwise o
        // 20 gives 11, o 8 to 11 gives 8, and smaller o is kept.
        const Integer o = ID.OtherMargRight;
        const Integer e = S && S->RightField_Width > 0 ? o : o > 11 ? o / 2 + 1 : o > 7 ? 8 : o;
        // A disabled item's arrow is the average of the mark and back colours.
        const TColor arrow = ItemEnabledState(ID) != 0 ? AverageColors(markColor, ID.BackColor) : markColor;
        DrawTriangleMark(Canvas, Rect.Right - e, Y, 3, arrow);
        // Without a right field, a line marks where the sub-list zone starts: full height in the
        // frame colour when focused, otherwise inset by a quarter of the height (6 for a 24-high
        // row) or by 3 on short rows.
        if (ID.Flags.Contains(ifSubListByRightField) && S && S->RightField_Width <= 0) {
            const Integer x = Rect.Right - o + 2;
            if (focused) {
                VLine(Canvas, x, Rect.Top, Rect.Bottom, c.Frame);
            } else {
                const Integer m = Rect.Height() > 11 ? Rect.Height() / 4 : 3;
                // The unfocused line colour is derived from the item's back colour.
                VLine(Canvas, x, Rect.Top + m, Rect.Bottom - m, ChangeColorLumSatContrast(ID.BackColor, 1.15f, -2));
            }
        }
    }

    // Image.
    if (ID.IconHandle) {
        Integer x = 0;
        Integer y = 0;
        // The position comes back as y first, then x.
        GetItemImagePos(&ID, Rect, y, x);
        if (ID.Flags.Contains(ifImageEnabled))
            DrawIconEx(Canvas.Image(), x, y, ID.IconHandle, ItemImageWidth(ID), ID.ImageHeight);
        else
            DrawIconDisabled(Canvas, x, y, ID.IconHandle, ItemImageWidth(ID), ID.ImageHeight);
        // The check over the picture sits at the icon's lower left: with Rect 0..40 and
        // ImageHeight 16, the icon spans 12..28 and the check's top is min(32, 40) - 13 = 19.
        if (ID.MarkTypes.Contains(mtCheckAbove) && markColor != clNone) {
            const Integer iconTop = (Rect.Top + Rect.Bottom - ID.ImageHeight) / 2;
            DrawCheckMarkOutlined(Canvas, Rect.Left + ID.InMargLeftStart - 2,
                                  std::min<Integer>(iconTop + ID.ImageHeight + 4, Rect.Bottom) - 13, markColor,
                                  ID.MargColor);
        }
    }

    // Texts.
    TRect textRect{Rect.Left + ID.MargWidth + ID.TextMargLeft, Rect.Top, Rect.Right, Rect.Bottom};
    // With a style, the text keeps clear of the right field and the item's right text margin.
    if (S)
        textRect.Right = Rect.Right - Lister.RightFieldWidth(ID) - ID.TextMargRight;
    // The default texts are drawn only without OnDrawText, unless the handler sets doDefault. If
    // the call-out stops, the buttons are skipped too.
    bool doDefault = !L.OnDrawText;
    if (!CallOut(ListBox.ListWidget(), L.OnDrawText, ListBox.ListWidget(), Canvas, Index, textRect, State, &ID, c.Back,
                 doDefault))
        return;
    if (doDefault)
        DrawDefaultTexts(Canvas, ID, textRect, baseStyle, listFontHeight);
    // The buttons are drawn with the list's base font, not the last text's font.
    Canvas.Font.SetStyle(baseStyle);
    Canvas.Font.SetHeight(listFontHeight);

    if (ID.ButtonsListInd >= 0)
        DrawItemButtons(Canvas, Lister, L, ID, listInd, Index, Rect, State);
}

} // namespace

// ---- Painting ----

bool IsItemFocusDrawn(TOwnerDrawState State, TDrawFocusType DrawFocusType, TDescribedListControl &ListBox,
                      bool &SubListShown, const TItemDescription &ID, Integer Index)
{
    // The focus look depends on the focus draw type; for items whose sub-list goes by the right
    // field it also reports whether that sub-list is the one shown.
    SubListShown = false;
    TListsDescription *lister = ListBox.PLister;
    const TListControls_arr empty;
    // Without a lister the stack is empty, so place is never found.
    const TListControls_arr &stack = lister ? lister->FListStack : empty;
    const Integer place = FindListStackInd(stack, ListBox.ListInd);
    bool result = false;
    switch (DrawFocusType) {
    case dftDefault:
        result = State.Contains(odSelected);
        break;
    // A selected item counts as focused only while the control has focus or another list is
    // stacked after this one.
    case dftOnlyIfFocusOrChildDropWin:
        result = State.Contains(odSelected) &&
                 (State.Contains(odFocused) || (place >= 0 && size_t(place) + 1 < stack.size()));
        break;
    case dftDirectlyShow:
        // Here the current item shows focus even when it is not selected.
        result = State.Contains(odSelected) || Index == ListBox.ItemIndex();
        break;
    }
    // SubListShown is true when there is no sub-list or this list is not in the stack; otherwise
    // only when the next stack entry is that sub-list, opened from the current item.
    if (result && ID.Flags.Contains(ifSubListByRightField)) {
        const Integer sub = lister ? lister->GetOtherListInd_MaybeAddList(ListBox.ListInd, Index) : -1;
        if (sub < 0 || place < 0)
            SubListShown = true;
        else
            SubListShown = size_t(place) + 1 < stack.size() && stack[size_t(place) + 1].ListInd == sub &&
                           stack[size_t(place) + 1].PrevList_ItemInd == ListBox.ItemIndex();
    }
    return result;
}

// Paints one item: OnDrawItem replaces all painting; otherwise the described item is painted,
// through a bitmap when asked, and AfterDrawItem runs last.
void DrawDescribedItem(TDescribedListControl &ListBox, Integer Index, TRect Rect, TOwnerDrawState State)
{
    TListDescription *L = ListBox.GetListDescription();
    if (L && L->OnDrawItem) {
        CallOut(ListBox.ListWidget(), L->OnDrawItem, ListBox.ListWidget(), Index, Rect, State);
        return;
    }
    // The row is trimmed to the client width whatever width was passed.
    Rect.Right = Rect.Left + ListBox.ClientWidth();
    TCanvas &control = ListBox.ListCanvas();
    TItemDescription *ID = ListBox.GetListItemDescription(Index);
    // An index with no description is only filled with the control's colour.
    if (!ID) {
        FillRect(control, Rect, ListBox.Color());
        return;
    }

    std::unique_ptr<TBitmap> temp;
    TCanvas *canvas = &control;
    TRect r = Rect;
    // The temporary bitmap is painted from 0,0 and copied to the row afterwards; an empty row
    // skips it and paints straight on the control.
    if (ListBox.IsUseTempBitmap && Rect.Width() > 0 && Rect.Height() > 0) {
        temp = std::make_unique<TBitmap>(Rect.Width(), Rect.Height());
        canvas = &temp->Canvas();
        r = {0, 0, Rect.Width(), Rect.Height()};
    }
    // A description here means PLister is set, so its default font may replace the control's font
    // when it names one.
    canvas->Font = ListBox.Font();
    if (!ListBox.PLister->DefListsFont.Name.isEmpty())
        AssignFontRec(canvas->Font, ListBox.PLister->DefListsFont);
    // CurCanvas points at the canvas in use while painting and back at the control's canvas
    // afterwards.
    ListBox.CurCanvas = canvas;

    PaintDescribedItem(ListBox, *canvas, *ListBox.PLister, *L, *ID, Index, r, State);

    if (temp)
        control.Draw(Rect.Left, Rect.Top, *temp);
    ListBox.CurCanvas = &control;
    // The event may repaint or change the lists: look the item up again.
    if (TItemDescription *after = ListBox.GetListItemDescription(Index); after && after->AfterDrawItem)
        after->AfterDrawItem(ListBox.ListWidget(), Index, Rect, State);
}

// ---- Item buttons under the mouse ----

namespace {

void CancelApplicationHint()
{
    // Hides the application's hint window when one exists.
    if (TZorHintWindow *hint = ApplicationHintWindow())
        hint->hide();
}

bool IsNewestList(const TListsDescription &Lister, Integer ListInd)
{
    // True for an empty list stack or when this list is the last one stacked.
    return Lister.FListStack.empty() || Lister.FListStack.back().ListInd == ListInd;
}

TPoint CursorInControl(TDescribedListControl &ListBox)
{
    // The screen cursor position mapped into the list widget's coordinates.
    TPoint screen;
    GetCursorPos(screen);
    return TPoint::fromQPoint(ListBox.ListWidget()->mapFromGlobal(screen.toQPoint()));
}

void UpdateItemHint(TDescribedListControl &ListBox, TListsDescription &Lister, const TItemDescription *ID,
                    const TItemButtonDesc *Button, Integer Index, Integer ButtonInd, bool OnButton)
{
    // A button's hint is used on a button and the item's hint elsewhere; an empty text clears the
    // hint record and turns hints off.
    QString text;
    if (OnButton)
        text = Button ? Button->ButHint : QString();
    else if (ID)
        text = ID->Hint;
    if (text.isEmpty()) {
        Lister.HintShowFor_ListInd = -1;
        ListBox.SetShowHint(false);
        return;
    }
    // Only the newest list shows hints; older ones hide them.
    if (!IsNewestList(Lister, ListBox.ListInd)) {
        CancelApplicationHint();
        ListBox.SetShowHint(false);
        return;
    }
    // An unchanged list, item and button keeps the hint that is already shown.
    if (Lister.HintShowFor_ListInd == ListBox.ListInd && Lister.HintShowFor_ItemInd == Index &&
        Lister.HintShowFor_ButtonInd == ButtonInd)
        return;
    Lister.HintShowFor_ListInd = ListBox.ListInd;
    Lister.HintShowFor_ItemInd = Index;
    Lister.HintShowFor_ButtonInd = ButtonInd;
    ListBox.SetHint(text);
    // The open hint window is hidden so the new text can show in its place.
    CancelApplicationHint();
    ListBox.SetShowHint(true);
}

} // namespace

// Works out which button of the item is under the mouse or key, updates the tracked-button record
// and repaints, fires hover and click handlers, then updates the hint.
void TrackItemButtons(TDescribedListControl &ListBox, Integer Index, bool IsClick, const TItemButtonOnClick &OnHover,
                      bool FromMouse)
{
    TListsDescription *lister = ListBox.PLister;
    if (!lister)
        return;
    const Integer listInd = ListBox.ListInd;
    const TItemDescription *ID = ListBox.GetListItemDescription(Index);
    const TItemButtonDescs *buttons = ID ? lister->ItemButtons(*ID) : nullptr;

    Integer b = -1;
    // From the mouse the button comes from the cursor position; from keys the recorded button
    // index is kept.
    if (buttons)
        b = FromMouse ? ItemButtonAtPoint(ListBox.ItemRect(Index), *buttons, CursorInControl(ListBox))
                      : lister->DrawnItemButton_ButtonInd;
    const bool same = HoldsDrawnButton(*lister, listInd, Index) && lister->DrawnItemButton_ButtonInd == b;
    // The mouse was down both now and at the last repaint, so a press is being held.
    const bool downHeld = lister->ItemButton_MouseDown && lister->OldItemButton_MouseDown;
    // While a press is held, moving onto another button does not count as being on a button: press
    // button 0 and drag to 1, and b is 1 but onButton is false.
    const bool onButton = b >= 0 && !(downHeld && !same);
    // A release away from the pressed button drops the press so no click fires.
    if (IsClick && lister->ItemButton_MouseDown && !onButton)
        lister->ItemButton_MouseDown = false;

    const Integer oldList = lister->DrawnItemButton_ListInd;
    const Integer oldItem = lister->DrawnItemButton_ItemInd;
    // The record changes only when the mouse is not held down, so dragging keeps the pressed
    // button.
    const bool changed = !same && !downHeld;
    // The handlers may free the control or the lister.
    QWidget *const widget = ListBox.ListWidget();
    // Held to tell whether the lister was freed by a handler.
    const std::weak_ptr<const void> listerLives = lister->Life.Watch();
    if (changed) {
        lister->DrawnItemButton_ListInd = listInd;
        lister->DrawnItemButton_ItemInd = Index;
        lister->DrawnItemButton_ButtonInd = b;
        if (!CallOut(widget, OnHover, widget, listInd, Index, b) || listerLives.expired())
            return;
    }
    // The item is repainted when the record, the on-button state or the mouse-down state changed;
    // the old down state is then brought up to date.
    if (changed || onButton != lister->DrawnItemButton_MouseOnButton ||
        lister->OldItemButton_MouseDown != lister->ItemButton_MouseDown) {
        lister->DrawnItemButton_MouseOnButton = onButton;
        ListBox.DrawItemByInd(Index);
        lister->OldItemButton_MouseDown = lister->ItemButton_MouseDown;
    }
    // The item tracked before is repainted so its button loses the hot look; -1 means no item was
    // tracked.
    if (changed && (oldList != listInd || oldItem != Index) && oldItem >= 0)
        ListBox.DrawListItem(oldList, oldItem);
    // A click fires only on release, over a button, and on the same tracked button.
    if (IsClick && !lister->ItemButton_MouseDown && b >= 0 && same &&
        (!CallOut(widget, [&] { ClickItemButton(ListBox); }) || listerLives.expired()))
        return;

    // The item and its buttons are looked up again after the handlers.
    const TItemDescription *after = ListBox.GetListItemDescription(Index);
    const TItemButtonDescs *afterButtons = after ? lister->ItemButtons(*after) : nullptr;
    const TItemButtonDesc *button =
        afterButtons && b >= 0 && size_t(b) < afterButtons->size() ? &(*afterButtons)[size_t(b)] : nullptr;
    UpdateItemHint(ListBox, *lister, after, button, Index, b, onButton);
}

void UpdateItemButtonsByMouse(TDescribedListControl &ListBox, bool IsClick, Integer Index,
                              const TItemButtonOnClick &OnHover)
{
    // Nothing is tracked without a list; an index of -2 means the item under the cursor.
    if (ListBox.ListInd < 0)
        return;
    if (Index == -2)
        Index = ListBox.ItemAtPos(CursorInControl(ListBox), true);
    TrackItemButtons(ListBox, Index, IsClick, OnHover, true);
}

// Handles mouse-up and key entries for item buttons. The result is whether a press was recorded
// for a left release, else whether the mouse is on the tracked button of the current item. A right
// release only reports it.
bool ItemButtonUpOrKey(TDescribedListControl &ListBox, int16_t Kind, const TItemButtonOnClick &OnHover)
{
    TListsDescription *lister = ListBox.PLister;
    if (!lister || ListBox.ListInd < 0)
        return false;
    const bool result =
        Kind == ItemButtonEntry_LeftUp
            ? lister->ItemButton_MouseDown
            : lister->DrawnItemButton_MouseOnButton && HoldsDrawnButton(*lister, ListBox.ListInd, ListBox.ItemIndex());
    if (!result || Kind == ItemButtonEntry_RightUp)
        return result;
    Integer item;
    if (Kind == ItemButtonEntry_LeftUp) {
        lister->ItemButton_MouseDown = false;
        // A left release clicks the item under the cursor; a key uses the current item.
        item = ListBox.ItemAtPos(CursorInControl(ListBox), true);
    } else {
        item = ListBox.ItemIndex();
    }
    QWidget *const widget = ListBox.ListWidget();
    const std::weak_ptr<const void> listerLives = lister->Life.Watch();
    // The flag is set while the click runs and cleared only if the lister still exists.
    lister->IsInDownFormShowing = true;
    const bool alive = CallOut(widget, [&] { UpdateItemButtonsByMouse(ListBox, true, item, OnHover); });
    // The click may have closed the lists and freed the control, or the lister with them.
    if (listerLives.expired())
        return result;
    lister->IsInDownFormShowing = false;
    // A mouse move is simulated so hover looks refresh, unless the call-out stopped or the lists
    // are closing.
    if (alive && !(lister->PopupLink && lister->PopupLink->GetIsInListsClosing()))
        SimulateMouseMove(widget, true);
    return result;
}

// Clicks the tracked button: the lister's list stack is updated, then the first click handler
// runs, then the simple handler or, if none, the full one.
void ClickItemButton(TDescribedListControl &ListBox)
{
    TListsDescription *lister = ListBox.PLister;
    if (!lister)
        return;
    const Integer listInd = lister->DrawnItemButton_ListInd;
    const Integer itemInd = lister->DrawnItemButton_ItemInd;
    const Integer buttonInd = lister->DrawnItemButton_ButtonInd;
    const TItemDescription *ID = lister->ItemAt(listInd, itemInd);
    const TItemButtonDescs *buttons = ID ? lister->ItemButtons(*ID) : nullptr;
    if (!buttons || buttonInd < 0 || size_t(buttonInd) >= buttons->size())
        return;
    // A copy: the events may change the buttons.
    const TItemButtonDesc button = (*buttons)[size_t(buttonInd)];
    QWidget *const widget = ListBox.ListWidget();
    TListsPopupLink *const popup = lister->PopupLink;
    // A button that opens another list passes its item and list to the stack change; others pass
    // -1 for both.
    const bool opens = button.ButOtherListInd >= 0;
    if (popup && !CallOut(widget, [&] {
            popup->CheckChangeListStack(ListBox, opens ? itemInd : -1, opens, opens ? button.ButOtherListInd : -1);
        }))
        return;
    // If the call-out for the first handler stops, no other handler runs.
    if (!CallOut(widget, button.OnClickBut_First, widget, listInd, itemInd, buttonInd))
        return;
    if (button.OnClickBut_Simple)
        CallOut(widget, button.OnClickBut_Simple, widget);
    else
        CallOut(widget, button.OnClickBut, widget, listInd, itemInd, buttonInd);
}

// ---- Keyboard stepping ----

namespace {

// A button can take key focus only when it is enabled and allows focus.
bool IsFocusable(const TItemButtonDesc &Button) { return Button.ButEnabled && Button.ButCanFocus; }

// Buttons are compared by the left edge of their unpressed rectangle.
Integer ButtonX(const TItemButtonDesc &Button, const TRect &R) { return GetItemButtonRect(Button, R).Left; }

} // namespace

// Forward gives the first focusable button in array order whose left is at or after X; backward
// gives the last one in array order left of X; -2 when none fits.
Integer FindFocusableButton(const TItemButtonDescs &Buttons, Integer X, bool Forward, const TRect &R)
{
    Integer found = -2;
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (!IsFocusable(Buttons[i]))
            continue;
        const Integer x = ButtonX(Buttons[i], R);
        if (Forward && x >= X)
            return Integer(i);
        if (!Forward && x < X)
            found = Integer(i);
    }
    return found;
}

Integer StepItemButton(const TItemButtonDescs &Buttons, Integer Index, Integer X, const TItemDescription *ID,
                       const TRect &R, bool Forward)
{
    // With no valid current button the search goes by X alone.
    if (Index < 0 || size_t(Index) >= Buttons.size())
        return FindFocusableButton(Buttons, X, Forward, R);
    // The next focusable button in array order after or before the current one.
    Integer other = -1;
    if (Forward) {
        for (size_t i = size_t(Index) + 1; i < Buttons.size() && other < 0; ++i)
            if (IsFocusable(Buttons[i]))
                other = Integer(i);
    } else {
        for (Integer i = Index - 1; i >= 0 && other < 0; --i)
            if (IsFocusable(Buttons[size_t(i)]))
                other = i;
    }
    const Integer x = ButtonX(Buttons[size_t(Index)], R);
    // With no neighbour it is -2 when X lies before the current button in the step direction, else
    // -1.
    if (other < 0)
        return (Forward ? X < x : x < X) ? -2 : -1;
    const TItemButtonDesc &first = Buttons[size_t(Forward ? Index : other)];
    const Integer firstX = Forward ? x : ButtonX(first, R);
    const Integer secondX = Forward ? ButtonX(Buttons[size_t(other)], R) : x;
    // When the buttons are apart and X falls in their gap on an enabled item, the step lands on
    // the item (-1): forward from x 100 width 20 to 140 with X 130 gives -1.
    const bool apart = firstX + first.Width < secondX;
    const bool itemBetween = apart && X >= firstX && X <= secondX && ID && ItemEnabledState(*ID) == 0;
    return itemBetween ? -1 : other;
}

// ---- Hot delete ----

namespace {

// The nearest enabled item at or above Index; -1 when none.
Integer EnabledAtOrAbove(const TListsDescription &Lister, const TListDescription &LD, Integer Index)
{
    // The search starts at Index clamped to the last item, so an Index past the end starts from
    // the end.
    for (Integer i = std::min<Integer>(Index, Integer(LD.ItemDescs.size()) - 1); i >= 0; --i)
        if (IsItemDescEnabled(LD.ItemDescs[size_t(i)], &Lister))
            return i;
    return -1;
}

} // namespace

void DeleteDescribedItem(TZorCustomListBox &ListBox, Integer Index)
{
    TListDescription *LD = ListBox.GetListDescription();
    if (!LD || Index < 0 || size_t(Index) >= LD->ItemDescs.size())
        return;
    // The old item and top index keep the scroll offset after deleting.
    const Integer oldItem = ListBox.ItemIndex();
    const Integer oldTop = ListBox.TopIndex();
    ListBox.DeleteItemString(Index);
    // During quick search each shown item's Tag is its 1-based place in the saved list: deleting
    // tag 3 erases the third saved entry and tags 4 and 5 become 3 and 4.
    if (!ListBox.QuickSearchText.isEmpty()) {
        TItemDescriptions &saved = ListBox.FSavedQuickSearchItemDescs;
        const intptr_t tag = LD->ItemDescs[size_t(Index)].Tag;
        if (tag > 0 && size_t(tag) <= saved.size()) {
            saved.erase(saved.begin() + (tag - 1));
            // The shown items after it now stand one place earlier in the saved list.
            for (size_t i = size_t(std::max(LD->QuickSearchFromInd, 0)); i < LD->ItemDescs.size(); ++i)
                if (LD->ItemDescs[i].Tag > tag)
                    --LD->ItemDescs[i].Tag;
        }
    }
    // The description is removed only after its Tag was read.
    LD->ItemDescs.erase(LD->ItemDescs.begin() + Index);
    const Integer newItem = EnabledAtOrAbove(*ListBox.PLister, *LD, Index);
    ListBox.SetItemIndex(newItem);
    // The top keeps the old offset: old item 10, top 6 and new item 9 give top 5; never below 0.
    ListBox.SetTopIndex(std::max(newItem + oldTop - oldItem, 0));
    ListBox.SaveMousePlace_ForSkipFirstMouseMove();

    // Only auto-sized lists without a fixed height shrink.
    if (!(ListBox.ListAutoSize && LD->ListHeight <= 0))
        return;
    // The needed height is at least 10; nothing happens unless the control is taller.
    const Integer needed = std::max(ListBox.GetNeedListHeight(LD, 0) + 2, 10);
    const Integer shrink = ListBox.height() - needed;
    if (shrink <= 0)
        return;
    QWidget *parent = ListBox.parentWidget();
    const bool useTemp = ListBox.IsUseTempBitmap;
    // The bitmap is turned off during the resize and put back after.
    ListBox.IsUseTempBitmap = false;
    if (parent)
        parent->setUpdatesEnabled(false);
    ListBox.resize(ListBox.width(), needed);
    ListBox.SetItemIndex(newItem);
    ListBox.SetTopIndex(std::max(newItem + oldTop - oldItem, 0));
    ListBox.IsUseTempBitmap = useTemp;
    if (parent) {
        // A list that opened upward keeps its bottom edge where it was.
        const bool openedUpward = parent->geometry().bottom() + 1 <= ListBox.DroppedNearY;
        QRect g = parent->geometry();
        // The parent loses the same height, and an upward list moves down by it to keep its bottom
        // edge.
        g.setHeight(g.height() - shrink);
        if (openedUpward)
            g.moveTop(g.top() + shrink);
        parent->setGeometry(g);
        parent->setUpdatesEnabled(true);
        parent->update();
    }
    ListBox.update();
}
