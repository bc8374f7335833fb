#pragma once
// The rubber-band rectangle drawn while the user drags over empty space to select several items: a child of the
// control it selects in (for a scrolled control, its scroll area's viewport), only a dotted one-pixel outline that
// the mouse passes through. It scrolls its parent when the corner leaves the visible part, and frees itself as
// soon as the drag is no longer valid. User-interface thread only.
#include "WinGeometry.h"
#include "WinTimers.h"
#include "WinTypes.h"

#include <QWidget>

class TZorSelector;
using TPZorSelector = TZorSelector **;

class TZorSelector : public QWidget {
public:
    // The anchor is (iStartX, iStartY) in the parent's client coordinates. *pZorSelector gets the selector and
    // is cleared when it goes.
    TZorSelector(QWidget *iOwnerAndParent, Integer iStartX, Integer iStartY, TPZorSelector pZorSelector,
                 HWND iExcludeHandle);
    ~TZorSelector() override;

    // Moves the free corner to the client point (iX, iY), scrolling the parent to keep it in view. When the
    // drag is no longer valid the selector goes instead (freed on the next pass of the event loop).
    void MoveSizerTo(Integer iX, Integer iY);
    // In the parent's client coordinates.
    TRect GetSelectRect() const;
    TRect GetSelectRect_ClipedByMargs() const;

    TPZorSelector FPZorSelector;
    Integer StartX, StartY; // the anchor in the parent's content coordinates (client point plus scroll positions)
    TRect Margs;            // margins of the parent's client area that the rectangle stays out of
    HWND ExcludeHandle;     // a window whose being in the foreground also keeps the selection alive

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Alive while the parent's form is the foreground window and the parent holds the mouse capture, or while
    // ExcludeHandle's window is the foreground window; otherwise the selector goes.
    bool CheckAlive();
    TRect ParentClientLessMargs() const;
    void OnTimer(int id);

    TWindowTimers FTimers;
};
