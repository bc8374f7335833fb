// Selecting tools and resizing them with the mouse: the press state, the gestures, the snapping of a resize
// frame to sub-lines and the ribbon's height drag.
#include "zorBar.h"

#include <algorithm>
#include <cmath>

TTool *MouseDownTool = nullptr;
bool IsMouseDownPending = false;
bool WasToolSelectedAtMouseDown = false;
TToolMouseDown PendingToolMouseDown;
QByteArray PressedToolUniqId;
TPoint PressPoint;
bool PressIsFirstControl = false;
bool ResizePressLow = false;
int8_t NewSubLineTop = 0;
int8_t NewSubLineCount = 0;
Integer NewToolWidth = 0;
bool HeightDragActive = false;
Integer HeightDragStartY = 0;
Integer HeightDragStartSubLines = 0;
TPoint HeightHintPoint;

TToolGestures DecodeToolGestures(TMouseButton iButton, TShiftState iShift, bool iIsAnySelected)
{
    TToolGestures G;
    G.IsBothOrMiddle = ((iShift & ssLeft) && (iShift & ssRight)) || (iShift & ssMiddle);
    G.IsSelect = (iShift & ssCtrl) || ((iShift & ssShift) && iIsAnySelected) || G.IsBothOrMiddle;
    G.IsRightOnly = (iShift & ssRight) && !(iShift & ssLeft);
    G.IsLeftDouble = (iShift & ssDouble) && iButton == mbLeft && (iShift & ssLeft) && !(iShift & ssRight);
    return G;
}

TRect RealSizeDeltas(TToolType iToolType)
{
    switch (iToolType) {
    case ttButton:
        return Rect(1, 3, 1, 2);
    case ttVerSeparator:
        return Rect(2, 1, 2, 1);
    case ttGroup:
        return Rect(0, 3, 0, 1);
    default:
        return Rect(0, 0, 0, 0);
    }
}

bool ValidateSubLines(Integer &iTop, Integer &iCount, Integer iMax)
{
    if (iTop < 0 || iCount < 0) {
        iTop = std::max(iTop, 0);
        iCount = std::max(iCount, 0);
        return false;
    }
    if (iTop >= iMax) {
        iTop = 0;
        return false;
    }
    if (Int64(iTop) + iCount > iMax) {
        iCount = 0;
        return false;
    }
    return true;
}

bool SnapToSubLines(const TSubLineSnap &iTool, TRect &R, TSnappedSize &iSize)
{
    const Integer Shown = std::max(iTool.ShownSubLines, 1);
    const Integer Step = iTool.Height / Shown; // pixels a sub-line
    if (Step <= 0)
        return false;
    // The top moves by whole sub-lines, never above the first.
    Integer TopSteps = (R.Top - iTool.ToolTop) / Step;
    Integer Top = iTool.SubLineTop + TopSteps;
    if (Top < 0) {
        Top = 0;
        TopSteps = -iTool.SubLineTop;
    }
    const Integer TopY = iTool.ToolTop + Step * TopSteps;
    // So does the bottom (its last row).
    Integer BottomSteps = (R.Bottom - 1 - iTool.ToolTop - iTool.Height) / Step;
    Integer Count = Shown + iTool.SubLineTop - Top + BottomSteps;
    if (Count <= 0)
        return false;
    if (iTool.SubLineCount <= 0 && BottomSteps == 0) {
        Count = 0; // it still reaches to the bottom
    } else if (Count > iTool.MaxSubLines - Top) {
        Count = iTool.MaxSubLines - Top;
        BottomSteps = Count - Shown - iTool.SubLineTop + Top;
    }
    const Integer BottomY = iTool.ToolTop + iTool.Height + Step * BottomSteps;
    if (!ValidateSubLines(Top, Count, iTool.MaxSubLines))
        return false;
    if (R.Width() < iTool.MinWidth) {
        R.Right = R.Left + iTool.MinWidth;
        return false;
    }
    R.Top = TopY;
    R.Bottom = BottomY;
    if (R.Width() <= 0 || R.Height() <= 0)
        return false;
    iSize.SubLineTop = Top;
    iSize.SubLineCount = Count;
    iSize.Width = R.Width();
    return true;
}

Integer DraggedSubLineCount(Integer iDistance, Integer iSubLineHeight, Integer iStartSubLines)
{
    if (iSubLineHeight <= 0)
        return std::clamp(iStartSubLines, 1, 8);
    const auto Steps = Int64(std::nearbyint(double(iDistance) / iSubLineHeight));
    return Integer(std::clamp<Int64>(Steps + iStartSubLines, 1, 8));
}
