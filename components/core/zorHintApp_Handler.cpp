// The application's hint handling: an application-wide filter takes every tooltip event and shows the
// widget's hint in one TZorHintWindow instead of the toolkit's own tooltip.
#include "zorHintApp.h"

#include "WinWindows.h"
#include "zorUni_LibControls.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Where a hint appears relative to the cursor, as the desktop's own tooltips do.
constexpr int HintCursorDX = 2;
constexpr int HintCursorDY = 16;

// The time a hint stays, as the desktop's own tooltips: longer for long texts.
int HintHideTimeout(const QString &Hint) { return 10000 + 40 * std::max<int>(0, int(Hint.size()) - 100); }

// The property that SetHintsWithoutForeground gives a form.
constexpr const char *HintsWithoutForegroundProperty = "zorHintsWithoutForeground";

bool ShowsHintsInBackground(const QWidget *Form) { return Form->property(HintsWithoutForegroundProperty).toBool(); }

class THintHandler : public QObject {
public:
    THintHandler()
    {
        FHideTimer.setSingleShot(true);
        QObject::connect(&FHideTimer, &QTimer::timeout, this, [this] { HideHint(); });
    }
    ~THintHandler() override { delete FWindow.data(); }

    TZorHintWindow *Window() const { return FWindow; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::ToolTip:
            if (auto *control = qobject_cast<QWidget *>(Watched);
                control && ShowHintFor(control, static_cast<QHelpEvent *>(Event)->globalPos())) {
                Event->accept();
                return true;
            }
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            if (Watched == FControl)
                HideHint();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            HideHint();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // True when the event is done with: the hint is shown, or must not show.
    bool ShowHintFor(QWidget *Control, const QPoint &GlobalPos)
    {
        QString hint;
        for (QWidget *w = Control; w && hint.isEmpty(); w = ParentControl(w))
            hint = w->toolTip();
        if (hint.isEmpty()) {
            HintApp().NextHintOwner = nullptr;
            return false; // nothing of ours: the widget may have tooltips of its own
        }
        // Qt has no application window above the forms: every form owns its hints.
        QWidget *form = GetTopParentForm(Control);
        if (form && (!form->windowHandle() || (!IsControlFormForeground(form) && !ShowsHintsInBackground(form)))) {
            HideHint();
            return true;
        }
        if (FWindow && FWindow->isVisible() && FControl == Control && FWindow->Caption() == hint)
            return true; // the same hint stays where it is
        // Set right before the activation that clears it, so that no other hint window takes it.
        HintApp().NextHintOwner = form;
        if (!FWindow)
            FWindow = new TZorHintWindow(nullptr);
        const TPoint at{GlobalPos.x() + HintCursorDX, GlobalPos.y() + HintCursorDY};
        TRect monitor{0, 0, 10000, 0};
        GetMonitorBoundsAtPoint(at, monitor);
        TRect r = FWindow->CalcHintRect(monitor.Width(), hint);
        r = Bounds(at.X, at.Y, r.Width(), r.Height());
        FWindow->ActivateHint(r, hint);
        FControl = Control;
        FHideTimer.start(HintHideTimeout(hint));
        return true;
    }

    void HideHint()
    {
        FHideTimer.stop();
        FControl = nullptr;
        if (FWindow)
            FWindow->hide();
    }

    QPointer<TZorHintWindow> FWindow;
    QPointer<QWidget> FControl;
    QTimer FHideTimer;
};

// Reachable to the end of the process when the program never uninstalls it.
THintHandler *Handler = nullptr;

} // namespace

void InstallHintHandler()
{
    if (Handler || !qApp)
        return;
    Handler = new THintHandler;
    qApp->installEventFilter(Handler);
}

void UninstallHintHandler()
{
    if (!Handler)
        return;
    if (qApp)
        qApp->removeEventFilter(Handler);
    delete Handler;
    Handler = nullptr;
}

void SetHintsWithoutForeground(QWidget *Form)
{
    if (Form)
        Form->setProperty(HintsWithoutForegroundProperty, true);
}

TZorHintWindow *ApplicationHintWindow() { return Handler ? Handler->Window() : nullptr; }
