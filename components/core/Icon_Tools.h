#pragma once
// An icon graphic that reports and draws the real size of its handle instead of the system's icon size.
#include "WinIcons.h"

class THiResIcon : public TIcon {
public:
    THiResIcon();
    // At Rect's top-left in the handle's size; nothing on an inactive painter.
    void Draw(QPainter &Canvas, const TRect &Rect) override;
    // After a handle change, both sides take the width of the handle's colour image (else of its mask); a
    // handle that cannot be read leaves the last size.
    virtual void UpdateIconSize();

protected:
    void Changed() override;
    Integer GetHeight() override;
    Integer GetWidth() override;

private:
    Integer fHeight;
    Integer fWidth;
    bool fIconChanged = false;
};
