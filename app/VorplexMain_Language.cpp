// Main window: the message-table texts put into every caption, hint, list and menu.
#include "VorplexMain.h"

#include "VorplexLngs.h"
#include "VorplexChart.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
// Turns message-table rows into their texts, in the order given; a row may appear in more than one
// list, as 26 and 28 to 30 do in both priority lists.
QStringList Rows(std::initializer_list<int> rows)
{
    QStringList texts;
    for (int row : rows)
        texts << GetMes(row);
    return texts;
}

void SetCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    // A translation may be longer or shorter, so the label resizes to fit its new text.
    label->adjustSize();
}
} // namespace

void TfmMain::FillComboItems(QComboBox *Combo, const QStringList &Texts)
{
    // Same position, new text, and no change event.
    const QSignalBlocker blocker(Combo);
    // An index that falls past the end of the new list becomes -1, meaning nothing is selected;
    // for example, index 6 with the six items of cbPriorClass.
    const int index = Combo->currentIndex();
    Combo->clear();
    Combo->addItems(Texts);
    Combo->setCurrentIndex(index < Combo->count() ? index : -1);
}

// The texts come from whichever language is loaded at the time of the call.
void TfmMain::ApplyLanguage(bool IsFirst)
{
    bDo->setToolTip(GetMes(74));
    pnDiag->setToolTip(GetMes(71));
    sbStop->setToolTip(GetMes(76));
    sbClose->setToolTip(GetMes(77));
    SetCaption(lbTime, GetMes(15));
    SetCaption(lbPriority, GetMes(16));
    sbPin->setToolTip(GetMes(17));
    SetCaption(lbStPause, GetMes(18));
    SetCaption(lbSPMeas, GetMes(19));
    SetCaption(lbTMeas, GetMes(19));
    SetCaption(lbStyle, GetMes(20));
    sbClone->setToolTip(GetMes(21));
    SetCaption(lbThreads, GetMes(22));
    SetCaption(lbPriorClass, GetMes(23));
    edTime->setToolTip(GetMes(24));
    cbPriority->setToolTip(GetMes(25));
    FillComboItems(cbPriority, Rows({26, 27, 28, 29, 30, 31, 32}));
    edStPause->setToolTip(GetMes(35));
    pbTime->setToolTip(GetMes(36));
    cbStyle->setToolTip(GetMes(37));
    FillComboItems(cbStyle, Rows({38, 39, 40, 41, 42, 43, 44}));
    edThreads->setToolTip(GetMes(45));
    cbPriorClass->setToolTip(GetMes(46));
    FillComboItems(cbPriorClass, Rows({26, 28, 29, 30, 33, 34}));
    miFile->setTitle(GetMes(47));
    // The tab starts the shortcut column, and "Enter" stays untranslated because it names the key.
    miStart->setText(GetMes(48) + QStringLiteral("\tEnter"));
    miUpdates->setText(GetMes(49));
    miExit->setText(GetMes(50));
    miSettings->setTitle(GetMes(54));
    miTempls->setTitle(GetMes(57));
    miSaveSet->setText(GetMes(55));
    miDelSet->setText(GetMes(67));
    miRestore->setText(GetMes(56));
    miEmptyList->setText(GetMes(68));
    miCompact->setText(GetMes(65));
    miAutoPin->setText(GetMes(66));
    miLang->setTitle(GetMes(58));
    miHelp->setTitle(GetMes(59));
    miHelpHelp->setText(GetMes(60));
    miCautions->setText(GetMes(63));
    miLic->setText(GetMes(62));
    miAbout->setText(GetMes(61));
    // Later calls repaint the state line and the percentages, since they still show text built
    // from the previous language's messages.
    if (!IsFirst) {
        SetState(FCurState);
        ShowPercents();
    }
}
