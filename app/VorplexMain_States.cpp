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
#include <QFontMetrics>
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

// A digit, or a separator between two digits ("25,364", "1.5").
bool IsNumberAt(const QString &Text, qsizetype i)
{
    if (i < 0 || i >= Text.size())
        return false;
    if (Text[i].isDigit())
        return true;
    const bool Separator = Text[i].isPunct() || Text[i].isSpace();
    return Separator && i > 0 && i + 1 < Text.size() && Text[i - 1].isDigit() && Text[i + 1].isDigit();
}

// True when a cut before position i would split a number or a character.
bool SplitsAt(const QString &Text, qsizetype i)
{
    return (IsNumberAt(Text, i - 1) && IsNumberAt(Text, i)) || (i < Text.size() && Text[i].isLowSurrogate());
}

// Words are cut where they must be; a cut near the end of a word moves to that end, so that the text reads.
constexpr qsizetype WordReach = 12;

bool InWord(const QString &Text, qsizetype i)
{
    return i > 0 && i < Text.size() && !Text[i - 1].isSpace() && !Text[i].isSpace();
}

qsizetype WordEndNear(const QString &Text, qsizetype Head)
{
    for (qsizetype i = Head; InWord(Text, Head) && i > 0 && Head - i < WordReach; --i)
        if (Text[i - 1].isSpace() && i > 1)
            return i - 1;
    return Head;
}

qsizetype WordStartNear(const QString &Text, qsizetype Tail)
{
    for (qsizetype i = Tail; InWord(Text, Tail) && i < Text.size() && i - Tail < WordReach; ++i)
        if (Text[i].isSpace() && i + 1 < Text.size())
            return i + 1;
    return Tail;
}

} // namespace

QString TfmMain::ElidedStatus(const QString &Text, const QFontMetrics &Metrics, int Room)
{
    if (Metrics.horizontalAdvance(Text) <= Room)
        return Text;
    const QString Ellipsis(QChar(0x2026));
    const int Half = (Room - Metrics.horizontalAdvance(Ellipsis)) / 2;
    // The tail: from the last number on when that is short, else what fits half the room.
    qsizetype LastNumber = Text.size();
    while (LastNumber > 0 && !Text[LastNumber - 1].isDigit())
        --LastNumber;
    while (LastNumber > 0 && IsNumberAt(Text, LastNumber - 1))
        --LastNumber;
    qsizetype Tail = Text.size();
    if (LastNumber > 0 && Metrics.horizontalAdvance(Text.mid(LastNumber)) <= Half) {
        Tail = LastNumber;
    } else {
        while (Tail > 0 && Metrics.horizontalAdvance(Text.mid(Tail - 1)) <= Half)
            --Tail;
        while (Tail < Text.size() && SplitsAt(Text, Tail))
            ++Tail;
        Tail = WordStartNear(Text, Tail);
    }
    // The head: the longest start that fits beside the tail and ends outside a number.
    const auto Joined = [&](qsizetype Head, qsizetype From) {
        return Text.left(Head).trimmed() + Ellipsis + Text.mid(From).trimmed();
    };
    for (qsizetype Head = Tail; Head > 0; --Head)
        if (!SplitsAt(Text, Head) && Metrics.horizontalAdvance(Joined(Head, Tail)) <= Room)
            return Joined(WordEndNear(Text, Head), Tail);
    // A start that fits no other way keeps the whole room, even at the cost of a number.
    qsizetype Head = Text.size();
    const auto SplitsCharacter = [&](qsizetype i) { return i < Text.size() && Text[i].isLowSurrogate(); };
    while (Head > 1 && (SplitsCharacter(Head) || Metrics.horizontalAdvance(Joined(Head, Text.size())) > Room))
        --Head;
    return Joined(Head, Text.size());
}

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
    if (FRun.Stopping() || FCompact.isInCompactUncompact || HoldStartUntilFramed())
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
    FTotalThreadsRunedCount = 0;
    TRunOutcome Outcome;
    {
        // The run may take every thread there is; the window must still paint then.
        const TPaintThreadsKept PaintThreads;
        Outcome = FRun.RunStress(S);
    }
    FTotalThreadsRunedCount = Outcome.Released;
    SetState(scsNone);
    if (!Outcome.ErrorText.isEmpty())
        ShowState(Outcome.ErrorText);
}

void TfmMain::bGoButClick_Stop()
{
    FTimers->KillTimer(TimerCompact);
    FTimers->KillTimer(TimerPause);
    FTimers->KillTimer(TimerMouseUp);
    // A run goes idle at its end, once its threads are gone from the process: until then the window says how
    // many are left.
    if (FRun.InRun())
        FRun.SetRunFlag(false);
    else
        SetState(scsNone);
}

void TfmMain::SetBDoStart(bool isStart)
{
    bDo->setIcon(MainImageList().Icon(isStart ? 0 : 1));
    bDo->setText(GetMes(isStart ? 2 : 3));
}

void TfmMain::ShowState(const QString &text)
{
    // A text a little too wide (a translation, a large count) is drawn narrower, down to a semi-condensed face,
    // rather than lose a word; only what does not fit even so is cut, and its whole is the line's hint.
    const int Room = lbState->parentWidget()->width() - lbState->x();
    QFont Font = lbState->parentWidget()->font();
    // As wide as the label makes itself for the text.
    const auto Width = [&text](const QFont &F) { return QFontMetrics(F).boundingRect(QRect(), 0, text).width(); };
    int Stretch = QFont::Unstretched;
    while (Width(Font) > Room && Stretch > QFont::SemiCondensed)
        Font.setStretch(--Stretch);
    lbState->setFont(Font);
    const QString Shown = ElidedStatus(text, QFontMetrics(Font), Room);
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
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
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

bool TfmMain::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool isRepeat)
{
    // A key held down repeats its press: Enter and F5 act once a press. (A key that automation tools released
    // past the server's keyboard stays down there and repeats until the next key.)
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FCurState == scsNone) {
        if (!isRepeat)
            bGoButClick_Start();
        return true;
    }
    if (key == Qt::Key_Escape && (FCurState != scsNone || (FCompact.isInCompactUncompact && isCompact))) {
        bGoButClick_Stop();
        return true;
    }
    if (key == Qt::Key_F5 && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        if (!isRepeat)
            sbCloneClick();
        return true;
    }
    return false;
}

bool TfmMain::eventFilter(QObject *watched, QEvent *e)
{
    // The window sees keys before its controls.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (e->type() == QEvent::KeyRelease) {
                FLastKeyRelease = {k->key(), k->timestamp()};
            } else {
                // The server repeats a held key as a release and a press of one time; Qt marks the press a repeat
                // only when it finds both waiting, which a busy program may not. (Keys sent with no time have 0.)
                const bool Repeat = k->isAutoRepeat() ||
                                    (k->timestamp() != 0 && FLastKeyRelease == std::pair{k->key(), k->timestamp()});
                if (KeyDown(k->key(), k->modifiers(), Repeat))
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}
