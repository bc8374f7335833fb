#pragma once
// Ready-made kinds of tool button.
#include "zorButLib.h"

// The button's place in a run of joined tool buttons.
enum TGroupBrdType { gbtNone, gbtStartGroup, gbtMiddleInGroup, gbtEndGroup, gbtWholeGroup };

// Where the drop triangle of a styled button sits; zeroed until a host fills it.
inline TButtonTrianglePos ButTrianglePos;
