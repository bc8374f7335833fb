// The library's drag loop on a real X server: a parent test starts Xvfb and runs the TabletX11Child tests in a
// child process on it (the offscreen platform has no drag loop).
#include "zorTablet.h"

#include "ChildTests.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The parent half of the pair. It skips itself inside a child run, and also when HaveProgram finds
// no Xvfb. Otherwise it starts the server and runs the child tests with the server's environment.
TEST(TabletX11Session, DragLoopOnARealXServer)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the TabletX11Child tests";
    if (!HaveProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    XvfbServer server;
    // An empty display name counts as a failed start. Asserting here keeps the child run from
    // being pointed at a server that is not there.
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    // The filter selects only the TabletX11Child fixture's tests. Their combined result is the
    // result of this test.
    ExpectChildTestsPass(RunChildTests("TabletX11Child.*", server.Environment()));
}

// Counts the input that reaches it.
class InputCounter : public QWidget {
public:
    // Public so the tests can read them once the drag returns. They grow only when a key press,
    // mouse move or mouse press reaches the widget.
    int Keys = 0, Mouse = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++Keys; }
    void mouseMoveEvent(QMouseEvent *) override { ++Mouse; }
    void mousePressEvent(QMouseEvent *) override { ++Mouse; }
};

class TabletX11Child : public testing::Test {
protected:
    // Outside a child run the whole fixture is skipped, so these tests run only under the parent.
    // Each one needs a shown and exposed window before it starts a drag.
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside TabletX11Session";
        FWindow.setGeometry(50, 50, 200, 150);
        FWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }

    // sendEvent delivers at once rather than through the queue. The key is therefore handled
    // inside whichever event loop is running, including the drag's own.
    void SendKey(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&FWindow, &press);
    }

    // Each drag gets its own data object, handed over as a unique_ptr.
    std::unique_ptr<QMimeData> Data()
    {
        auto data = std::make_unique<QMimeData>();
        data->setText("dragged");
        return data;
    }

    InputCounter FWindow;
    const TFileDropSource FSource{};
};

TEST_F(TabletX11Child, EscapeCancelsAndInputFromTheDragIsThrownAway)
{
    // Fires 50 ms later, inside the drag's loop. The key and mouse press are only posted, so they
    // sit in the queue while the drag runs. Escape is sent directly and cancels the drag.
    QTimer::singleShot(50, &FWindow, [this] {
        QCoreApplication::postEvent(&FWindow, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(&FWindow, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                              QPointF(FWindow.mapToGlobal(QPoint(5, 5))),
                                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        SendKey(Qt::Key_Escape);
    });
    // Starts at -1 so the checks show that the call wrote an effect.
    Integer effect = -1;
    EXPECT_EQ(DoDragDropAndPurgeInput(Data(), &FWindow, FSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Flushes anything still queued. Counters that stay at 0 then show the posted input was
    // dropped, not merely delayed.
    QCoreApplication::processEvents();
    EXPECT_EQ(FWindow.Keys, 0);
    EXPECT_EQ(FWindow.Mouse, 0);

    QCoreApplication::postEvent(&FWindow, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    QCoreApplication::processEvents();
    EXPECT_EQ(FWindow.Keys, 1); // input after the drag arrives again
}

// The drop source decides on each button release: the drag goes on while another button is held.
TEST_F(TabletX11Child, AReleaseWithAButtonStillDownDoesNotEndTheDrag)
{
    // StillDown is the button state carried by the left-button release. EndsDrag is whether that
    // release alone should finish the drag.
    struct Case {
        Qt::MouseButtons StillDown;
        bool EndsDrag;
    };
    // With the right button still held, the left release must not end the drag. With nothing held,
    // it drops on no target.
    for (const Case c : {Case{Qt::RightButton, false}, Case{Qt::NoButton, true}}) {
        bool returned = false;
        bool endedByRelease = false;
        // The locals are captured by reference. The qWait below keeps them alive until both timers
        // have fired.
        QTimer::singleShot(50, &FWindow, [&] {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(FWindow.mapToGlobal(QPoint(5, 5))),
                                Qt::LeftButton, c.StillDown, Qt::NoModifier);
            QCoreApplication::sendEvent(FWindow.windowHandle(), &release);
        });
        // At 150 ms, records whether the drag call has already returned. If it has not, Escape
        // ends the drag so the loop cannot hang and the next case can start.
        QTimer::singleShot(150, &FWindow, [&] {
            endedByRelease = returned;
            if (!returned)
                SendKey(Qt::Key_Escape);
        });
        Integer effect = -1;
        DoDragDropAndPurgeInput(Data(), &FWindow, FSource, DROPEFFECT_MOVE, effect);
        returned = true;
        // Lets the 150 ms timer fire even when the release ended the drag early, so endedByRelease
        // is set in every case before it is checked.
        QTest::qWait(200);
        EXPECT_EQ(endedByRelease, c.EndsDrag) << int(c.StillDown);
        EXPECT_EQ(effect, DROPEFFECT_NONE); // dropped on no target, or cancelled
    }
}

// DROPEFFECT_SCROLL is the only allowed effect here. The call returns cancel by itself, with no
// timer needed to end a drag.
TEST_F(TabletX11Child, NoAllowedEffectMeansNoDrag)
{
    Integer effect = -1;
    EXPECT_EQ(DoDragDropAndPurgeInput(Data(), &FWindow, FSource, DROPEFFECT_SCROLL, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

} // namespace
