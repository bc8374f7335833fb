#pragma once
#include "WinIcons.h"

// The icon's real size: each side the larger of its colour image's and its mask's (a mask without colour
// image holds two images one above the other, so its height counts halved). False for an unknown handle.
bool GetIconSize(HICON Icon, Integer &Width, Integer &Height);
