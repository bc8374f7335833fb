#pragma once
// The border and bevel kinds of the platform panel and the three-dimensional frame it draws its bevels with.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"

// bsSingle puts a sunken edge two pixels wide around the client area.
enum TBorderStyle { bsNone, bsSingle };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// Which scroll bars an edit or list box shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

inline constexpr Integer SingleBorderWidth = 2;

// Width rings from the outside in: each ring's left column and top row in TopColor, its right column and bottom
// row in BottomColor, which also takes the top-right and bottom-left corners. Rect shrinks by Width on every side.
void Frame3D(TCanvas &Canvas, TRect &Rect, TColor TopColor, TColor BottomColor, Integer Width);

// The sunken edge of bsSingle around the inside of Rect, which shrinks by SingleBorderWidth on every side.
void DrawSunkenEdge(TCanvas &Canvas, TRect &Rect);
