// Tool widths: the icon a button shows, its caption beside or below it, its drop zone, joined borders,
// fixed widths, separators and groups. Sub-lines are 22 px high. Captions are measured on the host's
// canvas in the ribbon's font, so the expected widths take the measured caption as their input.
#include "ToolsTestSupport.h"

#include "ZorBut.h"
#include "zorUni_Lib_TextMeasure.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a case expects: the width and the icon size.
struct Expect {
    // Width is compared with what CalcButtonWidth returns. Icon is compared with both DstIcoWidth
    // and DstIcoHeight, so every case expects a square icon.
    Integer Width;
    Integer Icon;
};

// The caption's measures in the ribbon's font, handed to a case's expectation.
struct Caption {
    Integer W;   // width
    Integer H;   // height
    // Only the whole-triangle case uses Ext. It comes from GetTextExtentABC rather than
    // CalcTextRectWidth, so it may differ from W for the same caption.
    Integer Ext; // width as the two-part button measures it
};

// Each test gets a fresh list on its own TTestHost. The true passed to NewTools lets the list
// measure captions on the host's canvas; SeparatorCaptionNeedsARibbon builds one with false and
// gets no canvas.
class ToolWidth : public testing::Test {
protected:
    void SetUp() override { L = NewTools(&Host, 0, true); }

    // The widths below take 22 px per sub-line, so 1, 2 and 3 sub-lines mean 22, 44 and 66 px.
    TTool *Button(Integer SubLineCount) { return L->AddNewTool(ttButton, -1, 0, SubLineCount); }
    Caption Measure(const QString &Text)
    {
        // The font is set before each measure because GetCanvas_ForCaption leaves a tool's caption
        // font on this same canvas, as CaptionFont checks.
        Host.Canvas.Font = Host.RibbonFont;
        return {CalcTextRectWidth(Host.Canvas, Text), CalcTextHeight(Host.Canvas, Text), ButtonTextWidth(Text)};
    }
    // The width of a single line as the two-part button measures its caption.
    Integer ButtonTextWidth(const QString &Text)
    {
        Host.Canvas.Font = Host.RibbonFont;
        TSize Size;
        Integer Overhang = 0;
        // The overhang is read and then dropped; only the extent's cx counts.
        GetTextExtentABC(Host.Canvas, Text, Size, Overhang);
        return Size.cx;
    }

    TTestHost Host;
    std::unique_ptr<TTools> L;
};

const QString Cap = QStringLiteral("Caption");

TEST_F(ToolWidth, ContentWidthOfButtons)
{
    struct Case {
        const char *Name;
        Integer SubLines; // the tool's SubLineCount in a line of sub-lines 0 .. LineBot
        // LineBot goes in as Bot with Top 0, so the line spans LineBot + 1 sub-lines; 2 makes a
        // line of three.
        Integer LineBot;
        // Setup may stay empty. It may also change the host, so the loop resets those host fields
        // before each case.
        std::function<void(TToolData &, TTestHost &)> Setup;
        std::function<Expect(Caption)> Expected;
        // When set, one stored image is appended to IcoMems before measuring.
        bool WithImages = false;
    };
    const auto FromFile = [](TToolData &D, TTestHost &) { D.IconFromFileW = QStringLiteral("a.ico"); };
    const Case Cases[] = {
        {"one sub-line: room 18 counts as 16",
         1,
         2,
         {},
         [](Caption) {
             // 22 px less an inset of 4 leaves a room of 18, which counts as 16; the width is the
             // icon plus 6.
             return Expect{22, 16};
         }},
        {"three sub-lines, built-in icon in steps of 16", 3, 2, [](TToolData &D, TTestHost &) { D.SpecID = 5; },
         [](Caption) {
             // Three sub-lines are 66 px. Less 4 that leaves 62, which in steps of 16 is 48, and
             // 48 + 6 is 54.
             return Expect{54, 48};
         }},
        {"three sub-lines, icon from a file in steps of 4", 3, 2, FromFile,
         [](Caption) {
             // The same room of 62 in steps of 4 is 60, giving 66.
             return Expect{66, 60};
         }},
        {"a built-in icon with stored images steps by 4", 3, 2, [](TToolData &D, TTestHost &) { D.SpecID = 5; },
         [](Caption) {
             // Same SpecID as the case above, yet the stored image makes the room of 62 step by 4
             // to 60.
             return Expect{66, 60};
         },
         true},
        {"four sub-lines are capped at 64", 4, 3, FromFile,
         [](Caption) {
             // Four sub-lines leave a room of 84, so the icon stops at the cap of 64 and the width
             // at 70.
             return Expect{70, 64};
         }},
        {"the bar's largest icon caps", 3, 2,
         [](TToolData &D, TTestHost &H) {
             D.IconFromFileW = QStringLiteral("a.ico");
             // The host's MaxIconSize of 40 is below the room's 60, so it sets the icon.
             H.MaxIconSize = 40;
         },
         [](Caption) {
             return Expect{46, 40};
         }},
        {"a check box always shows 13", 3, 2,
         [](TToolData &D, TTestHost &H) {
             D.SpecID = 7;
             // The SpecID must be listed in CheckBoxSpecIds for the fixed 13 to apply.
             H.CheckBoxSpecIds = {7};
         },
         [](Caption) {
             return Expect{19, 13};
         }},
        {"no icon and no caption: the least width", 1, 2, [](TToolData &D, TTestHost &) { D.IsShowIcon = false; },
         [](Caption) {
             // With no icon the content is 0 + 6, which is raised to the least width of 16.
             return Expect{16, 0};
         }},
        {"caption at the right of a 32-px icon", 2, 2,
         [](TToolData &D, TTestHost &) {
             D.ToolCaptionW = Cap;
             D.CaptionPlaceAtBottom = false;
         },
         [](Caption C) {
             // Two sub-lines leave a room of 40, which counts as 32. The caption sits 2 px right
             // of the icon, and the inset of 6 is added once.
             return Expect{32 + 2 + C.W + 6, 32};
         }},
        {"caption only", 1, 2,
         [](TToolData &D, TTestHost &) {
             D.ToolCaptionW = Cap;
             D.IsShowIcon = false;
         },
         [](Caption C) {
             return Expect{std::max(C.W + 6, 16), 0};
         }},
        {"caption below the icon takes its height from the room", 2, 2,
         [](TToolData &D, TTestHost &) {
             D.ToolCaptionW = Cap;
             D.SpecID = 5;
         },
         [](Caption C) {
             // The 44 px of two sub-lines lose the inset of 4, the caption's height and 2 px
             // between caption and icon.
             const Integer Room = 44 - 4 - C.H - 2;
             // Expected icon for a room: 17..22 counts as 16, 33..40 as 32, other rooms above 16
             // step down to a multiple of 16, 8..16 stay as they are, and anything smaller gives
             // no icon. A caption height of 16, say, leaves 22 and so 16.
             const Integer Icon = Room >= 17 && Room <= 22   ? 16
                                  : Room >= 33 && Room <= 40 ? 32
                                  : Room > 16                ? Room / 16 * 16
                                  : Room >= 8                ? Room
                                                             : 0;
             // The caption sits below the icon, so the wider of the two sets the width.
             return Expect{std::max(Icon, C.W) + 6, Icon};
         }},
        {"one sub-line puts the caption at the right", 1, 2, [](TToolData &D, TTestHost &) { D.ToolCaptionW = Cap; },
         [](Caption C) {
             // CaptionPlaceAtBottom is left as it is, yet one sub-line has no room below, so the
             // caption goes beside the 16-px icon.
             return Expect{16 + 2 + C.W + 6, 16};
         }},
        {"a caption hidden at one sub-line is not measured", 1, 2,
         [](TToolData &D, TTestHost &) {
             D.ToolCaptionW = Cap;
             // One sub-line is at or under the limit of 1, so the caption is dropped and the width
             // is the bare button's 22.
             D.ToolCaption_Hide_IfSublines_EqualOrLess = 1;
         },
         [](Caption) {
             return Expect{22, 16};
         }},
        {"drop zone at the right", 1, 2, [](TToolData &D, TTestHost &) { D.IsWithDropList = true; },
         // The empty zone holds its triangle (2 x 2 + 1) and 6 around it.
         [](Caption) {
             return Expect{16 + 11 + 6, 16};
         }},
        {"drop zone at the right with a caption", 1, 2,
         [](TToolData &D, TTestHost &) {
             D.IsWithDropList = true;
             D.ToolCaptionW = Cap;
         },
         [](Caption C) {
             // Caption and zone share the row: icon 16, gap 2, caption, 3 before the zone, the
             // zone's 11 and the inset of 6.
             return Expect{16 + 2 + C.W + 3 + 11 + 6, 16};
         }},
        {"a fixed drop zone at the right", 1, 2,
         [](TToolData &D, TTestHost &) {
             D.IsWithDropList = true;
             D.IsTriangleZoneSizeAuto = false;
             // With IsTriangleZoneSizeAuto off, TriangleZoneSize is the whole zone, in place of
             // the automatic 11.
             D.TriangleZoneSize = 14;
         },
         [](Caption) {
             return Expect{16 + 14 + 6, 16};
         }},
        {"drop zone at the bottom leaves the rest of the room to the icon", 2, 2,
         [](TToolData &D, TTestHost &) {
             D.IsWithDropList = true;
             D.IsTriangleAtRight = false;
         },
         // Room 40 less the zone (2 + 1 + 4) is 33, which counts as 32.
         [](Caption) {
             return Expect{32 + 6, 32};
         }},
        {"a whole-button drop part measures its caption with the triangle", 2, 2,
         [](TToolData &D, TTestHost &) {
             D.IsWithDropList = true;
             D.IsWholeTriangle = true;
             D.ToolCaptionW = Cap;
             D.CaptionPlaceAtBottom = false;
         },
         // The caption, the space of 4 and the triangle (2 x 2 + 1), and 2 more beside the triangle.
         [](Caption C) {
             return Expect{32 + 2 + C.Ext + 4 + 5 + 2 + 6, 32};
         }},
        {"a caption in a bottom zone widens the button", 2, 2,
         [](TToolData &D, TTestHost &) {
             D.IsWithDropList = true;
             D.IsTriangleAtRight = false;
             // IsTextInTriangle puts the caption into the bottom zone. With icon and triangle
             // hidden, only the caption's width is left.
             D.IsTextInTriangle = true;
             D.IsShowTriangle = false;
             D.IsShowIcon = false;
             D.ToolCaptionW = QStringLiteral("A rather long caption");
         },
         [](Caption C) {
             // A zone holding a caption pads it by 8 rather than the 6 of the other cases.
             return Expect{C.W + 8, 0};
         }},
        {"the tool reaches below the line: its height puts the caption below", 0, 2,
         [](TToolData &D, TTestHost &) {
             // SubLines is 0 here, so the tool's place comes from SubLineTop and Height. A height
             // of 44 is two sub-lines, enough to put the caption below.
             D.SubLineTop = 3;
             D.Height = 44;
             D.ToolCaptionW = Cap;
             D.IsShowIcon = false;
         },
         [](Caption C) {
             return Expect{std::max(C.W, 0) + 6, 0};
         }},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Cases change MaxIconSize and CheckBoxSpecIds on the shared host. Resetting them keeps
        // one case's cap or check box out of the next.
        Host.MaxIconSize = 0;
        Host.CheckBoxSpecIds.clear();
        L->Clear();
        TTool *T = Button(C.SubLines);
        if (C.Setup)
            C.Setup(T->D, Host);
        if (C.WithImages)
            T->IcoMems.append(TIconInstance{});
        // Top and Bot are passed by reference and may be rewritten, so they are set anew for each
        // case.
        Integer Top = 0, Bot = C.LineBot;
        // false lets an auto-width button measure its content; FixedWidthIsForcedByTheCaller shows
        // true taking D.Width as it stands.
        const Integer W = T->CalcButtonWidth(Top, Bot, false);
        // At least 1 sub-line is asked for, even for the case with 0, and the line's count is
        // LineBot + 1.
        const QString Shown = T->GetCaptionForSubLines(std::max<Integer>(C.SubLines, 1), C.LineBot + 1);
        // When nothing is shown for those sub-lines, the stored caption is measured instead; the
        // cases that hide it ignore the measure.
        const Expect E = C.Expected(Measure(Shown.isEmpty() ? T->D.ToolCaptionW : Shown));
        EXPECT_EQ(W, E.Width);
        EXPECT_EQ(T->D.DstIcoWidth, E.Icon);
        EXPECT_EQ(T->D.DstIcoHeight, E.Icon);
    }
}

// With IsAutoWidth off the stored width is returned, and the icon and drop zone are fitted inside
// it.
TEST_F(ToolWidth, FixedWidthFitsIconAndZone)
{
    struct Case {
        const char *Name;
        Integer Width;
        Integer SubLines;
        std::function<void(TToolData &)> Setup;
        Integer Icon;
        Integer Zone; // -1: not looked at
    };
    const QString Long = QStringLiteral("A caption wider than the button");
    const Case Cases[] = {
        {"room, not width, limits the icon", 40, 1, {}, 16, -1},
        {"the width limits the icon", 40, 3, [](TToolData &D) { D.IconFromFileW = QStringLiteral("a.ico"); }, 32, -1},
        {"a caption wider than the button leaves no icon", 30, 2,
         [&Long](TToolData &D) {
             // A caption beside the icon that is already wider than 30 leaves no room, so the icon
             // is 0 while the width stays 30.
             D.ToolCaptionW = Long;
             D.CaptionPlaceAtBottom = false;
         },
         0, -1},
        // The zone (11) leaves 80 - 6 - 11 = 63; the spare room beside icon and border (80 - 16 - 7)
        // is halved for a small content: 28.
        {"an automatic zone at the right grows into the spare room", 80, 1,
         [](TToolData &D) { D.IsWithDropList = true; }, 16, 28},
        {"a zone that does not fit is cut to what the width leaves", 16, 1,
         [](TToolData &D) {
             // A width of 16 cuts the fixed zone of 14 down to 8 and leaves no icon.
             D.IsWithDropList = true;
             D.IsTriangleZoneSizeAuto = false;
             D.TriangleZoneSize = 14;
         },
         0, 8},
        // Bottom zone: 3 + 4 = 7 from the room; the sub-lines less icon and caption band (32 + 4) leave 8.
        {"an automatic zone at the bottom grows into the spare height", 60, 2,
         [](TToolData &D) {
             D.IsWithDropList = true;
             D.IsTriangleAtRight = false;
         },
         32, 8},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        TTool *T = Button(C.SubLines);
        T->D.IsAutoWidth = false;
        T->D.Width = C.Width;
        if (C.Setup)
            C.Setup(T->D);
        Integer Top = 0, Bot = 2;
        // The expected width is the stored one, raised to the least width of 16.
        EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), std::max(C.Width, 16));
        EXPECT_EQ(T->D.DstIcoWidth, C.Icon);
        // Rows without a drop zone carry -1 and leave tmpTriangleZoneSize unchecked.
        if (C.Zone >= 0) {
            EXPECT_EQ(T->D.tmpTriangleZoneSize, C.Zone);
        }
    }
}

TEST_F(ToolWidth, FixedWidthIsForcedByTheCaller)
{
    TTool *T = Button(3);
    // IsAutoWidth keeps its default, so only the caller's true makes this 30 count.
    T->D.Width = 30;
    Integer Top = 0, Bot = 2;
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, true), 30);
    EXPECT_EQ(T->D.DstIcoWidth, 24);                    // 30 less the inset of 6
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), 66); // the auto-width tool measures its content
}

TEST_F(ToolWidth, CaptionInBottomZoneWithTriangle)
{
    // ButStylePresets is shared by every test. Its triangle position is saved here and put back
    // after the loop.
    const TButtonTrianglePos Saved = ButStylePresets().ButTrianglePos;
    ButStylePresets().ButTrianglePos.SpaceBetween = 3;
    // With SpaceBetween 3 and TrSize 4, the glyph after the caption takes 3 + 2 x 4 + 1, the 3 + 8
    // + 1 in the cases.
    ButStylePresets().ButTrianglePos.TrSize = 4;
    struct Case {
        const char *Name;
        QString Caption;
        std::function<Integer()> NeededWidth; // the zone's width for the caption
    };
    const Case Cases[] = {
        {"the glyph follows the caption", QStringLiteral("A long single line caption"),
         [this] { return ButtonTextWidth(QStringLiteral("A long single line caption")) + 3 + 8 + 1; }},
        {"a wider first line sets the width", QStringLiteral("A much wider first line\nab"),
         [this] {
             // The triangle follows only the last line, so the short last line carries the glyph
             // while the first line stands alone.
             return std::max(ButtonTextWidth(QStringLiteral("A much wider first line")),
                             ButtonTextWidth(QStringLiteral("ab")) + 3 + 8 + 1);
         }},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        TTool *T = Button(2);
        T->D.IsWithDropList = true;
        T->D.IsTriangleAtRight = false;
        T->D.IsTextInTriangle = true;
        T->D.ToolCaptionW = C.Caption;
        Integer Top = 0, Bot = 2;
        // 38 is the 32-px icon of two sub-lines plus 6. The caption in the zone adds 8, as in
        // ContentWidthOfButtons.
        EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), std::max(38, C.NeededWidth() + 8));
    }
    ButStylePresets().ButTrianglePos = Saved;
}

TEST_F(ToolWidth, SubLinesOfTheLine)
{
    // An unknown range is filled from the stored sub-lines of the unplaced tools: 0 .. 2 (the ribbon's
    // least three) gives three sub-lines to a tool that reaches to the bottom.
    TTool *T = Button(0);
    // LineInd -1 leaves the tool in no line, so there is no placed line to take the range from.
    T->D.LineInd = -1;
    T->D.IconFromFileW = QStringLiteral("a.ico");
    Integer Top = -1, Bot = -1;
    // Three sub-lines with a file icon give a room of 62, which in steps of 4 is 60; plus 6 makes
    // 66.
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), 66);
    EXPECT_EQ(Top, 0);
    EXPECT_EQ(Bot, 2);
    // A known range is used as it is.
    Top = Bot = 0;
    // Top = Bot = 0 is one sub-line, a room of 18 counting as 16, so the width is 22.
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), 22);
    Bot = 2;

    // A group member's rows end above the group's caption band, unless the ribbon has one sub-line.
    TTool *Group = L->AddNewTool(ttGroup, 0, 0, 0);
    T->D.GrpTool = Group;
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), 38); // room 40 counts as 32
    L->IsOneSubLineRibbon = true;
    // With IsOneSubLineRibbon the group's caption band is not taken off, so the width returns to
    // the 66 of three sub-lines.
    EXPECT_EQ(T->CalcButtonWidth(Top, Bot, false), 66);
}

TEST_F(ToolWidth, ANewIconSizeDropsTheCachedIcon)
{
    TTool *T = Button(1);
    Integer Top = 0, Bot = 2;
    T->CalcButtonWidth(Top, Bot, false);
    ASSERT_EQ(T->D.DstIcoWidth, 16);
    // A cached handle matching the size just computed.
    T->D.IcoHandleCur = TestIcon(16, 16);
    T->CalcButtonWidth(Top, Bot, false);
    EXPECT_NE(T->D.IcoHandleCur, HICON(0)); // same size: kept
    T->D.SubLineCount = 3;
    T->D.SpecID = 5;
    // Three sub-lines with a built-in icon give 48, a new size, so the 16-px handle is dropped.
    T->CalcButtonWidth(Top, Bot, false);
    EXPECT_EQ(T->D.IcoHandleCur, HICON(0));
    EXPECT_EQ(T->D.DstIcoWidth, 48);
    EXPECT_EQ(T->D.DstIcoHeight, 48);
}

TEST_F(ToolWidth, WidthByKind)
{
    struct Case {
        const char *Name;
        TToolType Type;
        std::function<void(TToolData &)> Setup;
        std::function<Integer(TTestHost &)> Expected;
    };
    // Measures the separator caption on the host's canvas in the ribbon font for a given
    // orientation.
    const auto SepThickness = [](TTestHost &H, TVerTextOrient O) {
        H.Canvas.Font = H.RibbonFont;
        return GetSepThickness(QStringLiteral("Sep"), H.Canvas, O);
    };
    // Starting or ending a joined border gives 16 + 7 + 1 = 24 and a whole border 16 + 8 + 2 = 26,
    // while a middle piece stays at the plain 22.
    const Case Cases[] = {
        {"button", ttButton, {}, [](TTestHost &) { return 22; }},
        {"button starting a joined border", ttButton, [](TToolData &D) { D.GroupBrdType = gbtStartGroup; },
         [](TTestHost &) { return 16 + 7 + 1; }},
        {"button ending a joined border", ttButton, [](TToolData &D) { D.GroupBrdType = gbtEndGroup; },
         [](TTestHost &) { return 16 + 7 + 1; }},
        {"button in the middle of a joined border", ttButton, [](TToolData &D) { D.GroupBrdType = gbtMiddleInGroup; },
         [](TTestHost &) { return 22; }},
        {"button with a whole border", ttButton, [](TToolData &D) { D.GroupBrdType = gbtWholeGroup; },
         [](TTestHost &) { return 16 + 8 + 2; }},
        {"separator without caption", ttVerSeparator, {}, [](TTestHost &) { return 8; }},
        {"separator with caption", ttVerSeparator, [](TToolData &D) { D.ToolCaptionW = QStringLiteral("Sep"); },
         [&](TTestHost &H) { return SepThickness(H, voDownToUp); }},
        {"separator with upright letters", ttVerSeparator,
         [](TToolData &D) {
             D.ToolCaptionW = QStringLiteral("Sep");
             // The plain captioned case expects the voDownToUp thickness without setting an
             // orientation.
             D.CaptionTextOrient = voVertLetters;
         },
         [&](TTestHost &H) { return SepThickness(H, voVertLetters); }},
        {"group", ttGroup, {}, [](TTestHost &) { return 28; }},
        {"group end", ttGroupEnd, {}, [](TTestHost &) { return 32; }},
        {"a stored width stays", ttButton,
         [](TToolData &D) {
             D.IsAutoWidth = false;
             D.Width = 77;
         },
         [](TTestHost &) { return 77; }},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        TTool *T = L->AddNewTool(C.Type, -1, 0, 1);
        if (C.Setup)
            C.Setup(T->D);
        Integer Top = 0, Bot = 2;
        // The test reads the result from D.Width.
        T->CalcToolWidth(Top, Bot);
        EXPECT_EQ(T->D.Width, C.Expected(Host));
    }
}

TEST_F(ToolWidth, SeparatorCaptionNeedsARibbon)
{
    // false builds a list with no ribbon canvas, so a caption has nothing to be measured on.
    auto Alone = NewTools(&Host, 0, false);
    TTool *T = Alone->AddNewTool(ttVerSeparator, -1, 0, 0);
    T->D.ToolCaptionW = QStringLiteral("Sep");
    T->CalcSeparatorWidth();
    // The caption cannot be measured, so the separator keeps the 8 of one without a caption.
    EXPECT_EQ(T->D.Width, 8);
    EXPECT_EQ(T->GetCaptionTextWidth(QStringLiteral("Sep")), 0);
    EXPECT_EQ(T->GetCaptionTextHeight(QStringLiteral("Sep")), 0);
    EXPECT_EQ(T->GetCanvas_ForCaption(), nullptr);
}

TEST_F(ToolWidth, CaptionFont)
{
    Host.RibbonFont.SetName(QStringLiteral("DejaVu Sans"));
    Host.RibbonFont.SetSize(9);
    Host.RibbonFont.SetColor(0x112233);
    Host.RibbonFont.SetStyle({fsItalic});
    TTool *T = Button(1);

    TFont F;
    // With none of the caption's own fields set the call returns false, yet it still copies the
    // ribbon's name, size and colour into F.
    EXPECT_FALSE(T->AssignCaptionFont(F));
    EXPECT_EQ(F.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(F.Size(), 9);
    EXPECT_EQ(F.Color(), TColor(0x112233));
    EXPECT_EQ(F.Style(), TFontStyles{}); // the caption's style replaces the ribbon's

    T->D.CaptionStyle = {fsBold};
    T->D.CaptionFontName = QStringLiteral("Tahoma");
    T->D.CaptionFontSize = 12;
    // A colour of 0 is still taken as the caption's own, as the check below shows.
    T->D.CaptionColor = 0;
    EXPECT_TRUE(T->AssignCaptionFont(F));
    EXPECT_EQ(F.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(F.Size(), 12);
    EXPECT_EQ(F.Color(), TColor(0));
    EXPECT_EQ(F.Style(), TFontStyles{fsBold});

    // The measures are taken in that font on the ribbon's canvas.
    TCanvas *C = T->GetCanvas_ForCaption();
    // The canvas handed back is the host's, now carrying the caption font F.
    ASSERT_EQ(C, &Host.Canvas);
    EXPECT_EQ(C->Font, F);
    EXPECT_EQ(T->GetCaptionTextWidth(Cap), CalcTextRectWidth(*C, Cap));
    EXPECT_GT(T->GetCaptionTextHeight(Cap), 0);
    // An empty caption measures no height.
    EXPECT_EQ(T->GetCaptionTextHeight(QString()), 0);
}

} // namespace
