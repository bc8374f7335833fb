// Measuring a described item: the width and the variable height the list box asks for.
#include "zorListDrawLib.h"

#include "zorColorText.h"

#include <algorithm>

namespace {

// The rectangle texts are measured in.
constexpr TRect MeasureArea{0, 0, 100000, 10000};
// Item heights are kept to what the list window can hold.
constexpr Integer MaxItemHeight = 255;

// Puts the canvas font back as it was when the measuring began.
class TFontKeeper {
public:
    explicit TFontKeeper(TCanvas &Canvas) : FCanvas(Canvas), FFont(Canvas.Font) {}
    TFontKeeper(const TFontKeeper &) = delete;
    TFontKeeper &operator=(const TFontKeeper &) = delete;
    // Running in the destructor, the restore also happens on an early return or an exception.
    ~TFontKeeper() { FCanvas.Font = FFont; }
    const TFont &Saved() const { return FFont; }

private:
    TCanvas &FCanvas;
    const TFont FFont;
};

// The text's extent in the canvas font, in MeasureArea: mark-up by the colour-text layout, plain text by the
// text calculation with word breaks ("&" an accelerator only with IsAccel).
TSize MeasureItemText(TCanvas &Canvas, const QString &Text, bool IsColorText, bool WordWrap, bool IsAccel,
                      const TTextDevice &Device)
{
    TRect r = MeasureArea;
    if (IsColorText) {
        const TFont font = Canvas.Font;
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(Text);
        cuts->SetDevice(&Device);
        cuts->DrawColorText(Canvas, r, WordWrap, true, clBlack, clBlack, font.Name(), font.Size(), font.Style(), teNone,
                            clBlack, 0, taLeftJustify, 0, true);
    } else {
        // DT_CALCRECT makes the call set r to the text's extent instead of drawing. Without
        // DT_NOPREFIX, an "&" marks an accelerator.
        Device.DrawTextAligned(Canvas, Text, r, DT_CALCRECT | DT_WORDBREAK | (IsAccel ? 0 : DT_NOPREFIX));
    }
    return {r.Width(), r.Height()};
}

// A plain text's height counts its lines by carriage returns, each as high as "0".
Integer ItemTextHeight(TCanvas &Canvas, const QString &Text, bool IsColorText, bool WordWrap, const TTextDevice &Device)
{
    if (Text.isEmpty())
        return 0;
    if (IsColorText)
        return MeasureItemText(Canvas, Text, true, WordWrap, false, Device).cy;
    // Word wrap plays no part for plain text: "a\rb\rc" has two carriage returns, so three lines
    // at a tmHeight of 16 give 48.
    return Integer(Text.count(u'\r') + 1) * Device.FontMetrics(Canvas).tmHeight;
}

// The right text is measured in its own size, else in the list font's size again.
void SetRightTextSize(TCanvas &Canvas, const TItemDescription &ID, const TFont &ListFont)
{
    // A right size of zero falls back to the list font's height as saved on entry.
    if (ID.FontRightSize)
        Canvas.Font.SetSize(ID.FontRightSize);
    else
        Canvas.Font.SetHeight(ListFont.Height());
}

} // namespace

Integer GetDescribedItemWidth(TCanvas &Canvas, const TListsDescription &Lister, const TListDescription &LD,
                              Integer Index, TItemDescription &ID, const TTextDevice &Device)
{
    // Margins and the right field's width count whether or not either text is present.
    const Integer base = Lister.RightFieldWidth(ID) + ID.MargWidth + ID.TextMargLeft + ID.TextMargRight;
    Integer leftWidth = 0;
    Integer rightWidth = 0;
    Integer buttonsRoom = 0;
    // A handler that answers true supplies both widths and skips the measuring, so buttons add no
    // room. When it is absent or answers false, any widths it wrote are reset and the texts are
    // measured.
    if (!(LD.OnGetTextWidth && LD.OnGetTextWidth(Canvas, Index, &ID, leftWidth, rightWidth))) {
        leftWidth = 0;
        rightWidth = 0;
        // The keeper puts the canvas font back when this block ends, so the style and size changes
        // below do not reach later painting.
        const TFontKeeper keeper(Canvas);
        const bool isColorText = ID.Flags.Contains(ifColorText);
        if (!ID.LeftT.isEmpty()) {
            Canvas.Font.SetStyle(ID.FontLeftStyle + Lister.DefListsFont.Style);
            // With no left size, the left text keeps the size the canvas font had on entry.
            if (ID.FontLeftSize)
                Canvas.Font.SetSize(ID.FontLeftSize);
            leftWidth = MeasureItemText(Canvas, ID.LeftT, isColorText, ID.Flags.Contains(ifLeftWrap),
                                        ID.Flags.Contains(ifLeftAccel), Device)
                            .cx;
        }
        if (!ID.RightT.isEmpty()) {
            Canvas.Font.SetStyle(ID.FontRightStyle + Lister.DefListsFont.Style);
            // Right measuring starts from the saved font's size, not from the left text's size.
            SetRightTextSize(Canvas, ID, keeper.Saved());
            rightWidth = MeasureItemText(Canvas, ID.RightT, isColorText, ID.Flags.Contains(ifRightWrap),
                                         ID.Flags.Contains(ifRightAccel), Device)
                             .cx;
        }
        // Only buttons with a negative Left widen the item, by the largest such offset: Lefts of
        // -20, 5 and -8 give 20.
        if (const TItemButtonDescs *buttons = Lister.ItemButtons(ID))
            for (const TItemButtonDesc &button : *buttons)
                if (button.Left < 0)
                    buttonsRoom = std::max(buttonsRoom, -button.Left);
    }
    // With one text empty, the sum is just the other width. Place 2 puts the texts one above the
    // other, so the wider counts: 40 and 60 give 60. Otherwise they sit side by side: 40 and 60
    // with a space of 6 give 106.
    Integer texts;
    if (leftWidth == 0 || rightWidth == 0)
        texts = leftWidth + rightWidth;
    else if (RightTextPlace(ID) == 2)
        texts = std::max(leftWidth, rightWidth);
    else
        texts = ID.SpaceBetweenLeftRightTexts + leftWidth + rightWidth;
    return base + texts + buttonsRoom;
}

Integer GetDescribedItemHeight(TCanvas &Canvas, const TListDescription &LD, const TItemDescription &ID,
                               Integer DefHeight, const TTextDevice &Device)
{
    // Fixed-height lists never measure.
    if (!LD.IsVariableHeight)
        return DefHeight;
    // An explicit height wins over measuring but is capped at MaxItemHeight: 300 becomes 255.
    if (ID.ListItemHeight > 0)
        return std::min<Integer>(ID.ListItemHeight, MaxItemHeight);

    Integer leftHeight;
    Integer rightHeight;
    {
        const TFontKeeper keeper(Canvas);
        const bool isColorText = ID.Flags.Contains(ifColorText);
        if (ID.FontLeftSize)
            Canvas.Font.SetSize(ID.FontLeftSize);
        leftHeight = ItemTextHeight(Canvas, ID.LeftT, isColorText, ID.Flags.Contains(ifLeftWrap), Device);
        // Set after the left text is measured, so the left size does not carry over to the right
        // text.
        SetRightTextSize(Canvas, ID, keeper.Saved());
        rightHeight = ItemTextHeight(Canvas, ID.RightT, isColorText, ID.Flags.Contains(ifRightWrap), Device);
    }
    Integer height;
    // Stacked texts add their heights, and the spacing counts only when both are present: 16 and
    // 32 with a space of 4 give 54. Side by side, the taller counts: 34. Both cases add 2.
    if (RightTextPlace(ID) == 2)
        height = leftHeight + rightHeight + 2 +
                 (leftHeight != 0 && rightHeight != 0 ? Integer(ID.SpaceBetweenLeftRightTexts) : 0);
    else
        height = std::max(leftHeight, rightHeight) + 2;

    const bool isGroup = ID.Flags.Contains(ifGroup);
    height += isGroup ? LD.AddGrpHeight : LD.AddItemHeight;
    // The minimum is cut to MaxItemHeight before it raises the height.
    height = std::max(height, std::min(isGroup ? LD.MinGrpHeight : LD.MinItemHeight, MaxItemHeight));
    const Integer maxHeight = isGroup ? LD.MaxGrpHeight : LD.MaxItemHeight;
    // A maximum of zero or less means no cap. Because it is applied after the minimum, a maximum
    // below the minimum wins.
    if (maxHeight > 0 && maxHeight < height)
        height = maxHeight;
    return height;
}
