#pragma once
// The base of the program's small modal windows: the form font, the client size, a place in the middle of the
// screen, and the window's keys seen by KeyDown before any of its controls.
#include <QDialog>

class TVorplexDialog : public QDialog {
public:
    TVorplexDialog(QWidget *Owner, int ClientWidth, int ClientHeight, Qt::WindowFlags Flags);
    ~TVorplexDialog() override;

protected:
    // Called for every key pressed in the window; True when the key is used up and no control gets it.
    virtual bool KeyDown(int Key) = 0;
    bool eventFilter(QObject *Watched, QEvent *E) override;
};
