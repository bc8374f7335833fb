/*
 * Binds two auto-repeating arrow buttons to a line edit. Clicks, and the edit's Up and Down keys
 * caught by an event filter, all go through Step. Step parses the edit's number, moves it by
 * Increment within Min..Max and writes it back. The buttons split the widget's height and follow
 * its enabled state.
 */
#include "VclControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

TUpDown::TUpDown(QWidget *parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        // NoFocus leaves keyboard focus in the edit, so its arrow keys keep reaching the filter.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(7, 5));
    }
    QObject::connect(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetAssociate(QLineEdit *edit)
{
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    FAssociate = edit;
    if (FAssociate)
        FAssociate->installEventFilter(this);
}

void TUpDown::Step(int direction)
{
    if (!FAssociate || !isEnabled())
        return;
    bool ok = false;
    const qint64 current = FAssociate->text().trimmed().toLongLong(&ok);
    // With Min 0, Max 100 and Increment 5, Step(1) turns "abc" into "5" (start 0). It turns "250"
    // into "100": 250 clamps to 100, then 105 clamps back to 100.
    const qint64 start = ok ? std::clamp<qint64>(current, Min, Max) : Min;
    const qint64 next = std::clamp<qint64>(start + qint64(direction) * Increment, Min, Max);
    FAssociate->setText(QString::number(next));
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    FDown->setGeometry(0, half, width(), height() - half);
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FAssociate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        FUp->setEnabled(isEnabled());
        FDown->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
