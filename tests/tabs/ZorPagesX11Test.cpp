// The tab control as a user meets it on a real X server with a window manager: a parent test starts Xvfb and
// openbox and runs the PagesX11Child tests in a child process there, which hold the scroll buttons, pick from the
// tab list, rename a tab and drag one with real pointer clicks and key presses (xdotool), in Qt's own drag loop. A
// screenshot of the strip with its buttons goes to build/artifacts.
#include "ZorPages.h"

#include "ChildTests.h"
#include "WinTime.h"
#include "ZorControls_Memo.h"
#include "zorTablet.h"
#include "HostButtonPresets.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(PagesX11Session, ScrollListAndRenameOnARealXServer)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the PagesX11Child tests";
    ExpectChildTestsPassUnderWindowManager("PagesX11Child*.*");
}

// A window with a tab control 300 pixels wide and twelve tabs "Tab 1" to "Tab 12" at their natural widths; a
// double-click on a tab renames it.
class PagesX11Child : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside PagesX11Session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        Window.setGeometry(100, 100, 360, 220);
        Pages = new TZorPages(&Window, false);
        Pages->setGeometry(20, 20, 300, 160);
        Pages->CreateBackPanels();
        Pages->SetTabWidthStyle(twsByVal);
        Pages->SetUpDownColor(0xE0C8A8);
        Pages->SetUpDownColorSign(0x202020);
        for (Integer i = 0; i < 12; ++i) {
            TTab *tab = Pages->InsertTabAndSheet(i, i == 0, i)->FTabPanel;
            tab->SetCaption(QStringLiteral("Tab %1").arg(i + 1));
            tab->OnDblClick = [this, tab](QObject *) { Pages->StartRenameTab(tab); };
        }
        Pages->SetTabSizesAndCoords(0);
        Pages->OnAfterSetTabSizes = [this](QObject *) {
            if (const Integer first = FirstShown(); first != LastFirst) {
                LastFirst = first;
                Steps.push_back(GetTickCount());
            }
        };
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window, 20000)); // a loaded server maps late
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window, 20000));
    }

    static void Xdotool(const QStringList &Args)
    {
        QProcess p;
        p.start("xdotool", Args);
        p.waitForFinished(20000);
    }
    static QStringList MoveTo(QWidget *W, QPoint Local)
    {
        const QPoint g = W->mapToGlobal(Local);
        return {"mousemove", QString::number(g.x()), QString::number(g.y())};
    }
    static void ClickOn(QWidget *W, QPoint Local)
    {
        Xdotool(MoveTo(W, Local) << "click"
                                 << "1");
    }
    static bool WaitFor(const std::function<bool()> &Done) { return QTest::qWaitFor(Done, 10000); }

    Integer FirstShown() const { return Pages->GetFirstShownTabInd(); }
    TTab *Tab(Integer i) const { return Pages->GetTabByInd(i); }
    QString Captions() const
    {
        QStringList captions;
        for (const TTabCluster &c : Pages->Tabs())
            captions << c.FTabPanel->Caption();
        return captions.join(',');
    }
    void Screenshot(const QString &Name)
    {
        QApplication::processEvents();
        const QRect strip(Pages->TabsBackPanel()->mapToGlobal(QPoint(0, 0)), Pages->TabsBackPanel()->size());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QDir().mkpath(VORPLEX_BUILD_DIR "/artifacts");
        EXPECT_TRUE(shot.copy(strip.adjusted(-10, -10, 10, 40)).save(VORPLEX_BUILD_DIR "/artifacts/" + Name));
    }

    THostButtonPresets Presets; // light surfaces, darker while pressed
    QWidget Window;
    QPointer<TZorPages> Pages;
    std::vector<DWORD> Steps; // tick counts of the scroll steps
    Integer LastFirst = 0;
};

TEST_F(PagesX11Child, HoldTheScrollButtonPickFromTheListAndRenameATab)
{
    // The tabs do not fit: the panel shows, at the start only the forward button can scroll.
    ASSERT_TRUE(Pages->UpDownPanel());
    EXPECT_TRUE(Pages->UpDownPanel()->isVisible());
    TDownBut *down = Pages->DownButton();
    EXPECT_FALSE(Pages->UpButton()->Enabled());
    EXPECT_TRUE(down->Enabled());
    EXPECT_EQ(FirstShown(), 0);
    Screenshot("tab-strip.png");

    // Holding the forward button: one tab at once, more after the pause, none after the release.
    Steps.clear();
    Xdotool(MoveTo(down, down->rect().center()) << "mousedown"
                                                << "1");
    ASSERT_TRUE(WaitFor([this] { return FirstShown() >= 1; }));
    ASSERT_TRUE(WaitFor([this] { return FirstShown() >= 3; }));
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(WaitFor([this] { return !Pages->Timers().IsActive(PagesScrollForwardTimer); }));
    ASSERT_GE(Steps.size(), 3u);
    EXPECT_GE(Steps[1] - Steps[0], DWORD(500 - 20)) << "the first repeat waits for the pause";
    EXPECT_GE(Steps[2] - Steps[1], DWORD(200 - 20));
    const Integer afterRelease = FirstShown();
    EXPECT_TRUE(Pages->UpButton()->Enabled());

    // Back to the start with quick clicks, one tab each.
    for (Integer first = afterRelease - 1; first >= 0; --first) {
        ClickOn(Pages->UpButton(), Pages->UpButton()->rect().center());
        ASSERT_TRUE(WaitFor([this, first] { return FirstShown() == first; })) << first;
    }

    // The list button lists every caption; the ninth becomes active and scrolls into view.
    TListAllButton *list = Pages->TabListButton();
    ClickOn(list, list->rect().center());
    ASSERT_TRUE(WaitFor([list] { return list->GetMainListBox() && list->GetMainListBox()->isVisible(); }));
    QStringList items;
    for (const TItemDescription &item : list->Lister.Lists.front().ItemDescs)
        items << item.LeftT;
    EXPECT_EQ(items.join(','), Captions());
    EXPECT_EQ(items.size(), 12);
    TDropList *dropList = list->GetMainListBox();
    ClickOn(dropList, dropList->ItemRect(8).toQRect().center());
    ASSERT_TRUE(WaitFor([this] { return Pages->ActivePageIndex() == 8; }));
    ASSERT_TRUE(WaitFor([list] { return !list->DownListExist(); }));
    TTab *ninth = Tab(8);
    EXPECT_TRUE(ninth->isVisible());
    EXPECT_LE(ninth->x() + ninth->width(), Pages->GetTabStripRoom());
    Screenshot("tab-strip-ninth.png");

    // A double-click opens the editor over the tab; typing and Enter rename it.
    Xdotool(MoveTo(ninth, ninth->rect().center()) << "click"
                                                  << "--repeat"
                                                  << "2"
                                                  << "1");
    ASSERT_TRUE(WaitFor([this] { return Pages->State().FRenamingMemo && Pages->State().FRenamingMemo->isVisible(); }));
    EXPECT_EQ(Pages->State().FRenamingMemo->geometry(), ninth->geometry());
    EXPECT_EQ(Pages->State().FRenamingMemo->Text(), "Tab 9");
    ASSERT_TRUE(WaitFor([this] { return QApplication::focusWidget() == Pages->State().FRenamingMemo->EditWidget(); }));
    Screenshot("tab-rename.png");
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "Renamed"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WaitFor([this] { return !Pages->State().FRenamingMemo; }));
    EXPECT_EQ(ninth->Caption(), "Renamed");

    // Started by the host; Escape keeps the caption.
    Pages->StartRenameTab(ninth);
    ASSERT_TRUE(WaitFor(
        [this] { return Pages->State().FRenamingMemo && Pages->State().FRenamingMemo->EditWidget()->hasFocus(); }));
    Xdotool({"type", "Other"});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitFor([this] { return !Pages->State().FRenamingMemo; }));
    EXPECT_EQ(ninth->Caption(), "Renamed");

    // Going to another window cancels, and says so.
    std::vector<std::pair<bool, bool>> ends;
    Pages->OnAfterUserRenameTab = [&ends](TTab *, bool Done, bool ByOtherForm) { ends.push_back({Done, ByOtherForm}); };
    Pages->StartRenameTab(ninth);
    ASSERT_TRUE(WaitFor(
        [this] { return Pages->State().FRenamingMemo && Pages->State().FRenamingMemo->EditWidget()->hasFocus(); }));
    Xdotool({"type", "Gone"});
    QWidget other;
    other.setGeometry(500, 100, 200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 20000));
    ClickOn(&other, QPoint(100, 50));
    ASSERT_TRUE(WaitFor([this] { return !Pages->State().FRenamingMemo; }));
    EXPECT_EQ(ninth->Caption(), "Renamed");
    EXPECT_EQ(ends, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

// A window with two tab controls of three tabs each, both taking tabs from other controls: the source above, the
// target below.
class PagesX11ChildDrag : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside PagesX11Session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        Window.setGeometry(100, 100, 420, 260);
        Target = MakePages(QRect(20, 140, 380, 90));
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window, 20000));
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window, 20000));
    }
    TZorPages *MakePages(const QRect &Place)
    {
        auto *pages = new TZorPages(&Window, false);
        pages->setGeometry(Place);
        pages->CreateBackPanels();
        pages->SetTabWidthStyle(twsByVal);
        pages->SetDragTabsType(dttOuter);
        for (Integer i = 0; i < 3; ++i)
            pages->InsertTabAndSheet(i, i == 0, i)->FTabPanel->SetCaption(QStringLiteral("Tab %1").arg(i + 1));
        pages->SetTabSizesAndCoords(0);
        pages->show();
        return pages;
    }
    // xdotool with the pointer moved to a point of W.
    static QStringList At(QWidget *W, QPoint Local)
    {
        const QPoint g = W->mapToGlobal(Local);
        return {"mousemove", QString::number(g.x()), QString::number(g.y())};
    }
    // Runs xdotool while this process goes on (in the drag's loop); Then, when it is done, unless Context went.
    void Meanwhile(QObject *Context, const QStringList &Args, std::function<void()> Then = nullptr)
    {
        auto *p = new QProcess(Context);
        ++Running;
        QObject::connect(p, &QProcess::finished, Context, [this, Then] {
            --Running;
            if (Then)
                Then();
        });
        p->start("xdotool", Args);
    }

    QWidget Window;
    TZorPages *Target = nullptr;
    Integer Running = 0; // xdotool runs not yet done
};

// The target's host frees the drag's source (the dragged tab or its whole control) as the pointer passes over its
// strip, at once or later in the drag's loop. The drag goes on to the release, and the drop moves nothing; a drag
// that only Escape would end counts as stuck.
TEST_F(PagesX11ChildDrag, ADragWhoseSourceGoesEndsAtTheRelease)
{
    enum TVictim { vTab, vControl, vControlLater };
    const struct {
        const char *Name;
        TVictim Victim;
    } cases[] = {
        {"the dragged tab", vTab}, {"the source control", vControl}, {"the source control, later", vControlLater}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QObject steps; // what runs meanwhile goes with the case
        QPointer<TZorPages> source = MakePages(QRect(20, 20, 380, 90));
        QPointer<TTab> dragged = source->GetTabByInd(1);
        bool inDrag = false, dragEnded = false, stuck = false, freed = false;
        Integer dropsFromOther = 0;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &steps, [&] {
            if (!inDrag)
                return;
            stuck = true;
            Meanwhile(&steps, {"key", "Escape"});
        });
        Target->OnDropTabFromOther = [&](TZorPages *, Integer, TTab *) { ++dropsFromOther; };
        Target->OnCanInsertTab = [&](TZorPages *, Integer, bool &) {
            if (freed)
                return;
            freed = true;
            if (c.Victim == vTab)
                delete dragged.data();
            else if (c.Victim == vControl)
                delete source.data();
            else
                source->deleteLater();
            Meanwhile(&steps, {"mouseup", "1"}, [&watchdog] { watchdog.start(20000); });
        };
        // The real loop, marked; once it runs the pointer goes over the target's strip.
        source->TabDragLoop = [&](std::unique_ptr<QMimeData> Data, QObject *Source, const TFileDropSource &Drop,
                                  Integer OK, Integer &Effect) {
            inDrag = true;
            Meanwhile(&steps, At(Target->TabsBackPanel(), QPoint(60, 8)));
            const HRESULT r = DoDragDropAndPurgeInput(std::move(Data), Source, Drop, OK, Effect);
            inDrag = false;
            dragEnded = true;
            return r;
        };
        QProcess press;
        press.start("xdotool", At(dragged, dragged->rect().center())
                                   << "mousedown"
                                   << "1" << At(dragged, dragged->rect().center() + QPoint(20, 0)));
        ASSERT_TRUE(press.waitForFinished(20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dragEnded; }, LoadedMachineMs));
        watchdog.stop();
        EXPECT_TRUE(freed) << "the target's host was asked";
        EXPECT_FALSE(stuck) << "the release did not end the drag";
        ASSERT_TRUE(QTest::qWaitFor([&] { return dragged.isNull(); }));
        EXPECT_EQ(Target->TabCount(), 3);
        EXPECT_EQ(dropsFromOther, 0);
        delete source.data();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Running == 0; }, LoadedMachineMs));
    }
}

} // namespace
