/*
 * Checks the colour helpers against fixed numbers: per-channel offsets, inversion, averages and
 * weighted mixes, interpolation and density-skewed gradient steps, conversion to and from a hue,
 * luminance and saturation scale of 0..240, luminance and saturation factors, tints, and a
 * perceived-lightness curve with its inverse. Colours are TColor values with red in the low byte,
 * as the hue 0 of 0x0000FF shows. Most tests loop over local case tables and stream the inputs on
 * failure, while the gradient table runs as a parameterised suite so each row reports on its own.
 * Round-trip tests walk grids of colours and allow small quantisation errors.
 */
#include "zorUtilsLib_Colors.h"
#include "ChannelDistance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// Bundles the three out-parameters of the HLS conversions into one value so a case compares with a
// single EXPECT_EQ; the defaulted == compares hue, lum and sat.
struct Hls {
    Integer hue, lum, sat;
    friend bool operator==(const Hls &, const Hls &) = default;
};

// Value-returning wrapper around ColorToHLS, which fills its three Integer arguments by reference.
Hls ToHls(TColor c)
{
    Hls h{};
    ColorToHLS(c, h.hue, h.lum, h.sat);
    return h;
}

// Lets gtest print an Hls in failure messages as a readable triple.
std::ostream &operator<<(std::ostream &os, const Hls &h)
{
    return os << "(" << h.hue << ", " << h.lum << ", " << h.sat << ")";
}

TEST(ColorMath, ChannelArithmeticStaysInsideEachByte)
{
    struct Case {
        TColor color;
        Integer delta;
        TColor expected;
    };
    // OffsetColor adds the delta to each of the three channels on its own and clamps each to
    // 0..255: 0xF0 + 32 stops at 0xFF while 0x10 + 32 gives 0x30. The top byte is dropped
    // (0xAB010203 + 1 gives 0x020304), and the Integer extremes still end at white and black.
    for (const Case c : {Case{0xFF10F0, 32, 0xFF30FF}, Case{0xFF10F0, -300, 0}, Case{0x123456, -0x12, 0x002244},
                         Case{0xAB010203, 1, 0x020304}, Case{0, std::numeric_limits<Integer>::max(), 0xFFFFFF},
                         Case{0xFFFFFF, std::numeric_limits<Integer>::min(), 0}})
        EXPECT_EQ(OffsetColor(c.color, c.delta), c.expected) << std::hex << c.color << " " << std::dec << c.delta;

    // The low and third bytes trade places and the top byte is cleared.
    EXPECT_EQ(SwapRedBlue(0x112233), 0x332211u);
    EXPECT_EQ(SwapRedBlue(0xFF112233), 0x332211u);
    EXPECT_EQ(InvertColor(0x123456), 0xEDCBA9u);
    // For a system colour the inversion works on the RGB value from ColorToRGB, so the result
    // equals that value with its three channels flipped.
    EXPECT_EQ(InvertColor(clWindow), ColorToRGB(clWindow) ^ 0xFFFFFF);
    // Each channel is averaged on its own and truncated: (0 + 255) / 2 = 127 = 0x7F.
    EXPECT_EQ(AverageColors(0x000000, 0xFFFFFF), 0x7F7F7Fu);
    EXPECT_EQ(AverageColors(0xFF00FF, 0x00FF00), 0x7F7F7Fu); // no carry between channels
    EXPECT_EQ(AverageColors(0x102030, 0x304050), 0x203040u);
}

TEST(ColorMath, MixesWeighTheirColoursAndAZeroWeightSumGivesTheFirst)
{
    // Each channel is (first * w1 + second * w2) div (w1 + w2): the low byte is 255 * 3 / 4 = 191
    // = 0xBF, the third 255 / 4 = 63 = 0x3F. A weight sum of zero, from 0 and 0 or from 5 and -5,
    // returns the first colour unchanged.
    EXPECT_EQ(MixColors(0x0000FF, 0xFF0000, 3, 1), 0x3F00BFu);
    EXPECT_EQ(MixColors(0x102030, 0x908070, 1, 1), AverageColors(0x102030, 0x908070));
    EXPECT_EQ(MixColors(0x102030, 0x908070, 0, 5), 0x908070u);
    EXPECT_EQ(MixColors(0x102030, 0x908070, 0, 0), 0x102030u);
    EXPECT_EQ(MixColors(0x102030, 0x908070, 5, -5), 0x102030u);

    // The float weight acts as the first colour's share against a share of 1 for the second: 3.0
    // matches MixColors with 3 and 1, 1.0 gives the truncated average, 0.0 the second colour and
    // -1.0 the first.
    EXPECT_EQ(MixColorsByWeight(0x0000FF, 0xFF0000, 3.0f), 0x3F00BFu);
    EXPECT_EQ(MixColorsByWeight(0x0000FF, 0xFF0000, 1.0f), 0x7F007Fu);
    EXPECT_EQ(MixColorsByWeight(0x0000FF, 0xFF0000, 0.0f), 0xFF0000u);
    EXPECT_EQ(MixColorsByWeight(0x0000FF, 0xFF0000, -1.0f), 0x0000FFu);
}

TEST(ColorMath, InterpolationRunsFromTheFirstColourToTheSecond)
{
    // Each channel moves index / count of the way from the first colour to the second: 5 of 10
    // halves every channel of 0x1E140A.
    EXPECT_EQ(InterpolateColor(0x000000, 0x1E140A, 10, 0), 0x000000u);
    EXPECT_EQ(InterpolateColor(0x000000, 0x1E140A, 10, 5), 0x0F0A05u);
    EXPECT_EQ(InterpolateColor(0x000000, 0x1E140A, 10, 10), 0x1E140Au);
    // The step is -255 * 3 / 10 = -76.5, which truncates to -76 and leaves 179 = 0xB3 rather than
    // 178.
    EXPECT_EQ(InterpolateColor(0x0000FF, 0x000000, 10, 3), 0x0000B3u); // 255 - 76.5 truncated toward zero
    EXPECT_EQ(InterpolateColor(clBtnFace, 0x123456, 0, 7), clBtnFace); // count 0: the first, top byte and all
}

// One row of the gradient table: the count, index and density passed to GradientStepColor and the
// colour it must return.
struct StepCase {
    Integer count, index, density;
    TColor expected; // from black to $0000FF: the red channel is the step's colour
};

// gtest calls this to name a failing parameter row instead of dumping the struct's bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << "step " << c.index << " of " << c.count << " at density " << c.density;
}

class GradientSteps : public testing::TestWithParam<StepCase> {};

TEST_P(GradientSteps, SkewTheIndexByTheDensity)
{
    const StepCase c = GetParam();
    // Every row runs from black to 0x0000FF, so only the low byte varies.
    EXPECT_EQ(GradientStepColor(0x000000, 0x0000FF, c.count, c.index, c.density), c.expected);
}

// Each row expects 255 * skewed step / count, truncated, where the density skews the index: at 75,
// step 5 of 10 becomes 2 and gives 255 * 2 / 10 = 51 = 0x33, and at 25 the mirrored step 8 gives
// 204 = 0xCC. Density 100 stays at the start until the last steps, density 0 jumps to the end
// after step 0, and out-of-range densities and indexes are clamped. The rows with counts near 2e9
// and the density 99 row push the integer and floating-point steps to their limits.
INSTANTIATE_TEST_SUITE_P(Table, GradientSteps,
                         testing::Values(StepCase{100, 95, 100, 0x000000}, StepCase{100, 100, 100, 0x0000FF},
                                         StepCase{100, 96, 100, 0x000002}, // Trunc(100 * 0.96^100) = 1
                                         StepCase{100, 0, 0, 0x000000}, StepCase{100, 5, 0, 0x0000FF},
                                         StepCase{10, 5, 75, 0x000033},    // K 2: step 2 of 10
                                         StepCase{10, 5, 25, 0x0000CC},    // K 2 mirrored: step 8
                                         StepCase{18, 6, 75, 0x00001C},    // 18 * (1/3)^2 is exactly 2
                                         StepCase{243, 243, 51, 0x0000FF}, // the last step is the end
                                         StepCase{10, 5, 150, GradientStepColor(0, 0xFF, 10, 5, 100)}, // clamped to 100
                                         StepCase{10, 5, -20, GradientStepColor(0, 0xFF, 10, 5, 0)},   // clamped to 0
                                         StepCase{2000000000, 1000000000, 75, 0x00003F}, // no overflow: 5e8 of 2e9
                                         StepCase{2000000000, 1000000000, 100, 0x000000},
                                         StepCase{10000000, 9999999, 99, 0x0000FE}, // 9999999^50 passes a double
                                         StepCase{2000000000, 1000000000, 0, 0x0000FF},
                                         StepCase{10, -5, 70, 0x000000}, // no number: step 0
                                         StepCase{10, 15, 30, 0x0000FF}, // no number: the count
                                         StepCase{0, 3, 80, 0x000000}));

TEST(ColorMath, GradientStepsAreLinearAtHalfDensityAndMonotoneAtAnyOther)
{
    // At density 50 the skew leaves the index as it is, so each of the 38 steps matches plain
    // interpolation.
    for (Integer i = 0; i <= 37; ++i)
        EXPECT_EQ(GradientStepColor(0x102030, 0xF0C080, 37, i, 50), InterpolateColor(0x102030, 0xF0C080, 37, i));
    // Other densities only bend the curve: along 50 steps the red channel never drops and the last
    // step reaches 255.
    for (Integer density : {0, 10, 30, 49, 51, 70, 90, 100}) {
        // Starts below any channel value so the first comparison always passes.
        Integer previous = -1;
        for (Integer i = 0; i <= 50; ++i) {
            const Integer red = GetRValue(GradientStepColor(0x000000, 0x0000FF, 50, i, density));
            EXPECT_GE(red, previous) << density << " " << i;
            previous = red;
        }
        EXPECT_EQ(previous, 255) << density;
    }
    // Going down works the same way: nothing wraps around.
    EXPECT_EQ(GradientStepColor(0x0000FF, 0x000000, 2000000000, 1000000000, 75), 0x0000C0u);
}

TEST(ColorMath, ColorToHlsOfKnownColours)
{
    struct Case {
        TColor color;
        Hls hls;
    };
    // Hue runs 0..240 with red at 0, green at 80 and blue at 160, and lum and sat also top out at
    // 240. Greys have sat 0 and report hue 160, and the last case shows the top byte is ignored.
    for (const Case c :
         {Case{0x0000FF, {0, 120, 240}}, Case{0x00FF00, {80, 120, 240}}, Case{0xFF0000, {160, 120, 240}},
          Case{0x00FFFF, {40, 120, 240}}, Case{0xFFFF00, {120, 120, 240}}, Case{0xFF00FF, {200, 120, 240}},
          Case{0xFFFFFF, {160, 240, 0}}, Case{0x000000, {160, 0, 0}}, Case{0x808080, {160, 121, 0}},
          Case{0x336699, {20, 96, 120}}, Case{0xC0C0FF, {0, 211, 240}}, Case{0xFF0000FF, {0, 120, 240}}}) {
        EXPECT_EQ(ToHls(c.color), c.hls) << std::hex << c.color;
        // GetColorLuminance must agree with the lum of the full conversion.
        EXPECT_EQ(GetColorLuminance(c.color), c.hls.lum);
        Integer h, l, s;
        // PixelToHLS reads the swapped byte order, so swapping first must give the same triple.
        PixelToHLS(SwapRedBlue(c.color), h, l, s);
        EXPECT_EQ((Hls{h, l, s}), c.hls);
    }
}

TEST(ColorMath, HlsToColorOfKnownTriples)
{
    struct Case {
        Hls hls;
        TColor color;
    };
    // The conversion back is not exact: full red comes out as 0x0102FF, and a grey with sat 0
    // ignores its hue, 77 here.
    for (const Case c :
         {Case{{160, 240, 0}, 0xFFFFFF}, Case{{160, 0, 0}, 0x000000}, Case{{77, 120, 0}, 0x808080},
          Case{{0, 120, 240}, 0x0102FF}, Case{{80, 120, 240}, 0x02FF01}, Case{{0, 120, 120}, 0x4141BF}}) {
        EXPECT_EQ(HLSToColor(c.hls.hue, c.hls.lum, c.hls.sat), c.color);
        EXPECT_EQ(HLSToPixel(c.hls.hue, c.hls.lum, c.hls.sat), SwapRedBlue(c.color));
    }
    // Values far outside the scale still give colours.
    EXPECT_EQ(HLSToColor(100000, 500, 999) >> 24, 0u);
    // A negative lum gives black and the largest lum white, whatever the hue; the case above only
    // checks that the top byte stays clear.
    EXPECT_EQ(HLSToColor(-7, -50, 240), 0x000000u);
    EXPECT_EQ(HLSToColor(0, std::numeric_limits<Integer>::max(), 0), 0xFFFFFFu);
}

TEST(ColorMath, HlsRoundTripsComeBackWithinTheScalesQuantisation)
{
    // Walks a 16 x 16 x 16 grid of colours in steps of 17 and keeps the largest ChannelDistance
    // between each colour and its round trip through HLS.
    int worst = 0;
    for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 17) {
                const TColor c = RGB(Byte(r), Byte(g), Byte(b));
                const Hls h = ToHls(c);
                ASSERT_GE(h.hue, 0);
                ASSERT_LE(h.hue, 240);
                // CalcColorLuminance must match the lum of ColorToHLS for every grid colour.
                EXPECT_EQ(CalcColorLuminance(c), h.lum);
                worst = std::max(worst, ChannelDistance(HLSToColor(h.hue, h.lum, h.sat), c));
            }
    EXPECT_LE(worst, 4);
    EXPECT_GT(worst, 0); // saturated colours do not come back exactly
}

TEST(ColorMath, LuminanceFactorsHalveTheDistanceToWhiteOrBlack)
{
    // A positive factor f moves lum by (240 - lum) / f towards white and a negative one by lum /
    // |f| towards black; 0 changes nothing, not even the top byte.
    EXPECT_EQ(ChangeColorLuminance(0xFF00000F, 0.0f), 0xFF00000Fu);
    EXPECT_EQ(ChangeColorLuminance(0x000000, 2.0f), 0x808080u);  // lum 0 -> 120
    EXPECT_EQ(ChangeColorLuminance(0xFFFFFF, -2.0f), 0x808080u); // lum 240 -> 120
    EXPECT_EQ(ChangeColorLuminance(0x7F7F7F, 2.0f), 0xBFBFBFu);  // lum 120 -> 180
    EXPECT_EQ(ChangeColorLuminance(0x808080, -2.0f), 0x404040u); // lum 121 -> 60 (60.5 to even)
    // ChangeColorLumSat applies the same rule to sat: -2 halves 240 to 120, giving the colour of
    // HLSToColor(0, 120, 120). White with a luminance factor of 2 stays white, its lum already
    // being 240.
    EXPECT_EQ(ChangeColorLumSat(0x0000FF, 0.0f, -2.0f), 0x4141BFu);
    EXPECT_EQ(ChangeColorLumSat(0xFFFFFF, 2.0f, 0.0f), 0xFFFFFFu);
    // The contrast variant darkens light colours with a factor that lightens dark ones.
    EXPECT_EQ(ChangeColorLumSatContrast(0xFFFFFF, 2.0f, 0.0f), 0x808080u);
    // Both ends reach the middle grey with the same factor of 2.
    EXPECT_EQ(ChangeColorLumSatContrast(0x000000, 2.0f, 0.0f), 0x808080u);
    // Factors near 0 push far past the scale: the colour ends at black or white.
    EXPECT_EQ(ChangeColorLuminance(0x808080, 1e-30f), 0x000000u);
    EXPECT_EQ(ChangeColorLuminance(0x808080, -1e-30f), 0xFFFFFFu);
}

TEST(ColorMath, TintTakesTheHueAndSaturationAndMixesTheLuminanceByWeight)
{
    // TintColor takes the given hue and sat and sets lum to (own lum * 100 + lum * weight) div
    // (100 + weight); a weight of 0 or below keeps the grey's own 121. With weight 300 and lum 0:
    // 12100 div 400 = 30.
    EXPECT_EQ(TintColor(0x808080, 0, 60, 240, 0), HLSToColor(0, 121, 240));
    EXPECT_EQ(TintColor(0x808080, 0, 60, 240, -5), HLSToColor(0, 121, 240));
    EXPECT_EQ(TintColor(0x808080, 0, 60, 240, 100), HLSToColor(0, 90, 240)); // (121 * 100 + 60 * 100) div 200
    EXPECT_EQ(TintColor(0x808080, 80, 0, 120, 300), HLSToColor(80, 30, 120));
}

TEST(PerceivedLightness, FollowsTheTableAtItsLuminancesAndRunsFromZeroTo240)
{
    struct Case {
        Integer hue, lum, sat, lightness;
    };
    // At sat 0 the lightness sits below the luminance in the middle (90 gives 75, both 120 and 121
    // give 93), and the rows near hues 20 and 210 show hue and sat moving it.
    for (const Case c : {Case{0, 30, 0, 30}, Case{0, 90, 0, 75}, Case{20, 150, 59, 140}, Case{21, 210, 60, 200},
                         Case{211, 150, 240, 160}, Case{210, 90, 180, 120}, Case{100, 60, 120, 90},
                         Case{100, 45, 120, 72}, Case{160, 121, 0, 93}, Case{160, 120, 0, 93}})
        EXPECT_EQ(GetPerceivedLightness(c.hue, c.lum, c.sat), c.lightness) << c.hue << " " << c.lum << " " << c.sat;
    for (Integer hue : {0, 25, 40, 75, 120, 150, 200, 230})
        for (Integer sat : {0, 60, 120, 200}) {
            // Whatever the hue and sat, lum 0 maps to lightness 0 and lum 240 to 240.
            EXPECT_EQ(GetPerceivedLightness(hue, 0, sat), 0);
            EXPECT_EQ(GetPerceivedLightness(hue, 240, sat), 240);
        }
}

TEST(PerceivedLightness, TheLuminanceForALightnessInvertsIt)
{
    // Inverts the rows above: lightness 75 at sat 0 needs lum 90. Lightness outside 0..240 gives a
    // lum clamped to the ends of the scale.
    EXPECT_EQ(LumForPerceivedLightness(0, 75, 0), 90);
    EXPECT_EQ(LumForPerceivedLightness(211, 160, 240), 150);
    EXPECT_EQ(LumForPerceivedLightness(160, 133, 0), 162);
    EXPECT_EQ(LumForPerceivedLightness(160, 53, 0), 73);
    EXPECT_EQ(LumForPerceivedLightness(160, 400, 0), 240);
    EXPECT_EQ(LumForPerceivedLightness(160, -100, 0), 0);
    // Elsewhere the lightness of the returned lum must come within 2 of the lightness asked for,
    // allowing for the integer steps in both directions.
    for (Integer hue : {10, 25, 40, 75, 120, 150, 200, 230})
        for (Integer sat : {0, 60, 120, 240})
            for (Integer lightness = 1; lightness < 240; lightness += 7) {
                const Integer lum = LumForPerceivedLightness(hue, lightness, sat);
                EXPECT_NEAR(GetPerceivedLightness(hue, lum, sat), lightness, 2)
                    << hue << " " << sat << " " << lightness;
            }
}

TEST(PerceivedLightness, ContrastMovesAColourAwayFromAnInverseThatLooksAlike)
{
    // For grey 0x808080, lightness 93, true adds 40 and false subtracts 40; lightness 133 needs
    // lum 162 and 53 needs lum 73, both checked in the test above. Black with true and white with
    // false come back unchanged.
    EXPECT_EQ(ContrastColorToInverse(0x000000, true), 0x000000u);
    EXPECT_EQ(ContrastColorToInverse(0xFFFFFF, false), 0xFFFFFFu);
    EXPECT_EQ(ContrastColorToInverse(0x808080, true), 0xACACACu);  // lightness 93 + 40
    EXPECT_EQ(ContrastColorToInverse(0x808080, false), 0x4E4E4Eu); // lightness 93 - 40
}

} // namespace
