#pragma once
// The template-name dialog: asks for the name of a template to save (free text, the latest template
// preset) or to delete (one of the stored templates).
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class TfmMain;

class TfmTempl : public QDialog {
public:
    // Main supplies the template names; without it the list stays empty.
    explicit TfmTempl(TfmMain *Main, QWidget *parent = nullptr);
    ~TfmTempl() override;

    bool isAddTempl = true; // True: save mode; False: delete mode

    QLabel *lbMes;
    QComboBox *cbTempls;
    QPushButton *bOk;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QPointer<TfmMain> FMain;
};
