#pragma once
// The command line of a clone: eleven decimal integers that carry the run settings, the three switches and
// the place of the new window. The values are read back from outside input, so every argument is checked:
// what cannot be read takes its default, what lies out of range is kept within it.
#include "WinGeometry.h"
#include "WinTypes.h"

#include <QStringList>

inline constexpr qsizetype CloneParamsCount = 11;

// The values on the command line, in its order; the initial values are the defaults of unreadable numbers.
struct TCloneParams {
    Integer StartPause = 3; // seconds
    Integer Time = 20;      // seconds
    Integer Priority = 5;   // item index of the thread priority list
    Integer PriorClass = 3; // item index of the priority class list
    Integer Style = 0;      // item index of the rhythm list
    Integer Threads = 1;
    bool Compact = false;
    bool AutoPin = false;
    bool Pin = false;
    Integer X = 0; // screen position of the window
    Integer Y = 0;
    friend bool operator==(const TCloneParams &, const TCloneParams &) = default;
};

// What the values read are kept within: the item counts of the three lists at that moment, the thread
// maximum, and the bounds of the monitor nearest to the window that takes the values.
struct TCloneLimits {
    Integer PriorityCount = 0;
    Integer PriorClassCount = 0;
    Integer StyleCount = 0;
    Integer ThreadsMax = 1;
    TRect Monitor;
};

// 0 .. Count - 1; -1 (no item) for a list without items.
Integer ClampListIndex(Integer Index, Integer Count);

// The eleven arguments: the numbers as signed decimal text, the switches as 1 or 0.
QStringList FormatCloneParams(const TCloneParams &P);

// False, and P untouched, unless Args holds exactly eleven arguments. Otherwise True with P filled: an
// unreadable number takes its default; the list indices are clamped to their counts, the thread count to
// 1 .. ThreadsMax; a switch is on exactly when its text is "1"; X and Y are kept from before the monitor's
// left and top edges and from past 5 pixels before its right and bottom edges.
bool ReadCloneParams(const QStringList &Args, const TCloneLimits &Limits, TCloneParams &P);
