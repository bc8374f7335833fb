// Main window: the run settings between the controls and one run-settings value.
#include "VorplexMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

TRunSettings TfmMain::RunSettingsFromControls() const
{
    TRunSettings S;
    S.StartPause = EditSeconds(edStPause->text());
    S.Time = EditSeconds(edTime->text());
    S.Priority = cbPriority->currentIndex();
    S.PriorClass = cbPriorClass->currentIndex();
    S.Style = cbStyle->currentIndex();
    S.Threads = EditThreads(edThreads->text(), GetThreadsMax());
    S.Compact = miCompact->isChecked();
    S.AutoPin = miAutoPin->isChecked();
    S.Pin = sbPin->isChecked();
    return S;
}

void TfmMain::RunSettingsToControls(const TRunSettings &S, TRunSettingsOrigin Origin)
{
    const bool IsClone = Origin == TRunSettingsOrigin::CloneLine;
    // A negative number of a command line is held to the edit's range (its up-down starts at 0) instead of
    // showing as a large unsigned one.
    const auto Seconds = [IsClone](Integer V) { return QString::number(IsClone ? std::max(V, 0) : V); };
    edStPause->setText(Seconds(S.StartPause));
    edTime->setText(Seconds(S.Time));
    cbPriority->setCurrentIndex(S.Priority);
    cbPriorClass->setCurrentIndex(S.PriorClass);
    cbStyle->setCurrentIndex(S.Style);
    edThreads->setText(QString::number(S.Threads));
    miCompact->setChecked(S.Compact);
    miAutoPin->setChecked(S.AutoPin);
    // A click runs the pin button's handler, which makes the window topmost.
    if (IsClone && sbPin->isChecked() != S.Pin)
        sbPin->click();
}

TRunLimits TfmMain::RunLimits() const
{
    TRunLimits L;
    L.PriorityCount = cbPriority->count();
    L.PriorClassCount = cbPriorClass->count();
    L.StyleCount = cbStyle->count();
    L.ThreadsMax = GetThreadsMax();
    return L;
}
