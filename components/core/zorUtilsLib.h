#pragma once
// The library's drawing toolbox and its small helpers: colours, gradients and patterns, bitmaps and text
// effects, geometry and the progress pie, the window placement string, addresses and accelerators.
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_FontRec.h"
#include "zorUtilsLib_Geometry.h"
#include "zorUtilsLib_Gradients.h"
#include "zorUtilsLib_Place.h"
#include "zorUtilsLib_TextDevice.h"
#include "zorUtilsLib_Url.h"
