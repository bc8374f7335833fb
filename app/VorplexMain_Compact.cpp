// Main window: the compact panel that a run can shrink the window into, its animation, and the pin.
#include "VorplexMain.h"

#include "ControlEvents.h"
#include "VclControls.h"
#include "VorplexChart.h"
#include "VorplexLngs.h"
#include "VorplexSettings.h"
#include "WinTime.h"
#include "WindowFrame.h"
#include "ZorControls.h"
#include "zorColorText.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Geometry.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {
// Paints over a control's background, below its children, while it exists.
class TPaintHook : public QObject {
public:
    TPaintHook(QWidget *Control, std::function<void(QWidget *)> Paint) : QObject(Control), FPaint(std::move(Paint))
    {
        Control->installEventFilter(this);
        Control->update();
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            FPaint(static_cast<QWidget *>(Watched));
        return false;
    }

private:
    std::function<void(QWidget *)> FPaint;
};

// The ticks left until End; 0 once it has passed (differences wrap with the counter).
DWORD TicksLeft(DWORD End, DWORD Now)
{
    const DWORD Left = End - Now;
    return Integer(Left) > 0 ? Left : 0;
}

TPoint ControlPos(const QWidget *Control) { return {Control->x(), Control->y()}; }

// A value moving linearly from Start (Remaining = Total) to End (Remaining = 0).
Integer Interpolate(Integer Start, Integer End, DWORD Remaining, DWORD Total)
{
    return Integer(End + (int64_t(Start) - End) * int64_t(Remaining) / int64_t(Total));
}

// Outside text set into mark-up: a "[", "]" or ";" in it stays a character.
QString Escaped(QString Text)
{
    EscapeColorText(Text);
    return Text;
}
} // namespace

TfmMain::TWindowBounds TfmMain::CompactTargetRect(const TWindowBounds &Window, Integer Corner, const TRect &WorkArea,
                                                  Integer W, Integer H)
{
    TWindowBounds R{Window.Left, Window.Top, W, H};
    switch (Corner) {
    case 0:
        break;
    case 1:
        R.Left = Window.Left + Window.Width - W;
        break;
    case 2:
        R.Left = Window.Left + Window.Width - W;
        R.Top = Window.Top + Window.Height - H;
        break;
    case 3:
        R.Top = Window.Top + Window.Height - H;
        break;
    default:
        R.Left = Window.Left + (Window.Width - W) / 2;
        R.Top = Window.Top + (Window.Height - H) / 2;
        break;
    }
    if (R.Left + W > WorkArea.Right)
        R.Left = WorkArea.Right - W;
    else if (R.Left < WorkArea.Left)
        R.Left = WorkArea.Left;
    if (R.Top + H > WorkArea.Bottom)
        R.Top = WorkArea.Bottom - H;
    else if (R.Top < WorkArea.Top)
        R.Top = WorkArea.Top;
    return R;
}

QMargins TfmMain::FrameMargins() const
{
    if (!windowHandle() || windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (FCompact.compactFrameAwaited)
        return FCompact.compactFrameMargins;
    if (const std::optional<QMargins> Reported = ReportedFrame(this))
        return *Reported;
    const QRect Frame = frameGeometry(), Client = geometry();
    return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
            Frame.bottom() - Client.bottom()};
}

TfmMain::TWindowBounds TfmMain::WindowBounds() const
{
    if (FCompact.compactFrameAwaited && !windowFlags().testFlag(Qt::FramelessWindowHint))
        return FCompact.compactEndRect;
    // The client area and the frame of one report: Qt's frame geometry can pair a place with a frame of another time.
    const QRect Frame = geometry().marginsAdded(FrameMargins());
    return {Frame.x(), Frame.y(), Frame.width(), Frame.height()};
}

void TfmMain::SetWindowBounds(const TWindowBounds &B)
{
    const bool Framed = !windowFlags().testFlag(Qt::FramelessWindowHint);
    const QMargins Frame = Framed ? FCompact.compactFrameMargins : QMargins();
    const QSize Client = QRect(B.Left, B.Top, B.Width, B.Height).marginsRemoved(Frame).size();
    // The client area follows the window: the fixed-size layout sizes the window from it.
    const Integer MenuHeight = menuBar()->isHidden() ? 0 : menuBar()->heightForWidth(Client.width());
    centralWidget()->setFixedSize(Client.width(), Client.height() - MenuHeight);
    layout()->activate();
    if (!Framed) {
        setGeometry(B.Left, B.Top, B.Width, B.Height); // no frame: the frame's place is the client's
    } else if (QWindow *Handle = windowHandle()) {
        // Placed by its frame also while the window manager has not yet told the frame's size.
        resize(Client);
        Handle->setFramePosition(QPoint(B.Left, B.Top));
    } else {
        move(B.Left, B.Top);
        resize(Client);
    }
}

Integer TfmMain::GetCompactCorner() const
{
    TRect Monitor;
    GetMonitorBoundsOfWindow(this, Monitor);
    const TWindowBounds B = WindowBounds();
    return GetOverlapQuarter(Monitor, Bounds(B.Left, B.Top, B.Width, B.Height));
}

void TfmMain::CalcTargetRect(Integer W, Integer H)
{
    TRect WorkArea;
    GetWorkAreaOfWindow(this, WorkArea);
    FCompact.compactEndRect = CompactTargetRect(WindowBounds(), GetCompactCorner(), WorkArea, W, H);
}

void TfmMain::ConnectCompactControls()
{
    QObject::connect(sbPin, &QToolButton::clicked, this, [this] { sbPinClick(); });
    QObject::connect(sbStop, &QToolButton::clicked, this, [this] { bGoButClick_Stop(); });
    QObject::connect(sbClose, &QToolButton::clicked, this, [this] { EmergencyClose(); });
    // A checkable item has its mark flipped before it reports the click.
    QObject::connect(miCompact, &QAction::triggered, this, [this] { miCompactClick(); });
    QObject::connect(miAutoPin, &QAction::triggered, this, [this] { miAutoPinClick(); });
}

void TfmMain::ToggleCompact(bool ToCompact)
{
    // A reversal takes as long as the part already done; the first step is taken at once.
    const DWORD Now = GetTickCount();
    const bool WasChanging = FCompact.isInCompactUncompact;
    const DWORD Rem = WasChanging ? TicksLeft(FCompact.compactEndTime, Now) : 0;
    FCompact.compactEndTime = Now + CompactTime - Rem - CompactStep;
    FCompact.isInCompactUncompact = true;
    isCompact = ToCompact;

    if (ToCompact) {
        const QMargins Frame = FrameMargins();
        if (!windowFlags().testFlag(Qt::FramelessWindowHint))
            FCompact.compactFrameMargins = Frame;
        const QPoint Client = centralWidget()->mapTo(this, QPoint(0, 0));
        FCompact.compactShift = {Frame.left() + Client.x(), Frame.top() + Client.y()};
        FCompact.compactShift_Start = FCompact.compactShift;
        FCompact.compactShift_End = {};
    } else {
        FCompact.compactShift_Start = {};
        FCompact.compactShift_End = FCompact.compactShift;
    }

    const TWindowBounds R0 = WindowBounds();
    if (!ToCompact) {
        // Left where it shrank to, or stopped while still shrinking: back to the old place (anchoring it at
        // a corner could lose a pixel to rounding); moved: the normal window anchors where it now lies.
        if (WasChanging || (R0.Left == FCompact.compactEndRect.Left && R0.Top == FCompact.compactEndRect.Top))
            FCompact.compactEndRect = FCompact.compactStartRect;
        else
            CalcTargetRect(FCompact.compactStartRect.Width, FCompact.compactStartRect.Height);
    }
    FCompact.compactStartRect = R0;
    const struct {
        QWidget *Panel;
        TPoint *Start, *End;
    } Panels[] = {{pnDiag, &FCompact.compactDiag_StartPoint, &FCompact.compactDiag_EndPoint},
                  {pnButs, &FCompact.compactButs_StartPoint, &FCompact.compactButs_EndPoint},
                  {pnPrg, &FCompact.compactProgress_StartPoint, &FCompact.compactProgress_EndPoint}};
    for (const auto &P : Panels) {
        *P.End = *P.Start;
        *P.Start = ControlPos(P.Panel);
    }

    if (ToCompact) {
        // The summary lines beside the chart get the room their text needs in the form's font.
        Integer Summary = 0;
        for (const QString &Line : CompactSummaryLines())
            Summary = std::max<Integer>(Summary, fontMetrics().horizontalAdvance(Line));
        const Integer W = std::max(
            {pnDiag->width() + 8, pbTime->width() + 8, 4 * sbPin->width() + 4, pnDiag->width() + 4 + 4 + Summary + 2});
        const Integer H = (GetControlBottom(pbTime) - lbState->y()) + sbClone->height() + pnDiag->height() + 16;
        CalcTargetRect(W, H);
        const Integer DiagTop = sbClone->height() + 8;
        FCompact.compactDiag_EndPoint = {4, DiagTop};
        FCompact.compactButs_EndPoint = {4, 4};
        FCompact.compactProgress_EndPoint = {4, pnDiag->height() + DiagTop + 4};
        if (!FCompactFramePainter)
            FCompactFramePainter =
                new TPaintHook(centralWidget(), [this](QWidget *Client) { PaintCompactFrame(Client); });
        RemoveMenuAndBorder();
    } else {
        delete FCompactFramePainter;
        centralWidget()->update();
        SetSettingsVisible(true);
        FreeCompactItems();
    }
    CompactTimerTick();
}

void TfmMain::CompactTimerTick()
{
    FTimers->KillTimer(TimerCompact);
    AnimateStep(TicksLeft(FCompact.compactEndTime, GetTickCount()), false);
}

TPoint TfmMain::InterpolatePoint(const TPoint &Start, const TPoint &End, DWORD Remaining)
{
    return {Interpolate(Start.X, End.X, Remaining, CompactTime), Interpolate(Start.Y, End.Y, Remaining, CompactTime)};
}

void TfmMain::MovePanel(QWidget *Panel, const TPoint &Start, const TPoint &End, const TPoint &Shift, DWORD Remaining)
{
    const TPoint P = InterpolatePoint(Start, End, Remaining);
    Panel->move(Shift.X + P.X, Shift.Y + P.Y);
}

void TfmMain::AnimateStep(DWORD Remaining, bool IsFirst)
{
    const TPoint Shift =
        IsFirst ? TPoint{} : InterpolatePoint(FCompact.compactShift_Start, FCompact.compactShift_End, Remaining);
    const TWindowBounds &S = FCompact.compactStartRect, &E = FCompact.compactEndRect;
    SetWindowBounds({Interpolate(S.Left, E.Left, Remaining, CompactTime),
                     Interpolate(S.Top, E.Top, Remaining, CompactTime),
                     Interpolate(S.Width, E.Width, Remaining, CompactTime),
                     Interpolate(S.Height, E.Height, Remaining, CompactTime)});
    MovePanel(pnDiag, FCompact.compactDiag_StartPoint, FCompact.compactDiag_EndPoint, Shift, Remaining);
    MovePanel(pnButs, FCompact.compactButs_StartPoint, FCompact.compactButs_EndPoint, Shift, Remaining);
    MovePanel(pnPrg, FCompact.compactProgress_StartPoint, FCompact.compactProgress_EndPoint, Shift, Remaining);
    pnBg->move(Shift.X, Shift.Y);
    if (Remaining > 0) {
        FTimers->SetTimer(TimerCompact, CompactStep);
        return;
    }
    FCompact.isInCompactUncompact = false;
    if (IsFirst)
        return;
    // Either end may start a whole run (the start pause): nothing may follow it here.
    if (isCompact)
        FinishCompact();
    else
        FinishNormal();
}

void TfmMain::FinishCompact()
{
    SetSettingsVisible(false);
    pnBg->hide();

    sbStop->move(GetControlRight(pnButs), pnButs->y());
    sbStop->show();
    const Integer Side = pnClose->height();
    // At the panel's top-right corner, also where the summary lines made the panel wider.
    const Integer CloseLeft = std::max(GetControlRight(sbStop) - 4 + sbStop->width() - Side, width() - 4 - Side);
    pnClose->setGeometry(CloseLeft, sbStop->y(), Side, Side);
    sbClose->setGeometry(0, 0, Side, Side);
    pnClose->show();

    const Integer X = GetControlRight(pnDiag) + 4;
    Integer Y = pnDiag->y() + 5;
    const Integer LW = width() - X - 2;
    const QStringList Lines = CompactSummaryLines();
    QPointer<TZorLabel> *const Labels[] = {&lbCompact1, &lbCompact2, &lbCompact3, &lbCompact4, &lbCompact5};
    for (int i = 0; i < 5; ++i)
        AddCompactLabel(*Labels[i], X, Lines[i], LW, Y);

    const Integer Used = GetControlBottom(lbCompact5) - lbCompact1->y();
    const Integer Gap = (pnDiag->height() - Used - 10) / 4;
    if (Gap > 0) {
        const std::pair<TZorLabel *, Integer> Moves[] = {{lbCompact1, 5},
                                                         {lbCompact2, 2 * Gap},
                                                         {lbCompact3, 3 * Gap},
                                                         {lbCompact4, 4 * Gap},
                                                         {lbCompact5, 5 * Gap}};
        for (const auto &[Label, Down] : Moves)
            Label->move(Label->x(), Label->y() + Down);
    }
    StartPause();
}

QStringList TfmMain::CompactSummaryLines() const
{
    return {edTime->text() + QLatin1Char(' ') + lbTMeas->text(), cbPriority->currentText(), cbPriorClass->currentText(),
            cbStyle->currentText(), edThreads->text() + QLatin1Char(' ') + GetMes(14)};
}

void TfmMain::AddCompactLabel(QPointer<TZorLabel> &Label, Integer X, QString Text, Integer Width, Integer &Y)
{
    Label = new TZorLabel(centralWidget());
    Label->move(X, Y);
    // The words are the user's and the translators' text: no mark-up and no accelerator of their own.
    Label->SetShowAccelChar(false);
    const qsizetype Blank = Text.indexOf(QLatin1Char(' '));
    if (Blank >= 0) {
        Text = Escaped(Text.left(Blank)) + QStringLiteral("[f Gray;") + Escaped(Text.mid(Blank)) + QLatin1Char(']');
        Label->SetFormated(true);
    }
    Label->SetCaption(Text);
    Label->SetAutoSize(false);
    Label->resize(Width, Label->height());
    SetOnMouseDown(Label, [this](QWidget *, TMouseButton, TShiftState, Integer, Integer) { DragWindow(); });
    Label->show();
    Y += Label->height();
}

void TfmMain::FinishNormal()
{
    menuBar()->show();
    SetBorder(true, FCompact.compactEndRect);
    AnimateStep(0, true);
}

void TfmMain::FreeCompactItems()
{
    for (QPointer<TZorLabel> *Label : {&lbCompact1, &lbCompact2, &lbCompact3, &lbCompact4, &lbCompact5})
        delete Label->data();
    pnBg->show();
    sbStop->hide();
    pnClose->hide();
}

void TfmMain::SetSettingsVisible(bool Visible)
{
    for (QWidget *Control :
         std::initializer_list<QWidget *>{edStPause, udStPause, edTime,    udTime,  cbPriority, cbPriorClass, cbStyle,
                                          edThreads, udThreads, lbStPause, lbTime,  lbPriority, lbPriorClass, lbStyle,
                                          lbSPMeas,  lbTMeas,   lbThreads, lbPerc1, lbPerc2,    bDo})
        Control->setVisible(Visible);
}

void TfmMain::RemoveMenuAndBorder()
{
    menuBar()->hide();
    SetBorder(false, FCompact.compactStartRect);
}

void TfmMain::SetBorder(bool HasBorder, const TWindowBounds &B)
{
    Qt::WindowFlags Flags = windowFlags();
    if (Flags.testFlag(Qt::FramelessWindowHint) != HasBorder)
        return;
    Flags.setFlag(Qt::FramelessWindowHint, !HasBorder);
    // Told to the window system on the same window: setWindowFlags would destroy and re-create it, and
    // taskbars would drop its entry and add it again.
    overrideWindowFlags(Flags);
    if (QWindow *Handle = windowHandle())
        Handle->setFlags(Flags);
    // Where the window manager reports frames, the one it gives back comes later: until it is reported, the window
    // is where the program put it.
    FCompact.compactFrameAwaited = HasBorder && ReportedFrame(this).has_value();
    SetWindowBounds(B);
}

bool TfmMain::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // A manager that framed the window after it was placed may have kept the client area where it was and moved
    // the frame: the frame goes back to its place.
    if (FCompact.compactFrameAwaited && IsFrameReport(eventType, message)) {
        FCompact.compactFrameAwaited = false;
        const TWindowBounds &B = FCompact.compactEndRect;
        if (const std::optional<QMargins> Frame = ReportedFrame(this))
            MoveClientTo(this, QPoint(B.Left + Frame->left(), B.Top + Frame->top()));
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

void TfmMain::PaintCompactFrame(QWidget *Client)
{
    QPainter Painter(Client);
    Painter.setPen(ColorToQColor(MixColors(ColorToRGB(clBtnShadow), ColorToRGB(clBtnFace), 1, 2)));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(Client->rect().adjusted(0, 0, -1, -1));
}

void TfmMain::EmergencyClose() { TerminateProcess(GetCurrentProcess(), 1); }

void TfmMain::sbPinClick()
{
    SetWindowTopmost(this, sbPin->isChecked());
    repaint();
}

void TfmMain::SetPinDown(bool Value)
{
    if (sbPin->isChecked() == Value)
        return;
    sbPin->setChecked(Value);
    sbPinClick();
}

void TfmMain::miCompactClick()
{
    CheckSettingsWritten(WriteSettingInt(QStringLiteral("Compact"), miCompact->isChecked() ? 1 : 0));
}

void TfmMain::miAutoPinClick()
{
    CheckSettingsWritten(WriteSettingInt(QStringLiteral("AutoPin"), miAutoPin->isChecked() ? 1 : 0));
}
