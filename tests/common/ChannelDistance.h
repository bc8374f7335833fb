#pragma once
#include "Graphics.h"

#include <algorithm>
#include <cstdlib>

// How far two colours lie apart in the channel where they differ most.
inline int ChannelDistance(TColor a, TColor b)
{
    return std::max({std::abs(int(GetRValue(a)) - GetRValue(b)), std::abs(int(GetGValue(a)) - GetGValue(b)),
                     std::abs(int(GetBValue(a)) - GetBValue(b))});
}
