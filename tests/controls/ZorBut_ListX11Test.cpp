// The list button as a user meets it on a real X server with a window manager: a parent test starts Xvfb and
// openbox and runs the ListButtonX11Child tests in a child process there, which drive the windows with real
// pointer clicks and key presses (xdotool).
#include "ChildTests.h"
#include "ZorButTestSupport.h"

#include "WinTime.h"
#include "zorDragForm.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

TEST(ListButtonX11Session, ListsWithASubListOnARealXServer)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the ListButtonX11Child tests";
    ExpectChildTestsPassUnderWindowManager("ListButtonX11Child.*");
}

// A window with a list button; the host fills list 0 with "One", "Two" (sub-list 1: "Alpha", "Beta") and
// "Three" whenever the list is shown, and records what is chosen.
class ListButtonX11Child : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside ListButtonX11Session";
        Window.setGeometry(100, 100, 400, 300);
        But->setGeometry(20, 20, 80, 24);
        Looks.ApplyTo(*But, ZoneRight);
        But->SetHint("Pick one");
        But->SetShowHint(true);
        But->OnShowList = [this](QObject *) { Fill(); };
        But->OnListEnterItem = [this](QObject *Sender) {
            auto *P = static_cast<TZorPopup *>(Sender);
            Chosen.push_back({P->State().ChoosedListIndex, P->State().ChoosedItemIndex});
        };
        But->OnCloseList = [this](QObject *) { ++Closes; };
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    void TearDown() override
    {
        delete But;
        EXPECT_TRUE(QTest::qWaitFor(NoFadeWindows, 5000));
    }

    static bool NoFadeWindows()
    {
        const QWidgetList W = QApplication::topLevelWidgets();
        return std::none_of(W.begin(), W.end(), [](QWidget *X) { return dynamic_cast<TAniWindow *>(X); });
    }
    void Fill()
    {
        TListsDescription &L = But->Lister;
        L.Lists.resize(2);
        const std::pair<Integer, const char *> Items[] = {
            {0, "One"}, {0, "Two"}, {0, "Three"}, {1, "Alpha"}, {1, "Beta"}};
        for (const auto &[List, Text] : Items) {
            TItemDescription ID;
            ID.LeftT = Text;
            L.Lists[size_t(List)].ItemDescs.push_back(ID);
        }
        L.Lists[0].ItemDescs[1].FOtherListInd = 1;
    }

    // The window the window manager made active.
    static WId ActiveOnServer()
    {
        QProcess P;
        P.start("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        P.waitForFinished(20000);
        const QByteArray Out = P.readAllStandardOutput();
        const qsizetype At = Out.indexOf("# ");
        return At < 0 ? 0 : WId(Out.mid(At + 2).trimmed().toULongLong(nullptr, 16));
    }
    static void Xdotool(const QStringList &Args)
    {
        QProcess P;
        P.start("xdotool", Args);
        P.waitForFinished(20000);
    }
    // The server takes the move and the click in order; a synchronous move would wait for ever for a pointer
    // that is already there.
    static void ClickAt(QPoint Global)
    {
        Xdotool({"mousemove", QString::number(Global.x()), QString::number(Global.y()), "click", "1"});
    }
    static void Key(const QString &Name) { Xdotool({"key", Name}); }
    static bool WaitFor(const std::function<bool()> &Done) { return QTest::qWaitFor(Done, 10000); }

    Integer Open() const { return Integer(But->Lister.FListStack.size()); }
    TDropList *ListAt(Integer Pos) const
    {
        return Pos < Open() ? dynamic_cast<TDropList *>(But->Lister.FListStack[size_t(Pos)].List.data()) : nullptr;
    }
    QPoint ItemOnScreen(Integer Pos, Integer Item) const
    {
        TDropList *L = ListAt(Pos);
        return L->mapToGlobal(L->ItemRect(Item).toQRect().center());
    }
    // A press on the drop part, once a drop is no longer taken for the press that closed the list.
    void OpenByClick()
    {
        const DWORD Closed = But->State().FTimeClose;
        ASSERT_TRUE(WaitFor([Closed] { return Closed == 0 || GetTickCount() - Closed > ButDropAfterCloseMs; }));
        ClickAt(But->mapToGlobal(QPoint(But->width() - 6, But->height() / 2)));
        ASSERT_TRUE(
            WaitFor([this] { return Open() == 1 && ListAt(0)->isVisible() && ListAt(0)->window()->isActiveWindow(); }));
        EXPECT_TRUE(But->DownListExist());
        EXPECT_FALSE(But->ShowHint()) << "the hint is hidden while the list is open";
        EXPECT_TRUE(But->toolTip().isEmpty());
    }
    void OpenSubList()
    {
        ClickAt(ItemOnScreen(0, 1));
        ASSERT_TRUE(
            WaitFor([this] { return Open() == 2 && ListAt(1)->isVisible() && ListAt(1)->window()->isActiveWindow(); }));
        // Beside the item, over the main list's last column, at the item's top.
        TDropList *Main = ListAt(0);
        const QPoint Item = Main->mapToGlobal(Main->ItemRect(1).toQRect().topLeft());
        const QRect Sub = ListAt(1)->window()->frameGeometry();
        EXPECT_EQ(Sub.left(), Main->mapToGlobal(QPoint(Main->width() - 1, 0)).x());
        EXPECT_EQ(Sub.top(), Item.y());
    }
    void ExpectClosed()
    {
        ASSERT_TRUE(WaitFor([this] { return Open() == 0 && !But->DownListExist(); }));
        EXPECT_TRUE(But->ShowHint()) << "the hint is back once the list closed";
        EXPECT_EQ(But->toolTip(), "Pick one");
    }

    QWidget Window;
    TButLooks Looks;
    QPointer<TZorButList> But = new TZorButList(&Window);
    std::vector<std::pair<Integer, Integer>> Chosen;
    int Closes = 0;
};

TEST_F(ListButtonX11Child, ClicksOpenTheSubListBesideAndChooseFromIt)
{
    int Releases = 0;
    But->OnListMouseUp = [&](QWidget *, TMouseButton, TShiftState, Integer, Integer) { ++Releases; };
    OpenByClick();
    OpenSubList();
    const QPointer<QWidget> Sub = ListAt(1)->window();
    const QPoint Beta = ItemOnScreen(1, 1);
    // A second click on the item whose sub-list is open changes nothing.
    ClickAt(ItemOnScreen(0, 1));
    ASSERT_TRUE(WaitFor([&] { return Releases == 2; }));
    ASSERT_EQ(Open(), 2);
    EXPECT_EQ(ListAt(1)->window(), Sub.data());
    ClickAt(Beta);
    ExpectClosed();
    EXPECT_EQ(Chosen, (std::vector<std::pair<Integer, Integer>>{{1, 1}}));
    EXPECT_EQ(Closes, 1);
}

TEST_F(ListButtonX11Child, EscapeClosesTheSubListThenTheMainList)
{
    OpenByClick();
    OpenSubList();
    Key("Escape");
    ASSERT_TRUE(WaitFor([this] { return Open() == 1 && ListAt(0)->window()->isActiveWindow(); }));
    EXPECT_TRUE(But->DownListExist());
    Key("Escape");
    ExpectClosed();
    EXPECT_TRUE(Chosen.empty());
    EXPECT_EQ(Closes, 1);
}

TEST_F(ListButtonX11Child, AClickOutsideClosesEveryList)
{
    OpenByClick();
    OpenSubList();
    ClickAt(Window.mapToGlobal(QPoint(300, 250)));
    ExpectClosed();
    EXPECT_TRUE(Chosen.empty());
    // And the list opens again from its button.
    OpenByClick();
    ClickAt(ItemOnScreen(0, 2));
    ExpectClosed();
    EXPECT_EQ(Chosen, (std::vector<std::pair<Integer, Integer>>{{0, 2}}));
}

// The host drops the list again while it is open: the open list closes first, the window manager hands the
// activation from its window back to the form and then to the new list's window, and the new list stays open.
TEST_F(ListButtonX11Child, DroppingTheOpenListAgainLeavesTheNewListOpen)
{
    OpenByClick();
    const QPointer<QWidget> Old = ListAt(0)->window();
    ASSERT_TRUE(WaitFor([&] { return ActiveOnServer() == Old->winId(); }));
    But->DropList(true);
    ASSERT_EQ(Open(), 1);
    QWidget *New = ListAt(0)->window();
    ASSERT_NE(New, Old.data());
    // Qt has seen what the window manager did once its own idea of the focus window is the server's.
    ASSERT_TRUE(WaitFor([&] {
        const QWindow *Focus = QGuiApplication::focusWindow();
        return Open() == 0 || (Focus && Focus->winId() == ActiveOnServer() && Focus == New->windowHandle());
    }));
    EXPECT_EQ(Open(), 1);
    EXPECT_TRUE(But->DownListExist());
    EXPECT_EQ(Closes, 1) << "only the old list closed";
    EXPECT_EQ(QApplication::focusWidget(), ListAt(0));
}

} // namespace
