/*
 * Table-driven checks of four pure ribbon helpers: decoding a mouse button and shift state into
 * tool gestures, snapping a dragged resize frame to whole sub-lines, correcting a sub-line top and
 * count against the ribbon's maximum, and turning a ribbon-height drag distance into a sub-line
 * count. Each test walks an array of cases, calls the helper once per case and compares every
 * output field, streaming the case name or its inputs into each failure message so a failing row
 * can be found.
 */
#include "zorBar.h"

#include <gtest/gtest.h>

namespace {

// Shift counts only when something is already selected, and then it selects. Ctrl with left
// selects even with nothing selected. Left plus right, or middle alone, is both-or-middle and also
// selects. A double click with right held is both-or-middle, not left double, and a right double
// stays right-only.
TEST(ToolGestures, TheShiftStateAndButtonDecode)
{
    struct Case {
        const char *Name;
        TMouseButton Button;
        TShiftState Shift;
        // Whether a selection already exists; among these cases only the two shift rows differ by
        // it.
        bool IsAnySelected;
        bool BothOrMiddle, Select, RightOnly, LeftDouble;
    };
    const Case cases[] = {
        {"plain left", mbLeft, ssLeft, true, false, false, false, false},
        {"ctrl left", mbLeft, ssLeft | ssCtrl, false, false, true, false, false},
        {"shift without a selection", mbLeft, ssLeft | ssShift, false, false, false, false, false},
        {"shift with a selection", mbLeft, ssLeft | ssShift, true, false, true, false, false},
        {"left and right", mbRight, ssLeft | ssRight, false, true, true, false, false},
        {"middle", mbMiddle, ssMiddle, false, true, true, false, false},
        {"right", mbRight, ssRight, false, false, false, true, false},
        {"left double", mbLeft, ssLeft | ssDouble, false, false, false, false, true},
        {"double with right held", mbLeft, ssLeft | ssRight | ssDouble, false, true, true, false, false},
        {"right double", mbRight, ssRight | ssDouble, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        const TToolGestures G = DecodeToolGestures(c.Button, c.Shift, c.IsAnySelected);
        EXPECT_EQ(G.IsBothOrMiddle, c.BothOrMiddle) << c.Name;
        EXPECT_EQ(G.IsSelect, c.Select) << c.Name;
        EXPECT_EQ(G.IsRightOnly, c.RightOnly) << c.Name;
        EXPECT_EQ(G.IsLeftDouble, c.LeftDouble) << c.Name;
    }
}

TEST(ToolResizeSnap, TheFrameSnapsToWholeSubLines)
{
    constexpr Integer T = 27; // the tool's top on the ribbon
    struct Case {
        const char *Name;
        TSubLineSnap Tool;
        TRect R; // the frame's new place of the tool
        bool Accepted;
        TRect Snapped;
        TSnappedSize Size;
    };
    // ToolTop, Height, SubLineTop, SubLineCount, ShownSubLines, MaxSubLines, MinWidth
    const TSubLineSnap ThreeFromOne{T, 66, 1, 3, 3, 4, 16};
    // A count of 0: the results keep count 0 while only the width or the top moves, and take a
    // real count once the bottom moves.
    const TSubLineSnap FullHeight{T, 66, 0, 0, 3, 3, 16};
    const Case cases[] = {
        {"top up 30 px: one step",
         ThreeFromOne,
         Rect(10, T - 30, 50, T + 66),
         true,
         Rect(10, T - 22, 50, T + 66),
         {0, 4, 40}},
        {"top up past the first sub-line",
         ThreeFromOne,
         Rect(10, T - 80, 50, T + 66),
         true,
         Rect(10, T - 22, 50, T + 66),
         {0, 4, 40}},
        {"bottom up one sub-line", ThreeFromOne, Rect(10, T, 50, T + 44), true, Rect(10, T, 50, T + 44), {1, 2, 40}},
        {"bottom down past the most",
         ThreeFromOne,
         Rect(10, T, 50, T + 66 + 60),
         true,
         Rect(10, T, 50, T + 66),
         {1, 3, 40}},
        {"a few pixels snap back",
         ThreeFromOne,
         Rect(10, T + 10, 50, T + 60),
         true,
         Rect(10, T, 50, T + 66),
         {1, 3, 40}},
        {"top down to the bottom", ThreeFromOne, Rect(10, T + 66, 50, T + 66), false, {}, {}},
        {"full height, sideways", FullHeight, Rect(10, T, 70, T + 66), true, Rect(10, T, 70, T + 66), {0, 0, 60}},
        {"full height, top down",
         FullHeight,
         Rect(10, T + 25, 50, T + 66),
         true,
         Rect(10, T + 22, 50, T + 66),
         {1, 0, 40}},
        {"full height, bottom up", FullHeight, Rect(10, T, 50, T + 44), true, Rect(10, T, 50, T + 44), {0, 2, 40}},
        {"narrower than the least width", ThreeFromOne, Rect(10, T, 22, T + 66), false, Rect(10, T, 26, T + 66), {}},
        {"a top at the most sub-lines", {T, 22, 3, 1, 1, 3, 16}, Rect(10, T, 60, T + 22), false, {}, {}},
        {"no pixels a sub-line", {T, 2, 0, 3, 3, 4, 16}, Rect(10, T, 60, T + 2), false, {}, {}},
    };
    for (const Case &c : cases) {
        TRect R = c.R;
        // Filled with -9 so a field the helper never sets shows up as a mismatch.
        TSnappedSize Size{-9, -9, -9};
        EXPECT_EQ(SnapToSubLines(c.Tool, R, Size), c.Accepted) << c.Name;
        // On refusal the size is not checked; a refused case with a non-empty expected rectangle
        // still expects the frame widened back to the least width, from 12 px to 16.
        if (c.Accepted) {
            EXPECT_EQ(R, c.Snapped) << c.Name;
            EXPECT_EQ(Size.SubLineTop, c.Size.SubLineTop) << c.Name;
            EXPECT_EQ(Size.SubLineCount, c.Size.SubLineCount) << c.Name;
            EXPECT_EQ(Size.Width, c.Size.Width) << c.Name;
        } else if (c.Snapped.Right) {
            EXPECT_EQ(R, c.Snapped) << c.Name; // the width went back to the least
        }
    }
}

// A negative top becomes 0 and a negative count becomes 0; a top at or past the maximum resets
// both to 0; a top plus count over the maximum keeps the top and drops the count to 0; a maximum
// of 0 refuses even 0,0. Each such case returns false while still correcting the values in place.
TEST(ToolResizeSnap, SubLinesOutsideTheRibbonArePutRightAndRefused)
{
    struct Case {
        Integer Top, Count, Max;
        bool Valid;
        Integer NewTop, NewCount;
    };
    const Case cases[] = {
        {0, 3, 3, true, 0, 3},  {2, 0, 3, true, 2, 0},  {-1, 2, 3, false, 0, 2}, {1, -2, 3, false, 1, 0},
        {3, 0, 3, false, 0, 0}, {1, 3, 3, false, 1, 0}, {0, 0, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        Integer Top = c.Top, Count = c.Count;
        EXPECT_EQ(ValidateSubLines(Top, Count, c.Max), c.Valid) << c.Top << "," << c.Count << " of " << c.Max;
        EXPECT_EQ(Top, c.NewTop) << c.Top << "," << c.Count << " of " << c.Max;
        EXPECT_EQ(Count, c.NewCount) << c.Top << "," << c.Count << " of " << c.Max;
    }
}

// The distance in sub-lines rounds with halves going to the even neighbour, is added to the start
// and clamped to 1..8: -33 px of 22 is -1.5, rounds to -2 and gives 1. A start of 9 comes back as
// 8 with no drag, and a sub-line height of 0 leaves the start unchanged.
TEST(RibbonHeightDrag, TheDistanceRoundsToWholeSubLinesWithinOneToEight)
{
    struct Case {
        Integer Distance, SubLineHeight, Start, Expected;
    };
    const Case cases[] = {
        {33, 22, 3, 5},                                                      // 1.5 rounds to 2
        {55, 22, 3, 5},                                                      // 2.5 rounds to 2
        {77, 22, 3, 7},                                                      // 3.5 rounds to 4
        {10, 22, 3, 3},  {12, 22, 3, 4},   {-33, 22, 3, 1}, {-11, 22, 3, 3}, // -0.5 rounds to 0
        {500, 22, 3, 8}, {-500, 22, 3, 1}, {0, 22, 9, 8},   {40, 0, 3, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DraggedSubLineCount(c.Distance, c.SubLineHeight, c.Start), c.Expected)
            << c.Distance << " px of " << c.SubLineHeight << " from " << c.Start;
}

} // namespace
