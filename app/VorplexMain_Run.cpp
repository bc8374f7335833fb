// Main window: the view of the run control, which shows a run's progress and keeps the window serviced
// while the run goes on in nested message loops.
#include "VorplexMain.h"

#include "VclApplication.h"
#include "zorTaskbarList.h"
#include "zorUni_Lib_Strings.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

QString TfmMain::Thousands(Int64 n)
{
    QString s;
    IntToStrThousands(n, s);
    return s;
}

void TfmMain::RunPhase(TRunPhase Phase)
{
    // Until the last thread has ended (a long rhythm notices the stop only after its sleep) a new run cannot
    // start: the button says so, instead of ignoring the user.
    if (Phase == rpStopping) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bDo->setEnabled(false);
    } else if (Phase == rpEnded) {
        QApplication::restoreOverrideCursor();
        bDo->setEnabled(true);
    }
}

void TfmMain::ShowRunState(const QString &Text) { ShowState(Text); }

void TfmMain::BeginRunProgress(DWORD TimeMs)
{
    // The bar counts seconds: a millisecond maximum could pass what the bar holds. A range of 0 .. 0 would make
    // it Qt's busy indicator, which stays animated when idle.
    pbTime->setRange(0, std::max(1, int(TimeMs / 1000)));
    pbTime->setValue(0);
    // The taskbar's bar shows the run from its start, not only after its first second.
    TaskbarSetProgress(this, 0, 100);
}

void TfmMain::ShowRunProgress(DWORD Elapsed, DWORD TimeMs)
{
    pbTime->setValue(int(Elapsed / 1000));
    const uint64_t Percent = std::min<uint64_t>(uint64_t(Elapsed) * 100 / TimeMs, 100);
    TaskbarSetProgress(this, Integer(Percent), 100);
    setWindowIconText(QString::number(Percent) + QLatin1Char('%'));
}

bool TfmMain::PumpEvents()
{
    ProcessMessages();
    return !ApplicationTerminated();
}

void TfmMain::ShowRunError(const QString &Text)
{
    // The run is over and its threads are gone: the box shows over the idle window, as after a Stop.
    FTotalThreadsRunedCount = FRun.ReleasedCount();
    SetState(scsNone);
    ShowMessage(Text);
}
