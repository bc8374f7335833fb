// A bars host on a real X server, used as a person would: a parent test starts Xvfb and runs the BarsX11Child
// tests in a child process on it. A tab shows its bar's tools, a rolled-up ribbon drops its panel and the
// panel closes after the focus went elsewhere, and a chain of two dropped panels comes back after a rebuild.
#include "BarsTestSupport.h"

#include "EventLoopWait.h"
#include "HostButtonPresets.h"
#include "ChildTests.h"
#include "zorRibbonState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(BarsX11Session, BarsOnARealXServer)
{
    // Inside the child run this test skips, so the child never starts an Xvfb of its own.
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the BarsX11Child tests";
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    XvfbServer server;
    // An empty display name counts as a failed start; otherwise the child tests run with the
    // environment the server hands out.
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    ExpectChildTestsPass(RunChildTests("BarsX11Child.*", server.Environment()));
}

// A main window: a tabs frame with the tab control on top, the ribbon on the tab control's sheets, and an
// edit below.
struct TBarsWindow {
    THostButtonPresets Presets; // the host's button look, so the screenshots show the tools
    QWidget Form;
    // Holds the tab control and gives the dropped panel its lower edge, the line the panel's top
    // is checked against.
    QWidget *Frame = new QWidget(&Form);
    TZorPages *Pages = new TZorPages(Frame, false);
    QLineEdit *Edit = new QLineEdit(&Form);
    // Owned here so the destructor can free the host before the shared ribbon state is reset.
    std::unique_ptr<TFakeBars> Host = std::make_unique<TFakeBars>();

    // The back panels are made before the ribbon goes onto the sheets panel, and both bars with
    // their texts are added before the tabs are sized and their handlers connected.
    TBarsWindow()
    {
        Form.setGeometry(40, 40, 520, 260);
        Frame->setGeometry(0, 0, 520, 150);
        Pages->setGeometry(0, 0, 520, 150);
        Pages->CreateBackPanels();
        Edit->setGeometry(10, 220, 200, 24);
        Host->Pages = Pages;
        Host->AddBar(QStringLiteral("Home"));
        Host->AddBar(QStringLiteral("Edit"));
        // Home carries one tool and Edit two; the tab-switch case expects the second bar, Edit, to
        // show exactly two controls.
        Host->BarTexts[QStringLiteral("Home")] = "Tool=0,Button,open\r\nCaption=Open\r\n";
        Host->BarTexts[QStringLiteral("Edit")] =
            "Tool=0,Button,cut\r\nCaption=Cut\r\nTool=0,Button,copy\r\nCaption=Copy\r\n";
        Pages->SetTabSizesAndCoords(0);
        Host->ConnectTabHandlers();
        Host->Rib->setParent(Pages->SheetsBackPanel());
        Host->Rib->setGeometry(0, 0, 520, 80);
        // The ribbon may grow as wide as the form; the lambda holds this window, so the host must
        // go before the form, as the destructor does.
        Host->Rib->OnGetMaxWidth = [this](TRibBack *) { return Form.width(); };
        Host->RaiseRibbon = true;
        // A global option, set back by ResetRibbonState in the destructor so it does not carry
        // into the next test.
        RibbonOptions().IsRibbonReady = true;
        Form.show();
    }
    ~TBarsWindow()
    {
        // The host goes first, then objects queued with deleteLater are destroyed at once, and
        // only then is the shared ribbon state reset, so nothing queued outlives this window.
        Host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetRibbonState();
    }
    TTab *Tab(Integer I) const { return Pages->GetTabByInd(I); }
    // Clicks four pixels in from the tab's top-left corner.
    void Click(Integer I) { QTest::mouseClick(Tab(I), Qt::LeftButton, {}, QPoint(4, 4)); }
    // Gives a window the activation and one of its widgets the focus.
    static bool FocusIn(QWidget *W)
    {
        // The window is activated first, since the application's focus widget belongs to the
        // active window; the wait's result tells the callers whether the focus arrived.
        W->window()->activateWindow();
        W->setFocus();
        return ProcessEventsUntil([W] { return QApplication::focusWidget() == W; });
    }
};

void SaveShot(const QRect &Area, const char *Name)
{
    // Grabs the whole screen, window 0 being the root, crops it to the area and saves it under the
    // build directory's artifacts folder, which mkpath creates when missing.
    QDir().mkpath(VORPLEX_BUILD_DIR "/artifacts");
    QGuiApplication::primaryScreen()->grabWindow(0).copy(Area).save(QString(VORPLEX_BUILD_DIR "/artifacts/") + Name);
}

TEST(BarsX11Child, ABarSwitchedByItsTabShowsItsTools)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside BarsX11Session";
    // Any platform but xcb would not exercise a real X server.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TBarsWindow W;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W.Form, XServerMapMs));
    // Tab 1 is Edit; switching to it must make its page active and the host show that bar's tools.
    W.Click(1);
    ASSERT_EQ(W.Pages->ActivePageIndex(), 1);
    TTools *L = W.Host->GetItem(1)->Tools;
    ASSERT_EQ(W.Host->Shown(), L);
    ASSERT_EQ(L->Count(), 2);
    const QRect FormArea = W.Form.frameGeometry();
    for (Integer I = 0; I < L->Count(); ++I) {
        QWidget *C = L->GetItem(I)->D.Control;
        ASSERT_TRUE(C);
        EXPECT_TRUE(C->isVisible());
        // Each tool's control, taken in screen coordinates, lies wholly inside the form's frame.
        EXPECT_TRUE(FormArea.contains(QRect(C->mapToGlobal(QPoint(0, 0)), C->size()))) << I;
    }
    // The ribbon's own background shows where the form's was.
    const QPoint OnRibbon = W.Host->Rib->mapToGlobal(QPoint(400, 40));
    const QPoint OnForm = W.Form.mapToGlobal(QPoint(400, 200));
    // The screen is polled, as the paint may not have reached it yet: (400, 40) lies within the
    // ribbon's 520 x 80 area, and (400, 200) of the form lies below the 150-high frame and right
    // of the edit.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        const QImage Shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return Shot.pixel(OnRibbon) != Shot.pixel(OnForm);
    }));
    SaveShot(FormArea, "bars-tab-switch.png");
}

TEST(BarsX11Child, ADroppedPanelClosesAfterTheFocusLeftForAnotherWindow)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside BarsX11Session";
    TBarsWindow W;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W.Form, XServerMapMs));
    // Starts with the focus in the main form's edit, so each later focus move leaves this window.
    ASSERT_TRUE(TBarsWindow::FocusIn(W.Edit));
    // The frame is handed over as the control the panel drops under, then the ribbons roll up, so
    // the tab click below drops the panel.
    W.Host->ShowRibbonPanel_Or_PrepareDropDownForm(&W.Form, W.Frame);
    W.Host->Change_RollOfRibbons(nullptr);
    W.Click(1);
    // A guarded pointer, since the panel may be deleted when it closes; the final wait accepts
    // either its deletion or its hiding.
    const QPointer<TfmBar> Panel = DropDownPanel().DropDownToolsForm.data();
    ASSERT_TRUE(Panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel, XServerMapMs));
    // The panel's outer top equals the frame's bottom edge in screen coordinates: the frame's
    // global top plus its height of 150.
    EXPECT_EQ(Panel->frameGeometry().top(), W.Frame->mapToGlobal(QPoint(0, W.Frame->height())).y());
    EXPECT_TRUE(W.Host->GetItem(1)->Tools->GetItem(0)->D.Control->isVisible());
    SaveShot(W.Form.frameGeometry().united(Panel->frameGeometry()), "bars-drop-down-panel.png");

    // A dialog the host registered keeps the panel open.
    QWidget Dialog;
    Dialog.setGeometry(600, 40, 200, 80);
    auto *DialogEdit = new QLineEdit(&Dialog);
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog, XServerMapMs));
    // Set after the dialog is shown and before the focus moves there, and cleared afterwards so
    // the next move to another window counts.
    DropDownPanel().DropDownExcludes = {&Dialog};
    ASSERT_TRUE(TBarsWindow::FocusIn(DialogEdit));
    EXPECT_FALSE(Panel->IsClosePending());
    DropDownPanel().DropDownExcludes.clear();

    QWidget Other;
    Other.setGeometry(600, 300, 200, 80);
    auto *OtherEdit = new QLineEdit(&Other);
    Other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Other, XServerMapMs));
    // Timed from just before the focus leaves; the panel must close no sooner than 100 ms later.
    QElapsedTimer Since;
    Since.start();
    ASSERT_TRUE(TBarsWindow::FocusIn(OtherEdit));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Panel || !Panel->isVisible(); }));
    EXPECT_GE(Since.elapsed(), 100);
    // With the panel closed no page stays active.
    EXPECT_EQ(W.Pages->ActivePageIndex(), -1);
}

// Panels that drop from buttons as windows of their own, under the button: level k holds the button "t<k+1>".
struct TPanelWindows {
    QWidget Form;
    std::unique_ptr<TFakeBars> Main = std::make_unique<TFakeBars>(nullptr, rptStandard, false);
    // The hosts dropped so far, in the order they dropped: Panels[0] holds t2, Panels[1] holds t3.
    std::vector<std::unique_ptr<TFakeBars>> Panels;

    TPanelWindows()
    {
        Form.setGeometry(40, 40, 300, 120);
        Fill(*Main, &Form, 1);
        Form.show();
    }
    ~TPanelWindows()
    {
        // The dropped hosts are freed before the main host they were made from.
        Panels.clear();
        Main.reset();
    }
    // Gives the host one bar, Main, with a single button tool t<Level>, a one-item list and a drop
    // button as its control. A dropped host also names the parent tool t<Level-1>, which ties the
    // levels into a chain. The button's OnDrop makes the next host as a frameless tool window
    // under the button, filled for Level + 1, so each drop adds one level.
    void Fill(TFakeBars &Host, QWidget *Into, Integer Level)
    {
        TBar *B = Host.AddBar(QStringLiteral("Main"));
        if (Host.RibPanelType == rptButtonDropped)
            B->Tools->ParentToolUniqId = "t" + QByteArray::number(Level - 1);
        const QByteArray Id = "t" + QByteArray::number(Level);
        TTool *T = B->Tools->AddTool(ttButton, Id, -1, 0, 0);
        T->D.ListItems = B->Tools->NewItemsList(Id, 1);
        auto *But = new TDropBut(Into);
        But->setGeometry(10, 10, 60, 24);
        But->show();
        But->OnDrop = [this, &Host, But, Level] {
            Panels.push_back(std::make_unique<TFakeBars>(&Host, rptButtonDropped));
            TFakeBars &Panel = *Panels.back();
            Panel.RibWindow.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            const QPoint Under = But->mapToGlobal(QPoint(0, But->height()));
            Panel.RibWindow.setGeometry(Under.x(), Under.y(), 200, 60);
            Fill(Panel, &Panel.RibWindow, Level + 1);
            Panel.RibWindow.show();
        };
        T->D.Control = But;
    }
    // The cast holds because Fill set the first tool of the first bar to a TDropBut.
    TDropBut *Button(TBars &Host) const
    {
        return static_cast<TDropBut *>(Host.GetItem(0)->Tools->GetItem(0)->D.Control);
    }
};

TEST(BarsX11Child, AChainOfTwoDroppedPanelsIsSavedAndReopened)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside BarsX11Session";
    TPanelWindows W;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W.Form, XServerMapMs));
    // DropList runs OnDrop before it returns, as the size check right after shows.
    W.Button(*W.Main)->DropList(true);
    ASSERT_EQ(W.Panels.size(), 1u);
    W.Button(*W.Panels[0])->DropList(true);
    ASSERT_EQ(W.Panels.size(), 2u);
    std::vector<QRect> Places;
    for (const auto &P : W.Panels) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&P->RibWindow, XServerMapMs));
        Places.push_back(P->RibWindow.geometry());
    }

    TDropChainDesc Desc;
    // Walked from the deepest panel, the stack holds the main host and both dropped hosts.
    W.Panels[1]->FillBarsStack(Desc.BarsStack, nullptr);
    ASSERT_EQ(Desc.BarsStack.size(), 3);
    SaveDropChain(Desc, true);
    ASSERT_EQ(Desc.DroppedTools.size(), 2);
    // The ribbon is rebuilt: the panels close, the main host stays.
    W.Panels.clear();
    // The dropped hosts no longer exist, so only the main host is left in the stack to reopen
    // from.
    Desc.BarsStack.resize(1);
    // Reopening drops the buttons again through OnDrop, which refills Panels with two new hosts,
    // and returns the deepest panel's active tools.
    TTools *Reopened = ReopenDropChain(Desc, true);
    FreeChainForms(Desc);
    ASSERT_EQ(W.Panels.size(), 2u);
    EXPECT_EQ(Reopened, W.Panels[1]->GetActiveTools());
    for (size_t I = 0; I < W.Panels.size(); ++I) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&W.Panels[I]->RibWindow, XServerMapMs));
        // Each reopened panel lands where it stood before the rebuild.
        EXPECT_EQ(W.Panels[I]->RibWindow.geometry(), Places[I]) << I;
    }
    // Only the deepest panel's window is activated.
    EXPECT_EQ(W.Panels[1]->ActivatedWindows, (QList<HWND>{&W.Panels[1]->RibWindow}));
    SaveShot(W.Form.frameGeometry().united(Places[1]), "bars-reopened-chain.png");
}

} // namespace
