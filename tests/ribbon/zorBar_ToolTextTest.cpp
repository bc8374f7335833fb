/*
 * Tests for reading and writing the ribbon's tool text: a head line Tool=level,type,id starts a
 * block, key=value lines fill that tool, and deeper levels become drop lists. Text goes through
 * the list's own scan text, set in FScanText and FScanPos and read with IsScanTextEnd and
 * ReadScanTextLine, into DoLoadTools, and comes out of GetToolsString_ForSave, so round trips can
 * compare bytes. Further tests cover head parsing, level and count caps, sub-line fitting, ribbon
 * property lists, the host's translator, saving and progress callbacks, and the checks made before
 * a text is inserted or dropped.
 */
#include "ToolsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Reads a text into the list from its own scan text, the way a host reads a file.
bool ReadText(TTools &L, const QByteArray &Text, TStringArray *Ids = nullptr, bool NewIds = false,
              TTool *ToTool = nullptr)
{
    // The scan position starts at 1; the lambdas below hand the list's own end test and line
    // reader to DoLoadTools.
    L.FData.FScanText = Text;
    L.FData.FScanPos = 1;
    const bool Res = L.DoLoadTools(
        ttfRyn, false, -1, 0, 0, 0, false, NewIds, [&L] { return L.IsScanTextEnd(); },
        [&L](QByteArray &S) { L.ReadScanTextLine(S); }, QString(), Ids, ToTool, false, false);
    // Cleared so a later ReadText on the same list starts without leftover text.
    L.FData.FScanText.clear();
    return Res;
}

// Writes from index 0 to the last; for an empty list this is the range 0..-1, and a reversed range
// writes an empty text.
QByteArray WriteAll(TTools &L) { return L.GetToolsString_ForSave(0, L.Count() - 1, -1); }

// The key matches in any case and spaces may stand around the level and the type; the id is
// everything after the second comma, with commas and spaces kept, and may be missing. An
// unreadable level reads as 0, but a negative level, an unknown type, missing commas, an empty or
// absent value or a longer key refuses the line.
TEST(ToolText, HeadLines)
{
    struct Case {
        const char *Line;
        bool Valid;
        Integer Level;
        TToolType Type;
        const char *Id;
    };
    const Case Cases[] = {
        {"tool=0,button,abc", true, 0, ttButton, "abc"},
        {"TOOL= 2 , EndGroup ,id,with,commas", true, 2, ttGroupEnd, "id,with,commas"},
        {"Tool=x,Group,g", true, 0, ttGroup, "g"}, // an unreadable level is 0
        {"Tool=1,SEPARATOR", true, 1, ttVerSeparator, ""},
        {"Tool=0,Button, spaced id ", true, 0, ttButton, " spaced id "},
        {"Tool=-1,Button,x", false, 0, ttButton, ""},
        {"Tool=0,Knob,x", false, 0, ttButton, ""},
        {"Tool=0 Button x", false, 0, ttButton, ""},
        {"Tool=", false, 0, ttButton, ""},
        {"Tool", false, 0, ttButton, ""},
        {"Tools=0,Button,x", false, 0, ttButton, ""},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Line);
        // Set to -9 so a parser that leaves the level untouched fails the check.
        Integer Level = -9;
        TToolType Type = ttButton;
        QByteArray Id;
        ASSERT_EQ(ParseToolHead(C.Line, Level, Type, Id), C.Valid);
        if (C.Valid) {
            EXPECT_EQ(Level, C.Level);
            EXPECT_EQ(Type, C.Type);
            EXPECT_EQ(Id, QByteArray(C.Id));
        }
    }
}

// Keys and word values match in any case, a line may end in CR LF, LF or a lone CR, and spaces
// before a key are skipped.
TEST(ToolText, KeysAndWordsIgnoreCase)
{
    auto L = NewTools();
    EXPECT_TRUE(ReadText(*L, "tool=0,button,b1\r\n  caption=Hello\nrunwintype=cmd_noclose\rborder=WHOLE\n"));
    ASSERT_EQ(L->Count(), 1);
    const TToolData &D = L->GetItem(0)->D;
    EXPECT_EQ(D.ToolType, ttButton);
    EXPECT_EQ(D.UniqId, "b1");
    EXPECT_EQ(D.ToolCaptionW, QStringLiteral("Hello"));
    EXPECT_EQ(D.RunWinType, rwtCMD_NoExit);
    EXPECT_EQ(D.GroupBrdType, gbtWholeGroup);
}

// Without NewIds a block with an empty id adds nothing and the read returns false; with NewIds the
// tool gets a 32-character id that is also handed back in Ids.
TEST(ToolText, BlocksWithoutIdAreSkippedUnlessNewIdsAreMade)
{
    auto L = NewTools();
    EXPECT_FALSE(ReadText(*L, "Tool=0,Button,\r\nCaption=A"));
    EXPECT_EQ(L->Count(), 0);
    TStringArray Ids;
    EXPECT_TRUE(ReadText(*L, "Tool=0,Button,\r\nCaption=A", &Ids, true));
    ASSERT_EQ(L->Count(), 1);
    EXPECT_EQ(L->GetItem(0)->D.UniqId.size(), 32);
    EXPECT_EQ(Ids, TStringArray{L->GetItem(0)->D.UniqId});
}

// Each case reads one key into a fresh button and checks one field. Out-of-range numbers are
// clamped: caption thresholds to 0..8, width to 16..16384, SubLineTop to 8. Unreadable numbers
// fall back: width to auto at 16, color and triangle size to -1. Unrecognised words leave the
// default, as Visible=no and IcoShow=false show.
TEST(ToolText, ValuesOutsideTheirRangeGetDefaults)
{
    struct Case {
        const char *Key;
        // Pulls the checked field out as an Integer so one table covers fields of different types;
        // the width cases fold IsAutoWidth into the thousands to check both at once.
        std::function<Integer(const TToolData &)> Field;
        Integer Expected;
    };
    const auto Type = [](const TToolData &D) { return Integer(D.VisibleType); };
    const Case Cases[] = {
        {"CaptionIfLessHide=12", [](const TToolData &D) { return Integer(D.ToolCaption_Hide_IfSublines_EqualOrLess); },
         8},
        {"CaptionIfLessHide=-3", [](const TToolData &D) { return Integer(D.ToolCaption_Hide_IfSublines_EqualOrLess); },
         0},
        {"CaptionIfLessShort=x", [](const TToolData &D) { return Integer(D.ToolCaption_Short_IfSublines_EqualOrLess); },
         0},
        {"Visible=0", Type, tvtHide},
        {"Visible=no", Type, tvtVisible},
        {"Visible=", Type, tvtVisible},
        {"Width=abc", [](const TToolData &D) { return Integer(D.IsAutoWidth) * 1000 + D.Width; }, 1016},
        {"Width=5", [](const TToolData &D) { return Integer(D.IsAutoWidth) * 1000 + D.Width; }, 16},
        {"Width=40", [](const TToolData &D) { return Integer(D.IsAutoWidth) * 1000 + D.Width; }, 40},
        {"Width=16384", [](const TToolData &D) { return D.Width; }, 16384},
        {"Width=16385", [](const TToolData &D) { return D.Width; }, 16384},
        {"Width=2147483647", [](const TToolData &D) { return Integer(D.IsAutoWidth) * 100000 + D.Width; }, 16384},
        {"CaptionColor=zz", [](const TToolData &D) { return D.CaptionColor; }, -1},
        {"CaptionColor=ff00a", [](const TToolData &D) { return D.CaptionColor; }, 0xFF00A},
        {"TriangleZoneSize=?", [](const TToolData &D) { return D.TriangleZoneSize; }, -1},
        {"SpecID=99999", [](const TToolData &D) { return Integer(D.SpecID); }, 0},
        {"SubLineTop=300", [](const TToolData &D) { return Integer(D.SubLineTop); }, 8},
        {"TextInTriangle=2", [](const TToolData &D) { return Integer(D.IsTextInTriangle); }, 0},
        {"IcoShow=false", [](const TToolData &D) { return Integer(D.IsShowIcon); }, 1},
        {"CaptionPlace=right", [](const TToolData &D) { return Integer(D.CaptionPlaceAtBottom); }, 0},
        {"CaptionVAlign=center", [](const TToolData &D) { return Integer(D.CaptionIsVCenter); }, 1},
        {"CaptionStyle=xSUb", [](const TToolData &D) { return Integer(D.CaptionStyle.Bits()); }, 0xC},
        {"SepOrient=ToLeft", [](const TToolData &D) { return Integer(D.SepOrient); }, soNone}, // not a button key
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Key);
        auto L = NewTools();
        ReadText(*L, QByteArray("Tool=0,Button,b\r\n") + C.Key);
        ASSERT_EQ(L->Count(), 1);
        EXPECT_EQ(C.Field(L->GetItem(0)->D), C.Expected);
    }
}

// An accepted place turns on the drop list and creates an empty list one level deeper, owned by
// the tool's id; the unknown word left keeps the triangle at the right and makes no list.
TEST(ToolText, TrianglePlaceMakesTheDropList)
{
    struct Case {
        const char *Value;
        bool Whole, Right, WithList;
    };
    for (const Case &C : {Case{"whole", true, true, true}, Case{"Bottom", false, false, true},
                          Case{"RIGHT", false, true, true}, Case{"left", false, true, false}}) {
        SCOPED_TRACE(C.Value);
        // Built at level 2 so the expected drop-list level of 3 shows the list goes one level
        // deeper.
        auto L = NewTools(nullptr, 2);
        ReadText(*L, QByteArray("Tool=2,Button,b\r\nTrianglePlace=") + C.Value);
        const TToolData &D = L->GetItem(0)->D;
        EXPECT_EQ(D.IsWholeTriangle, C.Whole);
        EXPECT_EQ(D.IsTriangleAtRight, C.Right);
        EXPECT_EQ(D.IsWithDropList, C.WithList);
        ASSERT_EQ(D.ListItems != nullptr, C.WithList);
        if (C.WithList) {
            EXPECT_EQ(D.ListItems->Level, 3);
            EXPECT_EQ(D.ListItems->ParentToolUniqId, "b");
        }
    }
}

// A group takes a caption but neither width nor command, so it stays auto at 28. A separator takes
// orientation, width and SubLineTop but no command. A group end takes a width but no caption.
TEST(ToolText, KeysOfAnotherTypeAreIgnored)
{
    auto L = NewTools();
    ReadText(*L, "Tool=0,Group,g\r\nCaption=G\r\nWidth=50\r\nCommand=x\r\n"
                 "Tool=0,Separator,s\r\nCommand=x\r\nSepOrient=ToRight\r\nWidth=30\r\nSubLineTop=1\r\n"
                 "Tool=0,EndGroup,e\r\nCaption=E\r\nWidth=9");
    ASSERT_EQ(L->Count(), 3);
    EXPECT_EQ(L->GetItem(0)->D.ToolCaptionW, QStringLiteral("G"));
    EXPECT_TRUE(L->GetItem(0)->D.IsAutoWidth);
    EXPECT_EQ(L->GetItem(0)->D.Width, 28);
    const TToolData &Sep = L->GetItem(1)->D;
    EXPECT_TRUE(Sep.CmdW.isEmpty());
    EXPECT_EQ(Sep.SepOrient, soToRight);
    EXPECT_EQ(Sep.Width, 30);
    EXPECT_FALSE(Sep.IsAutoWidth);
    EXPECT_EQ(Sep.SubLineTop, 1);
    EXPECT_TRUE(L->GetItem(2)->D.ToolCaptionW.isEmpty());
    EXPECT_EQ(L->GetItem(2)->D.Width, 9); // a group end has a place
}

// A list of every kind of tool with settings away from their defaults.
std::unique_ptr<TTools> RichList()
{
    auto L = NewTools();
    // The last two arguments come back as SubLineTop 1 and SubLineCount 2 in the round trip.
    TTool *B = L->AddTool(ttButton, "btn", -1, 1, 2);
    TToolData &D = B->D;
    // The trailing space and the non-ASCII letters test that the writer escapes the space and
    // writes the rest as UTF-8.
    D.ToolCaptionW = QStringLiteral("Ünïcode caption ");
    // A leading '#' and a tab must both be escaped and come back unchanged.
    D.ToolCaption_Short = QStringLiteral("#short\tx");
    D.ToolCaptionInMenuW = QStringLiteral("Menu");
    // A caption break inside a value must not end the key's line.
    D.ToolHintW = QStringLiteral("Hint\r\nline two");
    D.CmdW = QStringLiteral("\"/usr/bin/tool\"");
    D.ParamsW = QStringLiteral("--x %HOME%");
    D.WorkPathW = QStringLiteral("/tmp");
    D.CDCmdW = QStringLiteral("cd");
    D.RunWinType = rwtHide;
    D.GroupBrdType = gbtMiddleInGroup;
    D.ToolCaption_Hide_IfSublines_EqualOrLess = 1;
    D.ToolCaption_HideByRib_IfSublines_EqualOrLess = 2;
    D.ToolCaption_Short_IfSublines_EqualOrLess = 3;
    D.ToolCaption_ShortByRib_IfSublines_EqualOrLess = 0;
    D.CaptionStyle = {fsBold, fsStrikeOut};
    D.CaptionStyleInMenu = {fsItalic};
    D.CaptionFontName = QStringLiteral("Tahoma #1");
    D.CaptionFontSize = 9;
    D.CaptionColor = 0xA0B0C;
    // Color 0 must be kept apart from the -1 that an unreadable color gives.
    D.CaptionColorInMenu = 0;
    D.CaptionPlaceAtBottom = false;
    D.CaptionIsVCenter = true;
    D.IsAutoWidth = false;
    D.Width = 77;
    D.IsShowToolHint = false;
    D.IconFromFileW = QStringLiteral("/icons/a.ico");
    D.IconInFileIndex = 3;
    D.SpecID = 5;
    D.SubRibProps = QStringLiteral("Fit=1;SubMin=2");
    D.SubRibProps_NotHit = QStringLiteral("Fit=0");
    D.IsUseIconSmooth = true;
    D.IsShowFirstItem = false;
    D.IsWithDropList = true;
    D.IsTriangleAtRight = false;
    D.IsTriangleZoneSizeAuto = false;
    D.TriangleZoneSize = 12;
    D.IsTextInTriangle = true;
    D.IsShowTriangle = false;
    D.IsAsToolPanel_OnDrop = false;
    D.MinGrpHeight_AtDropList = 30;
    D.MinItemHeight_AtDropList = 20;
    // Two icon images of different sizes; the second is checked byte for byte after reading.
    B->IcoMems.append(TIconInstance{TIcoMem{QByteArray::fromHex("00ff10"), 3}, 16, 16});
    B->IcoMems.append(TIconInstance{TIcoMem{QByteArray::fromHex("abcdef01"), 4}, 32, 24});
    // The button's drop list at level 1, holding an item that has its own list at level 2.
    D.ListItems = L->NewItemsList("btn", 1);
    TTool *Item = D.ListItems->AddTool(ttButton, "item", -1, 0, 0);
    Item->D.ToolCaptionW = QStringLiteral("Item");
    Item->D.IsWithDropList = true;
    Item->D.ListItems = D.ListItems->NewItemsList("item", 2);
    Item->D.ListItems->AddTool(ttVerSeparator, "deep", -1, 0, 0)->D.ToolCaptionW = QStringLiteral("Deep");
    TTool *S = L->AddTool(ttVerSeparator, "sep", -1, 1, 0);
    S->D.IsAutoWidth = false;
    S->D.Width = 30;
    S->D.CaptionTextOrient = voVertLetters;
    S->D.SepOrient = soToLeft;
    S->D.SepShow = false;
    S->D.VisibleType = tvtHide;
    TTool *G = L->AddTool(ttGroup, "grp", -1, 0, 0);
    G->D.ToolCaptionW = QStringLiteral("Group");
    G->D.CaptionStyleInMenu = {};
    L->AddTool(ttGroupEnd, "end", -1, 0, 0);
    return L;
}

// Writes the rich list, reads it into a fresh list, compares field by field and then writes again,
// expecting the very same bytes. The four top-level tools come back, and the nested items are
// found by id at their levels.
TEST(ToolText, WrittenToolsReadBackTheSame)
{
    auto Src = RichList();
    const QByteArray Text = WriteAll(*Src);
    auto L = NewTools();
    // The written text is printed on failure so the broken line can be seen.
    ASSERT_TRUE(ReadText(*L, Text)) << Text.constData();
    ASSERT_EQ(L->Count(), 4);
    const TToolData &A = Src->GetItem(0)->D;
    const TToolData &B = L->GetItem(0)->D;
    EXPECT_EQ(B.ToolCaptionW, A.ToolCaptionW);
    EXPECT_EQ(B.ToolCaption_Short, A.ToolCaption_Short);
    EXPECT_EQ(B.ToolCaptionInMenuW, A.ToolCaptionInMenuW);
    EXPECT_EQ(B.ToolHintW, A.ToolHintW);
    EXPECT_EQ(B.CmdW, A.CmdW);
    EXPECT_EQ(B.ParamsW, A.ParamsW);
    EXPECT_EQ(B.WorkPathW, A.WorkPathW);
    EXPECT_EQ(B.CDCmdW, A.CDCmdW);
    EXPECT_EQ(B.RunWinType, A.RunWinType);
    EXPECT_EQ(B.GroupBrdType, A.GroupBrdType);
    EXPECT_EQ(B.ToolCaption_Hide_IfSublines_EqualOrLess, 1);
    EXPECT_EQ(B.ToolCaption_HideByRib_IfSublines_EqualOrLess, 2);
    EXPECT_EQ(B.ToolCaption_Short_IfSublines_EqualOrLess, 3);
    EXPECT_EQ(B.ToolCaption_ShortByRib_IfSublines_EqualOrLess, 0);
    EXPECT_EQ(B.CaptionStyle, A.CaptionStyle);
    EXPECT_EQ(B.CaptionStyleInMenu, A.CaptionStyleInMenu);
    EXPECT_EQ(B.CaptionFontName, A.CaptionFontName);
    EXPECT_EQ(B.CaptionFontSize, 9);
    EXPECT_EQ(B.CaptionColor, A.CaptionColor);
    EXPECT_EQ(B.CaptionColorInMenu, 0);
    EXPECT_EQ(B.CaptionPlaceAtBottom, false);
    EXPECT_TRUE(B.CaptionIsVCenter);
    EXPECT_EQ(B.Width, 77);
    EXPECT_FALSE(B.IsAutoWidth);
    EXPECT_EQ(B.SubLineTop, 1);
    EXPECT_EQ(B.SubLineCount, 2);
    EXPECT_FALSE(B.IsShowToolHint);
    EXPECT_EQ(B.IconFromFileW, A.IconFromFileW);
    EXPECT_EQ(B.IconInFileIndex, 3);
    EXPECT_EQ(B.SpecID, 5);
    EXPECT_EQ(B.SubRibProps, A.SubRibProps);
    EXPECT_EQ(B.SubRibProps_NotHit, A.SubRibProps_NotHit);
    EXPECT_TRUE(B.IsUseIconSmooth);
    EXPECT_FALSE(B.IsShowFirstItem);
    EXPECT_TRUE(B.IsWithDropList);
    EXPECT_FALSE(B.IsTriangleAtRight);
    EXPECT_FALSE(B.IsTriangleZoneSizeAuto);
    EXPECT_EQ(B.TriangleZoneSize, 12);
    EXPECT_TRUE(B.IsTextInTriangle);
    EXPECT_FALSE(B.IsShowTriangle);
    EXPECT_FALSE(B.IsAsToolPanel_OnDrop);
    EXPECT_EQ(B.MinGrpHeight_AtDropList, 30);
    EXPECT_EQ(B.MinItemHeight_AtDropList, 20);
    const TTool *Icons = L->GetItem(0);
    ASSERT_EQ(Icons->IcoMems.size(), 2);
    EXPECT_EQ(Icons->IcoMems[1].IcoMem.Mem, QByteArray::fromHex("abcdef01"));
    EXPECT_EQ(Icons->IcoMems[1].Width, 32);
    EXPECT_EQ(Icons->IcoMems[1].Height, 24);
    // The source never set IsSaveIcon; reading any icon image sets it.
    EXPECT_TRUE(B.IsSaveIcon);
    ASSERT_NE(B.ListItems, nullptr);
    EXPECT_EQ(B.ListItems->Level, 1);
    const TTool *Deep = L->ToolByUniqIdStr_Recursive("deep");
    ASSERT_NE(Deep, nullptr);
    EXPECT_EQ(Deep->Tools()->Level, 2);
    EXPECT_EQ(Deep->D.ToolCaptionW, QStringLiteral("Deep"));
    // The item sits in the button's drop list, so the list it belongs to is that same object.
    EXPECT_EQ(L->ToolByUniqIdStr_Recursive("item")->Tools(), B.ListItems);
    const TToolData &S = L->GetItem(1)->D;
    EXPECT_EQ(S.Width, 30);
    EXPECT_FALSE(S.IsAutoWidth);
    EXPECT_EQ(S.SubLineTop, 1);
    EXPECT_EQ(S.CaptionTextOrient, voVertLetters);
    EXPECT_EQ(S.SepOrient, soToLeft);
    EXPECT_FALSE(S.SepShow);
    EXPECT_EQ(S.VisibleType, tvtHide);
    EXPECT_TRUE(L->GetItem(2)->D.CaptionStyleInMenu.Empty());
    EXPECT_EQ(L->GetItem(3)->D.ToolType, ttGroupEnd);
    EXPECT_EQ(WriteAll(*L), Text);
}

// What the writer puts down for a font name, a group end and the icons of a button that hides its icon comes back.
TEST(ToolText, FontNamesGroupEndsAndHiddenIconsSurviveARoundTrip)
{
    auto Src = NewTools();
    TTool *B = Src->AddTool(ttButton, "btn", -1, 0, 0);
    // A '#' and a trailing space in a font name must both survive the escaping.
    B->D.CaptionFontName = QStringLiteral("Arial #2 ");
    B->D.IsShowIcon = false;
    // Icons are saved while not shown, so they must still be written and read back.
    B->D.IsSaveIcon = true;
    B->IcoMems.append(TIconInstance{TIcoMem{QByteArray::fromHex("0a0b"), 2}, 16, 16});
    Src->AddTool(ttGroup, "grp", -1, 0, 0);
    // A group end with a fixed width and sub-line values 2 and 3; reading puts these into
    // SubLineTop_Start and SubLineCount_Start.
    TTool *E = Src->AddTool(ttGroupEnd, "end", -1, 2, 3);
    E->D.IsAutoWidth = false;
    E->D.Width = 30;
    const QByteArray Text = WriteAll(*Src);
    auto L = NewTools();
    ASSERT_TRUE(ReadText(*L, Text)) << Text.constData();
    ASSERT_EQ(L->Count(), 3);
    EXPECT_EQ(L->GetItem(0)->D.CaptionFontName, QStringLiteral("Arial #2 "));
    EXPECT_FALSE(L->GetItem(0)->D.IsShowIcon);
    ASSERT_EQ(L->GetItem(0)->IcoMems.size(), 1);
    EXPECT_EQ(L->GetItem(0)->IcoMems[0].IcoMem.Mem, QByteArray::fromHex("0a0b"));
    const TToolData &End = L->GetItem(2)->D;
    EXPECT_EQ(End.Width, 30);
    EXPECT_FALSE(End.IsAutoWidth);
    EXPECT_EQ(End.SubLineTop_Start, 2);
    EXPECT_EQ(End.SubLineCount_Start, 3);
    EXPECT_EQ(WriteAll(*L), Text);
}

// The outer heads checked here are spelled TOOL and nested ones Tool with their level, and a
// nested block follows an empty line. A trailing space writes as #20, '#' doubles, control
// characters become '#' and two hex digits, the color is upper-case hex, bold with strike-out
// writes as BS, and an icon as WxH<HEX>.
TEST(ToolText, WriterSpellsHeadsAndEscapes)
{
    auto Src = RichList();
    const QByteArray Text = WriteAll(*Src);
    EXPECT_TRUE(Text.startsWith("TOOL=0,Button,btn\r\n"));
    EXPECT_TRUE(Text.contains("\r\n\r\nTool=1,Button,item\r\n"));
    EXPECT_TRUE(Text.contains("\r\n\r\nTool=2,Separator,deep\r\n"));
    EXPECT_TRUE(Text.contains("\r\nCaption=\xC3\x9Cn\xC3\xAF"
                              "code caption#20\r\n"));
    EXPECT_TRUE(Text.contains("\r\nCaptionShort=##short#09x\r\n"));
    EXPECT_TRUE(Text.contains("\r\nHint=Hint#0D#0Aline two\r\n"));
    EXPECT_TRUE(Text.contains("\r\nCaptionColor=A0B0C\r\n"));
    EXPECT_TRUE(Text.contains("\r\nCaptionStyle=BS\r\n"));
    EXPECT_TRUE(Text.contains("\r\nTrianglePlace=Bottom\r\n"));
    EXPECT_TRUE(Text.contains("\r\nIcon=32x24<ABCDEF01>\r\n"));
    EXPECT_TRUE(Text.contains("TOOL=0,EndGroup,end\r\n"));
    EXPECT_TRUE(Text.endsWith("\r\n"));
    // A reversed index range writes nothing.
    EXPECT_EQ(Src->GetToolsString_ForSave(2, 1, 0), QByteArray());
}

// A level one deeper than a preceding button goes into that button's list, and returning to a
// shallower level is kept. A jump of more than one, a first block above 0, or a level under a
// separator lands at level 0 in these cases.
TEST(ToolText, TooDeepBlocksComeUpToAPossibleLevel)
{
    struct Case {
        const char *Text;
        const char *Id;
        Integer Level;
    };
    const Case Cases[] = {
        {"Tool=0,Button,a\r\nTool=3,Button,x", "x", 0},
        {"Tool=0,Button,a\r\nTool=1,Button,x", "x", 1},
        {"Tool=0,Separator,a\r\nTool=1,Button,x", "x", 0}, // only a button drops a list
        {"Tool=0,Button,a\r\nTool=1,Button,b\r\nTool=2,Button,x", "x", 2},
        {"Tool=0,Button,a\r\nTool=1,Button,b\r\nTool=2,Button,c\r\nTool=1,Button,x", "x", 1},
        {"Tool=5,Button,x", "x", 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        auto L = NewTools();
        EXPECT_TRUE(ReadText(*L, C.Text));
        const TTool *T = L->ToolByUniqIdStr_Recursive(C.Id);
        ASSERT_NE(T, nullptr);
        // Tools() gives the list holding the tool, whose level is compared.
        EXPECT_EQ(T->Tools()->Level, C.Level);
    }
}

// Text from other programs may nest without end: the levels stop at a cap, and the writer and the lists'
// destruction stay within the stack.
TEST(ToolText, NestingStopsAtTheDeepestLevel)
{
    // 9000 heads, each one level deeper than the one before; reading must stop the depth at
    // MaxToolLevel and still take every block.
    QByteArray Text;
    for (int I = 0; I < 9000; ++I)
        Text += "Tool=" + QByteArray::number(I) + ",Button,b" + QByteArray::number(I) + "\r\n";
    auto L = NewTools();
    EXPECT_TRUE(ReadText(*L, Text));
    Integer Deepest = 0;
    // Follows the last tool's drop list down until a list is missing or empty, keeping the level
    // of the deepest list reached.
    for (TTools *List = L.get(); List && List->Count() > 0; List = List->GetItem(List->Count() - 1)->D.ListItems)
        Deepest = List->Level;
    EXPECT_EQ(Deepest, MaxToolLevel);
    ASSERT_NE(L->ToolByUniqIdStr_Recursive("b8999"), nullptr);
    EXPECT_EQ(L->ToolByUniqIdStr_Recursive("b8999")->Tools()->Level, MaxToolLevel);

    // The capped nesting must write and read back to the same text.
    const QByteArray Written = WriteAll(*L);
    auto Back = NewTools();
    EXPECT_TRUE(ReadText(*Back, Written));
    EXPECT_EQ(WriteAll(*Back), Written);
}

// Levels and sub-line tops of any size are cut down before any arithmetic is done with them.
TEST(ToolText, ExtremeLevelsAndSubLineTopsInAnInsertedText)
{
    // Both ends of Integer and a level beyond it go through an insertion; afterwards every
    // top-level tool's SubLineTop lies within 0..8.
    TTestHost Host;
    auto L = NewTools(&Host, 3, true);
    TTools *Shown = nullptr;
    EXPECT_TRUE(L->InsertToolsFromText("Tool=0,Button,a\r\nSubLineTop=-2147483648\r\n"
                                       "Tool=2147483647,Button,b\r\nSubLineTop=2147483647\r\n"
                                       "Tool=-2147483648,Button,c\r\nTool=99999999999,Button,d",
                                       ttfRyn, false, -1, 2, 0, false, Shown, nullptr));
    ASSERT_GE(L->Count(), 2);
    for (Integer I = 0; I < L->Count(); ++I) {
        EXPECT_GE(L->GetItem(I)->D.SubLineTop, 0);
        EXPECT_LE(L->GetItem(I)->D.SubLineTop, 8);
    }
    // The minimum-top scan clamps the same way: the lowest Integer gives 0 and the highest gives
    // 8.
    EXPECT_EQ(GetMinOuterSubLineTop("Tool=0,Button,a\r\nSubLineTop=-2147483648"), 0);
    EXPECT_EQ(GetMinOuterSubLineTop("Tool=0,Button,a\r\nSubLineTop=2147483647"), 8);
}

// A text may hold no more tools than a bar ever could; what lies beyond is not read.
TEST(ToolText, ATextHoldsAtMostTheToolsOfABar)
{
    // MaxToolsInText + 1 blocks: only the first MaxToolsInText are kept and the read returns
    // false.
    QByteArray Text;
    for (Integer I = 0; I <= MaxToolsInText; ++I)
        Text += "Tool=0,Button,t" + QByteArray::number(I) + "\r\n";
    auto L = NewTools();
    EXPECT_FALSE(ReadText(*L, Text));
    EXPECT_EQ(L->Count(), MaxToolsInText);
    // The last kept tool is the one just under the cap, so reading stopped at the cap without
    // dropping earlier tools.
    EXPECT_EQ(L->GetItem(MaxToolsInText - 1)->D.UniqId, "t" + QByteArray::number(MaxToolsInText - 1));
}

// Reading into an owner tool puts level-1 blocks into its drop list. The first level-0 block ends
// the read with false, so neither out nor the block after it is added to any list.
TEST(ToolText, ReadingIntoAToolsListEndsAtAnOuterBlock)
{
    auto L = NewTools();
    TTool *Owner = L->AddTool(ttButton, "own", -1, 0, 0);
    EXPECT_FALSE(ReadText(*L, "Tool=1,Button,i1\r\nTool=1,Button,i2\r\nTool=0,Button,out\r\nTool=1,Button,i3", nullptr,
                          false, Owner));
    ASSERT_NE(Owner->D.ListItems, nullptr);
    EXPECT_EQ(Owner->D.ListItems->Count(), 2);
    EXPECT_EQ(L->Count(), 1);
}

// 10000 bytes write as 20000 hex digits, cut into pieces of 5000 characters counted from the '<'.
// The first line holds 4999 digits, three full lines follow, and the last digit shares a line with
// '>'. A cut can fall between the two digits of a byte, and reading must join them back.
TEST(ToolText, LongIconsSpanLines)
{
    auto L = NewTools();
    TTool *B = L->AddTool(ttButton, "b", -1, 0, 0);
    B->IcoMems.append(TIconInstance{TIcoMem{QByteArray(10000, '\x5A'), 10000}, 48, 48});
    const QByteArray Text = WriteAll(*L);
    const qsizetype Start = Text.indexOf("Icon=48x48<") + 11;
    const QList<QByteArray> Lines = Text.mid(Start).split('\n');
    ASSERT_GE(Lines.size(), 5);
    EXPECT_EQ(Lines[0].size(), 4999 + 1); // with its CR
    EXPECT_EQ(Lines[1].size(), 5000 + 1);
    EXPECT_EQ(Lines[3].size(), 5000 + 1);
    EXPECT_EQ(Lines[4], "A>\r");
    auto Back = NewTools();
    ReadText(*Back, Text);
    ASSERT_EQ(Back->GetItem(0)->IcoMems.size(), 1);
    EXPECT_EQ(Back->GetItem(0)->IcoMems[0].IcoMem.Mem, QByteArray(10000, '\x5A'));
}

// A malformed icon line adds no image, while an empty <> adds one image with no memory and a
// following line of hex digits is joined as a continuation.
TEST(ToolText, BadIconLinesAddNoImage)
{
    struct Case {
        const char *Lines;
        Integer Images;
    };
    const Case Cases[] = {
        {"Icon=16x16<ABC>", 0}, // odd digit count
        {"Icon=0x16<AB>", 0},   // no width
        {"Icon=16X16<AB>", 0},  // the x is small
        {"Icon=16x16<AG>", 0},  // no hex digit
        {"Icon=16x16AB>", 0},
        {"Icon=16x16<>", 1},         // an image without memory
        {"Icon=16x16<AB", 0},        // cut off at the end of the text
        {"Icon=16x16<AB\r\nCD>", 1}, // continued
        {"Icon=16x16<AB\r\nTool=0,Button,next\r\nCaption=N", 0},
        {"Icon=16x16<AB\r\nCaption=C", 0}, // a key line is no continuation
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Lines);
        auto L = NewTools();
        ReadText(*L, QByteArray("Tool=0,Button,b\r\n") + C.Lines);
        EXPECT_EQ(L->GetItem(0)->IcoMems.size(), C.Images);
        // IsSaveIcon is set exactly when an image was added.
        EXPECT_EQ(L->GetItem(0)->D.IsSaveIcon, C.Images > 0);
    }
    auto L = NewTools();
    ReadText(*L, "Tool=0,Button,b\r\nIcon=16x16<AB\r\nTool=0,Button,next\r\nCaption=N");
    ASSERT_EQ(L->Count(), 2); // a cut-off icon does not swallow the next tool
    EXPECT_EQ(L->GetItem(1)->D.ToolCaptionW, QStringLiteral("N"));

    // Nor the rest of its own block: the lines after it that are no hex digits are read as keys.
    auto Rest = NewTools();
    // The broken icon is dropped, but Caption and Hint are still read, and the later two-line icon
    // is the only image.
    ReadText(*Rest, "Tool=0,Button,b\r\nIcon=16x16<AB\r\nCD\r\nCaption=C\r\nHint=H\r\nIcon=8x8<0102\r\n03>");
    const TTool *T = Rest->GetItem(0);
    EXPECT_EQ(T->D.ToolCaptionW, QStringLiteral("C"));
    EXPECT_EQ(T->D.ToolHintW, QStringLiteral("H"));
    ASSERT_EQ(T->IcoMems.size(), 1);
    EXPECT_EQ(T->IcoMems[0].IcoMem.Mem, QByteArray::fromHex("010203"));
}

// Each reading gives one line without its break; CR LF, a lone CR and a lone LF each end a line,
// so CR CR leaves an empty line between. The end is reported only after a reading past the text,
// which returns empty, so an empty text still gives one line.
TEST(ToolText, ScanTextDeliversItsLines)
{
    struct Case {
        const char *Text;
        QList<QByteArray> Lines;
    };
    const Case Cases[] = {
        {"", {""}},
        {"a", {"a", ""}}, // the end comes after one more, empty, reading
        {"a\r\nb", {"a", "b", ""}},
        {"a\r\n", {"a", ""}},
        {"a\r\rb\n", {"a", "", "b", ""}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        auto L = NewTools();
        L->FData.FScanText = C.Text;
        L->FData.FScanPos = 1;
        QList<QByteArray> Got;
        // The cap of ten readings stops a reader whose end never comes.
        while (!L->IsScanTextEnd() && Got.size() < 10) {
            QByteArray S;
            L->ReadScanTextLine(S);
            Got.append(S);
        }
        EXPECT_EQ(Got, C.Lines);
    }
}

TEST(ToolText, FittingIntoSubLines)
{
    struct Case {
        int Top, Count;
        Integer T, H;
        Integer MaxCount;
        int NewTop, NewCount;
    };
    const Case Cases[] = {
        {0, 2, 1, 0, 8, 1, 1},                        // above the range: keeps its bottom
        {0, 0, 1, 0, 8, 1, 0}, {2, 0, 1, 2, 8, 2, 1}, // to the bottom: cut at the range's end
        {1, 5, 1, 2, 8, 1, 2}, {1, 1, 1, 2, 8, 1, 1},
        {1, 3, 0, 5, 3, 1, 0}, // beyond the ribbon's sub-lines: down to the bottom
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Top << "," << C.Count << " into " << C.T << "+" << C.H);
        TTestHost Host;
        // The ribbon's sub-line count as the test host reports it, which the last case goes
        // beyond.
        Host.SubMax = C.MaxCount;
        auto L = NewTools(&Host, 0, true);
        TTool *T = L->AddTool(ttButton, "b", -1, C.Top, C.Count);
        L->FitToolToSubLines(T, C.T, C.H);
        EXPECT_EQ(T->D.SubLineTop, C.NewTop);
        EXPECT_EQ(T->D.SubLineCount, C.NewCount);
    }
    auto L = NewTools();
    TTool *G = L->AddTool(ttGroup, "g", -1, 0, 0);
    L->FitToolToSubLines(G, 2, 1);
    EXPECT_EQ(G->D.SubLineTop, 0);
}

// Pairs are split on ';' and '=', names match in any case, and spaces and quotes around values are
// dropped. Values not given or not read leave -1 for Fit and Expand and 0 for the rest; Fit=2 is
// refused, SubMin 12 is cut to 8, a SubMin above SubMax is lowered to it, and the line counts and
// icon size are capped at MaxRibLines and MaxRibIconSize.
TEST(ToolText, RibbonPropertyList)
{
    struct Case {
        const char *List;
        Integer Fit, Expand, SubMin, SubMax, LineMin, LineMax, IcoMax;
    };
    const Case Cases[] = {
        {"SubMin=5;SubMax=3", -1, -1, 3, 3, 0, 0, 0},
        {"Fit=2;Expand=1", -1, 1, 0, 0, 0, 0, 0},
        {" fit = \"0\" ; SUBMIN=12;SubMax=x;LineMax=4;IcoMax=48", 0, -1, 8, 0, 0, 4, 48},
        {"LineMin=1000;LineMax=2147483647;IcoMax=100000", -1, -1, 0, 0, MaxRibLines, MaxRibLines, MaxRibIconSize},
        {"", -1, -1, 0, 0, 0, 0, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.List);
        TRibProp RP;
        // Set beforehand so the test shows that parsing clears it.
        RP.IsRibPropChanged = true;
        // The name argument is stored unescaped in BarOrderNameW, as the expected value shows.
        EXPECT_TRUE(ParseRibPropList(RP, QStringLiteral("A#0023B"), QString::fromLatin1(C.List)));
        EXPECT_EQ(RP.OneLine_ShrinkPanel, C.Fit);
        EXPECT_EQ(RP.OneLine_ExpandPanel, C.Expand);
        EXPECT_EQ(RP.SubLine_MinCount, C.SubMin);
        EXPECT_EQ(RP.SubLine_MaxCount, C.SubMax);
        EXPECT_EQ(RP.Line_MinCount, C.LineMin);
        EXPECT_EQ(RP.Line_MaxCount, C.LineMax);
        EXPECT_EQ(RP.Max_IconSize, C.IcoMax);
        EXPECT_EQ(RP.BarOrderNameW, QStringLiteral("A#B"));
        EXPECT_FALSE(RP.IsRibPropChanged);
    }
}

// Only a property line before the first tool counts, and only the first one accepted. A host with
// NotHitHost accepts the NotHit line and skips the plain one, other hosts the reverse; a host that
// refuses properties gets nothing applied. Each read reports to the host once that properties were
// read.
TEST(ToolText, OnlyTheFirstAcceptedPropertyLineCounts)
{
    struct Case {
        const char *Text;
        bool NotHitHost;
        bool Allowed;
        QStringList Expected;
    };
    const Case Cases[] = {
        {"RibProps=Fit=1\r\nRibProps=Fit=0\r\nTool=0,Button,b", false, true, {"Fit=1"}},
        {"Tool=0,Button,b\r\nRibProps=Fit=1", false, true, {}},
        {"RibProps=Fit=1\r\nRibProps.NotHit=Fit=0", true, true, {"Fit=0"}},
        {"ribprops.nothit=Fit=0\r\nRibProps=Fit=1", false, true, {"Fit=1"}},
        {"RibProps=Fit=1", false, false, {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        TTestHost Host;
        Host.NotHitHost = C.NotHitHost;
        Host.PropsAllowed = C.Allowed;
        auto L = NewTools(&Host);
        ReadText(*L, C.Text);
        EXPECT_EQ(Host.PropLines, C.Expected);
        EXPECT_EQ(Host.Applied, C.Expected.size());
        EXPECT_EQ(Host.RibPropReaded, 1);
    }
    TTestHost Host;
    TRibProp Target;
    // With a reset target in the test host, the line is parsed straight into that TRibProp, HItem
    // going to MenuItemHeight, and nothing reaches PropLines.
    Host.ResetTarget = &Target;
    auto L = NewTools(&Host, 0, true);
    ReadText(*L, "RibProps=SubMax=2;HItem=19");
    EXPECT_EQ(Target.SubLine_MaxCount, 2);
    EXPECT_EQ(Target.MenuItemHeight, 19);
    EXPECT_TRUE(Host.PropLines.isEmpty());
}

// The host's translator is asked per kind, ribbon name and tool id. A non-empty answer replaces
// the caption from the text (kind 0) and fills the short caption (kind 3) with no key present,
// while the empty answer to kind 1 leaves the hint from the text.
TEST(ToolText, TranslatorReplacesCaptions)
{
    TTestHost Host;
    QList<QByteArray> Asked;
    Host.Translator = [&Asked](Integer Kind, const QString &Ribbon, const QByteArray &Id) {
        Asked.append(QByteArray::number(Kind) + Id);
        if (Ribbon != u"Main")
            return QString();
        return Kind == 0 ? QStringLiteral("Übersetzt") : Kind == 3 ? QStringLiteral("Kurz") : QString();
    };
    auto L = NewTools(&Host);
    ReadText(*L, "Tool=0,Button,b\r\nCaption=Original\r\nHint=Own hint");
    const TToolData &D = L->GetItem(0)->D;
    EXPECT_EQ(D.ToolCaptionW, QStringLiteral("Übersetzt"));
    EXPECT_EQ(D.ToolHintW, QStringLiteral("Own hint"));
    EXPECT_EQ(D.ToolCaption_Short, QStringLiteral("Kurz")); // no key: the translator's answer
    EXPECT_TRUE(Asked.contains("1b"));
}

// With AfterTool_UniqId set, every tool up to and including that id is skipped, keeping c and d.
TEST(ToolText, NotHitListStartsAfterItsTool)
{
    auto L = NewTools();
    L->AfterTool_UniqId = "b";
    ReadText(*L, "RibProps=Fit=1\r\nTool=0,Button,a\r\nTool=0,Button,b\r\nCaption=B\r\nTool=0,Button,c\r\n"
                 "Tool=0,Button,d");
    ASSERT_EQ(L->Count(), 2);
    EXPECT_EQ(L->GetItem(0)->D.UniqId, "c");
}

// With DoLoadTools' second argument true, the group and its group end are left out while the tool
// between them is kept.
TEST(ToolText, SkippedGroupsLeaveTheirMembers)
{
    auto L = NewTools();
    L->FData.FScanText = "Tool=0,Group,g\r\nCaption=G\r\nTool=0,Button,a\r\nTool=0,EndGroup,e";
    L->FData.FScanPos = 1;
    L->DoLoadTools(
        ttfRyn, true, -1, 0, 0, 0, false, false, [&] { return L->IsScanTextEnd(); },
        [&](QByteArray &S) { L->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
    ASSERT_EQ(L->Count(), 1);
    EXPECT_EQ(L->GetItem(0)->D.UniqId, "a");
}

// The least SubLineTop among the outermost tools, where deeper blocks and group ends are ignored;
// an inner block's default top of 0 does not lower it. In the fourth case the level-1 block is the
// outermost, and an empty text gives 0.
TEST(ToolText, OuterSubLineTops)
{
    struct Case {
        const char *Text;
        Integer Min;
    };
    const Case Cases[] = {
        {"Tool=0,Button,a\r\nSubLineTop=1\r\nTool=0,Button,b\r\nSubLineTop=3", 1},
        {"Tool=0,Button,a\r\nSubLineTop=3\r\nTool=1,Button,i\r\nTool=0,Button,b\r\nSubLineTop=2", 2},
        {"Tool=0,Button,a\r\nSubLineTop=2\r\nTool=0,EndGroup,e", 2}, // the group end is not counted
        {"Tool=1,Button,a\r\nSubLineTop=4\r\nTool=2,Button,i", 4},
        {"", 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(GetMinOuterSubLineTop(C.Text), C.Min);
    }
}

TEST(ToolText, InsertingShiftsTheTextToTheDropPlaceAndSaves)
{
    TTestHost Host;
    auto L = NewTools(&Host, 0, true);
    L->AddTool(ttButton, "old1", -1, 0, 0);
    L->AddTool(ttButton, "old2", -1, 0, 0);
    TTools *Shown = nullptr;
    TStringArray Ids;
    EXPECT_TRUE(L->InsertToolsFromText("TOOL=4,Button,a\r\nSubLineTop=1\r\n\r\nTool=5,Button,item\r\n\r\n"
                                       "TOOL=4,Button,b\r\nSubLineTop=3",
                                       ttfRyn, false, 1, 2, 0, true, Shown, &Ids));
    EXPECT_EQ(Shown, L.get());
    ASSERT_EQ(L->Count(), 4);
    const TTool *A = L->GetItem(1);
    const TTool *B = L->GetItem(2);
    EXPECT_EQ(A->D.SubLineTop, 2);
    EXPECT_EQ(B->D.SubLineTop, 4);
    EXPECT_EQ(A->D.SubLineTop_Start, 2);
    EXPECT_NE(A->D.UniqId, "a"); // inserted tools get new ids
    ASSERT_NE(A->D.ListItems, nullptr);
    EXPECT_EQ(A->D.ListItems->Count(), 1);
    EXPECT_EQ(Ids, (TStringArray{A->D.UniqId, B->D.UniqId}));
    EXPECT_EQ(Host.Saved, (QList<TTool *>{const_cast<TTool *>(A), const_cast<TTool *>(B)}));
    // Saved once per outer tool: a with its item counts 2, b alone counts 1.
    EXPECT_EQ(Host.SavedCounts, (QList<Integer>{2, 1}));
    // Progress is reported after each outer tool, halfway and then full.
    EXPECT_EQ(Host.Percents, (QList<Integer>{500000, 1000000}));
    EXPECT_EQ(Host.ProgressFinishes, 1);
    EXPECT_TRUE(L->FData.FScanText.isEmpty());
}

// When the host refuses to save or to duplicate the bar, the insertion returns false and takes its
// tools out again; over both refused calls progress is started and finished once.
TEST(ToolText, RefusedInsertionsLeaveNoUnsavedTools)
{
    TTestHost Host;
    Host.SaveResult = false;
    auto L = NewTools(&Host);
    TTools *Shown = nullptr;
    EXPECT_FALSE(L->InsertToolsFromText("Tool=0,Button,a", ttfRyn, false, -1, 0, 0, false, Shown, nullptr));
    EXPECT_EQ(L->Count(), 0);
    Host.SaveResult = true;
    Host.DuplicateBarResult = false;
    EXPECT_FALSE(L->InsertToolsFromText("Tool=0,Button,a", ttfRyn, false, -1, 0, 0, false, Shown, nullptr));
    EXPECT_EQ(L->Count(), 0);
    EXPECT_EQ(Host.ProgressStarts, 1);
    EXPECT_EQ(Host.ProgressFinishes, 1);
}

// A list owned by tool own refuses a text dropped from its own bar file when a head in it names
// own. The file name matches here despite its case and a trailing slash. An indented head, another
// file, or a head with an unknown type lets the drop through.
TEST(ToolText, DropIntoItsOwnListIsRefused)
{
    struct Case {
        const char *Text;
        const char *File;
        bool Allowed;
    };
    const Case Cases[] = {
        {"Tool=0,Button,own\r\nTool=1,Button,x", "BAR.txt/", false},
        {"Tool=0,Button,other\r\n  Tool=0,Button,own", "bar.txt", true}, // a head must start its line
        {"Tool=0,Button,own", "other.txt", true},
        {"Tool=0,Knob,own", "bar.txt", true},
    };
    TTestHost Host;
    // A host that reports bar.txt as the bar's file, to compare against the dropped file's name.
    struct TFileHost : TTestHost {
        QString GetBarFileNameW() override { return QStringLiteral("bar.txt"); }
    } FileHost;
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        auto L = NewTools(&FileHost, 1);
        L->ParentToolUniqId = "own";
        EXPECT_EQ(L->CheckCanInsertDroppedW(C.Text, QString::fromLatin1(C.File), 0), C.Allowed);
    }
    // A top-level list has no owner tool, so the same text is allowed.
    auto Top = NewTools(&FileHost);
    EXPECT_TRUE(Top->CheckCanInsertDroppedW("Tool=0,Button,own", QStringLiteral("bar.txt"), 0));
}

} // namespace
