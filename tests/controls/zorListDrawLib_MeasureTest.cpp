// Item measuring on a fixed-width device: at the canvas font of 11 pixels a character is 5 pixels wide and a
// line 11 high; at 12 points (16 pixels) 8 wide and 16 high.
#include "zorListDrawLib.h"

#include "FixedWidthTextDevice.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Also records the flags of every text block measured.
class FlagRecordingDevice : public FixedWidthDevice {
public:
    // Mutable because DrawTextAligned is const. Only measuring calls, those with DT_CALCRECT, are
    // recorded.
    mutable std::vector<UINT> measureFlags;
    void DrawTextAligned(TCanvas &c, const QString &Text, TRect &R, UINT Flags) const override
    {
        if (Flags & DT_CALCRECT)
            measureFlags.push_back(Flags);
        FixedWidthDevice::DrawTextAligned(c, Text, R, Flags);
    }
};

class ListDrawLibMeasure : public ::testing::Test {
protected:
    // A tiny image: its canvas is only needed for its font and for measuring.
    QImage image{8, 8, QImage::Format_ARGB32};
    TCanvas canvas{&image};
    FlagRecordingDevice device;
    TListsDescription lister;

    void SetUp() override
    {
        // This font is set before each case, and every case checks that measuring leaves it
        // unchanged.
        canvas.Font.SetHeight(-11);
        lister.Lists.resize(1);
        lister.Styles.resize(1);
        // Style 0's right field of 25 is used when an item names style 0.
        lister.Styles[0].RightField_Width = 25;
        lister.Buttons.resize(1);
        // Buttons with a negative Left are placed from the right edge. The widest of them, 35, is
        // added to the width; the one at 5 adds nothing.
        for (Integer left : {-20, -35, 5}) {
            TItemButtonDesc button;
            button.Left = left;
            lister.Buttons[0].push_back(button);
        }
    }
    TListDescription &List() { return lister.Lists[0]; }

    // Measures list 0, item 0. Height passes 99 as the height used by lists whose items all share
    // one height.
    Integer Width(TItemDescription &ID) { return GetDescribedItemWidth(canvas, lister, List(), 0, ID, device); }
    Integer Height(const TItemDescription &ID) { return GetDescribedItemHeight(canvas, List(), ID, 99, device); }
};

TItemDescription Item(const char *Left, const char *Right, const std::function<void(TItemDescription &)> &Set = {})
{
    // StyleInd -1 means no style, so a style's right field applies only where a case sets it.
    TItemDescription item;
    item.StyleInd = -1;
    item.LeftT = QString::fromUtf8(Left);
    item.RightT = QString::fromUtf8(Right);
    if (Set)
        Set(item);
    return item;
}

// The margins of the template item: 22 + 4 + 4.
constexpr Integer Margins = 30;

} // namespace

TEST_F(ListDrawLibMeasure, ItemWidthAddsMarginsTextsAndButtons)
{
    struct Case {
        const char *name;
        TItemDescription item;
        Integer expected;
    };
    // Worked widths: "abcd" is 4×5=20, plus a default gap of 8 and 10 for "xy". Right-after-left
    // gives the same 38, right-below the wider 20, and a gap of 1 gives 31. At 12 points each
    // character is 8 wide. Mark-up counts only its five visible characters, and without
    // ifColorText all 8 characters count, giving 40.
    const Case cases[] = {
        {"left only", Item("abcd", ""), Margins + 20},
        {"right only", Item("", "xy"), Margins + 10},
        {"both on one line", Item("abcd", "xy"), Margins + 8 + 20 + 10},
        {"right after left", Item("abcd", "xy", [](auto &i) { i.Flags.Include(ifRightAfterLeft); }), Margins + 38},
        {"right below", Item("abcd", "xy", [](auto &i) { i.Flags.Include(ifRightBelow); }), Margins + 20},
        {"own gap", Item("abcd", "xy", [](auto &i) { i.SpaceBetweenLeftRightTexts = 1; }), Margins + 31},
        {"longest line", Item("ab\r\nabcdef", ""), Margins + 30},
        {"left size, right in the list size", Item("abcd", "xy", [](auto &i) { i.FontLeftSize = 12; }),
         Margins + 32 + 8 + 10},
        {"right size", Item("abcd", "xy", [](auto &i) { i.FontRightSize = 12; }), Margins + 20 + 8 + 16},
        {"sub-list field", Item("abcd", "", [](auto &i) { i.OtherMargRight = 15; }), Margins + 15 + 20},
        {"style's right field",
         Item("abcd", "",
              [](auto &i) {
                  i.OtherMargRight = 15;
                  i.StyleInd = 0;
              }),
         Margins + 25 + 20},
        {"right-anchored buttons", Item("abcd", "", [](auto &i) { i.ButtonsListInd = 0; }), Margins + 20 + 35},
        {"missing button set", Item("abcd", "", [](auto &i) { i.ButtonsListInd = 1; }), Margins + 20},
        {"mark-up", Item("[f$0000FF;abc]de", "", [](auto &i) { i.Flags.Include(ifColorText); }), Margins + 25},
        {"mark-up with its own size", Item("[f12;ab]", "c", [](auto &i) { i.Flags.Include(ifColorText); }),
         Margins + 16 + 8 + 5},
        {"mark-up left as text", Item("[f12;ab]", ""), Margins + 40},
        {"no texts", Item("", ""), Margins},
    };
    // Each case measures its own copy, so items in the table are never changed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TItemDescription item = c.item;
        const TFont before = canvas.Font;
        EXPECT_EQ(Width(item), c.expected);
        // Measuring may switch fonts, but must restore the canvas font before returning.
        EXPECT_TRUE(canvas.Font == before);
    }
}

TEST_F(ListDrawLibMeasure, OwnerMeasuredTextWidthsReplaceTheMeasuring)
{
    struct Case {
        bool answers;
        Integer expected;
    };
    // Measured: 20 + 8 + 10 and the buttons' 35; the owner's widths, 7 and 9, come without the buttons.
    for (const Case &c : {Case{true, Margins + 7 + 8 + 9}, Case{false, Margins + 38 + 35}}) {
        SCOPED_TRACE(c.answers);
        TItemDescription item = Item("abcd", "xy", [](auto &i) { i.ButtonsListInd = 0; });
        // The callback must get the measuring canvas, index 0 and a pointer to the very item being
        // measured.
        List().OnGetTextWidth = [&](TCanvas &Canvas, Integer Index, TPItemDescription pID, Integer &L, Integer &R) {
            EXPECT_EQ(&Canvas, &canvas);
            EXPECT_EQ(Index, 0);
            EXPECT_EQ(pID, &item);
            L = 7;
            R = 9;
            return c.answers;
        };
        EXPECT_EQ(Width(item), c.expected);
    }
}

TEST_F(ListDrawLibMeasure, TextFlagsAndStylesReachTheMeasuring)
{
    struct Case {
        const char *name;
        TItemFlags flags;
        TFontStyles listStyle;
        TFontStyles itemStyle;
        bool prefix;
    };
    const Case cases[] = {
        {"plain", {}, {}, {}, false},
        {"accelerator", {ifLeftAccel, ifRightAccel}, {fsBold}, {fsItalic}, true},
        {"the other text's accelerator", {ifRightAccel}, {}, {fsUnderline}, false},
    };
    // The left text "a&b" is measured once. Word breaking is always asked for, and prefixes are
    // kept only when ifLeftAccel is set. The font style joins the list's default style with the
    // item's left style.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lister.DefListsFont.Style = c.listStyle;
        TItemDescription item = Item("a&b", "", [&](auto &i) {
            i.Flags = c.flags;
            i.FontLeftStyle = c.itemStyle;
        });
        TFontStyles measuredStyle;
        struct StyleSpy : FlagRecordingDevice {
            TFontStyles *style;
            void DrawTextAligned(TCanvas &cv, const QString &T, TRect &R, UINT F) const override
            {
                *style = cv.Font.Style();
                FlagRecordingDevice::DrawTextAligned(cv, T, R, F);
            }
        } spy;
        spy.style = &measuredStyle;
        GetDescribedItemWidth(canvas, lister, List(), 0, item, spy);
        // Exactly one measuring call is expected, because the right text is empty.
        ASSERT_EQ(spy.measureFlags.size(), 1u);
        EXPECT_TRUE(spy.measureFlags[0] & DT_WORDBREAK);
        EXPECT_EQ((spy.measureFlags[0] & DT_NOPREFIX) == 0, c.prefix);
        TFontStyles joined = c.itemStyle;
        for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
            if (c.listStyle.Contains(s))
                joined.Include(s);
        EXPECT_EQ(measuredStyle, joined);
    }
}

// Heights add 2 to the text. Each \r, or \r\n, starts a line, but a lone \n does not. Right-below
// adds the two heights plus 8. A fixed ListItemHeight is used as it is, up to 255, whatever the
// bounds; items and groups each use only their own add, minimum and maximum.
TEST_F(ListDrawLibMeasure, VariableItemHeight)
{
    struct Case {
        const char *name;
        TItemDescription item;
        std::function<void(TListDescription &)> list;
        Integer expected;
    };
    const auto group = [](auto &i) { i.Flags.Include(ifGroup); };
    const Case cases[] = {
        {"one line", Item("a", ""), {}, 11 + 2},
        {"no texts", Item("", ""), {}, 2},
        {"lines by carriage returns", Item("a\rb\r\nc", ""), {}, 33 + 2},
        {"line feeds alone do not count", Item("a\nb", ""), {}, 11 + 2},
        {"the taller text", Item("a", "b\rc"), {}, 22 + 2},
        {"right below", Item("a", "b", [](auto &i) { i.Flags.Include(ifRightBelow); }), {}, 11 + 11 + 2 + 8},
        {"right below, one text", Item("", "b", [](auto &i) { i.Flags.Include(ifRightBelow); }), {}, 11 + 2},
        {"left size", Item("a", "b", [](auto &i) { i.FontLeftSize = 12; }), {}, 16 + 2},
        {"left size, right below in the list size",
         Item("a", "b",
              [](auto &i) {
                  i.FontLeftSize = 12;
                  i.Flags.Include(ifRightBelow);
              }),
         {},
         16 + 11 + 2 + 8},
        {"right size", Item("a", "b", [](auto &i) { i.FontRightSize = 12; }), {}, 16 + 2},
        {"mark-up", Item("[f12;ab]", "", [](auto &i) { i.Flags.Include(ifColorText); }), {}, 16 + 2},
        {"fixed height", Item("a", "", [](auto &i) { i.ListItemHeight = 40; }), {}, 40},
        {"fixed height past the limit", Item("a", "", [](auto &i) { i.ListItemHeight = 300; }), {}, 255},
        {"fixed height ignores the bounds", Item("a", "", [](auto &i) { i.ListItemHeight = 40; }),
         [](auto &l) { l.MaxItemHeight = 20; }, 40},
        {"item added height", Item("a", ""),
         [](auto &l) {
             l.AddItemHeight = 5;
             l.AddGrpHeight = 50;
         },
         18},
        {"item minimum", Item("a", ""),
         [](auto &l) {
             l.MinItemHeight = 30;
             l.MinGrpHeight = 3;
         },
         30},
        {"item maximum", Item("a\ra\ra", ""),
         [](auto &l) {
             l.MaxItemHeight = 20;
             l.MaxGrpHeight = 99;
         },
         20},
        {"group added height", Item("a", "", group),
         [](auto &l) {
             l.AddGrpHeight = 5;
             l.AddItemHeight = 50;
         },
         18},
        {"group minimum", Item("a", "", group),
         [](auto &l) {
             l.MinGrpHeight = 30;
             l.MinItemHeight = 3;
         },
         30},
        {"group minimum past the limit", Item("a", "", group), [](auto &l) { l.MinGrpHeight = 300; }, 255},
        {"group maximum", Item("a\ra\ra", "", group),
         [](auto &l) {
             l.MaxGrpHeight = 20;
             l.MaxItemHeight = 99;
         },
         20},
        {"maximum above the height", Item("a", "", group), [](auto &l) { l.MaxGrpHeight = 20; }, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is reset so that bounds from one case never reach the next.
        List() = {};
        List().IsVariableHeight = true;
        if (c.list)
            c.list(List());
        const TFont before = canvas.Font;
        EXPECT_EQ(Height(c.item), c.expected);
        EXPECT_TRUE(canvas.Font == before);
    }
}

TEST_F(ListDrawLibMeasure, ItemsOfOneHeightTakeTheDefault)
{
    // Without IsVariableHeight the item's lines and its own ListItemHeight are ignored, and the
    // passed default of 99 is returned.
    TItemDescription item = Item("a\rb", "", [](auto &i) { i.ListItemHeight = 40; });
    EXPECT_EQ(Height(item), 99);
}
