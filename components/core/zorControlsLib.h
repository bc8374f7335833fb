#pragma once
// What a painted control is doing with the mouse while it paints.
enum TDrawState { dsNone, dsMouseEnter, dsMouseLeave, dsMouseDown, dsMouseUp };
