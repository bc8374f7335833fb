/*
 * Tests the Windows-style key state and the removal of queued input, both built on Qt events. Key
 * events sent to a widget update the state that GetKeyState reads, with each Qt key counted as the
 * virtual key it maps to. Application deactivation clears that state. Posted key and mouse events
 * wait in Qt's queue until sendPostedEvents runs, so each removal test posts events, calls a
 * Remove function, then flushes the queue and counts what arrived.
 */
#include "WinInput.h"
#include "WinKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Delivers at once through sendEvent, so the key state has changed before the next check runs;
// autoRepeat marks the event as an auto-repeat.
void SendKey(QWidget *w, QEvent::Type type, int key, bool autoRepeat = false)
{
    // The text is left empty because the key state only looks at the key code.
    QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

// Queues the event on the heap, as Qt requires for posted events: Qt owns it from here and deletes
// it after delivery or discard. The text is what a QLineEdit would insert.
void PostKey(QWidget *w, QEvent::Type type, int key, const QString &text = {})
{
    QCoreApplication::postEvent(w, new QKeyEvent(type, key, Qt::NoModifier, text));
}

// A held key has the high bit of the GetKeyState result set, so a negative value means the key is
// down.
bool Down(Integer vk) { return GetKeyState(vk) < 0; }

// Counts the mouse presses that reach it, so a test can tell delivered presses from removed ones.
class Clickable : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++Presses; }
};

// Queues a left-button press at local point (1, 1), with the matching global position.
void PostPress(QWidget *w)
{
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1),
                                                   QPointF(w->mapToGlobal(QPoint(1, 1))), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
}

TEST(WinInput, AKeyIsDownFromItsPressToItsRelease)
{
    QWidget w;
    // F7 is VK_F1 + 6, counting F1 as + 0; the check on VK_F1 + 7 shows that no neighbouring key
    // is touched.
    EXPECT_FALSE(Down(VK_F1 + 6));
    SendKey(&w, QEvent::KeyPress, Qt::Key_F7);
    EXPECT_TRUE(Down(VK_F1 + 6));
    EXPECT_FALSE(Down(VK_F1 + 7));
    SendKey(&w, QEvent::KeyRelease, Qt::Key_F7, true); // a repeat's release: still held
    EXPECT_TRUE(Down(VK_F1 + 6));
    SendKey(&w, QEvent::KeyRelease, Qt::Key_F7);
    EXPECT_FALSE(Down(VK_F1 + 6));
}

TEST(WinInput, ShiftedCharactersCountForTheirKey)
{
    QWidget w;
    SendKey(&w, QEvent::KeyPress, Qt::Key_1);
    SendKey(&w, QEvent::KeyRelease, Qt::Key_Exclam); // Shift went down in between
    // The press came as Key_1 and the release as Key_Exclam, yet '1' reads up, because both Qt
    // keys map to the same virtual key.
    EXPECT_FALSE(Down('1'));
}

TEST(WinInput, LeavingTheApplicationForgetsTheKeys)
{
    QWidget w;
    SendKey(&w, QEvent::KeyPress, Qt::Key_Escape);
    ASSERT_TRUE(Down(VK_ESCAPE));
    // Sent to the application object, as when focus moves to another application.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Down(VK_ESCAPE));
}

TEST(WinInput, QueuedKeysAreThrownAwayButStillCount)
{
    QLineEdit edit;
    PostKey(&edit, QEvent::KeyPress, Qt::Key_A, "a");
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(edit.text(), "a"); // the posted key reaches the edit when it is left alone

    // Escape is pressed at once, while its release is only queued behind it.
    SendKey(&edit, QEvent::KeyPress, Qt::Key_Escape);
    PostKey(&edit, QEvent::KeyRelease, Qt::Key_Escape);
    PostKey(&edit, QEvent::KeyPress, Qt::Key_B, "b");
    // Drops both queued key events: 'b' never reaches the edit, yet the dropped Escape release
    // still takes effect on the key state.
    RemoveQueuedKeyboardInput();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), "a");
    EXPECT_FALSE(Down(VK_ESCAPE));

    PostKey(&edit, QEvent::KeyPress, Qt::Key_C, "c");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), "ac"); // keys that come later arrive again
}

TEST(WinInput, QueuedMouseInputIsThrownAwayForOneWidgetOnly)
{
    QWidget parent;
    auto *target = new Clickable;
    auto *other = new Clickable;
    target->setParent(&parent);
    other->setParent(&parent);
    PostPress(target);
    PostPress(other);
    // Only the target's queued press is dropped; the other widget's press still arrives.
    RemoveQueuedMouseInput(target);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target->Presses, 0);
    EXPECT_EQ(other->Presses, 1);
    PostPress(target);
    // With a null widget the target's new press is not dropped: it arrives.
    RemoveQueuedMouseInput(nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target->Presses, 1);
}

TEST(WinInput, AllQueuedInputIsThrownAwayInOnePass)
{
    QWidget parent;
    auto *a = new Clickable;
    auto *b = new Clickable;
    a->setParent(&parent);
    b->setParent(&parent);
    auto *edit = new QLineEdit(&parent);
    PostPress(a);
    PostPress(b);
    PostKey(edit, QEvent::KeyPress, Qt::Key_D, "d");
    // One call drops queued mouse presses for every widget and the queued key event as well.
    RemoveQueuedInput();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->Presses + b->Presses, 0);
    EXPECT_EQ(edit->text(), "");
    PostPress(a);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->Presses, 1);
}

} // namespace
