// Popup lists: the kill-focus watch, the choice and accelerator rules, and a popup shown offscreen over a lister
// with a sub-list, driven by clicks, keys and focus changes.
#include "ZorPopup.h"
#include "FreedByHandler.h"

#include "WinKeys.h"
#include "zorDragForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- The kill-focus watch ----

struct HookCall {
    // The object the watch was registered for.
    QObject *Object;
    // The widget that lost focus, taken from the message's hwnd. RecordB leaves it null.
    QWidget *Lost;
    // The widget that received focus, taken from wParam. It is null when focus left the
    // application.
    QWidget *Gained;
    // The defaulted comparison lets whole vectors of calls be compared with EXPECT_EQ.
    bool operator==(const HookCall &) const = default;
};
// Shared log for the free-function procedures, which have no other place to write. SetUp clears it
// before each test.
std::vector<HookCall> HookCalls;

// RecordA logs both widgets. RecordB logs only the gained one, so each entry shows which procedure
// ran.
void RecordA(QObject *O, PCWPStruct Msg) { HookCalls.push_back({O, Msg->hwnd, Msg->wParam}); }
void RecordB(QObject *O, PCWPStruct Msg) { HookCalls.push_back({O, nullptr, Msg->wParam}); }
// Removes every watch of its object while the others are being called.
void RemoveSelf(QObject *O, PCWPStruct)
{
    // An entry with both widgets null marks that RemoveSelf ran.
    HookCalls.push_back({O, nullptr, nullptr});
    RemoveHookForFocus(O);
    RemoveHookForFocus(O);
}

// Lost and Gained are never shown. They serve only as the pointers carried by a simulated focus
// change.
class FocusHook : public ::testing::Test {
protected:
    QObject A, B, C;
    QWidget Lost, Gained;
    void SetUp() override { HookCalls.clear(); }
    void TearDown() override
    {
        // Watches are global. Each removal takes one watch, so up to three removals per object
        // clear what a test left behind.
        for (QObject *O : {&A, &B, &C})
            for (int i = 0; i < 3; ++i)
                RemoveHookForFocus(O);
    }
    // Emits QApplication::focusChanged by hand, with no real focus move, to drive the watch.
    void LoseFocus(QWidget *Old, QWidget *Now) { emit qApp->focusChanged(Old, Now); }
};

// Calls come newest watch first. The second B/RecordA pair is ignored and does not move B's watch
// forward, because B still runs between A's two procedures.
TEST_F(FocusHook, NewestWatchHearsFirstAndAPairIsKeptOnce)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&B, RecordA);
    AddHookForFocus(&A, RecordB); // an object may watch with several procedures
    AddHookForFocus(&B, RecordA); // already there
    LoseFocus(&Lost, &Gained);
    const std::vector<HookCall> Expected{{&A, nullptr, &Gained}, {&B, &Lost, &Gained}, {&A, &Lost, &Gained}};
    EXPECT_EQ(HookCalls, Expected);
}

// A change whose old widget is null is not a loss and reaches no watch. A change to null is a loss
// and is reported.
TEST_F(FocusHook, OnlyAFocusLossIsReported)
{
    AddHookForFocus(&A, RecordA);
    LoseFocus(nullptr, &Gained);
    EXPECT_TRUE(HookCalls.empty());
    LoseFocus(&Lost, nullptr); // the focus left the application
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, &Lost, nullptr}}));
}

// The object's two watches were added RecordA then RecordB. After one removal only RecordB
// answers, so removal takes the earliest added.
TEST_F(FocusHook, RemovingTakesTheFirstWatchOfTheObject)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&A, RecordB);
    RemoveHookForFocus(&A);
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, nullptr, &Gained}}));
}

// Order is C, B, A, newest first. B removes its own watches in the middle of the call and A is
// still reached. On the next loss B is gone.
TEST_F(FocusHook, AWatcherThatRemovesWatchesStillLetsTheOthersHearThisLoss)
{
    AddHookForFocus(&A, RecordA);
    AddHookForFocus(&B, RemoveSelf);
    AddHookForFocus(&C, RecordA);
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&C, &Lost, &Gained}, {&B, nullptr, nullptr}, {&A, &Lost, &Gained}}));
    HookCalls.clear();
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&C, &Lost, &Gained}, {&A, &Lost, &Gained}}));
}

// The watch of a destroyed object is not called. Only A's entry appears.
TEST_F(FocusHook, AFreedObjectIsSkipped)
{
    auto Gone = std::make_unique<QObject>();
    AddHookForFocus(Gone.get(), RecordA);
    AddHookForFocus(&A, RecordA);
    Gone.reset();
    LoseFocus(&Lost, &Gained);
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, &Lost, &Gained}}));
}

// The watch is added after First has focus, so only the move to Second is logged. The check
// follows setFocus with no event processing in between.
TEST_F(FocusHook, HearsARealFocusChange)
{
    QWidget Window;
    auto *First = new QLineEdit(&Window);
    auto *Second = new QLineEdit(&Window);
    Second->move(0, 30);
    Window.show();
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    First->setFocus();
    AddHookForFocus(&A, RecordA);
    Second->setFocus();
    EXPECT_EQ(HookCalls, (std::vector<HookCall>{{&A, First, Second}}));
}

// ---- Choosing and accelerators ----

TEST(PopupChoice, WhatEnteringAnItemDoes)
{
    // E is 0 for an enabled item, 1 for a disabled one and 2 for one disabled except for its
    // buttons. Open tells whether the item's sub-list is already shown.
    struct Case {
        Integer E;
        bool Split, InRight, HasSub, Open;
        TItemChoice Expected;
    } Cases[] = {
        {0, false, false, false, false, icChoose},     // a plain item
        {0, false, false, true, false, icOpenSubList}, // an item with a sub-list opens it
        {0, false, false, true, true, icNothing},      // ... and leaves it open
        {0, true, false, true, false, icChoose},       // a split item left of its right field
        {0, true, true, true, false, icOpenSubList},   // ... and inside it
        {0, true, true, false, false, icNothing},      // a split item without sub-list, in its right field
        {1, false, false, true, false, icCloseDeeper}, // disabled: only the deeper lists close
        {1, false, false, false, false, icCloseDeeper},
        {2, false, false, true, false, icOpenSubList}, // disabled but its buttons: its sub-list still opens
        {2, false, false, true, true, icCloseDeeper},
    };
    // On a failure the streamed flags name the case.
    for (const Case &C : Cases)
        EXPECT_EQ(DecideItemChoice(C.E, C.Split, C.InRight, C.HasSub, C.Open), C.Expected)
            << C.E << C.Split << C.InRight << C.HasSub << C.Open;
}

// Every item is marked ifLeftAccel. Letters clash without regard to case, so "&other" yields to
// "&Open". In these cases the last single "&" gives the letter, and "&&" stays a literal
// ampersand. A moved mark goes before a whole surrogate pair, or before a letter together with its
// combining mark.
TEST(PopupAccelerators, ALaterItemWithATakenLetterMovesToItsFirstFreeCharacter)
{
    struct Case {
        std::vector<QString> Texts, Expected;
    } Cases[] = {
        {{"&Open", "&other", "&Save"}, {"&Open", "o&ther", "&Save"}},
        {{"&Ab", "&Ba", "&ab"}, {"&Ab", "&Ba", "ab"}}, // no free character left
        {{"&a&&b", "x &A&&b"}, {"&a&&b", "&x A&&b"}},  // "&" and spaces are never chosen
        {{"No accel", "&No"}, {"No accel", "&No"}},    // items without a marked letter take none
        // The other marks of a moved item go, so that its one "&" stays a mark and its character the accelerator.
        {{"&Copy", "&ab&c"}, {"&Copy", "&abc"}},
        {{"&Open", "&\u00D6&o"}, {"&Open", "&\u00D6o"}},
        {{"&a", "&c", "&ab&c"}, {"&a", "&c", "a&bc"}},
        {{"&a", "&b", "&ab&&b"}, {"&a", "&b", "ab&&b"}},
        // Whole characters: a pair of surrogates, a letter with its combining mark.
        {{"&\U0001F600a", "&\U0001F600b"}, {"&\U0001F600a", "\U0001F600&b"}},
        {{"&e\u0301x", "&e\u0301y", "&E\u0301z"}, {"&e\u0301x", "e\u0301&y", "E\u0301&z"}},
    };
    // Each case builds a fresh list description, so letters taken in one case do not affect the
    // next.
    for (const Case &C : Cases) {
        TListDescription LD;
        for (const QString &T : C.Texts) {
            TItemDescription ID;
            ID.LeftT = T;
            ID.Flags.Include(ifLeftAccel);
            LD.ItemDescs.push_back(ID);
        }
        // Rewrites each LeftT in place. The loop below reads the new texts back in item order.
        AssignListAccelerators(LD);
        std::vector<QString> Got;
        for (const TItemDescription &ID : LD.ItemDescs)
            Got.push_back(ID.LeftT);
        EXPECT_EQ(Got, C.Expected) << C.Texts.front().toStdString();
    }
}

// With only ifRightAccel set, the right texts take part. The second G is taken, so "&Get" moves
// its mark to "e".
TEST(PopupAccelerators, TheRightTextCountsWhenTheLeftOneHasNoAccelerator)
{
    TListDescription LD;
    for (const QString &T : {QString("&Go"), QString("&Get")}) {
        TItemDescription ID;
        ID.RightT = T;
        ID.Flags.Include(ifRightAccel);
        LD.ItemDescs.push_back(ID);
    }
    AssignListAccelerators(LD);
    EXPECT_EQ(LD.ItemDescs[1].RightT, "G&et");
}

// ---- A popup over a lister: list 0 "One", "Two" (sub-list 1), "Three" (disabled); list 1 "A", "B" ----

class PopupLists : public ::testing::Test {
protected:
    // The shown host window the popup belongs to. Its shown state is what lets the popup's windows
    // appear.
    QWidget Host;
    TListsDescription Lister;
    // A QPointer, so it turns null when the popup is deleted anywhere, including from inside its
    // own handlers.
    QPointer<TZorPopup> Popup;
    // Records "close" and "enter <list> <item>" in the order the popup reports them.
    std::vector<QString> Log;

    void SetUp() override
    {
        Host.setGeometry(100, 100, 300, 200);
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
        // Both lists must exist before AddItem indexes into them.
        Lister.Lists.resize(2);
        AddItem(0, "One");
        // Makes list 1 the sub-list of item "Two".
        AddItem(0, "Two").FOtherListInd = 1;
        AddItem(0, "Three").Flags.Include(ifDisabled);
        AddItem(1, "A");
        AddItem(1, "B");
        Popup = new TZorPopup(&Host, &Lister);
        Popup->OnListClose = [this](QObject *) { Log.push_back("close"); };
        // Reads the chosen list and item from the popup's state at the moment the enter notice
        // fires.
        Popup->OnListEnterItem = [this](QObject *) {
            Log.push_back(
                QString("enter %1 %2").arg(Popup->State().ChoosedListIndex).arg(Popup->State().ChoosedItemIndex));
        };
    }
    void TearDown() override
    {
        // Deleting a popup that is already gone is harmless, since a null QPointer yields nullptr.
        delete Popup;
        // A choice fades its item out in a window of its own: let it end before the next test.
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                const QWidgetList Windows = QApplication::topLevelWidgets();
                return std::none_of(Windows.begin(), Windows.end(),
                                    [](QWidget *W) { return dynamic_cast<TAniWindow *>(W); });
            },
            5000));
    }

    // The returned reference points into the vector. It stays valid only until the next push_back
    // to the same list, so callers use it at once.
    TItemDescription &AddItem(Integer List, const QString &Text)
    {
        TItemDescription ID;
        ID.LeftT = Text;
        auto &Items = Lister.Lists[size_t(List)].ItemDescs;
        Items.push_back(ID);
        return Items.back();
    }
    // Anchor rectangle from (120,140) to (200,160). The main list's form opens at its bottom-left
    // corner, (120,160).
    bool Show() { return Popup->ShowPopup({120, 140, 200, 160}, false, true); }
    // One entry per open list, with the main list at position 0.
    Integer StackSize() const { return Integer(Lister.FListStack.size()); }
    // Null if the entry's widget is not a TDropList.
    TDropList *ListAt(Integer Pos) { return dynamic_cast<TDropList *>(Lister.FListStack.at(size_t(Pos)).List.data()); }
    QWidget *FormAt(Integer Pos) { return Lister.FListStack.at(size_t(Pos)).TheForm; }
    void ClickItem(Integer Pos, Integer Item)
    {
        TDropList *L = ListAt(Pos);
        // Clicks the centre of the item's rectangle, which is in the list's own coordinates.
        QTest::mouseClick(L, Qt::LeftButton, {}, L->ItemRect(Item).toQRect().center());
    }
    static bool WaitFor(const std::function<bool()> &Done) { return QTest::qWaitFor(Done, 5000); }
    // The window system gave the newest list's window the activation it asked for.
    bool WaitActivated()
    {
        return WaitFor([this] { return QGuiApplication::focusWindow() == FormAt(StackSize() - 1)->windowHandle(); });
    }
    bool WaitClosed()
    {
        return WaitFor([this] { return StackSize() == 0; });
    }
};

// The list sits one pixel inside its form on every side, leaving room for the border. The lister's
// Popup link points back to this popup.
TEST_F(PopupLists, TheMainListOpensBelowTheAnchorWithTheListsItems)
{
    ASSERT_TRUE(Show());
    ASSERT_EQ(StackSize(), 1);
    QWidget *Form = FormAt(0);
    ASSERT_TRUE(Form && Form->isVisible());
    EXPECT_EQ(Form->geometry().topLeft(), QPoint(120, 160));
    EXPECT_EQ(ListAt(0)->Count(), 3);
    EXPECT_EQ(ListAt(0)->geometry(), QRect(1, 1, Form->width() - 2, Form->height() - 2));
    EXPECT_EQ(Lister.Popup, Popup.data());
}

// Lists that the popup's own-control handler gives the lister take their accelerators as the first ones did.
TEST_F(PopupLists, ListsGivenByTheOwnControlHandlerTakeDistinctAccelerators)
{
    // The own-control handler replaces the lister's lists with one that wants accelerators. The
    // popup assigns accelerators to the new list, so "&Cut" yields to "&Copy".
    Lister.Lists[0].OnCreateSelfForm = [this](QObject *, Integer, QObject *, QWidget *&) {
        Lister.Lists = TListDescriptions(1);
        Lister.Lists[0].IsWantAccelChar = true;
        for (const char *T : {"&Copy", "&Cut"})
            AddItem(0, T).Flags.Include(ifLeftAccel);
    };
    ASSERT_TRUE(Show());
    EXPECT_EQ(Lister.Lists[0].ItemDescs[1].LeftT, "C&ut");
    Popup->CloseLists_Immediate();
}

TEST_F(PopupLists, ClickingTheItemWithASubListOpensItBesideAndASecondClickChangesNothing)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    const QPointer<QWidget> Sub = FormAt(1);
    // The opener item's rectangle in screen coordinates, found by offsetting it by the list's
    // screen origin.
    const QRect Item = ListAt(0)->ItemRect(1).toQRect().translated(ListAt(0)->mapToGlobal(QPoint()));
    // One pixel over the item's right edge.
    EXPECT_EQ(Sub->x(), Item.right());
    EXPECT_EQ(Sub->y(), Item.top());
    // The sub-list's stack entry records item 1 as the one that opened it.
    EXPECT_EQ(Lister.FListStack[1].PrevList_ItemInd, 1);
    // A second click on the opener keeps the same sub-list form and reports neither close nor
    // enter.
    ClickItem(0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(StackSize(), 2);
    EXPECT_EQ(FormAt(1), Sub.data());
    EXPECT_TRUE(Log.empty());
}

// The close notice comes before the enter notice. After the choice the popup has no message
// window, and both forms are destroyed later, which the QPointers show.
TEST_F(PopupLists, AChoiceInTheSubListReportsItsListAndItemAndClosesEverything)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    const QPointer<QWidget> Main = FormAt(0), Sub = FormAt(1);
    ClickItem(1, 1);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Log, (std::vector<QString>{"close", "enter 1 1"}));
    EXPECT_TRUE(Popup->State().IsProcessed_PopupClose);
    EXPECT_EQ(Popup->MessageWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return !Main && !Sub; }));
}

// A choice by the right button or by the context-menu key is a context-menu choice; one by the left button is not.
TEST_F(PopupLists, TheRightButtonAndTheContextKeyMakeAContextMenuChoice)
{
    // Each case chooses item 0 on a freshly shown popup, so one popup serves all three choices in
    // turn.
    struct Case {
        const char *Name;
        std::function<void(TDropList *)> Choose;
        bool AsContextMenu;
    };
    const auto Click = [](Qt::MouseButton Button) {
        return [Button](TDropList *L) { QTest::mouseClick(L, Button, {}, L->ItemRect(0).toQRect().center()); };
    };
    const Case Cases[] = {
        {"left button", Click(Qt::LeftButton), false},
        {"right button", Click(Qt::RightButton), true},
        {"context key", [](TDropList *L) { QTest::keyClick(L, Qt::Key_Menu); }, true},
    };
    // Lets the right button and the context key choose any item.
    Lister.Lists[0].IsContextMenuOnAllItems = true;
    for (const Case &C : Cases) {
        Log.clear();
        ASSERT_TRUE(Show()) << C.Name;
        ListAt(0)->SetItemIndex(0);
        C.Choose(ListAt(0));
        ASSERT_TRUE(WaitClosed()) << C.Name;
        EXPECT_EQ(Log, (std::vector<QString>{"close", "enter 0 0"})) << C.Name;
        EXPECT_EQ(Popup->State().IsItemChoosedAsContextMenu, C.AsContextMenu) << C.Name;
    }
}

// With the sub-list open, a click on the disabled "Three" closes only the sub-list and reports
// nothing.
TEST_F(PopupLists, ClickingADisabledItemClosesOnlyTheDeeperLists)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    ClickItem(0, 2);
    EXPECT_TRUE(WaitFor([this] { return StackSize() == 1; }));
    EXPECT_TRUE(Log.empty());
}

// The first Escape closes only the sub-list. The second closes the rest with a close notice but no
// choice, leaving both indices at -1, and fires OnCloseOrFree.
TEST_F(PopupLists, EscapeClosesTheSubListThenEverythingWithoutAChoice)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    QTest::keyClick(ListAt(1), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([this] { return StackSize() == 1; }));
    EXPECT_TRUE(Log.empty());
    bool FreedNotice = false;
    Popup->OnCloseOrFree = [&](QObject *) { FreedNotice = true; };
    QTest::keyClick(ListAt(0), Qt::Key_Escape);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Log, std::vector<QString>{"close"});
    EXPECT_EQ(Popup->State().ChoosedListIndex, -1);
    EXPECT_EQ(Popup->State().ChoosedItemIndex, -1);
    EXPECT_TRUE(FreedNotice);
}

// Enter on "Two" opens its sub-list before the key call returns. Enter in the sub-list then
// chooses list 1, item 0.
TEST_F(PopupLists, EnterOnTheItemWithASubListOpensItAndEnterThereChooses)
{
    ASSERT_TRUE(Show());
    ListAt(0)->SetItemIndex(1);
    QTest::keyClick(ListAt(0), Qt::Key_Return);
    ASSERT_EQ(StackSize(), 2);
    ListAt(1)->SetItemIndex(0);
    QTest::keyClick(ListAt(1), Qt::Key_Return);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Log, (std::vector<QString>{"close", "enter 1 0"}));
}

// The pointer moves to a new point inside item 1. The sub-list is not open right after, and opens
// only once the wait has passed.
TEST_F(PopupLists, HoveringAnItemOpensItsSubListAfterThePause)
{
    ASSERT_TRUE(Show());
    TDropList *L = ListAt(0);
    const QPoint P = L->ItemRect(1).toQRect().center();
    auto Move = [L](QPoint At) {
        QMouseEvent E(QEvent::MouseMove, At, L->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(L, &E);
    };
    Move(P - QPoint(0, 2));
    Move(P);
    EXPECT_EQ(StackSize(), 1);
    EXPECT_TRUE(WaitFor([this] { return StackSize() == 2; }));
}

// Focus leaves the sub-list for a new child of the main list's form, so only the sub-list closes.
TEST_F(PopupLists, FocusMovingIntoADropWindowsChildClosesOnlyTheSubLists)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    auto *Inner = new QWidget(FormAt(0));
    emit qApp->focusChanged(ListAt(1), Inner);
    EXPECT_TRUE(WaitFor([this] { return StackSize() == 1; }));
    EXPECT_TRUE(Log.empty());
}

// The locked pass leaves the list open. A single "close" is logged over both passes, from the
// unlocked one.
TEST_F(PopupLists, FocusLeavingTheListsClosesThemUnlessLocked)
{
    QLineEdit Outside(&Host);
    for (const bool Locked : {true, false}) {
        ASSERT_TRUE(Show());
        ASSERT_TRUE(WaitActivated());
        Popup->IsLockAutoClose = Locked;
        emit qApp->focusChanged(ListAt(0), &Outside);
        QCoreApplication::processEvents();
        EXPECT_EQ(StackSize(), Locked ? 1 : 0) << Locked;
    }
    EXPECT_EQ(Log, std::vector<QString>{"close"});
}

// Lists shown right after others closed ask for the activation while the window system's focus is still on the
// window that went: a window manager hands it to the owner's form on its way to the new list's window.
TEST_F(PopupLists, TheOwnersFormTakingTheFocusBeforeANewListHasItLeavesTheListOpen)
{
    // A focus loss before the new list's window has been activated leaves it open. Once activated,
    // the same loss closes it.
    QLineEdit Outside(&Host);
    ASSERT_TRUE(Show());
    ASSERT_TRUE(WaitActivated());
    Popup->CloseLists_Immediate();
    ASSERT_TRUE(Show());
    emit qApp->focusChanged(ListAt(0), &Outside);
    QCoreApplication::processEvents();
    EXPECT_EQ(StackSize(), 1);
    ASSERT_TRUE(WaitActivated());
    emit qApp->focusChanged(ListAt(0), &Outside);
    EXPECT_TRUE(WaitClosed()) << "once the list has the activation, the focus leaving it closes it";
}

// A choice takes the popup's message object along; lists it shows again still close.
TEST_F(PopupLists, APopupShownAgainAfterAChoiceStillCloses)
{
    QLineEdit Outside(&Host);
    const struct {
        const char *name;
        std::function<void()> close;
    } Cases[] = {
        {"Escape", [this] { QTest::keyClick(ListAt(0), Qt::Key_Escape); }},
        {"Enter", [this] { QTest::keyClick(ListAt(0), Qt::Key_Return); }},
        {"a focus loss", [&] { emit qApp->focusChanged(ListAt(0), &Outside); }},
    };
    // Every pass first completes a choice, then shows again and waits for activation before
    // closing by the case's route.
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.name);
        ASSERT_TRUE(Show());
        ClickItem(0, 0);
        ASSERT_TRUE(WaitClosed());
        ASSERT_TRUE(Show());
        ASSERT_TRUE(WaitActivated());
        ListAt(0)->SetItemIndex(0);
        C.close();
        EXPECT_TRUE(WaitClosed());
    }
}

// A focus loss followed at once by the application's deactivation yields a single close notice.
TEST_F(PopupLists, AFocusLossAndTheApplicationsDeactivationCloseOnce)
{
    QLineEdit Outside(&Host);
    ASSERT_TRUE(Show());
    auto *Win = dynamic_cast<TDropWin *>(FormAt(0));
    emit qApp->focusChanged(ListAt(0), &Outside);
    Win->AppDeactivated();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Log, std::vector<QString>{"close"});
}

// With the veto returning false, focus leaving the application keeps the list open.
TEST_F(PopupLists, AHandlerMayVetoTheCloseByFocusLoss)
{
    ASSERT_TRUE(Show());
    Popup->CheckCloseByKillFocus = [](TZorPopup *) { return false; };
    emit qApp->focusChanged(ListAt(0), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(StackSize(), 1);
}

// Cancelling from OnShowList makes ShowPopup return false and leaves no list or form behind.
TEST_F(PopupLists, OnShowListMayCancelTheShowing)
{
    Popup->OnShowList = [this](QObject *) { Popup->CancelShowing(); };
    EXPECT_FALSE(Show());
    EXPECT_EQ(StackSize(), 0);
    EXPECT_FALSE(Popup->CheckListFormsExists());
}

// Records the popup's chosen list and item at the moment the free message arrives. Watched must be
// set before the popup can send it.
struct FreeNotice : QObject {
    TZorPopup *Watched = nullptr;
    std::vector<std::pair<Integer, Integer>> Seen;
    bool event(QEvent *e) override
    {
        // Only the message numbered WM_USER + 50 is taken and marked handled. Every other event
        // goes to QObject.
        if (TMessageEvent *M = AsMessage(e); M && M->Msg() == WM_USER + 50) {
            Seen.push_back({Watched->State().ChoosedListIndex, Watched->State().ChoosedItemIndex});
            return true;
        }
        return QObject::event(e);
    }
};

// Deleting a popup with a list open sends the free message before delete returns, with both
// indices at -2. It also empties the lister's lists, clears PopupLink, and the form goes later.
TEST_F(PopupLists, FreeingThePopupWithListsOpenSendsTheFreeMessage)
{
    FreeNotice Notice;
    Notice.Watched = Popup;
    Popup->HandleOnFree = &Notice;
    Popup->FreeMesNum = WM_USER + 50;
    ASSERT_TRUE(Show());
    const QPointer<QWidget> Form = FormAt(0);
    delete Popup;
    EXPECT_EQ(Notice.Seen, (std::vector<std::pair<Integer, Integer>>{{-2, -2}}));
    EXPECT_EQ(StackSize(), 0);
    EXPECT_TRUE(Lister.Lists.empty());
    EXPECT_EQ(Lister.PopupLink, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !Form; }));
}

// An immediate close sends the close notice and the free message, and calls OnListBeforeEnterItem
// with -1, -1. No enter notice follows.
TEST_F(PopupLists, ACancelStillSendsTheCloseNoticesButEntersNothing)
{
    FreeNotice Notice;
    Notice.Watched = Popup;
    Popup->HandleOnFree = &Notice;
    Popup->FreeMesNum = WM_USER + 50;
    std::vector<std::pair<Integer, Integer>> Before;
    Popup->OnListBeforeEnterItem = [&](TZorPopup *, Integer L, Integer I) { Before.push_back({L, I}); };
    ASSERT_TRUE(Show());
    Popup->CloseLists_Immediate();
    EXPECT_EQ(StackSize(), 0);
    EXPECT_EQ(Log, std::vector<QString>{"close"});
    EXPECT_EQ(Notice.Seen, (std::vector<std::pair<Integer, Integer>>{{-1, -1}}));
    EXPECT_EQ(Before, (std::vector<std::pair<Integer, Integer>>{{-1, -1}}));
    EXPECT_TRUE(Popup->State().IsProcessed_PopupClose);
}

// The host may free the popup from any of its events on the way of a choice.
TEST_F(PopupLists, TheHostMayFreeThePopupFromAnyEventOfAChoice)
{
    // Each pass arms a different handler with Free. A popup or lists freed by the previous pass
    // are rebuilt first.
    enum Where { InClose, InBeforeEnter, InItemBeforeClose, InCloseOrFree, InEnter, InItemEnter };
    for (const Where W : {InClose, InBeforeEnter, InItemBeforeClose, InCloseOrFree, InEnter, InItemEnter}) {
        if (!Popup)
            Popup = new TZorPopup(&Host, &Lister);
        if (Lister.Lists.empty()) {
            Lister.Lists.resize(1);
            AddItem(0, "One");
        }
        // Takes any arguments, so the same lambda fits every handler type. Popup is cleared before
        // the delete, so the fixture sees no popup while the deletion runs.
        auto Free = [this](auto &&...) {
            TZorPopup *P = Popup;
            Popup = nullptr;
            delete P;
        };
        TItemDescription &ID = Lister.Lists[0].ItemDescs[0];
        // The item's two handlers are reset, since a previous pass may have left one set on a
        // surviving item.
        ID.OnEnterItem_BeforeClose = ID.OnEnter_Item = nullptr;
        switch (W) {
        case InClose:
            Popup->OnListClose = Free;
            break;
        case InBeforeEnter:
            Popup->OnListBeforeEnterItem = Free;
            break;
        case InItemBeforeClose:
            ID.OnEnterItem_BeforeClose = Free;
            break;
        case InCloseOrFree:
            Popup->OnCloseOrFree = Free;
            break;
        case InEnter:
            Popup->OnListEnterItem = Free;
            break;
        case InItemEnter:
            ID.OnEnter_Item = Free;
            break;
        }
        ASSERT_TRUE(Show()) << W;
        ClickItem(0, 0);
        EXPECT_TRUE(WaitFor([this] { return !Popup; })) << W;
        EXPECT_TRUE(WaitFor([this] { return StackSize() == 0; })) << W;
    }
}

// The popup goes while it prepares its list (measuring the items' heights), sizes it (their widths) or while
// a typed character filters it; or the measuring frees the list it measures, or the popup's own list control
// replaces the lister's lists. The popup shows nothing it no longer has.
TEST_F(PopupLists, TheHostMayFreeThePopupWhileItsListIsMeasuredOrSearched)
{
    // Passes vary where the popup or its list is deleted: measuring heights or widths, filtering a
    // typed character, or replacing the lists in the own-control handler.
    enum Where { InHeight, InWidth, InSearch, ListInHeight, ListInWidth, ListsInOwnControl };
    for (const Where W : {InHeight, InWidth, InSearch, ListInHeight, ListInWidth, ListsInOwnControl}) {
        SCOPED_TRACE(W);
        if (!Popup)
            Popup = new TZorPopup(&Host, &Lister);
        if (Lister.Lists.empty()) { // a freed popup takes its lists along
            Lister.Lists.resize(1);
            AddItem(0, "One");
            AddItem(0, "Two");
        }
        const auto Free = [this](auto &&...) {
            delete Popup;
            return true;
        };
        // Deletes the list widget that is being measured, leaving the popup alive.
        const auto FreeList = [](QWidget *List, Integer, Integer &) { delete List; };
        Lister.Lists[0].OnQuickSearchFilter = W == InSearch ? TOnQuickSearchFilter(Free) : nullptr;
        Lister.Lists[0].OnCreateSelfForm = nullptr;
        // For ListInHeight this line sets nothing, and the branch below then installs FreeList
        // instead.
        Popup->OnListMeasureHeight = W == InHeight ? TMeasureItemEvent(Free) : nullptr;
        Popup->OnListMeasureWidth = W == InWidth ? TMeasureItemWidthEvent(Free) : nullptr;
        if (W == ListInHeight)
            Popup->OnListMeasureHeight = FreeList;
        if (W == ListInWidth)
            Popup->OnListMeasureWidth = FreeList;
        if (W == ListsInOwnControl)
            Lister.Lists[0].OnCreateSelfForm = [this](QObject *, Integer, QObject *, QWidget *&) {
                Lister.Lists = TListDescriptions(1);
                AddItem(0, "New");
            };
        if (W == InSearch) {
            ASSERT_TRUE(Show());
            QTest::keyClick(ListAt(0), Qt::Key_T);
        } else if (W == ListsInOwnControl) {
            ASSERT_TRUE(Show());
            EXPECT_EQ(ListAt(0)->Count(), 1) << "the new list shows";
        } else {
            // The height and width cases, with either the popup or the list deleted, make
            // ShowPopup return false.
            EXPECT_FALSE(Show());
        }
        const bool IsPopupFreed = W == InHeight || W == InWidth || W == InSearch;
        EXPECT_EQ(!Popup, IsPopupFreed);
        if (Popup)
            Popup->CloseLists_Immediate();
        // Runs deferred deletions now, so windows from this pass are gone before the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The popup goes from a handler its lists' own keys, moves and clicks reach; the lists live on, cut off from it.
TEST_F(PopupLists, TheHostMayFreeThePopupFromTheListsKeysMovesAndQuestions)
{
    // Returns false after the delete, so the handler reports the event as not taken.
    const auto Free = [this](auto &&...) {
        delete Popup;
        return false;
    };
    const auto MoveOver = [](TDropList *L, Integer Item) {
        const QPoint At = L->ItemRect(Item).toQRect().center();
        QMouseEvent Move(QEvent::MouseMove, At, L->mapToGlobal(At), Qt::NoButton, {}, {});
        QApplication::sendEvent(L, &Move);
    };
    const auto Key = [this](Qt::Key K, Qt::KeyboardModifiers M = {}) {
        // Selects item 0 before every key, so the key acts on a known item.
        ListAt(0)->SetItemIndex(0);
        QTest::keyClick(ListAt(0), K, M);
    };
    const TFreeCase<TZorPopup> Cases[] = {
        {"mouse move", [&](TZorPopup &P) { P.OnListMouseMove = Free; }, [&](TZorPopup *) { MoveOver(ListAt(0), 1); }},
        {"dialog key", [&](TZorPopup &P) { P.OnListKeyDialog = Free; }, [&](TZorPopup *) { Key(Qt::Key_Return); }},
        {"opener item selected again by a move in the sub-list", [](TZorPopup &) {},
         [&](TZorPopup *) {
             // Opens the sub-list, then selects item 0 in the main list. Moving over the sub-list
             // then selects the opener "Two" again, which fires OnSelectItem.
             ClickItem(0, 1);
             ASSERT_EQ(StackSize(), 2);
             ListAt(0)->SetItemIndex(0);
             ListAt(0)->OnSelectItem = Free;
             MoveOver(ListAt(1), 0);
         }},
        {"menu bar key", [&](TZorPopup &P) { P.OnKeyDown_MaybeAsAtMainMenu = Free; },
         [&](TZorPopup *) { Key(Qt::Key_Left, Qt::AltModifier); }},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.name);
        if (!Popup)
            Popup = new TZorPopup(&Host, &Lister);
        if (Lister.Lists.empty()) { // a freed popup takes its lists along
            Lister.Lists.resize(2);
            AddItem(0, "One");
            AddItem(0, "Two").FOtherListInd = 1;
            AddItem(1, "A");
        }
        // Installs the case's freeing handler on the current popup before it shows.
        C.arm(*Popup);
        ASSERT_TRUE(Show());
        C.act(Popup);
        EXPECT_FALSE(Popup);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Handing the forms out detaches both from the popup: neither form nor any list in it points back.
// The popup then reports no list forms, the forms outlive its deletion, and the test deletes them
// itself.
TEST_F(PopupLists, HandedOverFormsStayAndForgetThePopup)
{
    ASSERT_TRUE(Show());
    ClickItem(0, 1);
    ASSERT_EQ(StackSize(), 2);
    TWinArr Forms;
    Popup->ClearListStackPointers_AndSaveTo(Forms);
    ASSERT_EQ(Forms.size(), 2u);
    for (const QPointer<QWidget> &F : Forms) {
        auto *Win = dynamic_cast<TDropWin *>(F.data());
        ASSERT_NE(Win, nullptr);
        EXPECT_EQ(Win->Popup(), nullptr);
        for (QWidget *C : Win->findChildren<QWidget *>()) {
            if (auto *L = dynamic_cast<TDropList *>(C)) {
                EXPECT_EQ(L->FPopup, nullptr);
            }
        }
    }
    EXPECT_FALSE(Popup->CheckListFormsExists());
    delete Popup;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget> &F : Forms) {
        ASSERT_TRUE(F);
        // A key or a click in a handed-over list reaches no popup.
        auto *L = F->findChild<QWidget *>();
        QTest::keyClick(L, Qt::Key_Escape);
        QTest::mouseClick(L, Qt::LeftButton, {}, QPoint(5, 5));
        delete F;
    }
}

TEST_F(PopupLists, TheDialogKeyHandlerMayTakeEnterFromTheList)
{
    std::vector<Word> Keys;
    bool Take = true;
    // The handler sees each key message's character code. Returning true takes Enter away from the
    // list, so the first Enter leaves it open. The second, not taken, chooses item 0.
    Popup->OnListKeyDialog = [&](QObject *, TWMKey &Msg) {
        Keys.push_back(Msg.CharCode);
        return Take;
    };
    ASSERT_TRUE(Show());
    ListAt(0)->SetItemIndex(0);
    QTest::keyClick(ListAt(0), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(StackSize(), 1);
    Take = false;
    QTest::keyClick(ListAt(0), Qt::Key_Return);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Keys, (std::vector<Word>{VK_RETURN, VK_RETURN}));
    EXPECT_EQ(Log, (std::vector<QString>{"close", "enter 0 0"}));
}

// The list's top minus the one-pixel border is the caption strip, which must be taller than zero.
// The bottom keeps a one-pixel border. The form's transparent key colour is
// DropWinCaptionKeyColor.
TEST_F(PopupLists, ACaptionMovesTheListDownAndKeysItsStripOut)
{
    Lister.Lists[0].Cap = "Title";
    Lister.Lists[0].CapFontHeight = -11;
    ASSERT_TRUE(Show());
    auto *Win = dynamic_cast<TDropWin *>(FormAt(0));
    ASSERT_NE(Win, nullptr);
    const Integer Cap = ListAt(0)->y() - 1;
    EXPECT_GT(Cap, 0);
    EXPECT_EQ(ListAt(0)->y() + ListAt(0)->height() + 1, Win->height());
    EXPECT_EQ(Win->TransparentColor(), DropWinCaptionKeyColor);
}

TEST_F(PopupLists, AQuickSearchShrinksTheDropWindowToTheItemsLeft)
{
    TListDescription &LD = Lister.Lists[0];
    LD.IsChangeHeightOnQSearch = true;
    // Keeps the original items whose left text contains the typed text in any case. It writes them
    // into the shown list and returns true.
    LD.OnQuickSearchFilter = [](QObject *, TPListDescription pLD, const TItemDescriptions &Original,
                                const QString &Text, const QString &) {
        pLD->ItemDescs.clear();
        for (const TItemDescription &ID : Original)
            if (ID.LeftT.contains(Text, Qt::CaseInsensitive))
                pLD->ItemDescs.push_back(ID);
        return true;
    };
    ASSERT_TRUE(Show());
    QWidget *Form = FormAt(0);
    const Integer Before = Form->height();
    const Integer Row = ListAt(0)->ItemHeight();
    // The form shrinks by one item row for the one item filtered out.
    QTest::keyClick(ListAt(0), Qt::Key_T); // "Two" and "Three"
    EXPECT_EQ(ListAt(0)->Count(), 2);
    EXPECT_EQ(Form->height(), Before - Row);
    EXPECT_EQ(ListAt(0)->y() + ListAt(0)->height() + 1, Form->height());
}

} // namespace
