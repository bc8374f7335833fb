/*
 * Converts and blends colours held as TColor, red in the low byte and blue at bit 16, and turns
 * them into the $RRGGBB pixel values of scan lines with SwapRedBlue. ColorToHLS and HLSToColor
 * carry colours to and from hue, luminance and saturation on a 0..HLSMAX scale, and every
 * luminance, saturation and tint change goes through that pair. A table of perceived lightness by
 * hue class, saturation class and luminance lets ContrastColorToInverse move a colour until it
 * stands apart from its inverse. Results pass through Pack, so overflowing or negative arithmetic
 * ends at 0 or RGBMAX.
 */
#include "zorUtilsLib_Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

Integer Channel(TColor color, int shift) { return Integer((color >> shift) & 0xFF); }

TColor Pack(int64_t r, int64_t g, int64_t b)
{
    // Each channel is clamped before it is shifted into place, so a sum past the top or below zero
    // cannot carry into a neighbouring channel.
    auto byte = [](int64_t v) { return TColor(std::clamp<int64_t>(v, 0, RGBMAX)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// Applies f to the three channel pairs and packs the results.
template <typename F>
TColor PerChannel(TColor color1, TColor color2, F &&f)
{
    return Pack(f(Channel(color1, 0), Channel(color2, 0)), f(Channel(color1, 8), Channel(color2, 8)),
                f(Channel(color1, 16), Channel(color2, 16)));
}

// Rounds to the nearest integer, halves to even; kept to 32 bits (no number gives 0).
Integer Round(double v)
{
    if (std::isnan(v))
        return 0;
    return Integer(std::clamp(std::nearbyint(v), double(std::numeric_limits<Integer>::min()),
                              double(std::numeric_limits<Integer>::max())));
}

// The midpoint of the largest and smallest channel, rescaled from RGBMAX to HLSMAX.
Integer LumOfExtremes(Integer max, Integer min) { return Round(double((max + min) * HLSMAX + RGBMAX) / (2 * RGBMAX)); }

// Factor above 0 moves the value toward HLSMAX, below 0 toward 0.
Integer ApplyFactor(Integer value, float factor)
{
    // Factor 2 on a value of 100 gives HLSMAX minus half the distance from 100 to HLSMAX; factor
    // -2 gives 50.
    if (factor > 0)
        return ClampToInteger(int64_t(HLSMAX) - Round((double(HLSMAX) - value) / double(factor)));
    if (factor < 0)
        return Round(value / -double(factor));
    return value;
}

// Hue classes end at these hues (inclusive); a hue above the last is class 7.
constexpr Byte HueLimits[7] = {20, 30, 50, 100, 130, 180, 210};

// Perceived lightness at the luminances 30, 90, 150 and 210, by hue class and saturation class.
constexpr Byte LightnessTable[8][4][4] = {
    {{30, 75, 140, 200}, {30, 75, 135, 200}, {31, 77, 120, 195}, {54, 110, 168, 206}},
    {{40, 90, 160, 215}, {40, 100, 190, 200}, {40, 120, 190, 220}, {50, 140, 205, 220}},
    {{40, 100, 160, 215}, {45, 115, 190, 220}, {60, 140, 210, 225}, {70, 160, 220, 230}},
    {{30, 95, 155, 210}, {40, 100, 160, 210}, {55, 125, 180, 210}, {70, 140, 190, 210}},
    {{23, 80, 145, 190}, {42, 110, 170, 205}, {42, 110, 170, 205}, {50, 125, 190, 205}},
    {{22, 65, 121, 180}, {21, 59, 112, 178}, {15, 50, 104, 174}, {10, 42, 100, 170}},
    {{35, 85, 150, 210}, {45, 110, 170, 210}, {60, 125, 185, 220}, {55, 120, 180, 215}},
    {{30, 90, 150, 210}, {40, 95, 145, 195}, {50, 100, 150, 200}, {50, 110, 160, 210}},
};

// Hue 40 passes the limits 20 and 30 but not 50, so it is class 2; saturation 130 gives class 2,
// and any saturation of 180 or more class 3.
const Byte *LightnessRow(Integer hue, Integer sat)
{
    Integer h = 0;
    while (h < 7 && hue > HueLimits[h])
        ++h;
    return LightnessTable[h][std::clamp(sat / 60, 0, 3)];
}

// One wrap brings h into 0..HLSMAX, enough for the third-circle shifts of HLSToColor; the value
// ramps from m1 to m2 over the first sixth, holds m2 to the half, ramps back over the next sixth
// and stays m1.
double HueValue(double m1, double m2, double h)
{
    if (h < 0)
        h += HLSMAX;
    else if (h > HLSMAX)
        h -= HLSMAX;
    if (h < HLSMAX / 6)
        return m1 + ((m2 - m1) * h + HLSMAX / 12) / (HLSMAX / 6);
    if (h < HLSMAX / 2)
        return m2;
    if (h < HLSMAX * 2 / 3)
        return m1 + ((m2 - m1) * (HLSMAX * 2 / 3 - h) + HLSMAX / 12) / (HLSMAX / 6);
    return m1;
}

TColor ChangeLumSat(TColor color, float lumFactor, float satFactor, bool isContrast)
{
    Integer hue, lum, sat;
    ColorToHLS(color, hue, lum, sat);
    // Light colours get the factor negated, so a factor that lightens dark colours darkens them.
    if (isContrast && lum >= 170)
        lumFactor = -lumFactor;
    return HLSToColor(hue, ApplyFactor(lum, lumFactor), ApplyFactor(sat, satFactor));
}

} // namespace

bool SkewedIndex(Integer count, int64_t index, float k, int64_t &result)
{
    // For count 10, index 5 and k 2 this is 2.5, truncated to 2; a value within a billionth of a
    // whole number is taken as that number, so rounding error in pow does not drop an exact result
    // to the one below.
    const long double v = count * std::pow(static_cast<long double>(index) / count, static_cast<long double>(k));
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<Integer>::max())
        return false;
    const long double whole = std::round(v);
    result = static_cast<int64_t>(std::fabs(v - whole) <= 1e-9L * std::max(1.0L, std::fabs(v)) ? whole : std::trunc(v));
    return true;
}

TColor OffsetColor(TColor color, Integer delta)
{
    return Pack(int64_t(Channel(color, 0)) + delta, int64_t(Channel(color, 8)) + delta,
                int64_t(Channel(color, 16)) + delta);
}

TColor InvertColor(TColor color) { return ColorToRGB(color) ^ 0xFFFFFF; }

// Exchanges the low and third bytes and drops the top one, so the same call turns a TColor into a
// pixel and a pixel back.
uint32_t SwapRedBlue(uint32_t value) { return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF); }

TColor AverageColors(TColor color1, TColor color2)
{
    return PerChannel(color1, color2, [](int64_t c1, int64_t c2) { return (c1 + c2) >> 1; });
}

TColor MixColors(TColor color1, TColor color2, Integer weight1, Integer weight2)
{
    const int64_t sum = int64_t(weight1) + weight2;
    if (sum == 0)
        return color1;
    // Weights 3 and 1 on channels 200 and 100 give (600 + 100) / 4 = 175.
    return PerChannel(color1, color2, [&](int64_t c1, int64_t c2) { return (weight1 * c1 + weight2 * c2) / sum; });
}

TColor MixColorsByWeight(TColor color1, TColor color2, float weight)
{
    // color1 counts weight times against color2 once; a weight of -1 makes the divisor 0 and
    // returns color1.
    const double sum = double(weight) + 1;
    if (sum == 0 || !std::isfinite(sum))
        return color1;
    return PerChannel(color1, color2, [&](int64_t c1, int64_t c2) {
        return int64_t(std::clamp(std::trunc((weight * double(c1) + double(c2)) / sum), 0.0, double(RGBMAX)));
    });
}

TColor InterpolateColor(TColor color1, TColor color2, Integer count, Integer index)
{
    if (count == 0)
        return color1;
    // An index beyond count overshoots and is clamped by Pack.
    return PerChannel(color1, color2, [&](int64_t c1, int64_t c2) { return c1 + index * (c2 - c1) / count; });
}

TColor GradientStepColor(TColor color1, TColor color2, Integer count, Integer index, Integer densityPercent)
{
    if (count == 0)
        return color1;
    const Integer density = std::clamp(densityPercent, 0, 100);
    int64_t step = index;
    // Above 50 the steps stay near color1 longer: density 75 gives k 2, so index 5 of 10 becomes
    // step 2. Below 50 the skew is mirrored from the far end: density 25 gives step 10 - 2 = 8. A
    // failed skew gives step 0 above 50 and count below.
    if (density > 50) {
        const float k = density == 100 ? 100.0f : 50.0f / float(100 - density);
        if (!SkewedIndex(count, index, k, step))
            step = 0;
    } else if (density < 50) {
        const float k = density == 0 ? 100.0f : 50.0f / float(density);
        int64_t rest;
        step = SkewedIndex(count, int64_t(count) - index, k, rest) ? count - rest : count;
    }
    return PerChannel(color1, color2, [&](int64_t c1, int64_t c2) { return c1 + step * (c2 - c1) / count; });
}

void ColorToHLS(TColor color, Integer &hue, Integer &lum, Integer &sat)
{
    const Integer r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
    const Integer max = std::max({r, g, b}), min = std::min({r, g, b});
    const Integer sum = max + min;
    lum = LumOfExtremes(max, min);
    if (max == min) {
        sat = 0;
        hue = UndefinedHue;
    } else {
        const Integer diff = max - min;
        // The spread is divided by max + min on the dark half and by 2 * RGBMAX - (max + min) on
        // the light half, half the divisor added to round.
        if (lum < HLSMAX / 2)
            sat = Round(double(diff * HLSMAX + sum / 2) / sum);
        else
            sat = Round(double(diff * HLSMAX + (2 * RGBMAX - sum) / 2) / (2 * RGBMAX - sum));
        auto delta = [&](Integer c) { return float((max - c) * (HLSMAX / 6) + diff / 2) / float(diff); };
        const double rDelta = delta(r), gDelta = delta(g), bDelta = delta(b);
        double h;
        // The largest channel picks the sector, red before green before blue on ties.
        if (r == max)
            h = bDelta - gDelta;
        else if (g == max)
            h = HLSMAX / 3 + rDelta - bDelta;
        else
            h = HLSMAX * 2 / 3 + gDelta - rDelta;
        hue = Round(h);
        if (hue < 0)
            hue += HLSMAX;
        if (hue > HLSMAX)
            hue -= HLSMAX;
    }
    sat = std::clamp(sat, 0, HLSMAX);
    lum = std::clamp(lum, 0, HLSMAX);
}

TColor HLSToColor(Integer hue, Integer lum, Integer sat)
{
    if (sat == 0) {
        const int64_t v = Round(double(lum) * RGBMAX / HLSMAX);
        return Pack(v, v, v);
    }
    const double l = lum, s = sat;
    const double m2 =
        lum < HLSMAX / 2 ? (l * (s + HLSMAX) + HLSMAX / 2) / HLSMAX : l + s - (l * s + HLSMAX / 2) / HLSMAX;
    const double m1 = std::min(2 * l - m2, double(HLSMAX));
    auto channel = [&](double h) { return int64_t(Round((HueValue(m1, m2, h) * RGBMAX + HLSMAX / 2) / HLSMAX)); };
    return Pack(channel(double(hue) + HLSMAX / 3), channel(hue), channel(double(hue) - HLSMAX / 3));
}

void PixelToHLS(uint32_t pixel, Integer &hue, Integer &lum, Integer &sat)
{
    ColorToHLS(SwapRedBlue(pixel), hue, lum, sat);
}

uint32_t HLSToPixel(Integer hue, Integer lum, Integer sat) { return SwapRedBlue(HLSToColor(hue, lum, sat)); }

Integer GetColorLuminance(TColor color)
{
    Integer hue, lum, sat;
    ColorToHLS(color, hue, lum, sat);
    return lum;
}

Integer CalcColorLuminance(TColor color)
{
    const Integer r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
    return LumOfExtremes(std::max({r, g, b}), std::min({r, g, b}));
}

TColor ChangeColorLuminance(TColor color, float factor)
{
    if (factor == 0)
        return color;
    return ChangeLumSat(color, factor, 0, false);
}

TColor ChangeColorLumSat(TColor color, float lumFactor, float satFactor)
{
    return ChangeLumSat(color, lumFactor, satFactor, false);
}

TColor ChangeColorLumSatContrast(TColor color, float lumFactor, float satFactor)
{
    return ChangeLumSat(color, lumFactor, satFactor, true);
}

TColor TintColor(TColor color, Integer hue, Integer lum, Integer sat, Integer lumWeight)
{
    Integer ownHue, ownLum, ownSat;
    ColorToHLS(color, ownHue, ownLum, ownSat);
    Integer l = ownLum;
    if (lumWeight > 0)
        l = ClampToInteger((int64_t(ownLum) * 100 + int64_t(lum) * lumWeight) / (int64_t(lumWeight) + 100));
    return HLSToColor(hue, l, sat);
}

Integer GetPerceivedLightness(Integer hue, Integer lum, Integer sat)
{
    const Byte *t = LightnessRow(hue, sat);
    const Integer k = std::clamp(lum / 60, 0, 3);
    const Integer f = t[k];
    // The table value holds at k * 60 + 30, and the curve runs linearly to midpoints with
    // neighbours at the class edges. Hue 40, saturation 130 (row 60, 140, 210, 225), luminance
    // 100: f 140, next 175, result 140 + 10 * 35 / 30 = 151.
    if (lum > k * 60 + 30) {
        const Integer next = k == 3 ? HLSMAX : (f + t[k + 1]) >> 1;
        return ClampToInteger(f + (int64_t(lum) - k * 60 - 30) * (next - f) / 30);
    }
    const Integer prev = k == 0 ? 0 : (f + t[k - 1]) >> 1;
    return ClampToInteger(prev + (int64_t(lum) - k * 60) * (f - prev) / 30);
}

Integer LumForPerceivedLightness(Integer hue, Integer lightness, Integer sat)
{
    const Byte *t = LightnessRow(hue, sat);
    Integer prev = 0;
    int64_t result = 0;
    // Inverts the same piecewise line: on that row, lightness 151 skips class 0 (its upper
    // midpoint 100 lies below), then class 1 gives 90 + 11 * 30 / 35 = 99.
    for (Integer k = 0; k <= 3; ++k) {
        const Integer g = t[k];
        result = k * 60 + 30;
        if (g < lightness) {
            prev = k == 3 ? HLSMAX : (g + t[k + 1]) >> 1;
            if (prev < lightness && k != 3)
                continue;
            if (g < prev)
                result += (int64_t(lightness) - g) * 30 / (prev - g);
        } else if (prev < g) {
            result = k * 60 + (int64_t(lightness) - prev) * 30 / (g - prev);
        }
        break;
    }
    return Integer(std::clamp<int64_t>(result, 0, HLSMAX));
}

TColor ContrastColorToInverse(TColor color, bool isLighter)
{
    Integer hue, lum, sat;
    ColorToHLS(InvertColor(color), hue, lum, sat);
    const Integer inverse = GetPerceivedLightness(hue, lum, sat);
    ColorToHLS(color, hue, lum, sat);
    const Integer own = GetPerceivedLightness(hue, lum, sat);
    // Otherwise the luminance is set so the perceived lightness lies 40 above or below the
    // inverse's, keeping the colour's own hue and saturation.
    if (std::abs(inverse - own) >= 40)
        return color;
    return HLSToColor(hue, LumForPerceivedLightness(hue, inverse + (isLighter ? 40 : -40), sat), sat);
}
