#pragma once
// Colour math: channel arithmetic on colour values, hue/luminance/saturation on a 0..240 scale, lightening and
// darkening, a table of perceived lightness for keeping colours readable, and the colours of gradient steps.
// A colour value is $BBGGRR; a pixel value is $RRGGBB (a 32-bit bitmap's order). Channels never carry into each
// other; results have the top byte 0 unless said otherwise.
#include "Graphics.h"
#include "WinTypes.h"

inline constexpr Integer HLSMAX = 240;
inline constexpr Integer RGBMAX = 255;
inline constexpr Integer UndefinedHue = HLSMAX * 2 / 3; // the hue of a grey

struct T24bitColor {
    Byte R = 0;
    Byte G = 0;
    Byte B = 0;
};

// Each of the three bytes plus delta, kept to 0..255; no system-colour lookup.
TColor OffsetColor(TColor color, Integer delta);
// ColorToRGB of the colour with its low 24 bits inverted.
TColor InvertColor(TColor color);
// Low and third byte exchanged (colour value <-> pixel value); the top byte becomes 0.
uint32_t SwapRedBlue(uint32_t value);
TColor AverageColors(TColor color1, TColor color2);
// Per channel (weight1 * c1 + weight2 * c2) div (weight1 + weight2); color1 when the weights add up to 0.
TColor MixColors(TColor color1, TColor color2, Integer weight1, Integer weight2);
// Per channel Trunc((weight * c1 + c2) / (weight + 1)); color1 when weight is -1.
TColor MixColorsByWeight(TColor color1, TColor color2, float weight);
// Per channel c1 + index * (c2 - c1) div count; count 0 gives color1 unchanged.
TColor InterpolateColor(TColor color1, TColor color2, Integer count, Integer index);
// Count x (index / count)^k truncated (results whole but for rounding in the power stay whole), or false
// where the value is no number or passes 32 bits: the skewed steps of gradients and slides.
bool SkewedIndex(Integer count, int64_t index, float k, int64_t &result);
// The colour of step index of count, the index skewed by the density (0..100, clamped; 50 is linear): above 50
// the colour stays near color1 longer, below 50 it reaches color2 early.
TColor GradientStepColor(TColor color1, TColor color2, Integer count, Integer index, Integer densityPercent);

void ColorToHLS(TColor color, Integer &hue, Integer &lum, Integer &sat);
TColor HLSToColor(Integer hue, Integer lum, Integer sat);
void PixelToHLS(uint32_t pixel, Integer &hue, Integer &lum, Integer &sat);
uint32_t HLSToPixel(Integer hue, Integer lum, Integer sat);
Integer GetColorLuminance(TColor color);
// The luminance of ColorToHLS computed from the channels' extremes alone.
Integer CalcColorLuminance(TColor color);

// Factor above 0 moves the luminance toward white (2 halves the distance), below 0 toward black (-2 halves it);
// factor 0 returns the colour unchanged.
TColor ChangeColorLuminance(TColor color, float factor);
// The same rule on the luminance and on the saturation; a factor of 0 leaves its value.
TColor ChangeColorLumSat(TColor color, float lumFactor, float satFactor);
// As ChangeColorLumSat, but light colours (luminance 170 and more) take the negated luminance factor.
TColor ChangeColorLumSatContrast(TColor color, float lumFactor, float satFactor);
// The given hue and saturation at the colour's luminance, or with lumWeight > 0 at the mix of the colour's
// luminance (weight 100) and lum (weight lumWeight).
TColor TintColor(TColor color, Integer hue, Integer lum, Integer sat, Integer lumWeight);

// Perceived lightness 0..240 of a hue, luminance and saturation, and the luminance that gives a lightness.
Integer GetPerceivedLightness(Integer hue, Integer lum, Integer sat);
Integer LumForPerceivedLightness(Integer hue, Integer lightness, Integer sat);
// The colour, or when it looks less than 40 apart from its inverse, the colour at a lightness 40 above
// (isLighter) or below the inverse's.
TColor ContrastColorToInverse(TColor color, bool isLighter);
