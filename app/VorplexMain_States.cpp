// Main window: the three run states, the start pause, the keys and closing.
#include "VorplexMain.h"

#include "Graphics.h"
#include "VclApplication.h"
#include "VclControls.h"
#include "VorplexImages.h"
#include "VorplexLngs.h"
#include "WinTime.h"
#include "zorTaskbarList.h"
#include "zorUni_Lib_Strings.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <limits>

namespace {
constexpr int TimerPause = 1;
constexpr int TimerMouseUp = 3;
} // namespace

void TfmMain::OnTimer(int id)
{
    switch (id) {
    case TimerPause:
        PauseTick();
        break;
    case TimerCompact:
        CompactTimerTick();
        break;
    case TimerMouseUp:
        StartWhenMouseUp();
        break;
    default:
        break;
    }
}

void TfmMain::bGoButClick_Start()
{
    // A new run waits until the previous run's threads are all reaped.
    if (FRun.Stopping() || isInCompactUncompact)
        return;
    SavePosition();
    // An already compact window (idle while it waits for the mouse button) starts its pause as it is.
    if (miCompact->isChecked() && !isCompact)
        ToggleCompact(true);
    else
        StartPause();
}

void TfmMain::StartPause()
{
    const qint64 P = std::max(RunSettingsFromControls().StartPause, 0);
    if (P < 1) {
        StartWhenMouseUp();
        return;
    }
    SetState(scsWaitStart);
    FStartPause_Size = DWORD(std::min<qint64>(P * 1000, std::numeric_limits<DWORD>::max()));
    FStartPause_Start = GetTickCount();
    FPauseTaskbar.Reset();
    PauseTick();
}

void TfmMain::PauseTick()
{
    FTimers->KillTimer(TimerPause);
    const DWORD Elapsed = GetTickCount() - FStartPause_Start;
    FPauseTaskbar.Update(Elapsed, FStartPause_Size, GetTickCount());
    if (Elapsed < FStartPause_Size) {
        SetPauseFraction(double(Elapsed) / double(FStartPause_Size));
        FTimers->SetTimer(TimerPause, 15);
    } else {
        ClearPauseView();
        StartWhenMouseUp();
    }
}

void TfmMain::StartWhenMouseUp()
{
    FTimers->KillTimer(TimerMouseUp);
    if (IsKeyDown(VK_LBUTTON))
        FTimers->SetTimer(TimerMouseUp, 10);
    else
        DoRun(RunSettingsFromControls());
}

void TfmMain::DoRun(const TRunSettings &S)
{
    SetState(scsDoing);
    RedrawAll();
    // Negative times count as 0; times beyond the 32-bit millisecond range are limited to it.
    const DWORD Time = DWORD(std::clamp<Int64>(S.Time, 0, std::numeric_limits<DWORD>::max() / 1000));
    const DWORD Class = PriorityClassTable[std::clamp(S.PriorClass, 0, 5)];
    const auto Style = TStressStyle(std::clamp(S.Style, 0, int(ssDownUp)));
    QString ErrorText;
    FTotalThreadsRunedCount = 0;
    {
        // The run may take every thread there is; the window must still paint then.
        const TPaintThreadsKept PaintThreads;
        FRun.RunStress(Class, S.Threads, S.Priority, Time * 1000, Style, ErrorText, FTotalThreadsRunedCount);
    }
    SetState(scsNone);
    if (!ErrorText.isEmpty())
        ShowState(ErrorText);
}

void TfmMain::bGoButClick_Stop()
{
    FTimers->KillTimer(TimerCompact);
    SetState(scsNone);
    FTimers->KillTimer(TimerPause);
    FTimers->KillTimer(TimerMouseUp);
}

void TfmMain::SetBDoStart(bool isStart)
{
    bDo->setIcon(MainImageList().Icon(isStart ? 0 : 1));
    bDo->setText(GetMes(isStart ? 2 : 3));
}

void TfmMain::ShowState(const QString &text)
{
    // A text wider than the status line loses its start, never its end, where the counts stand; the whole
    // text is the line's hint.
    const int Room = lbState->parentWidget()->width() - lbState->x();
    const QString Shown = lbState->fontMetrics().elidedText(text, Qt::ElideLeft, Room);
    lbState->setText(Shown);
    lbState->setToolTip(Shown == text ? QString() : text);
    lbState->adjustSize();
    lbState->repaint();
}

void TfmMain::SetState(TStressCurState NewState)
{
    // Auto-pin holds the window on top for a run; a pin set before the run stays.
    if (miAutoPin->isChecked() && (FCurState == scsNone) != (NewState == scsNone)) {
        if (FCurState == scsNone) {
            isWasPinBeforeLoad = sbPin->isChecked();
            SetPinDown(true);
        } else {
            SetPinDown(sbPin->isChecked() && isWasPinBeforeLoad);
        }
    }
    FCurState = NewState;
    switch (NewState) {
    case scsNone:
        FRun.SetRunFlag(false);
        // A Stop during a run leaves the priorities to the run's end, which comes back here once the load
        // threads are gone: changing the class now would walk every one of them first.
        if (!FRun.InRun()) {
            SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        }
        SetBDoStart(true);
        ShowState(FTotalThreadsRunedCount >= 0 ? FormatMes(13, Thousands(FTotalThreadsRunedCount)) : QString());
        lbState->move(pbTime->x(), lbState->y());
        ClearPauseView();
        // Only the idle window clears the taskbar's bar: from the pause into the run it goes on showing.
        TaskbarClearProgress(this);
        RemoveKeyboardMessages();
        RemoveMouseMessages(bDo);
        pbTime->setValue(0);
        EnableControls(true);
        setWindowTitle(FormatMes(4, QStringLiteral("Vorplex")));
        setWindowIconText(windowTitle());
        if (FColor != clBtnFace)
            FlashAndColor(clBtnFace, clBtnFace);
        if (isCompact)
            ToggleCompact(false);
        break;
    case scsWaitStart:
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        FRun.SetRunFlag(false);
        ClearChart();
        FTotalThreadsRunedCount = 0;
        SetBDoStart(false);
        pbTime->setValue(0);
        ShowState(GetMes(6));
        lbState->move(pbTime->x(), lbState->y());
        EnableControls(false);
        setWindowTitle(GetMes(6));
        setWindowIconText(windowTitle());
        SetColors(clBtnFace);
        break;
    case scsDoing:
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        FRun.SetRunFlag(true);
        ClearChart();
        SetBDoStart(false);
        ShowState(FormatMes(10, QStringLiteral("0")));
        lbState->move(pbTime->x(), lbState->y());
        ClearPauseView();
        EnableControls(false);
        setWindowTitle(GetMes(5));
        setWindowIconText(windowTitle());
        FlashAndColor(clWhite, InterpolateColor(ColorToRGB(clBtnFace), 0x0080FF, 100, 30));
        break;
    }
    RedrawAll();
}

void TfmMain::EnableControls(bool Enable)
{
    const bool WasEnabled = edStPause->isEnabled();
    if (WasEnabled && !Enable)
        FActControl_BeforeDisable = QApplication::focusWidget();
    const TColor LabelColor =
        Enable ? ColorToRGB(clWindowText) : AverageColors(ColorToRGB(clWindowText), ColorToRGB(clWindow));
    for (QLabel *l : {lbStPause, lbTime, lbPriority, lbPriorClass, lbSPMeas, lbTMeas, lbStyle, lbThreads}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ColorToQColor(LabelColor));
        l->setPalette(p);
    }
    for (QMenu *m : {miFile, miSettings, miLang, miHelp})
        m->menuAction()->setEnabled(Enable);
    for (QWidget *w : std::initializer_list<QWidget *>{edStPause, udStPause, edTime, udTime, cbPriority, cbPriorClass,
                                                       cbStyle, edThreads, udThreads})
        w->setEnabled(Enable);
    if (Enable && !WasEnabled && FActControl_BeforeDisable)
        FActControl_BeforeDisable->setFocus();
}

void TfmMain::SetColors(TColor Color)
{
    FColor = Color;
    QPalette p = centralWidget()->palette();
    p.setColor(QPalette::Window, ColorToQColor(ColorToRGB(Color)));
    centralWidget()->setPalette(p);
    centralWidget()->setAutoFillBackground(true);
    SetPanelsColor(Color, centralWidget());
}

void TfmMain::SetPanelsColor(TColor Color, QWidget *Parent)
{
    for (QObject *o : Parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        if (w->metaObject() == &QWidget::staticMetaObject && w != pnClose) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, ColorToQColor(ColorToRGB(Color)));
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
        if (!w->children().isEmpty() && w != pnClose && w != reinterpret_cast<QWidget *>(pnDiag))
            SetPanelsColor(Color, w);
    }
}

void TfmMain::FlashAndColor(TColor FlashColor, TColor FinalColor)
{
    FlashWindow(this, 2);
    SetColors(FlashColor);
    RedrawAll();
    Sleep(100);
    SetColors(FinalColor);
    RedrawAll();
}

void TfmMain::RedrawAll()
{
    if (isVisible())
        repaint();
}

bool TfmMain::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FCurState == scsNone) {
        bGoButClick_Start();
        return true;
    }
    if (key == Qt::Key_Escape && (FCurState != scsNone || (isInCompactUncompact && isCompact))) {
        bGoButClick_Stop();
        return true;
    }
    if (key == Qt::Key_F5 && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        sbCloneClick();
        return true;
    }
    return false;
}

bool TfmMain::eventFilter(QObject *watched, QEvent *e)
{
    // The window sees keys before its controls.
    if (e->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (KeyDown(k->key(), k->modifiers()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}
