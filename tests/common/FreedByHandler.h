#pragma once
// Controls whose handler frees them: each case arms a handler that deletes its sender and drives the control
// there. The control must be gone afterwards, and nothing may touch it after (AddressSanitizer tells).
#include "ControlEvents.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

inline void FreeSender(QObject *Sender) { delete Sender; }
inline void FreeMouseSender(QWidget *Sender, TMouseButton, TShiftState, Integer, Integer) { delete Sender; }

// What a host's right-press handler does: a context menu at the pointer, in its own loop, and when the user picks
// "Close" there (here at once), Victim is deleted.
inline void CloseFromContextMenu(QObject *Victim)
{
    QMenu menu;
    QAction *close = menu.addAction("Close");
    QTimer::singleShot(0, &menu, [&menu, close] {
        menu.setActiveAction(close);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    if (menu.exec(QCursor::pos()) == close)
        delete Victim;
}

template <class T>
struct TFreeCase {
    const char *name;
    std::function<void(T &)> arm; // sets the handler that frees the control
    std::function<void(T *)> act; // drives the control to it
};

// Each case on a control of its own from Make; After puts the mouse back between the cases.
template <class T, size_t N>
void ExpectEachHandlerMayFree(const TFreeCase<T> (&Cases)[N], const std::function<T *()> &Make,
                              const std::function<void()> &After)
{
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.name);
        T *control = Make();
        const QPointer<T> alive(control);
        c.arm(*control);
        c.act(control);
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
        After();
    }
}

// A shown form whose window gets real input, as the window system delivers it, for a control placed at
// (10, 10) and 120 x 80 on it: Inside lies on the control, Away on the form only.
struct TInputForm {
    QWidget Form;
    const QPoint Inside{60, 50}, Away{250, 180};
    TInputForm()
    {
        Form.setGeometry(300, 200, 300, 200);
        QCursor::setPos(0, 0);
        Form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    QWindow *Window() { return Form.windowHandle(); }
    void To(QPoint P)
    {
        QCursor::setPos(Form.mapToGlobal(P));
        QTest::mouseMove(Window(), P);
        QCoreApplication::processEvents();
    }
    void Leave()
    {
        To(Inside);
        To(Away);
    }
    void Click(Qt::MouseButton Button = Qt::LeftButton) { QTest::mouseClick(Window(), Button, {}, Inside); }
    void DoubleClick() { QTest::mouseDClick(Window(), Qt::LeftButton, {}, Inside); }
    void Drag()
    {
        QTest::mousePress(Window(), Qt::LeftButton, {}, Inside);
        QTest::mouseMove(Window(), Inside + QPoint(1, 1));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, Inside);
    }
    template <class T>
    T *Place(T *Control)
    {
        Control->setGeometry(10, 10, 120, 80);
        Control->show();
        return Control;
    }
};
