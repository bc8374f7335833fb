#pragma once
#include "WinTypes.h"

// Linux programs carry no separate resource library, so there is never one to hold open.
inline constexpr HMODULE ResModuleHandle = 0;
