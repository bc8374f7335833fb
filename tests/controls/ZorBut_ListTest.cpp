// The list button offscreen: where its list opens, the hint while it is open, the close and drop time rules on
// an injected clock, the key that closed the list, Alt + Down, and hosts that free the button from its events.
#include "ZorButTestSupport.h"

#include "WinKeys.h"
#include "zorDragForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Wraps any list button so a test can set the clock it reads: a nonzero Now replaces the base tick
// count, and zero falls back to the base clock. The drop and close time rules below are checked
// against this injected tick.
template <class Base>
class TClockedList : public Base {
public:
    using Base::Base;
    DWORD Now = 0; // above 0: the tick count the button reads
    DWORD ButTick() const override { return Now ? Now : Base::ButTick(); }
};

// The host fills list 0 with "One", "Two" (sub-list 1 "A", "B") when the list is shown.
void FillLists(TListsDescription &L)
{
    // Two lists are made. The second item of the first list is linked to the second list through
    // FOtherListInd.
    L.Lists.resize(2);
    for (const char *T : {"One", "Two"}) {
        TItemDescription ID;
        ID.LeftT = T;
        L.Lists[0].ItemDescs.push_back(ID);
    }
    // Index 1 is "Two". Its FOtherListInd of 1 makes "A" and "B" its sub-list.
    L.Lists[0].ItemDescs[1].FOtherListInd = 1;
    for (const char *T : {"A", "B"}) {
        TItemDescription ID;
        ID.LeftT = T;
        L.Lists[1].ItemDescs.push_back(ID);
    }
}

// True once no top-level widget is a TAniWindow. TearDown waits on this so that windows still
// fading out after one test do not carry over into the next.
bool NoFadeWindows()
{
    const QWidgetList Windows = QApplication::topLevelWidgets();
    return std::none_of(Windows.begin(), Windows.end(), [](QWidget *W) { return dynamic_cast<TAniWindow *>(W); });
}

// One fixture for both list button kinds. Each test gets a 60 by 24 button at (10, 10) on a form
// placed at (300, 200), with the triangle zone on the right.
template <class Button>
class ListButtonT : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setGeometry(300, 200, 200, 100);
        but->setGeometry(10, 10, 60, 24);
        looks.ApplyTo(*but, ZoneRight);
        // The lists are filled afresh each time they are shown. The close handler checks that the
        // button is the sender and counts the closes.
        but->OnShowList = [this](QObject *) { FillLists(but->Lister); };
        but->OnCloseList = [this](QObject *Sender) {
            EXPECT_EQ(Sender, but.data());
            ++closes;
        };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Makes the form the active window, so the focus and activation checks below start from a
        // known state.
        QApplication::setActiveWindow(&form);
    }
    void TearDown() override
    {
        // The QPointer is null if a test already freed the button, and deleting null does nothing.
        // The global activation switch is put back because one test turns it off.
        delete but;
        EXPECT_TRUE(QTest::qWaitFor(NoFadeWindows, 5000));
        ZorButOptions().IsActivateDropDowns = true;
    }
    // Open means the button has a popup and that popup still has list forms. DownListExist is the
    // button's own flag, and tests check it separately.
    bool IsOpen() const { return but->Popup() && but->Popup()->CheckListFormsExists(); }
    TDropList *MainList() const { return but->GetMainListBox(); }
    void Press(QPoint P) { QTest::mousePress(but, Qt::LeftButton, Qt::NoModifier, P); }
    void Release(QPoint P) { QTest::mouseRelease(but, Qt::LeftButton, Qt::NoModifier, P); }

    // At x 52 of the 60-wide button, near its right edge, inside the right triangle zone.
    const QPoint Tri{52, 5};
    QWidget form;
    TButLooks looks;
    // A guarded pointer, so tests in which a handler deletes the button can see that it is gone.
    QPointer<TClockedList<Button>> but = new TClockedList<Button>(&form);
    int closes = 0;
};

using ListButton = ListButtonT<TZorButList>;
using FocusableListButton = ListButtonT<TZorButListF>;

// Zero margins put the list at the button's bottom-left, (0, 24). Margins {2, 3, 4, 5} put it at x
// 2 and y 3 + 24 - 3 - 5 = 19, the foot of the margin box. A non-empty near rectangle puts it at
// that rectangle's bottom-left in screen coordinates.
TEST_F(ListButton, TheListOpensUnderTheMarginBoxOrAtTheNearRect)
{
    struct Case {
        TRect Margs, NearRect;
        QPoint Expected; // relative to the button's top-left on the screen
    } Cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 24}},
        {{2, 3, 4, 5}, {0, 0, 0, 0}, {2, 3 + 24 - 3 - 5}},
        {{2, 3, 4, 5}, {400, 300, 450, 320}, {400, 320}}, // any other rectangle is the anchor as it stands
    };
    for (const Case &C : Cases) {
        TZorButLook Look = but->Look();
        Look.Margs = C.Margs;
        but->SetLook(Look);
        but->NearRect = C.NearRect;
        but->DropList(true);
        ASSERT_TRUE(IsOpen());
        // Only the margin cases are relative to the button's top-left on the screen. The near
        // rectangle case is already in absolute coordinates.
        const QPoint Origin = C.NearRect == TRect{} ? but->mapToGlobal(QPoint()) : QPoint();
        EXPECT_EQ(but->Popup()->GetMainDropWin()->pos(), Origin + C.Expected) << C.Margs.Left;
        but->Popup()->CloseLists_Immediate();
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(ListButton, TheHintHidesWhileTheListIsOpenAndComesBack)
{
    but->SetHint("Tip");
    but->SetShowHint(true);
    but->DropList(true);
    ASSERT_TRUE(but->DownListExist());
    EXPECT_FALSE(but->ShowHint());
    EXPECT_TRUE(but->toolTip().isEmpty());
    // A second drop while the list is open closes it through its handler first: the hint is not lost.
    but->DropList(true);
    ASSERT_TRUE(IsOpen());
    // One close comes from the second drop shutting the first list and one from the immediate
    // close. The hint and tooltip come back only after the last close.
    EXPECT_EQ(closes, 1);
    but->Popup()->CloseLists_Immediate();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(but->DownListExist());
    EXPECT_TRUE(but->ShowHint());
    EXPECT_EQ(but->toolTip(), "Tip");
}

// A drop that is not direct, made within 49 ticks of a close, leaves the list shut; at 50 ticks it
// opens. A direct drop opens even 10 ticks after the close.
TEST_F(ListButton, DropsRightAfterACloseFollowTheTimeRules)
{
    struct Case {
        DWORD After;
        bool Direct;
        bool Opens;
    } Cases[] = {{10, false, false}, {49, false, false}, {10, true, true}, {50, false, true}};
    DWORD Closed = 100000;
    for (const Case &C : Cases) {
        // Each case starts 1000 ticks later, so the previous case's close is far enough back not
        // to count.
        Closed += 1000;
        but->Now = Closed;
        but->DropList(true);
        ASSERT_TRUE(IsOpen());
        but->Popup()->CloseLists_Immediate();
        // The close records the injected tick, which is the reference the later drop is measured
        // against.
        ASSERT_EQ(but->State().FTimeClose, Closed);
        but->Now = Closed + C.After;
        but->DropList(C.Direct);
        EXPECT_EQ(IsOpen(), C.Opens) << C.After << " " << C.Direct;
        if (IsOpen())
            but->Popup()->CloseLists_Immediate();
    }
}

TEST_F(ListButton, APressThatClosesTheListDoesNotReopenIt)
{
    but->Now = 5000;
    Press(Tri);
    Release(Tri);
    ASSERT_TRUE(IsOpen());
    // The press outside the lists takes the focus from them: they close before the press reaches the button.
    emit qApp->focusChanged(MainList(), &form);
    EXPECT_FALSE(but->DownListExist());
    // Ten ticks after the close, the press is counted as one made on the open list, so it does not
    // reopen it.
    but->Now = 5010;
    Press(Tri);
    Release(Tri);
    EXPECT_TRUE(but->State().WhenPressDown_DownListExisted);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !IsOpen(); }, 5000));
    // A hundred ticks after the close, the same press opens the list again.
    but->Now = 5100;
    Press(Tri);
    Release(Tri);
    EXPECT_TRUE(IsOpen());
}

TEST_F(ListButton, APressOnTheOpenListsDropPartClosesAListThatIgnoresTheFocus)
{
    but->DropList(true);
    ASSERT_TRUE(IsOpen());
    // With the automatic close locked, losing the focus cannot shut the list. The press on the
    // triangle must close it itself.
    but->Popup()->IsLockAutoClose = true;
    Press(Tri);
    Release(Tri);
    EXPECT_FALSE(but->DownListExist());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !IsOpen(); }, 5000));
}

TEST_F(ListButton, TheListsTakeTheActivationAsTheSwitchSays)
{
    // The drop windows follow the global switch. When it is off, they are shown without being
    // activated.
    for (const bool Activate : {true, false}) {
        ZorButOptions().IsActivateDropDowns = Activate;
        but->DropList(true);
        ASSERT_TRUE(IsOpen());
        EXPECT_EQ(but->Popup()->IsActivateDropDown, Activate);
        EXPECT_EQ(but->Popup()->GetMainDropWin()->testAttribute(Qt::WA_ShowWithoutActivating), !Activate);
        but->Popup()->CloseLists_Immediate();
    }
}

TEST_F(ListButton, AChoiceReachesTheHostAndTheHostMayFreeTheButton)
{
    enum Where { Nowhere, InClose, InEnter };
    for (const Where W : {Nowhere, InClose, InEnter}) {
        // Rebuilds the button when the previous case freed it. The close handler is set per case
        // just below.
        if (!but) {
            but = new TClockedList<TZorButList>(&form);
            but->setGeometry(10, 10, 60, 24);
            looks.ApplyTo(*but, ZoneRight);
            but->OnShowList = [this](QObject *) { FillLists(but->Lister); };
            but->show();
        }
        std::vector<std::pair<Integer, Integer>> Entered;
        // Deleting through the QPointer leaves it null, which the wait and the checks below rely
        // on.
        auto Free = [this](QObject *) { delete but; };
        but->OnCloseList = W == InClose ? TCloseList(Free) : TCloseList();
        // Records the popup's chosen list and item. In the InEnter case it also frees the button
        // from within this handler.
        but->OnListEnterItem = [&, W, Free](QObject *Sender) {
            auto *P = static_cast<TZorPopup *>(Sender);
            Entered.push_back({P->State().ChoosedListIndex, P->State().ChoosedItemIndex});
            if (W == InEnter)
                Free(Sender);
        };
        but->DropList(true);
        ASSERT_TRUE(IsOpen()) << W;
        MainList()->SetItemIndex(0);
        QTest::keyClick(MainList(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Entered.empty() || !but; }, 5000)) << W;
        // Return on item 0 enters (list 0, item 0). When the button is freed in the close handler,
        // the enter handler never runs.
        EXPECT_EQ(Entered, (W == InClose ? std::vector<std::pair<Integer, Integer>>{}
                                         : std::vector<std::pair<Integer, Integer>>{{0, 0}}))
            << W;
        // Only the case that frees nothing keeps the button.
        EXPECT_EQ(bool(but), W == Nowhere) << W;
    }
}

TEST_F(ListButton, TheHostMayFreeTheButtonWhileItsListIsShownOrClosed)
{
    const struct {
        const char *name;
        bool onShow, onClose;
    } cases[] = {{"the list is shown", true, false}, {"the list closes", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!but) {
            but = new TClockedList<TZorButList>(&form);
            but->setGeometry(10, 10, 60, 24);
            but->show();
        }
        // The case is captured by value. When the button is freed in the show handler, no list
        // opens.
        but->OnShowList = [this, c](QObject *) {
            if (c.onShow)
                delete but;
            else
                FillLists(but->Lister);
        };
        but->OnCloseList = [this, c](QObject *) {
            if (c.onClose)
                delete but;
        };
        but->DropList(true);
        if (but) {
            ASSERT_TRUE(IsOpen());
            but->Popup()->CloseLists_Immediate();
        }
        // Runs the deferred deletions of the lists left behind, before the next case builds a new
        // button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(but);
    }
}

// The button goes while its list is measured for its size or filtered by a typed character; the lists live
// on, cut off, until the event loop frees them.
TEST_F(ListButton, TheHostMayFreeTheButtonWhileItsListIsMeasuredOrSearched)
{
    enum Where { InHeight, InWidth, InSearch };
    for (const Where W : {InHeight, InWidth, InSearch}) {
        SCOPED_TRACE(W);
        if (!but) {
            but = new TClockedList<TZorButList>(&form);
            but->setGeometry(10, 10, 60, 24);
            but->show();
        }
        // Takes any arguments and returns true, so the same lambda fits the height, width and
        // quick search handlers.
        const auto Free = [this](auto &&...) {
            delete but;
            return true;
        };
        but->OnShowList = [this, W, Free](QObject *) {
            FillLists(but->Lister);
            if (W == InSearch)
                but->Lister.Lists[0].OnQuickSearchFilter = Free;
        };
        if (W == InHeight)
            but->OnListMeasureHeight = Free;
        if (W == InWidth)
            but->OnListMeasureWidth = Free;
        but->DropList(true);
        if (W == InSearch) {
            ASSERT_TRUE(but && IsOpen());
            // Typing "O" runs the quick search filter, which frees the button.
            QTest::keyClick(MainList(), Qt::Key_O);
        }
        EXPECT_FALSE(but);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A host that drops the list again from its close or show handler gets one new open list.
TEST_F(ListButton, TheHostMayDropTheListAgainWhileItClosesOrIsShown)
{
    int Drops = 0;
    but->OnCloseList = [&](QObject *) {
        ++Drops;
        // Dropping again from the close handler leaves exactly one new open list.
        but->DropList(true);
    };
    but->DropList(true);
    ASSERT_TRUE(IsOpen());
    but->Popup()->CloseLists_Immediate();
    EXPECT_EQ(Drops, 1);
    EXPECT_TRUE(IsOpen());
    but->OnCloseList = nullptr;
    but->Popup()->CloseLists_Immediate();

    bool Nested = false;
    but->OnShowList = [&](QObject *) {
        FillLists(but->Lister);
        // std::exchange lets only the first show drop again. The nested drop must not stack a
        // second list or fill the items twice.
        if (!std::exchange(Nested, true))
            but->DropList(true);
    };
    but->DropList(true);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(but->Lister.FListStack.size(), 1u);
    EXPECT_EQ(MainList()->Count(), 2);
}

TEST_F(ListButton, HandedOverListWindowsOutliveTheButton)
{
    but->DropList(true);
    ASSERT_TRUE(IsOpen());
    TWinArr Windows;
    // Hands the list windows over and clears the button's pointers to them. Deleting the button
    // afterwards leaves the windows shown, so the test frees the window itself.
    but->ClearStackFormsPointers_AndSaveToArray(Windows);
    ASSERT_EQ(Windows.size(), 1u);
    delete but;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Windows[0]);
    EXPECT_TRUE(Windows[0]->isVisible());
    delete Windows[0];
}

TEST_F(FocusableListButton, AltDownOpensTheListAndTheKeyThatClosedItStaysAway)
{
    int Scrolls = 0;
    // Counts the up and down steps the button takes as a combo box. Alt + Down must open the list
    // instead of taking a step.
    but->OnScrollAsCombo = [&](QObject *, int8_t) { ++Scrolls; };
    but->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return but->hasFocus(); }, 5000));
    QTest::keyClick(but, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(Scrolls, 0);
    QTest::keyClick(MainList(), Qt::Key_Escape);
    EXPECT_FALSE(but->DownListExist());
    // The next key press before the queued events are handled is the closing key's: it is dropped.
    QKeyEvent Up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(but, &Up);
    EXPECT_EQ(Scrolls, 0);
    // Once the queued events are handled, the closing key is no longer held back, and the same Up
    // key press scrolls once.
    QCoreApplication::processEvents();
    QApplication::sendEvent(but, &Up);
    EXPECT_EQ(Scrolls, 1);
}

} // namespace
