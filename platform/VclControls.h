#pragma once
// Stand-ins for the few standard controls whose behaviour Qt's widgets do not give as such.
#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down pair of arrows bound to an edit: each click or arrow key steps the edit's number by
// Increment, kept within Min..Max. Text that is not a number steps from Min.
class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget *parent);
    void SetAssociate(QLineEdit *edit);
    int Min = 0;
    int Max = 100;
    int Increment = 1;
    // One step up (+1) or down (-1), as a click on an arrow.
    void Step(int direction);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *FAssociate = nullptr;
    QToolButton *FUp;
    QToolButton *FDown;
};
