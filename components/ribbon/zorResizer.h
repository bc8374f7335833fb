#pragma once
// A frame of eight grips laid over another control (the anchor) so that the user can resize it with the mouse:
// four rounded corner grips and four side grips. The rest of the frame is cut away by the window mask, so the
// anchor stays visible and clickable. While a grip is dragged the frame follows the mouse within its minimum and
// maximum sizes; depending on the resize type the anchor is resized at once, a stretched picture of it previews
// the new size, or only the events are raised. User-interface thread only.
#include "ControlEvents.h"
#include "Classes.h"
#include "WinGeometry.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "zorButLib.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The grip being dragged: left-top, top, right-top, right, right-bottom, bottom, left-bottom, left.
enum TWhatSide { wsNoSize, wsLT, wsT, wsRT, wsR, wsRB, wsB, wsLB, wsL };
// How a drag ended.
enum TResizedType { rtNoResized, rtResized, rtCancelResize };
// rtAuto resizes the anchor during the drag; rtShowStretchPic previews it as a stretched picture and leaves the
// anchor alone; rtHandle only moves the frame and raises the events.
enum TResizeType { rtAuto, rtShowStretchPic, rtHandle };

// iR is the anchor's rectangle: the area the frame encloses, in the anchor's parent's client coordinates (the
// anchor's bounds grown by iControlAddMargs). BeforeResize may change it or veto the move with iIsDoResize.
using TBeforeResize = std::function<void(QObject *Sender, TRect &iR, const TRect &iControlAddMargs, bool &iIsDoResize)>;
using TAfterResize = std::function<void(QObject *Sender, TRect &iR, TResizedType iResizedType,
                                        TWhatSide iWhatSideChanging, const TRect &iControlAddMargs)>;

// What a frame is doing: where its grips lie for its size, and the drag of one of them. The frame changes it;
// others read it through State().
struct TZorResizerState {
    Integer FDeltaCorner = 0; // insets that centre the corner and side grips on each other
    Integer FDeltaSide = 0;
    Integer FRound = 0;           // corner rounding of the corner grips
    TRect FRLT, FRRT, FRRB, FRLB; // corner grips, client coordinates
    bool FIsExistsLR = false;     // the left and right side grips fit
    bool FIsExistsTB = false;     // the top and bottom ones
    TRect FRL, FRT, FRR, FRB;     // side grips
    TPoint FStartPoint;           // the mouse (screen) at the start of the drag
    TRect FStartRect;             // the frame's bounds then
    TResizedType FResizedType = rtNoResized;
    bool FIsStartStretchBmp = false; // the stretched picture preview is on the screen
    TWhatSide FWhatSideChanging = wsNoSize;
};

class TZorResizer : public QWidget {
public:
    // The frame lies on iParent (it is not shown without one) and is freed with it, or with AOwner when that
    // goes first. With an anchor it is laid over it at once. pControlAddMargs: nullptr for no margins;
    // pRealSizeDeltas: nullptr for the deltas that centre the grips on the enclosed area's edges. The glass
    // records are not owned; nullptr paints the grips grey and white.
    TZorResizer(QObject *AOwner, QWidget *iAnchorControl, const TRect *pControlAddMargs, const TRect *pRealSizeDeltas,
                TResizeType iResizeType, QWidget *iParent, TPGlassRec iPBrdGlass, TPGlassRec iPBackGlass);
    ~TZorResizer() override;

    Integer PinCornerSize = 7;
    Integer PinSideSize = 5;
    bool IsResizeHor = true;
    bool IsResizeVer = true;
    TPGlassRec PBrdGlass = nullptr;
    TPGlassRec PBackGlass = nullptr;
    Integer MinWidth = 1; // frame sizes
    Integer MinHeight = 1;
    Integer MaxWidth = -1; // -1: no maximum
    Integer MaxHeight = -1;
    QPointer<QWidget> AnchorControl;
    TResizeType ResizeType;
    TRect RealSizeDeltas;  // how far the frame reaches beyond the enclosed area on each side
    TRect ControlAddMargs; // margins between the anchor's client area and the area the frame encloses

    // Any handler may free the frame (a call-out, zorControlsLib.h).
    TBeforeResize BeforeResize;
    TAfterResize AfterResize;
    TMouseEvent OnMouseDown; // after the frame took the press: a left one has started the drag
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;

    // wsNoSize when no drag is on.
    TWhatSide WhatSideChanging() const { return FState.FWhatSideChanging; }
    const TZorResizerState &State() const { return FState; }

    // The grip insets and RealSizeDeltas from the grip sizes; call RecreateRegions after it.
    void CalcDeltas();
    // Lays the frame over the anchor; iParent (nullptr: the frame's parent) gives the coordinates.
    void SetSizeOverControl(QWidget *iParent);
    // The grip rectangles and the window mask for the current size and resize directions.
    void RecreateRegions();
    // The grip at a client point; wsNoSize where there is none.
    TWhatSide GetWhatSideAt(Integer X, Integer Y) const;

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

    void PaintGrips(TCanvas &Canvas) const;

private:
    bool IsSideGripsLR() const { return IsResizeHor && FState.FIsExistsLR; }
    bool IsSideGripsTB() const { return IsResizeVer && FState.FIsExistsTB; }
    // The frame's bounds for the mouse at the screen point Mouse during the drag.
    TRect DraggedRect(const TPoint &Mouse) const;
    // Frame rectangles are in the frame's parent's coordinates, anchor rectangles in the anchor's parent's.
    TRect AnchorRectOfFrame(const TRect &Frame) const;
    TRect FrameRectOfAnchor(const TRect &Anchor) const;
    // These answer False when a handler freed the frame.
    bool ResizeTo(TRect Frame);
    // The drag holds (iHolds) while the frame's form is in the foreground and the frame has the mouse capture; a
    // drag that no longer holds is cancelled.
    bool CheckDrag(bool &iHolds);
    bool EndDrag(TResizedType iResizedType);
    // The press: a left one starts a drag; then OnMouseDown.
    bool MousePress(QMouseEvent *Event);
    void ShowStretchPic(const TRect &Frame);
    void UpdateCursor(TWhatSide Side);
    void OnTimer(int id);

    TZorResizerState FState;
    TWindowTimers FTimers;
};
