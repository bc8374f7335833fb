#pragma once
// The rubber-band rectangle drawn while the user drags over empty space to select several items: a child of the
// control it selects in (for a scrolled control, its scroll area's viewport), only a dotted one-pixel outline that
// the mouse passes through. It scrolls its parent when the corner leaves the visible part, and frees itself as
// soon as the drag is no longer valid. User-interface thread only.
#include "WinGeometry.h"
#include "WinTimers.h"
#include "WinTypes.h"

#include <QPointer>
#include <QWidget>

class TZorSelector;
// The caller's variable: guarded, so it reads nil once the selector is gone without the selector writing it.
using TPZorSelector = QPointer<TZorSelector> *;

class TZorSelector : public QWidget {
public:
    // The anchor is (iStartX, iStartY) in the parent's client coordinates. *pZorSelector gets the selector and
    // is cleared as soon as the drag is no longer valid. iVarOwner is the object that holds *pZorSelector: the
    // variable is not written once that is gone (nullptr: the variable outlives every selector, as a static one
    // does). iExcludeHandle may go before the selector.
    TZorSelector(QWidget *iOwnerAndParent, Integer iStartX, Integer iStartY, TPZorSelector pZorSelector,
                 QObject *iVarOwner, HWND iExcludeHandle);
    ~TZorSelector() override;

    // Moves the free corner to the client point (iX, iY), scrolling the parent to keep it in view. When the
    // drag is no longer valid the selector goes instead (freed on the next pass of the event loop).
    void MoveSizerTo(Integer iX, Integer iY);
    // In the parent's client coordinates.
    TRect GetSelectRect() const;
    TRect GetSelectRect_ClipedByMargs() const;

    Integer StartX, StartY; // the anchor in the parent's content coordinates (client point plus scroll positions)
    TRect Margs;            // margins of the parent's client area that the rectangle stays out of
    // A window whose being in the foreground also keeps the selection alive.
    QPointer<QWidget> ExcludeHandle;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Alive while the parent's form is the foreground window and the parent holds the mouse capture, or while
    // ExcludeHandle's window is the foreground window; otherwise the selector goes.
    bool CheckAlive();
    TRect ParentClientLessMargs() const;
    void OnTimer(int id);
    // Clears the caller's variable while its owner lives and it still names this selector.
    void ClearCallerVariable();

    TPZorSelector FPZorSelector;
    QPointer<QObject> FVarOwner;
    bool FIsVarOwned; // the variable belongs to FVarOwner and goes with it
    TWindowTimers FTimers;
};
