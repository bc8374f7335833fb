#pragma once
// The mouse events the application has taken since the watch began, with the screen points they came at: a test on
// a real X server waits for the event its last step sent instead of for a time.
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>

#include <utility>

class TSeenInput : public QObject {
public:
    TSeenInput() { qApp->installEventFilter(this); }
    bool Has(QEvent::Type Type, QPoint At) const { return FSeen.contains({Type, At}); }

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        const QEvent::Type T = E->type();
        if (T == QEvent::MouseButtonPress || T == QEvent::MouseMove || T == QEvent::MouseButtonRelease)
            FSeen.append({T, static_cast<QMouseEvent *>(E)->globalPosition().toPoint()});
        return false;
    }

private:
    QList<std::pair<QEvent::Type, QPoint>> FSeen;
};
