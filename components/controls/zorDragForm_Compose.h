#pragma once
// How the drag and animation windows put their content on the screen.
#include "Graphics.h"

#include <functional>

class QWidget;

// Paints Window through an off-screen image of its size: Paint draws the content, then the pixels of the colour
// Key (unless clNone) become holes.
void PaintWindowComposed(QWidget *Window, const std::function<void(TCanvas &Canvas)> &Paint, TColor Key);
