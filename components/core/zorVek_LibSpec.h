#pragma once
// The format of one mark-up piece ("[f" format ";" text "]"): blank-separated tokens for the font name
// ('quoted'), the colour ($RRGGBB or a name), the size (12, +2, -2, *1.5) and the style (letters
// B I U S add, b i u s remove).
#include "Graphics.h"
#include "WinTypes.h"
#include "zorVek_Types.h"

#include <QByteArray>
#include <QString>

#include <array>

// Mark-up comes from language files: every size it asks for is kept to this range of points, so no
// number can overflow the size arithmetic or give the font a zero or absurd height.
inline constexpr Integer MinMarkupFontPoints = 1;
inline constexpr Integer MaxMarkupFontPoints = 500;

// The built-in colour names, lower case, with their colour values.
const std::array<TColorCorrespondW, 20> &BuiltInColorNamesW();
// Further names searched after the built-in ones; empty unless a host fills it (user-interface thread).
TColorCorrespondsW &ExtraColorNamesW();

// The text as an integer in the platform's syntax ($ or 0x hexadecimal, or decimal; an optional sign)
// read as $RRGGBB and turned into a colour value; else a name of the two tables, ignoring case; else
// clNone.
TColor ColorByName(const QString &Text);

// Prop := the defaults (default colour and font, no size change, no own style), then the format's tokens.
void ParseCutProp(TCutTextProp &Prop, const QString &Format);
// Applies the format's tokens to Prop, later tokens overriding earlier ones. True when it held a token.
bool ParseCutFormat(TCutTextProp &Prop, const QString &Format);
// SetStyle := True; FontStyle := the styles the letters add, from an empty set, left to right.
void ApplyStyleToken(TCutTextProp &Prop, const QString &Token);

// The styles of the letters B, I, U, S found anywhere in Text.
TFontStyles StrToFontStyleBitsA(const QByteArray &Text);
// The letters B, I, U, S, in this order, of the styles in the set.
QByteArray FontStyleBitsToStrA(TFontStyles Style);
