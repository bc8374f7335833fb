// The mouse on the tools' controls and on the ribbon's empty area: presses and releases.
#include "zorBar.h"
#include "zorSelector.h"

void TTool::OnToolMouseDown(QWidget *, TMouseButton, TShiftState, Integer, Integer) {}

void TTool::OnToolMouseUp(QWidget *, TMouseButton, TShiftState, Integer, Integer) {}

void TTool::OnToolMouseMove(QWidget *Sender, TShiftState Shift, Integer X, Integer Y)
{
    TRibBack *Rib = RibBack();
    if (!Rib || !Sender || Rib->CurTools != Tools())
        return;
    const TPoint P = GetRibbonPoint_ByControl_Real(Sender, X, Y);
    Rib->MouseMove(Shift, P.X, P.Y);
}

void TRibBack::MouseDown(TMouseButton Button, TShiftState, Integer X, Integer Y)
{
    if (Button != mbLeft || IsInResizeZone(Y))
        return;
    StartRubberBand(X, Y, true, true, nullptr);
    // The band lives while the ribbon holds the mouse, which Qt's own press grab does not tell.
    if (RibSelector)
        grabMouse();
}

void TRibBack::MouseUp(TMouseButton, TShiftState, Integer, Integer)
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (RibSelector)
        RibSelector->deleteLater();
    RibSelector = nullptr;
}

void TRibBack::ContinueHeightDrag(Integer) {}
