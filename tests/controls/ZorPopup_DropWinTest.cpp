// The drop window and drop list: the frame's pixels, the rounded regions, placing and showing, and how mouse,
// keys and focus reach the popup (a fake popup that records its calls).
#include "ZorPopup_DropWin.h"

#include "ZorSep.h"
#include "zorUtilsLib_Colors.h"

#include "FreedByHandler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the popup behind the drop window and drop list. Getters return the public fields
// each test sets, and every action the window or list asks of the popup is appended to Calls as a
// short text, so a test compares the whole sequence of requests with a vector of strings.
class FakePopup : public TListsPopupLink {
public:
    // The requests in the order they arrived; tests that run several cases clear it before each
    // case.
    std::vector<QString> Calls;
    TListsDescription *Lister = nullptr;
    bool ShowHidden = false, ActivateDropDown = false, LockAutoClose = false, InFocusing = false, MenuBar = false;
    const TCustomImageList *Images = nullptr;

    void Log(const QString &S) { Calls.push_back(S); }
    // Logged as item, open flag and other list index, with the bool printed as 1 or 0; a right
    // click on item 2 that opens list 1 gives "stack 2 1 1".
    void CheckChangeListStack(TDescribedListControl &, Integer ItemInd, bool IsOpen, Integer OtherListInd) override
    {
        Log(QString("stack %1 %2 %3").arg(ItemInd).arg(IsOpen).arg(OtherListInd));
    }
    bool GetIsInListsClosing() const override { return false; }
    TListsDescription *PopupLister() override { return Lister; }
    bool GetIsShowHidden() const override { return ShowHidden; }
    bool GetIsActivateDropDown() const override { return ActivateDropDown; }
    bool GetIsLockAutoClose() const override { return LockAutoClose; }
    bool IsInFocusing() const override { return InFocusing; }
    TColor GetListBorderColor() const override { return 0x404040; }
    const TCustomImageList *GetListImageList() const override { return Images; }
    void CloseLists(Integer, Integer, bool, bool, bool) override { Log("close all"); }
    void CloseNewestList() override { Log("close newest"); }
    void CloseDeeperList() override { Log("close deeper"); }
    void PostFocusNewestList() override { Log("focus newest"); }
    void SetPopupTimer(UINT ID, UINT Elapse) override { Log(QString("timer %1 %2").arg(ID).arg(Elapse)); }
    void DoItemChosen(TDescribedListControl &, Integer Item, Word Key, Integer FromRight) override
    {
        Log(QString("chosen %1 %2 %3").arg(Item).arg(Key).arg(FromRight));
    }
    // Logs nothing and runs OnKey instead, so a test can act from inside the key handling, for
    // example by deleting the window that is still processing the key.
    void PopupKeyDown(Word &, TShiftState) override
    {
        if (OnKey)
            OnKey();
    }
    // Empty by default, in which case PopupKeyDown does nothing.
    std::function<void()> OnKey;
    bool HasKeyDownAsAtMainMenu() const override { return MenuBar; }
    void KeyDownAsAtMainMenu(bool IsLeft) override { Log(QString("menu bar %1").arg(IsLeft ? "left" : "right")); }
};

// ---- The frame ----

TEST(DropWinFrame, BorderWithCutCornersAroundTheListColour)
{
    // Filled black first, so a pixel the frame left unpainted shows as black and fails the check
    // instead of passing by chance.
    QImage Image(20, 10, QImage::Format_ARGB32);
    Image.fill(Qt::black);
    TCanvas Canvas(&Image);
    TDropWinFrame F;
    F.BorderColor = 0x112233;
    F.IsPaintBorder = true;
    PaintDropWinFrame(Canvas, F);
    // The whole window is the border colour; the border only repaints it.
    for (const TPoint P : {TPoint{0, 0}, TPoint{10, 5}, TPoint{19, 9}, TPoint{2, 0}, TPoint{1, 1}})
        EXPECT_EQ(Canvas.Pixels(P.X, P.Y), 0x112233u) << P.X << "," << P.Y;
}

TEST(DropWinFrame, CaptionTabAndItsSmoothingPixels)
{
    QImage Image(120, 40, QImage::Format_ARGB32);
    TCanvas Canvas(&Image);
    TListDescription LD;
    LD.Cap = "Cap";
    LD.CapBrushColor = 0x00C000;
    LD.CapFontColor = clBlack;
    TDropWinFrame F;
    F.BorderColor = 0x800000;
    F.LD = &LD;
    PaintDropWinFrame(Canvas, F);

    // A second canvas with font height 0 recomputes the geometry the checks use: h is the caption
    // strip's height (text height plus one), and w is where the tab starts (the image width less
    // the caption with a trailing space, less 3).
    TCanvas Measure(&Image);
    Measure.Font.SetHeight(0);
    const Integer h = Measure.TextHeight("0") + 1;
    const Integer w = 120 - Measure.TextWidth("Cap ") - 3;
    // Ensures the slant's lower end at x = w - h - 2 lies right of the pixels sampled at x 0 to 5,
    // so the positions below do not overlap.
    ASSERT_GT(w - h - 2, 2);
    // Left of the tab the strip is white (no transparent colour); below it the list border colour.
    EXPECT_EQ(Canvas.Pixels(2, 2), clWhite);
    EXPECT_EQ(Canvas.Pixels(5, h + 3), 0x800000u);
    // The border line runs along the strip's bottom up to the slant.
    EXPECT_EQ(Canvas.Pixels(5, h - 1), 0x800000u);
    // Inside the tab, right of the text.
    EXPECT_EQ(Canvas.Pixels(118, h / 2), 0x00C000u);
    // Each entry is a pixel and its expected colour. The averaged colour and the 2:1 mix of tab
    // and border colours are the smoothing pixels along the tab's slant, two rows at each end; the
    // white ones are the cut corners.
    struct {
        TPoint P;
        TColor C;
    } Expect[] = {
        {{119, 0}, clWhite},
        {{0, h - 1}, clWhite},
        {{1, h - 1}, clWhite},
        {{0, h}, clWhite},
        {{118, 1}, 0x800000},
        {{1, h}, 0x800000},
        {{w - 3, 0}, AverageColors(0x00C000, 0x800000)},
        {{w - h - 2, h - 2}, AverageColors(0x00C000, 0x800000)},
        {{w - 3, 1}, MixColors(0x00C000, 0x800000, 2, 1)},
        {{w - h - 2, h - 1}, MixColors(0x00C000, 0x800000, 2, 1)},
        {{118, h}, 0x00C000},
    };
    // The streamed coordinates name the failing pixel in the test output.
    for (const auto &E : Expect)
        EXPECT_EQ(Canvas.Pixels(E.P.X, E.P.Y), E.C) << E.P.X << "," << E.P.Y;
}

// ---- The drop window ----

TEST(DropWin, RoundedRegionOfFourByFour)
{
    FakePopup Popup;
    TDropWin Win(nullptr, &Popup, 0);
    // A 50 by 30 window gets a mask of 51 by 31 with 4 by 4 corners, so the corner pixel (0,0) is
    // cut away and (1,1) is kept.
    Win.ShowFormInBounds(10, 10, 50, 30);
    EXPECT_EQ(Win.mask(), RoundRectRegion(0, 0, 51, 31, 4, 4));
    EXPECT_FALSE(Win.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(Win.mask().contains(QPoint(1, 1)));
}

// The two popup getters for one case, followed by the expected visibility and
// Qt::WA_ShowWithoutActivating attribute.
struct ShowCase {
    bool ShowHidden, Activate;
    bool Visible, WithoutActivating;
};

TEST(DropWin, ShowFormInBoundsPlacesAndShowsAsThePopupAsks)
{
    // Neither flag gives a window shown without activating; ActivateDropDown gives a shown,
    // activated window; ShowHidden leaves it hidden, still without activating.
    const ShowCase Cases[] = {{false, false, true, true}, {false, true, true, false}, {true, false, false, true}};
    // A fresh popup and window per case, so no attribute carries over from the previous case.
    for (const ShowCase &C : Cases) {
        FakePopup Popup;
        Popup.ShowHidden = C.ShowHidden;
        Popup.ActivateDropDown = C.Activate;
        TDropWin Win(nullptr, &Popup, 0);
        Win.ShowFormInBounds(30, 40, 80, 60);
        EXPECT_EQ(Win.isVisible(), C.Visible) << C.ShowHidden << C.Activate;
        EXPECT_EQ(Win.testAttribute(Qt::WA_ShowWithoutActivating), C.WithoutActivating);
        EXPECT_EQ(Win.size(), QSize(80, 60));
        EXPECT_TRUE(Win.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(Win.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST(DropWin, WithoutPopupItIsStillPlacedAndShown)
{
    // A null popup: placing and showing must still work.
    TDropWin Win(nullptr, nullptr, 0);
    Win.ShowFormInBounds(30, 40, 80, 60);
    EXPECT_TRUE(Win.isVisible());
    EXPECT_EQ(Win.size(), QSize(80, 60));
    // Called only to run the null-popup paths; the test asserts nothing about them.
    Win.AppDeactivated();
    QTest::keyClick(&Win, Qt::Key_Escape);
}

struct DeactivateCase {
    bool LockAutoClose, DownFormShowing, Closes;
};

TEST(DropWin, DeactivatingTheApplicationClosesTheListsUnlessKept)
{
    // Only when neither LockAutoClose nor the lister's IsInDownFormShowing is set does
    // deactivation ask for "close all"; either flag keeps the lists open.
    const DeactivateCase Cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const DeactivateCase &C : Cases) {
        TListsDescription Lister;
        FakePopup Popup;
        Popup.Lister = &Lister;
        Popup.LockAutoClose = C.LockAutoClose;
        Lister.IsInDownFormShowing = C.DownFormShowing;
        TDropWin Win(nullptr, &Popup, 0);
        Win.AppDeactivated();
        EXPECT_EQ(Popup.Calls, C.Closes ? std::vector<QString>{"close all"} : std::vector<QString>{});
    }
}

// The lists close once the deactivation lasted and no window of the application is active.
TEST(DropWin, ALastingDeactivationOfTheApplicationClosesTheLists)
{
    TListsDescription Lister;
    FakePopup Popup;
    Popup.Lister = &Lister;
    TDropWin Win(nullptr, &Popup, 0);
    // No active window, then the state change is emitted by hand, as the application would on
    // losing activation.
    QApplication::setActiveWindow(nullptr);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // The close is deferred: nothing is logged while the signal is being handled.
    EXPECT_TRUE(Popup.Calls.empty()) << "not inside the change";
    // Spins the event loop for up to 5 seconds until the deferred close has been requested.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Popup.Calls.empty(); }, 5000));
    EXPECT_EQ(Popup.Calls, std::vector<QString>{"close all"});
}

TEST(DropWin, EscapeClosesTheNewestList)
{
    FakePopup Popup;
    TDropWin Win(nullptr, &Popup, 0);
    Win.ShowFormInBounds(0, 0, 40, 40);
    // PopupKeyDown logs nothing here, so "close newest" comes from the window's own Escape
    // handling.
    QTest::keyClick(&Win, Qt::Key_Escape);
    EXPECT_EQ(Popup.Calls, std::vector<QString>{"close newest"});
}

// Each case installs a handler that deletes the window and then triggers it;
// ExpectEachHandlerMayFree builds a fresh, shown window per case with the factory below.
TEST(DropWin, AHandlerOrThePopupMayFreeTheWindow)
{
    FakePopup Popup;
    const TFreeCase<TDropWin> cases[] = {
        {"mouse down", [](TDropWin &w) { w.OnMouseDown = FreeMouseSender; },
         [](TDropWin *w) {
             // Sent straight to the widget, so the press is handled synchronously and carries an
             // explicit global position.
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(w->mapToGlobal(QPoint(20, 20))),
                               Qt::LeftButton, Qt::LeftButton, {});
             QApplication::sendEvent(w, &press);
         }},
        {"right press", [](TDropWin &w) { w.OnMouseDown = FreeMouseSender; },
         [](TDropWin *w) {
             // This click goes through the window handle, so processEvents is needed to deliver it
             // before the case ends.
             QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
             QCoreApplication::processEvents();
         }},
        // Qt's paint goes on with the widget after its paint event, so a drawing handler frees it only with
        // deleteLater; the window's own paint touches nothing after the handler.
        {"painting", [](TDropWin &w) { w.FOnDrawDropWin = [](TDropWin *s, TCanvas &) { delete s; }; },
         [](TDropWin *w) {
             // A paint event sent directly, so the drawing handler runs inside sendEvent.
             QPaintEvent paint(w->rect());
             QApplication::sendEvent(w, &paint);
         }},
        {"the popup on Escape", [&](TDropWin &w) { Popup.OnKey = [&w] { delete &w; }; },
         [](TDropWin *w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    ExpectEachHandlerMayFree<TDropWin>(
        cases,
        [&] {
            auto *w = new TDropWin(nullptr, &Popup, 0);
            w->ShowFormInBounds(100, 100, 60, 60);
            return w;
        },
        [] {});
    // Even in the Escape case the window asked nothing of the popup after the hook deleted it.
    EXPECT_EQ(std::count(Popup.Calls.begin(), Popup.Calls.end(), QStringLiteral("close newest")), 0)
        << "nothing asked of the popup for a window that is gone";
}

TEST(DropWin, TransparentColourCutsTheCaptionStripOut)
{
    TListsDescription Lister;
    // One list captioned "Tab" with a yellow caption brush, so the window draws a caption strip.
    Lister.Lists.resize(1);
    Lister.Lists[0].Cap = "Tab";
    Lister.Lists[0].CapBrushColor = clYellow;
    FakePopup Popup;
    Popup.Lister = &Lister;
    TDropWin Win(nullptr, &Popup, 0);
    Win.ShowFormInBounds(0, 0, 100, 50);
    // Before a transparent colour is set, the strip left of the tab belongs to the mask.
    EXPECT_TRUE(Win.mask().contains(QPoint(5, 2)));
    Win.SetTransparentColor(clFuchsia);
    // Once set, that part of the strip is cut out, while the tab at the right end and the list
    // body stay.
    EXPECT_FALSE(Win.mask().contains(QPoint(5, 2)));
    EXPECT_TRUE(Win.mask().contains(QPoint(95, 2)));
    EXPECT_TRUE(Win.mask().contains(QPoint(50, 40)));
}

// ---- The drop list ----

class DropListTest : public ::testing::Test {
protected:
    // Declared before list, so list is destroyed first while it still points at lister and popup.
    TListsDescription lister;
    FakePopup popup;
    TDropList list;

    // Five items of 16 pixels; item 1 disabled, item 2 opens list 1 on the right button, item 3 has sub-list 1.
    void SetUp() override
    {
        // List 1 is only the index that items 2 and 3 point to; it has no items of its own.
        lister.Lists.resize(2);
        for (Integer I = 0; I < 5; ++I) {
            TItemDescription ID;
            ID.LeftT = QString("item %1").arg(I);
            ID.StyleInd = -1;
            lister.Lists[0].ItemDescs.push_back(ID);
        }
        // Each Item call returns a reference into lister's item vector, so these settings change
        // the list's own items.
        Item(1).Flags.Include(ifDisabled);
        Item(2).RightMouseListInd = 1;
        Item(3).FOtherListInd = 1;
        popup.Lister = &lister;
        list.SetStyle(lbOwnerDrawFixed);
        list.SetBorderStyle(bsNone);
        list.SetItemHeight(16);
        list.PLister = &lister;
        list.ListInd = 0;
        list.FPopup = &popup;
        list.SetItemsCount(5);
        list.resize(100, 80);
        list.show();
        // The list is the only entry in the stack; KeysDriveTheListStack rebuilds the stack for
        // each case.
        lister.FListStack.push_back({0, -1, nullptr, nullptr, &list});
    }
    TItemDescription &Item(Integer I) { return lister.Lists[0].ItemDescs[size_t(I)]; }
    static QPoint Row(Integer I, Integer X = 20) { return {X, I * 16 + 8}; }
};

TEST_F(DropListTest, RoundedRegionOfTwoByTwoUnlessLocked)
{
    // A 100 by 80 list gets a 101 by 81 mask with 2 by 2 corners; after IsLockRoundCorners is set,
    // the next resize clears the mask.
    EXPECT_EQ(list.mask(), RoundRectRegion(0, 0, 101, 81, 2, 2));
    list.IsLockRoundCorners = true;
    list.resize(90, 80);
    EXPECT_TRUE(list.mask().isEmpty());
}

TEST_F(DropListTest, RightClickOpensTheRightMouseListAndTheReleaseChoosesNothing)
{
    std::vector<Integer> Entered;
    list.OnEnterItem = [&](QObject *, Integer I, Word, Integer) { Entered.push_back(I); };
    QTest::mouseClick(&list, Qt::RightButton, {}, Row(2));
    // A single stack request opens list 1 for item 2; OnEnterItem never fires, and
    // IsSkipLeftMouseUp stays set for the next left release.
    EXPECT_EQ(popup.Calls, std::vector<QString>{"stack 2 1 1"});
    EXPECT_TRUE(Entered.empty());
    EXPECT_TRUE(list.IsSkipLeftMouseUp);
}

TEST_F(DropListTest, LeftPressOnNoEnabledItemClosesTheListsAfterThisOne)
{
    // Row 1 is disabled and row 4 is a plain enabled item. The disabled row's first request is
    // "stack -1 0 -1"; pressing and releasing on row 4 asks nothing of the popup.
    for (const Integer Row : {1, 4}) {
        popup.Calls.clear();
        QTest::mousePress(&list, Qt::LeftButton, {}, DropListTest::Row(Row));
        QTest::mouseRelease(&list, Qt::LeftButton, {}, DropListTest::Row(Row));
        const bool None = Row == 1;
        EXPECT_EQ(popup.Calls.empty(), !None) << Row;
        if (None) {
            EXPECT_EQ(popup.Calls.front(), "stack -1 0 -1");
        }
    }
}

struct HoverCase {
    const char *Name;
    Integer StyleInd;
    Integer X;
    bool Disabled;
    std::vector<QString> Timers;
};

TEST_F(DropListTest, HoverSetsTheTimerTheItemsStyleAsks)
{
    // Style 0 opens the other list from a right field 20 pixels wide; style 1 is a default style.
    // With the list 100 wide, x 85 falls in the last 20 pixels and x 10 does not.
    TListItemStyle ByRight;
    ByRight.OtherList_IsOpen_ByClickOrMove_OnRightField = true;
    ByRight.RightField_Width = 20;
    lister.Styles = {ByRight, TListItemStyle()};
    // Expected timer requests, each with a 300 ms delay: ID 2 over the split item's left part and
    // ID 1 in the other enabled cases. A disabled item sets no timer.
    const HoverCase Cases[] = {
        {"split item, left part", 0, 10, false, {"timer 2 300"}},
        {"split item, right field", 0, 85, false, {"timer 1 300"}},
        {"plain style", 1, 10, false, {"timer 1 300"}},
        {"no style", -1, 10, false, {"timer 1 300"}},
        {"disabled", 0, 85, true, {}},
    };
    for (const HoverCase &C : Cases) {
        Item(0).StyleInd = C.StyleInd;
        Item(0).Flags = C.Disabled ? TItemFlags{ifDisabled} : TItemFlags{};
        // Reset so the first call in each case counts as a new hover.
        lister.MouseMove_ItemIndex = -1;
        popup.Calls.clear();
        list.AfterMouseMove(0, &Item(0), C.X, 8);
        std::vector<QString> Timers;
        for (const QString &S : popup.Calls)
            if (S.startsWith("timer"))
                Timers.push_back(S);
        EXPECT_EQ(Timers, C.Timers) << C.Name;
        // Hovering the same place again sets nothing new.
        popup.Calls.clear();
        // The same item and position again; this relies on the first call having recorded the
        // hovered item.
        list.AfterMouseMove(0, &Item(0), C.X, 8);
        EXPECT_TRUE(popup.Calls.empty()) << C.Name;
    }
}

struct KeyCase {
    const char *Name;
    bool SubList; // the list is the second in the stack
    bool MenuBar;
    Integer Current;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    std::vector<QString> Calls;
};

TEST_F(DropListTest, KeysDriveTheListStack)
{
    // Set for every case; the context-key cases on item 4, a plain item, expect an item-chosen
    // request.
    lister.Lists[0].IsContextMenuOnAllItems = true;
    // Stands for the other stack entry in the SubList cases; it is inserted in front, leaving the
    // tested list second.
    TDropList Other;
    const KeyCase Cases[] = {
        {"escape", false, false, 0, Qt::Key_Escape, {}, {"close newest"}},
        {"left in the main list goes to the menu bar", false, true, 0, Qt::Key_Left, {}, {"menu bar left"}},
        {"left in a sub-list closes it", true, true, 0, Qt::Key_Left, {}, {"close deeper"}},
        {"left in the main list without a menu bar", false, false, 0, Qt::Key_Left, {}, {"close deeper"}},
        {"modified left always tries the menu bar", true, true, 0, Qt::Key_Left, Qt::ShiftModifier, {"menu bar left"}},
        {"right on a sub-list opener opens it", false, true, 3, Qt::Key_Right, {}, {"stack 3 1 -1"}},
        {"right on a plain item goes to the menu bar", false, true, 0, Qt::Key_Right, {}, {"menu bar right"}},
        {"right on a plain item of a sub-list", true, true, 0, Qt::Key_Right, {}, {"stack 0 1 -1"}},
        {"context key on a right-mouse opener", false, false, 2, Qt::Key_Menu, {}, {"stack 2 1 1"}},
        {"context key enters the item by the right button", false, false, 4, Qt::Key_Menu, {}, {"chosen 4 2 0"}},
        {"shift F10 as the context key", false, false, 4, Qt::Key_F10, Qt::ShiftModifier, {"chosen 4 2 0"}},
    };
    for (const KeyCase &C : Cases) {
        // Rebuilt per case, so the sub-list entry of one case does not leak into the next.
        lister.FListStack = {{0, -1, nullptr, nullptr, &list}};
        if (C.SubList)
            lister.FListStack.insert(lister.FListStack.begin(), {1, -1, nullptr, nullptr, &Other});
        popup.MenuBar = C.MenuBar;
        // Sets the current item the key acts on, such as item 3, which has sub-list 1.
        list.SetItemIndex(C.Current);
        popup.Calls.clear();
        QTest::keyClick(&list, C.Key, C.Modifiers);
        EXPECT_EQ(popup.Calls, C.Calls) << C.Name;
    }
}

TEST_F(DropListTest, FocusAsksThePopupToFocusTheNewestListUnlessItIsFocusing)
{
    for (const bool InFocusing : {false, true}) {
        popup.InFocusing = InFocusing;
        popup.Calls.clear();
        // Focus is cleared first, then FocusIn is sent directly; "focus newest" is requested only
        // when the popup is not already focusing.
        list.clearFocus();
        QFocusEvent In(QEvent::FocusIn);
        QCoreApplication::sendEvent(&list, &In);
        EXPECT_EQ(popup.Calls.empty(), InFocusing);
    }
}

TEST_F(DropListTest, ImagesOnlyBeforeTheItemsTheImageListHas)
{
    // Three red 8 by 8 images for five items, so only rows 0 to 2 get an image.
    TCustomImageList Images(8, 8);
    QImage Red(8, 8, QImage::Format_ARGB32);
    Red.fill(Qt::red);
    for (Integer I = 0; I < 3; ++I)
        Images.Add(Red);
    popup.Images = &Images;
    // Paints straight into Surface() without a paint event; the pixel at (2, row*16+2) falls
    // inside each row's image area.
    list.PaintClient();
    for (Integer I = 0; I < 5; ++I)
        EXPECT_EQ(list.Surface().pixel(2, I * 16 + 2) == QColor(Qt::red).rgb(), I < 3) << I;
}

} // namespace
