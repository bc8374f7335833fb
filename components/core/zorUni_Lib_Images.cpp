#include "zorUni_Lib_Images.h"

#include <algorithm>

bool GetIconSize(HICON Icon, Integer &Width, Integer &Height)
{
    ICONINFO info;
    if (!GetIconInfo(Icon, &info) || (info.hbmColor.isNull() && info.hbmMask.isNull()))
        return false;
    const Integer maskHeight = info.hbmColor.isNull() ? info.hbmMask.height() / 2 : info.hbmMask.height();
    Width = std::max(info.hbmColor.width(), info.hbmMask.width());
    Height = std::max(info.hbmColor.height(), maskHeight);
    return true;
}
