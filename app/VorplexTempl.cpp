// The template-name dialog.
#include "VorplexTempl.h"

#include "Graphics.h"
#include "VorplexLngs.h"
#include "VorplexMain.h"
#include "VorplexSettings.h"
#include "zorUni_Lib_Strings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfmTempl::TfmTempl(TfmMain *Main, QWidget *parent) : QDialog(parent), FMain(Main)
{
    setFont(TFont().QtFont());
    setFixedSize(438, 159);

    lbMes = new QLabel(this);
    lbMes->move(24, 16);
    cbTempls = new QComboBox(this);
    cbTempls->setGeometry(24, 48, 393, cbTempls->sizeHint().height());
    // The typed name is taken as it is; Enter must not also add it to the list.
    cbTempls->setInsertPolicy(QComboBox::NoInsert);
    bOk = new QPushButton(this);
    bOk->setGeometry(24, 117, 194, 25);
    bCancel = new QPushButton(this);
    bCancel->setGeometry(224, 117, 194, 25);
    setTabOrder(cbTempls, bOk);
    setTabOrder(bOk, bCancel);
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog sees keys before its controls.
    qApp->installEventFilter(this);
}

TfmTempl::~TfmTempl() { qApp->removeEventFilter(this); }

void TfmTempl::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (isAddTempl) {
        setWindowTitle(StripFirstAmpersand(GetMes(55)));
        lbMes->setText(GetMes(69));
        cbTempls->setEditable(true);
        cbTempls->setInsertPolicy(QComboBox::NoInsert);
        // A typed name is saved as typed, never completed into the name of another template.
        cbTempls->setCompleter(nullptr);
        cbTempls->setEditText(ReadSettingStr(QStringLiteral("LatestTempl"), QString()));
    } else {
        setWindowTitle(StripFirstAmpersand(GetMes(67)));
        lbMes->setText(GetMes(70));
        cbTempls->setEditable(false);
    }
    lbMes->adjustSize();
    cbTempls->move(cbTempls->x(), lbMes->y() + lbMes->height() + 8);
    bOk->setText(GetMes(0));
    bCancel->setText(GetMes(1));
    if (FMain) {
        FMain->checkRefreshTemplates();
        TfmMain::FillTemplCombo(cbTempls, FMain->TemplNames());
    }
    cbTempls->setFocus();
}

bool TfmTempl::eventFilter(QObject *watched, QEvent *e)
{
    // Enter anywhere in the dialog closes it with Ok; Esc cancels through the dialog's own handling.
    if (e->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (w && w->window() == this && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
