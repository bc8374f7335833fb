#pragma once
// A fake bars host for the mouse on a real ribbon: it records the presses on the empty ribbon and on tools, and
// hands the bar's sub-line counts straight to the ribbon.
#include "ChildTests.h"
#include "RibBackTestSupport.h"
#include "TestButtons.h"
#include "zorRibbonState.h"
#include "zorSelector.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <QList>

#include <utility>

class TMouseHost : public TRibTestHost {
public:
    QList<std::pair<TMouseButton, bool>> RibbonPresses; // button, press
    std::function<void(bool iIsDown)> OnRibbonPress;
    Integer AfterDowns = 0;
    void ProcMouseDownOrUp_OnRibbon(TRibBack *, TMouseButton B, TShiftState, Integer, Integer, bool iIsDown) override
    {
        RibbonPresses.append({B, iIsDown});
        if (OnRibbonPress)
            OnRibbonPress(iIsDown);
    }
    void AfterMouseDownOnTool(TTool *, TMouseButton, TShiftState) override { ++AfterDowns; }
    QList<QByteArray> DoubleClicksOnSelected, DoubleClicksOnOthers;
    void ProcDoubleClick_OnSelectedTool(TTool *T) override { DoubleClicksOnSelected.append(T->D.UniqId); }
    void ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(TTool *T) override
    {
        DoubleClicksOnOthers.append(T->D.UniqId);
    }
    QString GetToolWidthHint(bool iIsAutoWidth, Integer iWidth) override
    {
        return QStringLiteral("width %1%2").arg(iWidth).arg(iIsAutoWidth ? " auto" : "");
    }
    QString GetToolHeightHint(Integer iTop, Integer iCount) override
    {
        return QStringLiteral("sub-lines %1+%2").arg(iTop).arg(iCount);
    }
    QString GetRibbonHeightHint(Integer iMin, Integer iMax) override
    {
        return QStringLiteral("sub-lines %1 to %2").arg(iMin).arg(iMax);
    }
    QString GetToolResizerHint(bool iIsHorAndFixed, bool iIsVerAndCount) override
    {
        return QStringLiteral("%1 %2").arg(iIsHorAndFixed).arg(iIsVerAndCount);
    }
    // The bar's counts reach the ribbon at once.
    TRibBack *Ribbon = nullptr;
    void SetBarSubLineCounts(TBar *, Integer iMin, Integer iMax) override
    {
        Ribbon->Self_RibSubLineMinCount = iMin;
        Ribbon->Self_RibSubLineMaxCount = iMax;
    }
};

// A ribbon of one to four sub-lines whose selected tools get real resize frames.
struct TMouseRibbon : TRibbonOn<TMouseHost> {
    TMouseRibbon()
    {
        Host.RealFrames = true;
        Host.Ribbon = Rib;
        Rib->Self_RibSubLineMinCount = 1;
        Rib->Self_RibSubLineMaxCount = 4;
    }
    // Shows the tool text on an active form.
    bool ShowActive(const QByteArray &Text)
    {
        ReleaseTestButtons(); // whatever tests ran before
        // Nor is the pointer left where the tools will appear: a tool shown under it would be entered.
        QCursor::setPos(Parent.frameGeometry().bottomRight() + QPoint(50, 50));
        QCoreApplication::processEvents();
        if (!Show(Text))
            return false;
        // Off the ribbon before it shows, wherever earlier tests left it: a window that shows or goes under the
        // pointer sends the tools under it an enter, which ends the hint a test reads.
        QCursor::setPos(Parent.mapToGlobal(QPoint(Parent.width() + 50, Parent.height() + 50)));
        Parent.show();
        Parent.activateWindow();
        return QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == Parent.windowHandle(); },
                               XServerMapMs);
    }
};

// What a test's presses leave in the unit: the capture, the band, the press state, the buttons.
inline void ResetMouseState()
{
    if (QWidget *G = QWidget::mouseGrabber())
        G->releaseMouse();
    if (RibSelect().RibSelector)
        delete RibSelect().RibSelector.data();
    RibMouse() = {};
    ReleaseTestButtons();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
