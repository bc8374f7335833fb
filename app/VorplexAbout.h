#pragma once
// The About box: the program's name, its version and the maker's web address, which opens in the browser.
#include "VorplexDialog.h"

class QLabel;
class QPushButton;

class TfmAbout : public TVorplexDialog {
public:
    explicit TfmAbout(QWidget *Owner);

    QLabel *lbProgName, *lbVers, *lbURL;
    QPushButton *bOk;

protected:
    void showEvent(QShowEvent *E) override;
    bool KeyDown(int Key) override; // Esc closes the box

private:
    void bOkClick();
    void lbURLClick();
};
