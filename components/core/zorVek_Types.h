#pragma once
// Records of the colour-text mark-up: the format of one run of text and the colour-name table rows.
#include "Graphics.h"
#include "WinTypes.h"

#include <QList>
#include <QString>

// How a cut's size relates to the default font size.
enum TSizeChangeType { sctNone, sctFixed, sctPlus, sctMul };

// The format of one cut. Size: sctFixed and sctPlus in half points (signed for sctPlus), sctMul as the
// factor times 10000. Color clDefault means the default font colour, clNone no colour.
struct TCutTextProp {
    TColor Color = clDefault;
    QString Font; // empty: the default font
    TSizeChangeType SizeType = sctNone;
    Integer Size = 0;
    bool SetStyle = false; // the cut has its own style
    TFontStyles FontStyle;
};

struct TColorCorrespondW {
    QString LowNameW; // lower case
    QString RusNameW; // a second name, never compared
    TColor Value = clNone;
};

using TColorCorrespondsW = QList<TColorCorrespondW>;
