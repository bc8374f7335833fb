// Layout and drawing of the cuts: lines are measured cut by cut, broken at blanks with word wrap, and
// drawn on one baseline per line.
#include "zorColorText.h"

#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Colors.h"
#include "zorVek_LibSpec.h"

#include <algorithm>

namespace {

// Word wrap may break at any character with code 32 or below, control characters included.
bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Each part is drawn as a single unclipped line into its box, with "&" drawn as it stands.
constexpr UINT CutDrawFlags = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;

} // namespace

void TColorCut::SetCanvasSizeProps(TCanvas &iCanvas) const
{
    // An item that is not in a TColorCuts takes its defaults from a default-constructed prop.
    static const TCutTextProp noDefault;
    const auto *cuts = dynamic_cast<const TColorCuts *>(Collection());
    const TCutTextProp &def = cuts ? cuts->FDefaultProp : noDefault;
    TFont &font = iCanvas.Font;
    font.SetName(Prop.Font.isEmpty() ? def.Font : Prop.Font);
    if (Prop.SizeType == sctNone) {
        font.SetSize(def.Size);
    } else {
        // Other size types are worked in 64-bit half-points: sctPlus adds Prop.Size half-points to
        // the default, and sctMul scales the default by Prop.Size / 10000. Example: a default of
        // 10 points with sctMul 15000 gives 15000 * 10 * 2 / 10000 = 30 half-points.
        int64_t halfPoints = Prop.Size;
        if (Prop.SizeType == sctPlus)
            halfPoints = int64_t(def.Size) * 2 + Prop.Size;
        else if (Prop.SizeType == sctMul)
            halfPoints = int64_t(Prop.Size) * def.Size * 2 / 10000;
        halfPoints = std::clamp<int64_t>(halfPoints, MinMarkupFontPoints * 2, MaxMarkupFontPoints * 2);
        // A negative height asks for the character height in pixels; at 96 pixels per inch, 30
        // half-points give -(96 * 30 / 144) = -20.
        font.SetHeight(-Integer(ScreenPixelsPerInch * halfPoints / 144));
    }
    font.SetStyle(Prop.SetStyle ? Prop.FontStyle : def.FontStyle);
}

void TColorCuts::SetNextLineStart(Integer Cut, Integer Char)
{
    // A break behind the last character of a cut starts the next line with the next cut; an empty cut
    // (an empty line) is still a line of its own.
    if (Cut < Count() && Char > 1 && Char > GetItem(Cut)->TextCut.size()) {
        ++Cut;
        Char = 1;
    }
    FNextLineFromCut = Cut < Count() ? Cut : -1;
    FNextLineFromChar = Char;
}

bool TColorCuts::FindLineEnd(Integer FromCut, Integer FromChar, Integer Cut, Integer Index)
{
    const QString &text = GetItem(Cut)->TextCut;
    if (FWordWrap && Index > 0) {
        // The search for a blank stays on this line: a blank that an earlier line already broke at
        // would start the same line again.
        const Integer lineStart = Cut == FromCut ? std::max(FromChar, 1) : 1;
        // The scan runs back from the first character that did not fit, or from the cut's end when
        // Index lies beyond it, to the line's start.
        Integer blank = std::min<Integer>(Index, Integer(text.size()));
        while (blank >= lineStart && !IsBlankOrControl(text[blank - 1]))
            --blank;
        FToCut = Cut;
        // The first character that did not fit is itself a blank: the line ends before it, and the
        // next line starts after the run of blanks. Example: "ab cd" with Index 3 gives FToChar 2
        // and a next line from 4.
        if (blank >= lineStart && blank == Index) {
            FToChar = Index - 1;
            Integer next = Index + 1;
            while (next <= text.size() && IsBlankOrControl(text[next - 1]))
                ++next;
            SetNextLineStart(Cut, next);
            return true;
        }
        // An earlier blank stays on this line. Example: "ab cdef" with Index 5 finds the blank at
        // 3, so FToChar is 3 and the next line starts at 4.
        if (blank >= lineStart) {
            FToChar = blank;
            SetNextLineStart(Cut, blank + 1);
            return true;
        }
        if (Cut == FromCut) {
            // A word longer than the line is split; at least one character stays on the line.
            FToChar = std::max(Index - 1, lineStart);
            SetNextLineStart(Cut, FToChar + 1);
            return true;
        }
        FToCut = Cut - 1;
        FToChar = EndOfCut;
        SetNextLineStart(Cut, 1);
        return false;
    }
    // Without word wrap, or when all fit, the line ends at character Index or at the cut's end,
    // and the next line starts with the next cut.
    FToCut = Cut;
    FToChar = Index > 0 ? Index : EndOfCut;
    SetNextLineStart(Cut + 1, 1);
    return true;
}

Integer TColorCuts::MeasureLine(TCanvas &Canvas, Integer MaxWidth, Integer FromCut, Integer FromChar, Integer AddSize)
{
    FCurLineWidth = 0;
    FMaxCharDescent = 0;
    Integer ascent = 0;
    // The last cut that filled the line's width exactly; -1 while none has.
    Integer pending = -1;
    if (FromCut < 0 || FromCut >= Count()) {
        FNextLineFromCut = -1;
        return 0;
    }
    // A cut is measured as it is drawn, as one run: the next cut then starts where its text ends.
    const TTextWidthFunc textWidth = [&](const QString &run) { return FDevice->TextWidth(Canvas, run); };
    const auto countMetrics = [&](TColorCut &cut) {
        const TTextMetric tm = FDevice->FontMetrics(Canvas);
        ascent = std::max(ascent, tm.tmAscent);
        FMaxCharDescent = std::max(FMaxCharDescent, tm.tmDescent);
        cut.FHeight = tm.tmHeight;
        cut.FCharDescent = tm.tmDescent;
    };
    const Integer last = Count() - 1;
    for (Integer i = FromCut; i <= last; ++i) {
        TColorCut &cut = *GetItem(i);
        cut.SetCanvasSizeProps(Canvas);
        // Overflow goes in as the width still free on the line. As FitTextWidth leaves it, a value
        // above 0 is passed to FindLineEnd as the first character that did not fit.
        Integer overflow = MaxWidth - FCurLineWidth;
        const Integer width =
            FitTextWidth(textWidth, cut.TextCut, i == FromCut ? FromChar : 1, true, AddSize, overflow);
        cut.FWidth = width;
        // The line ends at a cut that overflows, that ends its line, or that is the last one.
        if (overflow > 0 || cut.IsBreakLine || i == last) {
            // An earlier cut filled the width exactly and this one has width: the line ends behind
            // that earlier cut, and this cut adds nothing to the line.
            if (pending >= 0 && width != 0) {
                FindLineEnd(FromCut, FromChar, pending, 0);
            } else {
                FCurLineWidth += width;
                // Metrics are counted only when the cut stays on this line; false means it starts
                // the next line.
                if (FindLineEnd(FromCut, FromChar, i, overflow))
                    countMetrics(cut);
            }
            return ascent + FMaxCharDescent;
        }
        countMetrics(cut);
        // Example: with MaxWidth 100, cuts 60 and 40 wide fill the line exactly, so a following
        // cut of any width moves whole to the next line.
        if (FCurLineWidth + width == MaxWidth)
            pending = i;
        FCurLineWidth += width;
    }
    return ascent + FMaxCharDescent; // not reached: the last cut always ends the line
}

void TColorCuts::DrawColorText(TCanvas &iCanvas, TRect &iR, bool iWordWrap, bool iEnabled,
                               TColor iColorFont_ForDisabled, TColor iDefFontColor, const QString &iDefFontName,
                               Integer iDefFontSize, TFontStyles iDefFontStyle, TTextEffect aEffect, TColor aCloudColor,
                               Integer aCloudOpaque, TAlignment iAlignment, Integer iAddSize, bool IsCalcRect)
{
    FWordWrap = iWordWrap;
    FDefaultProp = TCutTextProp{iDefFontColor, iDefFontName, sctNone, iDefFontSize, true, iDefFontStyle};
    Integer xLimit = iR.Left;
    Integer y = iR.Top;
    if (IsCalcRect) {
        if (iR.Right == 0)
            iR.Right = iR.Left + 2048;
        if (iR.Bottom == 0)
            iR.Bottom = iR.Top + 2048;
    } else {
        iCanvas.Brush.Style = bsClear;
    }
    const TColor disabledText = OffsetColor(ColorToRGB(iColorFont_ForDisabled), -40);
    const TColor disabledLight = OffsetColor(ColorToRGB(iColorFont_ForDisabled), 40);
    FNextLineFromCut = 0;
    FNextLineFromChar = 1;
    // Lines are laid out until the cuts run out or the next line would start at or below
    // iR.Bottom.
    while (FNextLineFromCut >= 0 && FNextLineFromCut < Count() && y < iR.Bottom) {
        const Integer fromCut = FNextLineFromCut;
        const Integer fromChar = FNextLineFromChar;
        const Integer lineHeight = MeasureLine(iCanvas, iR.Right - iR.Left, fromCut, fromChar, iAddSize);
        Integer x = iR.Left;
        if (iAlignment == taCenter)
            x = (iR.Left + iR.Right - FCurLineWidth) / 2;
        else if (iAlignment == taRightJustify)
            x = iR.Right - FCurLineWidth;
        for (Integer i = fromCut; i <= FToCut; ++i) {
            TColorCut &cut = *GetItem(i);
            if (!IsCalcRect) {
                const Integer first = i == fromCut ? fromChar : 1;
                // FToChar may be EndOfCut, so the last character is kept to the cut's length; a
                // line start behind the cut's end gives an empty part.
                const Integer lastChar =
                    std::min<Integer>(i == FToCut ? FToChar : EndOfCut, Integer(cut.TextCut.size()));
                const QString part = lastChar >= first ? cut.TextCut.mid(first - 1, lastChar - first + 1) : QString();
                if (!part.isEmpty()) {
                    cut.SetCanvasSizeProps(iCanvas);
                    // A cut whose colour name was unknown has no colour: it keeps the default one.
                    const bool ownColor = cut.Prop.Color != clDefault && cut.Prop.Color != clNone;
                    const TColor fontColor = ownColor ? cut.Prop.Color : iDefFontColor;
                    iCanvas.Font.SetColor(fontColor);
                    // All cuts of a line share one baseline: the box ends at the line's bottom,
                    // and its top is moved so the cut's descent sits on the line's largest
                    // descent. Example: height 20, largest descent 5, cut height 14 with descent 3
                    // give top y + 4.
                    const Integer top = y + lineHeight + cut.FCharDescent - cut.FHeight - FMaxCharDescent;
                    const TRect box{x, top, x + cut.FWidth, y + lineHeight};
                    if (!iEnabled)
                        FDevice->DrawTextWithEffect(iCanvas, part, box, CutDrawFlags, teShadow, disabledText,
                                                    disabledLight, 100);
                    else if (aEffect == teShadow)
                        FDevice->DrawTextWithEffect(iCanvas, part, box, CutDrawFlags, teShadow, fontColor, aCloudColor,
                                                    aCloudOpaque);
                    else if (aEffect == teCloud)
                        FDevice->DrawTextWithEffect(iCanvas, part, box, CutDrawFlags, teCloud, aCloudColor, fontColor,
                                                    aCloudOpaque);
                    else
                        FDevice->TextOut(iCanvas, box.Left, box.Top, part);
                }
            }
            // x advances in measure mode too, so xLimit ends at the widest line's right edge.
            x += cut.FWidth;
            xLimit = std::max(xLimit, x);
        }
        y += lineHeight;
        if (!FWordWrap)
            break;
    }
    if (IsCalcRect) {
        iR.Right = xLimit;
        iR.Bottom = y;
    }
}

void DrawColorTextEx(const QString &Text, TCanvas &iCanvas, TRect &iR, bool iWordWrap, bool iEnabled,
                     TColor iColorFont_ForDisabled, TColor iDefFontColor, const QString &iDefFontName,
                     Integer iDefFontSize, TFontStyles iDefFontStyle, TTextEffect aEffect, TColor aCloudColor,
                     Integer aCloudOpaque, TAlignment iAlignment, Integer iAddSize, bool IsCalcRect)
{
    // The cuts are freed when this returns, whether drawing finishes or throws.
    const std::unique_ptr<TColorCuts> cuts = ParseColorText(Text);
    cuts->DrawColorText(iCanvas, iR, iWordWrap, iEnabled, iColorFont_ForDisabled, iDefFontColor, iDefFontName,
                        iDefFontSize, iDefFontStyle, aEffect, aCloudColor, aCloudOpaque, iAlignment, iAddSize,
                        IsCalcRect);
}

void DrawColorTextAligned(const QString &Text, TCanvas &Canvas, TRect &Rect, bool WordWrap, TColor DefFontColor,
                          TAlignment Alignment, bool IsCalcRect)
{
    // The canvas font is changed cut by cut: its defaults are read first.
    const TFont font = Canvas.Font;
    // Enabled and without an effect, the disabled and cloud colours are not used.
    DrawColorTextEx(Text, Canvas, Rect, WordWrap, true, clBlack, DefFontColor, font.Name(), font.Size(), font.Style(),
                    teNone, clBlack, 0, Alignment, 0, IsCalcRect);
}

void DrawColorTextSimple(const QString &Text, TCanvas &Canvas, TRect &Rect, bool WordWrap, TColor DefFontColor,
                         bool IsCalcRect)
{
    DrawColorTextAligned(Text, Canvas, Rect, WordWrap, DefFontColor, taLeftJustify, IsCalcRect);
}

void CalcColorTextRect(const QString &Text, TCanvas &Canvas, bool WordWrap, TRect &Rect)
{
    DrawColorTextAligned(Text, Canvas, Rect, WordWrap, clBlack, taLeftJustify, true);
}

void GetColorTextSize(const QString &Text, TCanvas &Canvas, TSize &Size)
{
    TRect r{0, 0, 100000, 100000};
    CalcColorTextRect(Text, Canvas, true, r);
    Size = {r.Right - r.Left, r.Bottom - r.Top};
}
