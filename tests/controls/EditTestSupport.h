#pragma once
// A shown, active form around the controls under test, which records the keys that reach it.
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QTest>
#include <QWidget>

class KeyRecordingForm : public QWidget {
public:
    KeyRecordingForm() { resize(300, 200); }

    // Shows the form and makes it the active window, so that the focus events arrive.
    bool ShowActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    QList<int> KeysReached;

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        if (Event->key() != Qt::Key_Control && Event->key() != Qt::Key_Shift && Event->key() != Qt::Key_Alt &&
            Event->key() != Qt::Key_Meta)
            KeysReached.append(Event->key());
        Event->accept();
    }
};
