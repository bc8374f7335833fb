// A ribbon as a user meets it on a real X server with a window manager: a parent test starts Xvfb and
// openbox and runs the RibbonX11Child tests in a child process there, which click with the real pointer
// (xdotool) and save a screenshot of the ribbon.
#include "ChildTests.h"
#include "RibBackTestSupport.h"
#include "SeenInput.h"

#include "ZorBut.h"
#include "ZorPopup.h"
#include "zorButStyles.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(RibbonX11Session, ARibbonOfThreeGroupsOnARealXServer)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the RibbonX11Child tests";
    ExpectChildTestsPassUnderWindowManager("RibbonX11Child.*");
}

class RibbonX11Child : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside RibbonX11Session";
        // The host's button look: see-through at rest, a warm glass under the mouse and pressed.
        for (TBordersFormRec &F : ButStylePresets().StyleBorderForms)
            for (const TDrawSurfaceState S : {dssSimple, dssDisabled})
                F[S].IsTtansparentSurface = true;
        for (TButtonColorsRec *C : {&ButStylePresets().StyleColors1, &ButStylePresets().StyleColors2})
            for (Integer S = 0; S < DrawSurfaceStateCount; ++S)
                C->SurfaceColors[S] = TGlassRec3{0xDDF6FF, 0xB5E9FF, 0x86D9FF, 0x5BCBFF, 0x9BE2FF, 0xD5F4FF};
        R.Parent.setGeometry(100, 100, 520, 90);
        R.Rib->setGeometry(0, 0, 520, 90);
        R.Host.DefaultWidth = 520;
        R.L->LineHeights.clear();
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        const QRgb Colours[] = {0xFF3366CC, 0xFF33AA55, 0xFFCC6633};
        Integer C = 0;
        for (const char *Id : {"open", "save", "zoom", "grid", "alone"}) {
            TTool *T = R.Tool(Id);
            T->D.IcoHandleCur = TestIcon(16, 16, Colours[C++ % 3]);
            T->D.IsShowIcon = true;
        }
        ASSERT_TRUE(R.L->ShowNewTools(false, false));
        R.Host.ListProc = [this](QObject *P) {
            auto *Popup = static_cast<TZorPopup *>(P);
            ++Fills;
            (void)Popup;
            auto *B = static_cast<TZorButList *>(R.Tool("zoom")->D.Control);
            B->Lister.Lists.resize(1);
            B->Lister.Lists[0].ItemDescs.clear();
            for (const char *Item : {"50%", "100%", "200%"}) {
                TItemDescription ID;
                ID.LeftT = Item;
                B->Lister.Lists[0].ItemDescs.push_back(ID);
            }
        };
        R.Parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent, XServerMapMs));
        R.Parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&R.Parent, XServerMapMs));
    }

    static void ClickAt(QPoint Global)
    {
        QProcess P;
        P.start("xdotool", {"mousemove", QString::number(Global.x()), QString::number(Global.y()), "click", "1"});
        P.waitForFinished(20000);
    }
    static bool WaitFor(const std::function<bool()> &Done) { return QTest::qWaitFor(Done, 10000); }
    // Waits until the application has taken every pointer event sent before: the pointer goes to an empty spot of
    // the ribbon, and the events come in order.
    bool AllInputTaken()
    {
        const QPoint Spot = R.Rib->mapToGlobal(QPoint(R.Rib->width() - 3, R.Rib->height() - 3));
        const TSeenInput Input;
        QProcess P;
        P.start("xdotool", {"mousemove", QString::number(Spot.x()), QString::number(Spot.y())});
        P.waitForFinished(20000);
        return WaitFor([&Input, Spot] { return Input.Has(QEvent::MouseMove, Spot); });
    }

    TRibbonOnHost R;
    Integer Fills = 0;
};

TEST_F(RibbonX11Child, AClickRunsTheCommandOnce)
{
    QWidget *Open = R.Tool("open")->D.Control;
    ClickAt(Open->mapToGlobal(QPoint(Open->width() / 2, Open->height() / 2)));
    ASSERT_TRUE(WaitFor([this] { return !R.Host.Commands.isEmpty(); }));
    ASSERT_TRUE(AllInputTaken());
    EXPECT_EQ(R.Host.Commands, QList<QByteArray>{"open"});
}

TEST_F(RibbonX11Child, TheListButtonOpensItsList)
{
    auto *B = static_cast<TZorButList *>(R.Tool("zoom")->D.Control);
    ClickAt(B->mapToGlobal(QPoint(B->width() - 6, B->height() / 2)));
    ASSERT_TRUE(WaitFor([B] { return B->DownListExist(); }));
    EXPECT_EQ(Fills, 1);
    EXPECT_TRUE(R.Host.Commands.isEmpty());
    ASSERT_EQ(B->Lister.FListStack.size(), 1u);
    QWidget *List = B->Lister.FListStack[0].List.data();
    ASSERT_TRUE(List);
    EXPECT_TRUE(WaitFor([List] { return List->isVisible(); }));
    B->Popup()->CloseLists_Immediate();
}

TEST_F(RibbonX11Child, AScreenshotOfTheRibbon)
{
    // The group boxes show once their members are in them.
    ASSERT_TRUE(WaitFor([this] {
        for (const char *Id : {"g1", "g2", "g3", "alone"})
            if (!R.Tool(Id)->D.Control->isVisible())
                return false;
        return true;
    }));
    const QString Dir = QStringLiteral(VORPLEX_BUILD_DIR "/artifacts");
    ASSERT_TRUE(QDir().mkpath(Dir));
    const QImage Shot = R.Rib->grab().toImage();
    ASSERT_EQ(Shot.size(), R.Rib->size());
    EXPECT_TRUE(Shot.save(Dir + "/ribbon-three-groups.png"));
    // The three group boxes and the lone button are painted, each in its own colours.
    for (const char *Id : {"g1", "g2", "g3", "alone"}) {
        const QRect G = R.Tool(Id)->D.Control->geometry();
        EXPECT_NE(Shot.pixel(G.center()), Shot.pixel(G.left() + 1, G.bottom() + 3)) << Id;
    }
}

} // namespace
