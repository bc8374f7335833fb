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
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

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
    const QRect Frame = FrameGeometry(this), Client = geometry();
    return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
            Frame.bottom() - Client.bottom()};
}

TfmMain::TWindowBounds TfmMain::ClientBounds() const
{
    if (!FPlacesAsked.empty())
        return FPlacesAsked.back();
    const QRect Client = geometry();
    return {Client.x(), Client.y(), Client.width(), Client.height()};
}

TfmMain::TWindowBounds TfmMain::WithFrame(const TWindowBounds &Client, const QMargins &Frame)
{
    const QRect R = QRect(Client.Left, Client.Top, Client.Width, Client.Height).marginsAdded(Frame);
    return {R.x(), R.y(), R.width(), R.height()};
}

TfmMain::TWindowBounds TfmMain::WithoutFrame(const TWindowBounds &Window, const QMargins &Frame)
{
    const QRect R = QRect(Window.Left, Window.Top, Window.Width, Window.Height).marginsRemoved(Frame);
    return {R.x(), R.y(), R.width(), R.height()};
}

TfmMain::TWindowBounds TfmMain::WindowBounds() const { return WithFrame(ClientBounds(), FrameMargins()); }

void TfmMain::SetWindowBounds(const TWindowBounds &B)
{
    // The client area follows the window: the fixed-size layout sizes the window from it.
    const Integer MenuHeight = menuBar()->isHidden() ? 0 : menuBar()->heightForWidth(B.Width);
    centralWidget()->setFixedSize(B.Width, B.Height - MenuHeight);
    layout()->activate();
    // The size counts from the base, which a scaled window's size increment would round otherwise.
    setBaseSize(B.Width, B.Height);
    // The client area's own place: the window manager keeps it when it frames the window or takes the frame away,
    // whenever it gets to that.
    setGeometry(B.Left, B.Top, B.Width, B.Height);
    NoteAskedPlace(B);
}

void TfmMain::NoteAskedPlace(const TWindowBounds &B)
{
    // The newest place asked again is shown once, if at all.
    if (!isVisible() || !ReportsPlaces(this) || (!FPlacesAsked.empty() && FPlacesAsked.back() == B))
        return;
    if (FPlacesAsked.size() >= MaxPlacesAsked)
        FPlacesAsked.erase(FPlacesAsked.begin());
    FPlacesAsked.push_back(B);
}

void TfmMain::NoteShownPlace(const QRect &Shown)
{
    // The window system shows the places asked for in turn: one shown, it and the older ones are done. A place
    // that the program did not ask for was the window manager's or the user's choice: the window is where it shows.
    const auto Asked = std::find(FPlacesAsked.begin(), FPlacesAsked.end(),
                                 TWindowBounds{Shown.x(), Shown.y(), Shown.width(), Shown.height()});
    if (Asked == FPlacesAsked.end())
        FPlacesAsked.clear();
    else
        FPlacesAsked.erase(FPlacesAsked.begin(), Asked + 1);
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

    // The window changes as its client area: the window manager's frame goes before the shrink and comes back
    // after the growth, around the client area where it lies.
    if (ToCompact) {
        if (!windowFlags().testFlag(Qt::FramelessWindowHint))
            FCompact.compactFrameMargins = FrameMargins();
        const QPoint Client = centralWidget()->mapTo(this, QPoint(0, 0));
        FCompact.compactShift = {Client.x(), Client.y()};
        FCompact.compactShift_Start = FCompact.compactShift;
        FCompact.compactShift_End = {};
    } else {
        FCompact.compactShift_Start = {};
        FCompact.compactShift_End = FCompact.compactShift;
    }

    const TWindowBounds R0 = ClientBounds();
    if (ToCompact && !WasChanging)
        FNormalServerPlace = FPlacesAsked.empty() ? ServerClientPlace(this) : std::nullopt;
    if (!ToCompact) {
        // Left where it shrank to, or stopped while still shrinking: back to the old place (anchoring it at
        // a corner could lose a pixel to rounding); moved: the normal window's frame anchors where it now lies.
        if (WasChanging || (R0.Left == FCompact.compactEndRect.Left && R0.Top == FCompact.compactEndRect.Top)) {
            FCompact.compactEndRect = FCompact.compactStartRect;
        } else {
            FNormalServerPlace.reset();
            const TWindowBounds Old = WithFrame(FCompact.compactStartRect, FCompact.compactFrameMargins);
            CalcTargetRect(Old.Width, Old.Height);
            FCompact.compactEndRect = WithoutFrame(FCompact.compactEndRect, FCompact.compactFrameMargins);
        }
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
        // The summary lines beside the chart get the room their text needs in the form's font, as far as the work
        // area of the window's monitor goes: a line longer than that is cut.
        Integer Summary = 0;
        for (const QString &Line : CompactSummaryLines())
            Summary = std::max<Integer>(Summary, fontMetrics().horizontalAdvance(Line));
        TRect WorkArea;
        GetWorkAreaOfWindow(this, WorkArea);
        const Integer W =
            std::max({pnDiag->width() + 8, pbTime->width() + 8, 4 * sbPin->width() + 4,
                      std::min<Integer>(pnDiag->width() + 4 + 4 + Summary + 2, WorkArea.Right - WorkArea.Left)});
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
    const QString Whole = Text;
    Text = ElidedStatus(Whole, fontMetrics(), Width);
    Label->setToolTip(Text == Whole ? QString() : Whole);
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
    // The menu takes its height from the client area's: the rest shrinks first, so that no layout on the way
    // asks the window system for a window taller by the menu.
    const TWindowBounds &E = FCompact.compactEndRect;
    centralWidget()->setFixedSize(E.Width, E.Height - menuBar()->heightForWidth(E.Width));
    menuBar()->show();
    SetBorder(true, E);
    AnimateStep(0, true);
    // Scaled, the old place in Qt's pixels can be a server pixel away from where the window was.
    const qreal Ratio = devicePixelRatioF();
    const std::optional<QPoint> Old = std::exchange(FNormalServerPlace, std::nullopt);
    FClientServerPlace = Old && QPoint(qRound(Old->x() / Ratio), qRound(Old->y() / Ratio)) == QPoint(E.Left, E.Top)
                             ? *Old
                             : QPoint(qRound(E.Left * Ratio), qRound(E.Top * Ratio));
    if (!FCompact.compactFrameAwaited && Old && *Old != QPoint(qRound(E.Left * Ratio), qRound(E.Top * Ratio)))
        MoveClientTo(this, *Old);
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
    // Where the window manager reports frames, the one it gives back comes later: until it is reported, the frame
    // is the one the window had.
    FCompact.compactFrameAwaited = HasBorder && ReportedFrame(this).has_value();
    SetWindowBounds(B);
}

bool TfmMain::HoldStartUntilFramed()
{
    FStartHeld = FCompact.compactFrameAwaited || FCompact.compactPlaceAwaited;
    return FStartHeld;
}

bool TfmMain::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    const TWindowBounds &E = FCompact.compactEndRect;
    if (!FPlacesAsked.empty() || FCompact.compactPlaceAwaited)
        if (const std::optional<QRect> Shown = ReportedPlace(this, eventType, message)) {
            NoteShownPlace(*Shown);
            if (FCompact.compactPlaceAwaited && Shown->topLeft() == QPoint(E.Left, E.Top))
                FCompact.compactPlaceAwaited = false;
        }
    if (FCompact.compactFrameAwaited && IsFrameReport(eventType, message)) {
        FCompact.compactFrameAwaited = false;
        // A manager may put the frame it gives back where the client area was (mutter does), moving the client
        // area: it goes back to its place.
        if (ServerClientPlace(this) != FClientServerPlace && MoveClientTo(this, FClientServerPlace)) {
            FPlacesAsked.clear();
            NoteAskedPlace(E);
            FCompact.compactPlaceAwaited = !FPlacesAsked.empty();
        }
    }
    // Not from inside the window system's event: a start can run a whole run.
    if (FStartHeld && !FCompact.compactFrameAwaited && !FCompact.compactPlaceAwaited) {
        FStartHeld = false;
        QTimer::singleShot(0, this, [this] {
            if (FCurState == scsNone)
                bGoButClick_Start();
        });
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
