/*
 * Checks how a list of ribbon tools and its tools behave: the defaults a new tool gets, where
 * inserts land and which group's visibility a new tool inherits, lookups, group range ends, deep
 * copying with Assign, freeing, and who ends up owning icons. It also covers building the current
 * icon from stored images, choosing a caption by sub-line counts, and the calls made to a host.
 * Each test builds fresh lists with NewTools or the local ListOf, writes fields of a tool's data D
 * directly, calls one method and checks the result. Global RibbonOptions flags are switched on for
 * a single call and then set back, so later tests start from the defaults. Icon tests compare
 * LiveIconCount before and after to show that no icon handle outlives its owner.
 */
#include "ToolsTestSupport.h"

#include "ZorBut.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a list of tools from a compact description: one letter per tool (B button, S separator,
// G group, E group end), each given the id of its index.
std::unique_ptr<TTools> ListOf(const char *Types, TToolsHost *Host = nullptr)
{
    // The host is passed through so the tools in the list can reach it, as the host-facing tests
    // need.
    auto L = NewTools(Host);
    for (const char *P = Types; *P; ++P) {
        // Every letter other than B, S or G becomes ttGroupEnd, so a mistyped description silently
        // adds group ends.
        const TToolType T = *P == 'B' ? ttButton : *P == 'S' ? ttVerSeparator : *P == 'G' ? ttGroup : ttGroupEnd;
        // The id is the tool's index as decimal text, so "GBE" gives ids "0", "1" and "2". The -1
        // appends, and the two zeros are the sub-line top and count, as the defaults test shows.
        L->AddTool(T, QByteArray::number(Integer(P - Types)), -1, 0, 0);
    }
    return L;
}

// A tool made through the list's generic Add gets bare defaults: icon display off and caption
// colour 0. AddTool gives IsShowIcon true and colour -1, as the next test checks.
TEST(ToolsData, CreateStartsEmptyWithAutoWidth)
{
    auto L = NewTools();
    // The cast relies on Add making a TTool.
    auto *T = static_cast<TTool *>(L->Add());
    EXPECT_TRUE(T->D.IsAutoWidth);
    EXPECT_EQ(T->D.GroupBrdType, gbtNone);
    EXPECT_EQ(T->D.SpecID, 0);
    EXPECT_EQ(T->D.IcoHandleCur, 0);
    EXPECT_EQ(T->D.ListItems, nullptr);
    EXPECT_EQ(T->D.CaptionColor, 0);
    EXPECT_FALSE(T->D.IsShowIcon);
    EXPECT_TRUE(T->IcoMems.isEmpty());
    EXPECT_FALSE(T->IsNeedRereadItems);
}

// Only bold-in-menu depends on the type: separators and groups are bold, buttons and group ends
// are not. Every other field checked here is the same for all four types.
TEST(ToolsData, AddToolGivesTheDefaultsOfItsType)
{
    struct Case {
        TToolType Type;
        bool BoldInMenu;
    };
    for (const Case &C :
         {Case{ttButton, false}, Case{ttVerSeparator, true}, Case{ttGroup, true}, Case{ttGroupEnd, false}}) {
        // SCOPED_TRACE tags any failure with the type being tested, because the loop runs the same
        // checks four times.
        SCOPED_TRACE(C.Type);
        auto L = NewTools();
        TTool *T = L->AddTool(C.Type, "id", -1, 2, 3);
        EXPECT_EQ(T->D.ToolType, C.Type);
        EXPECT_EQ(T->D.CaptionStyleInMenu.Contains(fsBold), C.BoldInMenu);
        EXPECT_TRUE(T->D.CaptionStyle.Empty());
        EXPECT_EQ(T->D.UniqId, "id");
        EXPECT_EQ(T->D.SubLineTop, 2);
        // The _Start copies hold the position given at creation, so right after adding they equal
        // the given top 2 and count 3.
        EXPECT_EQ(T->D.SubLineTop_Start, 2);
        EXPECT_EQ(T->D.SubLineCount, 3);
        EXPECT_EQ(T->D.SubLineCount_Start, 3);
        EXPECT_EQ(T->D.TriangleZoneSize, 10);
        EXPECT_EQ(T->D.CaptionColor, -1);
        EXPECT_EQ(T->D.CaptionColorInMenu, -1);
        EXPECT_EQ(T->D.ToolCaption_Short_IfSublines_EqualOrLess, 1);
        EXPECT_EQ(T->D.ToolCaption_ShortByRib_IfSublines_EqualOrLess, 1);
        EXPECT_EQ(T->D.ToolCaption_Hide_IfSublines_EqualOrLess, 0);
        EXPECT_TRUE(T->D.IsShowIcon && T->D.IsSaveIcon && T->D.SepShow && T->D.IsShowToolHint);
        EXPECT_TRUE(T->D.IsTriangleZoneSizeAuto && T->D.IsShowTriangle && T->D.IsTriangleAtRight);
        EXPECT_FALSE(T->D.IsWithDropList || T->D.IsWholeTriangle || T->D.IsTextInTriangle || T->D.IsGrpContinue);
        EXPECT_EQ(T->D.RunWinType, rwtNormal);
        EXPECT_EQ(T->D.SepOrient, soNone);
        EXPECT_EQ(T->D.CaptionTextOrient, voDownToUp);
    }
}

// A negative index or one past Count appends, and an index from 0 to Count inserts there. With
// three tools, 3 and 99 both give index 3, while 2 puts the new tool before the old third tool.
TEST(ToolsData, AddToolInsertsOnlyInsideTheList)
{
    struct Case {
        Integer InsertInd;
        Integer ExpectedIndex;
    };
    for (const Case &C : {Case{-1, 3}, Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{99, 3}}) {
        SCOPED_TRACE(C.InsertInd);
        auto L = ListOf("BBB");
        TTool *T = L->AddTool(ttButton, "new", C.InsertInd, 0, 0);
        EXPECT_EQ(T->Index(), C.ExpectedIndex);
        EXPECT_EQ(L->Count(), 4);
    }
}

// A new tool copies the VisibleType of the nearest group before it, unless a group end closes that
// group first.
TEST(ToolsData, AddedToolTakesTheVisibilityOfItsGroup)
{
    struct Case {
        const char *Before;
        // With -1 no group's visibility is changed, so the expected value is the plain default.
        Integer GroupIndex; // -1: none is hidden
        TToolVisibleType GroupVisible;
        TToolType Added;
        TToolVisibleType Expected;
    };
    // "GB" plus a group end gives hidden, so an end belongs to its own group. In "GBGB" only group
    // 0 is hidden, but the second group is nearer to the appended button, so the button stays
    // visible.
    const Case Cases[] = {
        {"G", 0, tvtHide, ttButton, tvtHide},         {"GB", 0, tvtTempHide, ttVerSeparator, tvtTempHide},
        {"G", 0, tvtVisible, ttGroupEnd, tvtVisible}, {"GB", 0, tvtHide, ttGroupEnd, tvtHide},
        {"GE", 0, tvtHide, ttButton, tvtVisible},   // after the group's end
        {"G", 0, tvtHide, ttGroup, tvtVisible},     // a group opens its own range
        {"GBGB", 0, tvtHide, ttButton, tvtVisible}, // the nearer group counts
        {"B", -1, tvtVisible, ttButton, tvtVisible},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Before);
        auto L = ListOf(C.Before);
        if (C.GroupIndex >= 0)
            L->GetItem(C.GroupIndex)->D.VisibleType = C.GroupVisible;
        EXPECT_EQ(L->AddTool(C.Added, "x", -1, 0, 0)->D.VisibleType, C.Expected);
    }
}

// The group is looked for before the insert position, not before the list's end. At 1 in "GBE" the
// hidden group is behind the new tool, while at 0 nothing is.
TEST(ToolsData, InsertedToolFindsItsGroupBehindIt)
{
    auto L = ListOf("GBE");
    L->GetItem(0)->D.VisibleType = tvtHide;
    EXPECT_EQ(L->AddTool(ttButton, "in", 1, 0, 0)->D.VisibleType, tvtHide);
    EXPECT_EQ(L->AddTool(ttButton, "before", 0, 0, 0)->D.VisibleType, tvtVisible);
}

// Adding remembers where it added last; a list changed in between is walked again.
TEST(ToolsData, AddingAfterTheListChangedFindsTheGroupAfresh)
{
    auto L = ListOf("GB");
    L->GetItem(0)->D.VisibleType = tvtHide;
    // Deleting a tool through its pointer also takes it out of its list. The hidden group is gone
    // and nothing before the append point is a group, so the new tool is visible.
    delete L->GetItem(0); // the group goes: the button moves up
    EXPECT_EQ(L->AddTool(ttButton, "a", -1, 0, 0)->D.VisibleType, tvtVisible);

    auto M = ListOf("BB");
    // Inserting at 0 gives the order g, "0", "1", so the group opens the range of both buttons.
    TTool *Group = M->AddTool(ttGroup, "g", 0, 0, 0);
    Group->D.VisibleType = tvtHide;
    // Moving "1" to index 1 reorders the buttons but leaves the group first, so the next append
    // still finds the hidden group.
    M->GetItem(2)->MoveToIndex(1);
    EXPECT_EQ(M->AddTool(ttButton, "b", -1, 0, 0)->D.VisibleType, tvtHide);
    // The list is now g, 1, 0, b. An end at index 3 closes the group before "b", so "c", appended
    // after it, is visible.
    M->AddTool(ttGroupEnd, "e", 3, 0, 0);
    EXPECT_EQ(M->AddTool(ttButton, "c", -1, 0, 0)->D.VisibleType, tvtVisible);
}

// A tool owns its resize frames: they go with it, and one that went with its window leaves nothing dangling.
TEST(ToolsData, AToolFreesItsResizeFrames)
{
    // Window is the parent widget of each frame the lambda makes, so the frames are children that
    // Qt would free along with it.
    QWidget Window;
    const auto Frame = [&Window] {
        return new TZorResizer(nullptr, nullptr, nullptr, nullptr, rtHandle, &Window, nullptr, nullptr);
    };
    auto L = ListOf("BB");
    L->GetItem(0)->Resizer = Frame();
    L->GetItem(0)->Resizer2 = Frame();
    // QPointer turns null once its widget is deleted, which lets the test see when each frame is
    // freed.
    const QPointer<TZorResizer> First = L->GetItem(0)->Resizer, Second = L->GetItem(0)->Resizer2;
    delete L->GetItem(0);
    ASSERT_TRUE(First && Second); // freed later: a frame's own handler may have freed the tool
    // Freeing the tool hides the frame at once, even though it is not deleted yet.
    EXPECT_TRUE(First->isHidden());
    // Running the posted DeferredDelete events deletes both frames, proving that the tool
    // scheduled them for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(First.isNull());
    EXPECT_TRUE(Second.isNull());

    {
        // Other lives only in this block, and its destruction deletes its child frame.
        QWidget Other;
        L->GetItem(0)->Resizer =
            new TZorResizer(nullptr, nullptr, nullptr, nullptr, rtHandle, &Other, nullptr, nullptr);
    }
    // The tool's Resizer field is reset to null when its frame dies with its parent window, rather
    // than being left pointing at freed memory.
    EXPECT_EQ(L->GetItem(0)->Resizer, nullptr);
    // Freeing the list now must not touch the frame that is already gone.
    L.reset();
}

TEST(ToolsData, LookupsByIdAndPointer)
{
    auto L = ListOf("BBB");
    // Tool 1 now has an empty id, so the empty-string lookups below could match it unless an empty
    // key is refused.
    L->GetItem(1)->D.UniqId.clear();
    TTool *Owner = L->GetItem(2);
    // NewItemsList takes the owner's id and a nesting level, and the owner keeps the result in
    // D.ListItems.
    Owner->D.ListItems = L->NewItemsList(Owner->D.UniqId, 1);
    TTool *Nested = Owner->D.ListItems->AddTool(ttButton, "deep", -1, 0, 0);

    EXPECT_EQ(L->ToolByUniqIdStr(""), nullptr); // even though tool 1 has an empty id
    EXPECT_EQ(L->ToolByUniqIdStr_Recursive(""), nullptr);
    EXPECT_FALSE(L->IsFindToolOrItem(""));
    EXPECT_EQ(L->ToolByUniqIdStr("0"), L->GetItem(0));
    // The plain lookup sees only this list's own tools, not the items nested under one of them.
    EXPECT_EQ(L->ToolByUniqIdStr("deep"), nullptr);
    EXPECT_EQ(L->ToolByUniqIdStr_Recursive("deep"), Nested);
    EXPECT_TRUE(L->IsFindToolOrItem("deep"));
    EXPECT_FALSE(L->IsFindToolOrItem("DEEP")); // exact comparison
    EXPECT_EQ(L->FindToolByPtr(L->GetItem(1)), L->GetItem(1));
    // FindToolByPtr also stays at the top level, so a nested tool's pointer is not found.
    EXPECT_EQ(L->FindToolByPtr(Nested), nullptr);
    EXPECT_EQ(L->FindToolByPtr(nullptr), nullptr);
}

// The search is depth first: tool 0's items are searched before tool 1. A nested "1" therefore
// wins over the top-level tool with the same id.
TEST(ToolsData, RecursiveLookupSearchesItemsRightAfterTheirTool)
{
    auto L = ListOf("BB");
    TTool *First = L->GetItem(0);
    First->D.ListItems = L->NewItemsList(First->D.UniqId, 1);
    TTool *Nested = First->D.ListItems->AddTool(ttButton, "1", -1, 0, 0); // same id as tool 1
    EXPECT_EQ(L->ToolByUniqIdStr_Recursive("1"), Nested);
}

// GetToolDiapasonEnd gives the index of the last tool in a group's range. The _DecIndex variant
// leaves out a closing group end.
TEST(ToolsData, RangeEndOfAGroup)
{
    struct Case {
        const char *Types;
        Integer From;
        Integer End;
        Integer EndDec;
    };
    // In "GBBEB" the range ends at the end tool 3, or at 2 without it. In "GBGB" there is no end
    // tool, so both give 1. In "GBE", starting from the end itself gives 2, or 1 when it is left
    // out.
    const Case Cases[] = {
        {"GBBEB", 0, 3, 2},                    // up to its group end
        {"GBGB", 0, 1, 1},                     // up to the tool before the next group
        {"GBB", 0, 2, 2},                      // up to the last tool
        {"G", 0, 0, 0},     {"BGBE", 0, 0, 0}, // not a group: the tool itself
        {"GBE", 2, 2, 1},                      // a group end itself
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Types);
        auto L = ListOf(C.Types);
        EXPECT_EQ(L->GetItem(C.From)->GetToolDiapasonEnd(), C.End);
        EXPECT_EQ(L->GetItem(C.From)->GetToolDiapasonEnd_DecIndex(), C.EndDec);
    }
}

TEST(ToolsData, AssignCopiesNestedListsAsTheCopysOwn)
{
    // The live icon count is taken first, so the check at the end shows that both lists freed
    // every icon they made.
    const Integer Icons = LiveIconCount();
    TTestHost Host;
    auto Src = ListOf("BG", &Host);
    TTool *Owner = Src->GetItem(0);
    Owner->D.ToolCaptionW = QStringLiteral("Menu");
    Owner->D.IsWithDropList = true;
    Owner->D.ListItems = Src->NewItemsList(Owner->D.UniqId, 1);
    // FIsLoaded is set by hand so the test can see the flag carried over into the copy.
    Owner->D.ListItems->FData.FIsLoaded = true;
    TTool *Item = Owner->D.ListItems->AddTool(ttButton, "item", -1, 0, 0);
    Item->D.ListItems = Owner->D.ListItems->NewItemsList("item", 2);
    Item->D.ListItems->AddTool(ttButton, "deeper", -1, 0, 0);
    Owner->D.IcoHandleCur = TestIcon(16, 16);
    // An image is stored as bytes with their length, plus the width and height of the picture.
    Owner->IcoMems.append(TIconInstance{TIcoMem{QByteArray("bits"), 4}, 16, 16});

    auto Dest = NewTools(&Host);
    Dest->Assign(Src.get());
    ASSERT_EQ(Dest->Count(), 2);
    TTool *Copy = Dest->GetItem(0);
    ASSERT_NE(Copy->D.ListItems, nullptr);
    // The copy gets its own nested list instead of sharing the source's pointer. The next lines
    // show that the level, the loaded flag and the parent id "0" carry over.
    EXPECT_NE(Copy->D.ListItems, Owner->D.ListItems);
    EXPECT_EQ(Copy->D.ListItems->Level, 1);
    EXPECT_TRUE(Copy->D.ListItems->FData.FIsLoaded);
    EXPECT_EQ(Copy->D.ListItems->ParentToolUniqId, "0");
    EXPECT_EQ(Copy->D.ToolCaptionW, QStringLiteral("Menu"));
    EXPECT_NE(Copy->D.IcoHandleCur, 0);
    // The icon is copied into a new handle, so freeing either tool leaves the other's icon intact.
    EXPECT_NE(Copy->D.IcoHandleCur, Owner->D.IcoHandleCur);
    EXPECT_EQ(Copy->IcoMems.size(), 1);
    // The second level of items is copied as well, not only the first.
    EXPECT_NE(Dest->ToolByUniqIdStr_Recursive("deeper"), Src->ToolByUniqIdStr_Recursive("deeper"));

    Src.reset(); // the copy must not lean on anything of the source
    EXPECT_EQ(Dest->ToolByUniqIdStr_Recursive("deeper")->D.UniqId, "deeper");
    EXPECT_EQ(Copy->IcoMems[0].IcoMem.Mem, QByteArray("bits"));
    Dest.reset();
    // After both lists are gone, the count is back to where it started: the source's icon and the
    // copy's icon were both destroyed.
    EXPECT_EQ(LiveIconCount(), Icons);
}

// Assign frees what the target held before copying. Tool 1 has no items and no icon, so both
// fields end empty, and the icon count shows that the old icon was destroyed.
TEST(ToolsData, AssignOverAToolReleasesWhatItHeld)
{
    const Integer Icons = LiveIconCount();
    auto L = ListOf("BB");
    TTool *Target = L->GetItem(0);
    Target->D.IcoHandleCur = TestIcon(16, 16);
    Target->D.ListItems = L->NewItemsList("0", 1);
    Target->D.ListItems->AddTool(ttButton, "old", -1, 0, 0);
    Target->Assign(L->GetItem(1));
    EXPECT_EQ(Target->D.ListItems, nullptr);
    EXPECT_EQ(Target->D.IcoHandleCur, 0);
    EXPECT_EQ(Target->D.UniqId, "1");
    EXPECT_EQ(LiveIconCount(), Icons);
}

TEST(ToolsData, AssignWithoutIconCopyStartsWithoutIcon)
{
    auto L = ListOf("BB");
    L->GetItem(1)->D.IcoHandleCur = TestIcon(16, 16);
    // With IsCopyIconOnAssign off, the target ends with no icon even though the source has one.
    RibbonOptions().IsCopyIconOnAssign = false;
    L->GetItem(0)->Assign(L->GetItem(1));
    // The option is restored before the checks, so a failing check cannot leave it off for later
    // tests.
    RibbonOptions().IsCopyIconOnAssign = true;
    EXPECT_EQ(L->GetItem(0)->D.IcoHandleCur, 0);
}

// When the list is cleared while keeping control icons, a button whose control shows the very same
// handle passes that icon to the control. In every other case the icon dies with the tool.
TEST(ToolsData, DestroyHandsTheIconToTheButtonThatShowsIt)
{
    struct Case {
        bool KeepIcons;
        TToolType Type;
        bool SameIcon;
        bool ButtonOwnsIcon;
    };
    // The cases vary one thing at a time from the handing-over case: a plain Clear, a separator
    // instead of a button, and a control showing another icon.
    const Case Cases[] = {
        {true, ttButton, true, true},
        {false, ttButton, true, false},
        {true, ttVerSeparator, true, false},
        {true, ttButton, false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.KeepIcons << C.Type << C.SameIcon);
        TZorBut But;
        auto L = NewTools();
        TTool *T = L->AddTool(C.Type, "t", -1, 0, 0);
        T->D.IcoHandleCur = TestIcon(16, 16);
        const HICON Other = TestIcon(16, 16);
        // The control shows either the tool's own handle or an unrelated one, which selects the
        // case.
        But.SetIcon(C.SameIcon ? T->D.IcoHandleCur : Other, 16, 16);
        T->D.Control = &But;
        // The handle is read before the clear, because the tool is freed by it.
        const HICON Icon = T->D.IcoHandleCur;
        if (C.KeepIcons)
            L->ClearTools_WithKeepIconsInControls();
        else
            L->Clear();
        // The keep-icons flag is off again after the clear, so it applies to that single clear
        // only.
        EXPECT_FALSE(L->IsKeepIconsInTools);
        EXPECT_EQ(But.IsDestroyIcon(), C.ButtonOwnsIcon);
        // A handle that still gives an image was not destroyed, which happens exactly when the
        // button took it over.
        EXPECT_EQ(!IconImage(Icon).isNull(), C.ButtonOwnsIcon);
        if (C.ButtonOwnsIcon)
            DestroyIcon(Icon);
        // Other never belonged to a tool, so the test frees it itself.
        DestroyIcon(Other);
    }
}

TEST(ToolsData, FreeingTellsTheHost)
{
    TTestHost Host;
    // This form of NewTools gives a sub-line height of 22. The caption tests later count tool
    // heights in sub-lines of this size.
    auto L = NewTools(&Host, 0, true);
    EXPECT_EQ(L->OneSubLineHeight, 22);
    TTool *T = L->AddTool(ttButton, "a", -1, 0, 0);
    T->D.ListItems = L->NewItemsList("a", 1);
    TTools *Items = T->D.ListItems;
    // Freeing the tool reports both the tool and its item list to the host, and takes the tool out
    // of L.
    delete T;
    EXPECT_EQ(Host.FreedTools, QList<TTool *>{T});
    EXPECT_EQ(Host.FreedLists, QList<TTools *>{Items});
    EXPECT_EQ(L->Count(), 0);
}

// Images of the given sizes, wanted size, and the image the current icon must come from.
TEST(ToolsIcons, CurrentIconComesFromTheNearestImage)
{
    struct Case {
        std::vector<std::pair<int, int>> Images;
        Integer WantW, WantH;
        Integer SrcW, SrcH;
        Integer DstW, DstH; // wanted size afterwards
    };
    // 24 is 8 away from both 16 and 32, so the tie goes to the later image. With 48x24 and a
    // wanted 20x40, the larger side 40 becomes the width and the height becomes 20, keeping 2:1.
    const Case Cases[] = {
        {{{16, 16}, {32, 32}}, 24, 24, 32, 32, 24, 24}, // a tie: the later image
        {{{16, 16}, {32, 32}}, 20, 20, 16, 16, 20, 20}, {{{32, 32}, {16, 16}}, 16, 16, 16, 16, 16, 16},
        {{{16, 32}}, 32, 32, 16, 32, 16, 32}, // narrow image narrows the wanted width
        {{{32, 16}}, 32, 32, 32, 16, 32, 16}, // wide image lowers the wanted height
        {{{48, 24}}, 20, 40, 48, 24, 40, 20}, // 2:1 stays 2:1 in the larger wanted side
        {{{24, 48}}, 40, 20, 24, 48, 20, 40},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.WantW << "x" << C.WantH);
        auto L = NewTools();
        TTool *T = L->AddTool(ttButton, "i", -1, 0, 0);
        for (auto [W, H] : C.Images) {
            const HICON Icon = TestIcon(W, H);
            TIconInstance I;
            // IconToIcoMem serialises the icon into the stored bytes. The handle is freed right
            // after, because the tool rebuilds its icons from the bytes alone.
            ASSERT_TRUE(IconToIcoMem(Icon, I.IcoMem));
            I.Width = W;
            I.Height = H;
            T->IcoMems.append(I);
            DestroyIcon(Icon);
        }
        T->D.DstIcoWidth = C.WantW;
        T->D.DstIcoHeight = C.WantH;
        T->MakeCurIconFromImages();
        ASSERT_NE(T->D.IcoHandleCur, 0);
        EXPECT_EQ(T->HotData_SrcIconWidth, C.SrcW);
        EXPECT_EQ(T->HotData_SrcIconHeight, C.SrcH);
        // The current icon keeps the chosen image's own size, while DstIcoWidth and DstIcoHeight
        // hold the reshaped wanted size.
        EXPECT_EQ(IconImage(T->D.IcoHandleCur).size(), QSize(C.SrcW, C.SrcH));
        EXPECT_EQ(T->D.DstIcoWidth, C.DstW);
        EXPECT_EQ(T->D.DstIcoHeight, C.DstH);
    }
}

TEST(ToolsIcons, StoredImagesMakeTheIconAgainAndHiddenIconsAreDropped)
{
    const Integer Icons = LiveIconCount();
    auto L = NewTools();
    TTool *T = L->AddTool(ttButton, "i", -1, 0, 0);
    // The two icons get different colours, so the pixel check below can tell which image the icon
    // was built from.
    const HICON Small = TestIcon(16, 16, 0xFFFF0000);
    const HICON Large = TestIcon(32, 32, 0xFF00FF00);
    T->SetIconImages(Small, Large);
    T->SetIconImages(Small, Large); // the old images go
    ASSERT_EQ(T->IcoMems.size(), 2);
    EXPECT_EQ(T->IcoMems[0].Width, 16);
    EXPECT_EQ(T->IcoMems[1].Height, 32);
    // A wanted size of 32 picks the large green image.
    T->D.DstIcoWidth = T->D.DstIcoHeight = 32;
    T->MakeCurIconFromImages();
    T->MakeCurIconFromImages(); // a new handle replaces the old one
    EXPECT_EQ(IconImage(T->D.IcoHandleCur).pixel(5, 5), 0xFF00FF00u);
    T->D.IsShowIcon = false;
    // With IsShowIcon off, rebuilding drops the current icon instead of making one.
    T->MakeCurIconFromImages();
    EXPECT_EQ(T->D.IcoHandleCur, 0);
    DestroyIcon(Small);
    DestroyIcon(Large);
    // The matching count shows that replacing the images, rebuilding twice and hiding the icon
    // leaked no handle.
    EXPECT_EQ(LiveIconCount(), Icons);
}

TEST(ToolsIcons, ImagesThatCannotBeMadeAreLeftOut)
{
    auto L = NewTools();
    TTool *T = L->AddTool(ttButton, "i", -1, 0, 0);
    const HICON Large = TestIcon(32, 32);
    // An invalid handle gives no image and is simply skipped, so only the large image is stored.
    T->SetIconImages(999999, Large);
    ASSERT_EQ(T->IcoMems.size(), 1);
    EXPECT_EQ(T->IcoMems[0].Width, 32);
    // The stored length claims more bytes than the block holds, so rebuilding from it fails and
    // the tool ends with no icon.
    T->IcoMems[0].IcoMem.Mem = "garbage";
    T->IcoMems[0].IcoMem.Size = 1000; // more than the block holds
    T->MakeCurIconFromImages();
    EXPECT_EQ(T->D.IcoHandleCur, 0);
    DestroyIcon(Large);
}

TEST(ToolsIcons, LoadingTheIconFallsBackToTheHost)
{
    // This host answers a request for a default icon with a copy of its own 24x24 icon.
    struct TDefaultIconHost : TTestHost {
        HICON Default = 0;
        void OnSetDefaultIconToButton(TTool *, Integer, HICON &I, Integer &W, Integer &H) override
        {
            I = CopyIcon(Default);
            W = H = 24;
        }
    } Host;
    Host.Default = TestIcon(24, 24);
    auto L = NewTools(&Host);
    TTool *T = L->AddTool(ttButton, "i", -1, 0, 0);
    const HICON Given = TestIcon(20, 20);
    // A given icon is copied rather than adopted, and its own size of 20 is recorded as the source
    // size.
    T->LoadCurIcon(16, Given);
    EXPECT_EQ(T->HotData_SrcIconWidth, 20);
    EXPECT_NE(T->D.IcoHandleCur, Given);
    // The current icon is destroyed first, so the next load starts from no icon.
    T->DestroyCurIcon();
    // With no icon given, the tool asks the host, which reports a 24x24 icon.
    T->LoadCurIcon(16, 0);
    EXPECT_EQ(T->HotData_SrcIconWidth, 24);
    EXPECT_EQ(IconImage(T->D.IcoHandleCur).width(), 24);
    T->D.IconFromFileW = QStringLiteral("%HOME%/missing.ico");
    T->RereadIconFromFile(0, 0); // a file that gives nothing leaves no images and no icon
    EXPECT_TRUE(T->IcoMems.isEmpty());
    EXPECT_EQ(T->D.IcoHandleCur, 0);
    // Given a small and a large handle, the reread stores two images and makes a current icon from
    // them.
    T->RereadIconFromFile(Given, Host.Default);
    EXPECT_EQ(T->IcoMems.size(), 2);
    EXPECT_NE(T->D.IcoHandleCur, 0);
    DestroyIcon(Given);
    DestroyIcon(Host.Default);
}

// A and B are the sub-lines of the tool and of its line. The caption is hidden when A is at or
// below the tool's hide limit or B at or below the line's. It is short when the short limits are
// met and a short caption exists. A limit of 0 never triggers.
TEST(ToolsCaption, CaptionForGivenSubLines)
{
    struct Case {
        const char *Short;
        int HideTool, HideLine, ShortTool, ShortLine;
        Integer A, B;
        const char *Expected;
    };
    // For example, with default limits A=1 meets the short limit 1 and gives "S", and A=2 with B=3
    // meets neither and gives "Full". A hide limit of 3 with B=3 hides the caption, while B=4 does
    // not.
    const Case Cases[] = {
        {"S", 0, 0, 1, 1, 1, 3, "S"},                                 // default thresholds: short at one sub-line
        {"S", 0, 0, 1, 1, 2, 3, "Full"},                              // and the full caption at two
        {"S", 0, 0, 1, 1, 2, 1, "S"},                                 // a one-sub-line line shortens too
        {"S", 0, 0, 1, 0, 2, 1, "Full"},                              // unless the line threshold is off
        {"", 0, 0, 1, 1, 1, 1, "Full"},                               // no short caption
        {"S", 2, 0, 1, 1, 2, 3, ""},                                  // hidden at two sub-lines or fewer
        {"S", 2, 0, 1, 1, 3, 3, "Full"}, {"S", 0, 3, 1, 1, 3, 3, ""}, // hidden by the line
        {"S", 0, 3, 1, 1, 3, 4, "Full"}, {"S", 0, 0, 0, 0, 1, 1, "Full"}, {"S", 0, 0, 3, 0, 2, 5, "S"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Short << " A=" << C.A << " B=" << C.B);
        auto L = NewTools();
        TTool *T = L->AddTool(ttButton, "c", -1, 0, 0);
        T->D.ToolCaptionW = QStringLiteral("Full");
        T->D.ToolCaption_Short = QString::fromLatin1(C.Short);
        T->D.ToolCaption_Hide_IfSublines_EqualOrLess = int8_t(C.HideTool);
        T->D.ToolCaption_HideByRib_IfSublines_EqualOrLess = int8_t(C.HideLine);
        T->D.ToolCaption_Short_IfSublines_EqualOrLess = int8_t(C.ShortTool);
        T->D.ToolCaption_ShortByRib_IfSublines_EqualOrLess = int8_t(C.ShortLine);
        EXPECT_EQ(T->GetCaptionForSubLines(C.A, C.B), QString::fromLatin1(C.Expected));
    }
}

// The sub-lines worked out from the ribbon, the tool's place and its height.
TEST(ToolsCaption, SubLinesWorkedOutFromTheRibbon)
{
    struct Case {
        Integer SubMin, SubMax;
        int SubLineTop, SubLineCount;
        bool InGroup;
        Integer Height;
        int LineSubLines; // a tool on the line spans that many sub-lines
        const char *Expected;
    };
    // The short caption shows at 1 sub-line or fewer of the tool, or 2 or fewer of the line.
    const Case Cases[] = {
        {3, 3, 0, 1, false, 0, 3, "S"},                                     // its own count
        {3, 3, 0, 2, false, 0, 3, "Full"},  {3, 3, 2, 0, false, 0, 3, "S"}, // down to the bottom from sub-line 2
        {3, 3, 1, 0, false, 0, 3, "Full"},  {3, 3, 1, 0, true, 0, 3, "S"},  // a group member loses the caption band
        {2, 3, 0, 0, false, 0, 2, "S"},                                     // a line of two sub-lines
        {1, 3, 0, 0, false, 44, 3, "Full"},                                 // min and max differ: the height gives two
        {1, 3, 0, 0, false, 22, 3, "S"},    {2, 3, 0, 0, false, 22, 3, "Full"}, // the bound of two sub-lines
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.SubMin << "/" << C.SubMax << " top " << C.SubLineTop << " count "
                                        << C.SubLineCount << " h " << C.Height);
        TTestHost Host;
        Host.SubMin = C.SubMin;
        Host.SubMax = C.SubMax;
        auto L = NewTools(&Host, 0, true);
        // This first tool spans LineSubLines sub-lines, which sets the count the line reports.
        L->AddTool(ttButton, "tall", -1, 0, C.LineSubLines);
        TTool *Group = L->AddTool(ttGroup, "g", -1, 0, 0);
        TTool *T = L->AddTool(ttButton, "c", -1, C.SubLineTop, C.SubLineCount);
        // GrpTool links the tool to the group only in the group cases.
        T->D.GrpTool = C.InGroup ? Group : nullptr;
        T->D.Height = C.Height;
        T->D.ToolCaptionW = QStringLiteral("Full");
        T->D.ToolCaption_Short = QStringLiteral("S");
        // The line's short limit is raised to 2, while the tool's short limit keeps its default of
        // 1.
        T->D.ToolCaption_ShortByRib_IfSublines_EqualOrLess = 2;
        EXPECT_EQ(T->GetCaptionForSubLines(0, 0), QString::fromLatin1(C.Expected));
    }
}

// In a list made without a host, a tool 100 high still counts as one sub-line, so a hide limit of
// 1 hides its caption.
TEST(ToolsCaption, WithoutRibbonTheHeightCountsOneSubLine)
{
    auto L = NewTools();
    TTool *T = L->AddTool(ttButton, "c", -1, 0, 0);
    T->D.ToolCaptionW = QStringLiteral("Full");
    T->D.ToolCaption_Hide_IfSublines_EqualOrLess = 1;
    T->D.Height = 100;
    EXPECT_EQ(T->GetCaptionForSubLines(0, 0), QString());
}

TEST(ToolsHost, HintPrefersTheCommandWhenAsked)
{
    struct Case {
        const char *Hint;
        const char *Cmd;
        bool CmdPrefer;
        const char *Expected;
    };
    // When the command is preferred it is used without its quotes. When it is used only because
    // the hint is empty, its quotes stay. %HOME% expands to /home/u either way, and with no
    // command the hint is used.
    const Case Cases[] = {
        {"Open %HOME%", "\"%HOME%/run\"", true, "/home/u/run"},
        {"Open %HOME%", "\"%HOME%/run\"", false, "Open /home/u"},
        {"Open", "", true, "Open"},
        {"", "\"%HOME%/run\"", true, "\"/home/u/run\""},
        {"", "", false, ""},
    };
    TTestHost Host;
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Hint);
        auto L = NewTools(&Host);
        TTool *T = L->AddTool(ttButton, "h", -1, 0, 0);
        T->D.ToolHintW = QString::fromLatin1(C.Hint);
        T->D.CmdW = QString::fromLatin1(C.Cmd);
        EXPECT_EQ(T->GetHintW(C.CmdPrefer), QString::fromLatin1(C.Expected));
    }
}

// A save succeeds when the host accepts or designer mode is on. With no host, or when the host
// refuses, the new tools are taken out of the list again, so Count is 3 or 0.
TEST(ToolsHost, RefusedSaveFreesTheNewTools)
{
    struct Case {
        bool HasHost;
        bool HostSaves;
        bool Designer;
        bool Result;
    };
    for (const Case &C : {Case{true, true, false, true}, Case{true, false, false, false},
                          Case{false, true, false, false}, Case{true, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << C.HasHost << C.HostSaves << C.Designer);
        TTestHost Host;
        Host.SaveResult = C.HostSaves;
        auto L = NewTools(C.HasHost ? &Host : nullptr);
        RibbonOptions().RibbonDesignerMode = C.Designer;
        EXPECT_EQ(L->DoSaveToolToFile(L->AddTool(ttButton, "a", -1, 0, 0), 1, QString()), C.Result);
        EXPECT_EQ(L->NewTool_Save_Show_MayDelete(L->AddTool(ttButton, "b", -1, 0, 0),
                                                 L->AddTool(ttButton, "c", -1, 0, 0), QString()),
                  C.Result);
        // Designer mode is reset before the checks, so a failing check cannot leave it on.
        RibbonOptions().RibbonDesignerMode = false;
        EXPECT_EQ(L->Count(), C.Result ? 3 : 0);
        if (C.HasHost && !C.Designer) {
            // Outside designer mode, the host is told that one tool was saved and then a pair.
            EXPECT_EQ(Host.SavedCounts, (QList<Integer>{1, 2}));
        }
    }
}

// A host that refuses a new tool may have taken it already, or freed the whole list: neither is freed again, nor is
// the list touched.
TEST(ToolsHost, AHostMayFreeTheNewToolsItRefusesToSave)
{
    class TTakingHost : public TTestHost {
    public:
        std::function<void(TTool *)> Take;
        // The host runs Take once, since std::exchange empties it, and then refuses the save.
        bool DoSaveToolToBarFile(TTool *T, TTool *, Integer, const QString &) override
        {
            std::exchange(Take, nullptr)(T);
            return false;
        }
    };
    for (const bool IsListFreed : {false, true})
        for (const bool IsPair : {false, true}) {
            SCOPED_TRACE(testing::Message() << IsListFreed << IsPair);
            TTakingHost Host;
            auto L = NewTools(&Host);
            L->AddTool(ttButton, "kept", -1, 0, 0);
            // Take frees either the whole list or just the offered tool, covering both ways the
            // host can take it.
            Host.Take = [&](TTool *T) {
                if (IsListFreed)
                    L.reset();
                else
                    delete T;
            };
            TTool *const A = L->AddTool(ttButton, "a", -1, 0, 0);
            // A plain pointer is kept because L may be reset during the call.
            TTools *const List = L.get();
            EXPECT_FALSE(IsPair
                             ? List->NewTool_Save_Show_MayDelete(A, List->AddTool(ttButton, "b", -1, 0, 0), QString())
                             : List->DoSaveToolToFile(A, 1, QString()));
            EXPECT_EQ(L == nullptr, IsListFreed);
            if (L) {
                // Only "kept" is left: the refused new tools are gone whether or not the host
                // freed them.
                EXPECT_EQ(L->Count(), 1);
            }
        }
}

TEST(ToolsHost, ReloadingItemsNamesTheOwnerForTheRead)
{
    TTestHost Host;
    auto L = NewTools(&Host);
    TTool *T = L->AddTool(ttButton, "owner", -1, 0, 0);
    // With no item list there is nothing to read, and the call still reports success.
    EXPECT_TRUE(T->ReloadItems()); // no list: nothing to read
    T->D.ListItems = L->NewItemsList("before", 1);
    T->D.ListItems->AddTool(ttButton, "old", -1, 0, 0);
    T->IsNeedRereadItems = true;
    // The reread clears its flag and asks the host to reload. It names the owner's own id "owner",
    // not the list's recorded parent id "before", and the old items are emptied.
    T->CheckRereadItems();
    EXPECT_FALSE(T->IsNeedRereadItems);
    EXPECT_EQ(Host.ReloadParentIds, QList<QByteArray>{"owner"});
    EXPECT_EQ(T->D.ListItems->ParentToolUniqId, "before");
    EXPECT_EQ(T->D.ListItems->Count(), 0);
}

// In designer mode the items are rebuilt from the parent bar's tool with the same id. The result
// is a new list tied to this list's host, holding "fresh" and not "stale".
TEST(ToolsHost, ItemsComeAgainFromTheParentBar)
{
    TTestHost Host;
    auto Parent = NewTools();
    TTool *Orig = Parent->AddTool(ttButton, "owner", -1, 0, 0);
    Orig->D.ListItems = Parent->NewItemsList("owner", 1);
    Orig->D.ListItems->AddTool(ttButton, "fresh", -1, 0, 0);
    Parent->AddTool(ttVerSeparator, "sep", -1, 0, 0);
    Host.Parent = Parent.get();
    auto L = NewTools(&Host);
    TTool *T = L->AddTool(ttButton, "owner", -1, 0, 0);
    T->D.ListItems = L->NewItemsList("owner", 1);
    T->D.ListItems->AddTool(ttButton, "stale", -1, 0, 0);
    T->IsNeedRereadItems = true;
    RibbonOptions().RibbonDesignerMode = true;
    T->CheckRereadItems();
    RibbonOptions().RibbonDesignerMode = false;
    ASSERT_NE(T->D.ListItems, Orig->D.ListItems);
    EXPECT_EQ(T->D.ListItems->Host, &Host);
    EXPECT_TRUE(T->D.ListItems->ToolByUniqIdStr("fresh"));
    EXPECT_FALSE(T->D.ListItems->ToolByUniqIdStr("stale"));
    EXPECT_FALSE(T->IsNeedRereadItems);
}

// In designer mode a new tool gets a copy in the parent bar. The copy goes after the parent's copy
// of the previous tool, or else before its copy of the next one, or nowhere if neither exists.
TEST(ToolsHost, DesignerCopiesNewToolsIntoTheParentBar)
{
    struct Case {
        const char *ParentIds; // the parent's tools
        Integer Own;           // index of the new tool in "a x b"
        const char *Expected;  // the parent's ids afterwards
    };
    const Case Cases[] = {
        {"a b", 1, "a x b"}, // after the copy of the tool before
        {"b", 1, "x b"},     // at the copy of the tool after
        {"q", 1, "q"},       // neither: nothing
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.ParentIds);
        TTestHost Host;
        auto Parent = NewTools();
        for (const QByteArray &Id : QByteArray(C.ParentIds).split(' '))
            Parent->AddTool(ttButton, Id, -1, 0, 0);
        Host.Parent = Parent.get();
        auto L = NewTools(&Host);
        for (const char *Id : {"a", "x", "b"})
            L->AddTool(ttButton, Id, -1, 0, 0);
        L->GetItem(C.Own)->D.ToolCaptionW = QStringLiteral("New");
        L->GetItem(C.Own)->CheckDuplicate_InsertTool_ToParent_ForDesigner(0);
        QByteArrayList Ids;
        for (Integer I = 0; I < Parent->Count(); ++I)
            Ids.append(Parent->GetItem(I)->D.UniqId);
        EXPECT_EQ(Ids.join(' '), QByteArray(C.Expected));
        // Where a copy was made, it carries the new tool's caption.
        if (TTool *Copy = Parent->ToolByUniqIdStr("x")) {
            EXPECT_EQ(Copy->D.ToolCaptionW, QStringLiteral("New"));
        }
    }
}

// Changes go only to the parent's tool with both the same id and the same type. Here that is the
// separator, while the button named "t" is left alone.
TEST(ToolsHost, DesignerChangesTheParentsCopy)
{
    TTestHost Host;
    auto Parent = NewTools();
    Parent->AddTool(ttButton, "t", -1, 0, 0); // a button of that id, but the change is to a separator
    TTool *Sep = Parent->AddTool(ttVerSeparator, "t", -1, 0, 0);
    Host.Parent = Parent.get();
    auto L = NewTools(&Host);
    TTool *T = L->AddTool(ttVerSeparator, "t", -1, 0, 0);
    T->D.ToolCaptionW = QStringLiteral("Changed");
    T->CheckDuplicate_ChangeTool_ToParent_ForDesigner();
    EXPECT_EQ(Sep->D.ToolCaptionW, QStringLiteral("Changed"));
    EXPECT_TRUE(Parent->GetItem(0)->D.ToolCaptionW.isEmpty());
}

// A group not marked continued is its own source. A continued group is matched through the host's
// Chain to the group of that id that is not itself continued. With an empty chain, it falls back
// to itself.
TEST(ToolsHost, ContinuedGroupFindsItsOrigin)
{
    TTestHost Host;
    auto Chain1 = NewTools();
    Chain1->AddTool(ttGroup, "g", -1, 0, 0)->D.IsGrpContinue = true;
    auto Chain2 = NewTools();
    TTool *Origin = Chain2->AddTool(ttGroup, "g", -1, 0, 0);
    Host.Chain = {Chain1.get(), Chain2.get()};
    auto L = NewTools(&Host);
    TTool *G = L->AddTool(ttGroup, "g", -1, 0, 0);
    EXPECT_EQ(G->GetFirstSrcTool(), G);
    G->D.IsGrpContinue = true;
    EXPECT_EQ(G->GetFirstSrcTool(), Origin);
    Host.Chain.clear();
    EXPECT_EQ(G->GetFirstSrcTool(), G);
}

// CheckLoadItems asks the host to read only on the first call. SkipLoadedItems resets that state,
// so the next check reads again.
TEST(ToolsHost, ListIsReadOnFirstUseOnly)
{
    struct TCountingHost : TTestHost {
        Integer Reads = 0;
        void ReadToolsFromFile(TBar *) override { ++Reads; }
    } Host;
    auto L = NewTools(&Host);
    L->CheckLoadItems();
    L->CheckLoadItems();
    EXPECT_EQ(Host.Reads, 1);
    L->SkipLoadedItems();
    L->CheckLoadItems();
    EXPECT_EQ(Host.Reads, 2);
}

} // namespace
