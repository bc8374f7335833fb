#pragma once
// Ready-made kinds of tool button.

// The button's place in a run of joined tool buttons.
enum TGroupBrdType { gbtNone, gbtStartGroup, gbtMiddleInGroup, gbtEndGroup, gbtWholeGroup };
