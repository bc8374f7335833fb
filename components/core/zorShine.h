#pragma once
// A shine: an icon that a control draws over everything else at a place of its own.
#include "WinIcons.h"
#include "WinTypes.h"

struct TOneShine {
    Integer X = 0;
    Integer Y = 0;
    Integer IcoWidth = 0;
    Integer IcoHeight = 0;
    HICON AIcon = 0; // not owned
    DWORD Delay = 0;
};
using TPOneShine = TOneShine *;
