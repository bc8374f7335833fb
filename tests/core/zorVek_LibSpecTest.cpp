// The format of one mark-up piece: tokens for font, colour, size and style, and the colour names.
#include "zorVek_LibSpec.h"

#include "CutTextPropText.h"
#include "ScopedOverride.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Holds one format string, whether ParseCutFormat should report that it saw any token, and the
// Describe text expected for the properties it leaves.
struct FormatCase {
    const char *format;
    bool anyToken;
    const char *expected;
};

TEST(ParseCutFormat, TokensSetFontColourSizeAndStyle)
{
    // Sizes are stored as twice the number given, so 12 becomes F24, and 10.75 gives 21.5 and so
    // F22. "+n" and "-n" give a relative P of twice n, and "*n" a multiplier M of n times 10000. A
    // token that is not wholly a number, quoted font, style letters or known colour, such as
    // "12abc" or "+inf", is tried as a colour name and leaves c=1FFFFFFF.
    const FormatCase cases[] = {
        {"", false, ""},
        {"    ", false, ""},
        {"12", true, "z=F24"},
        {"10.25", true, "z=F20"}, // 20.5 rounds to even
        {"10.75", true, "z=F22"},
        {"+2", true, "z=P4"},
        {"-2", true, "z=P-4"},
        {"+-3", true, "z=P-6"},
        {"*1.5", true, "z=M15000"},
        {"red B I", true, "c=0000FF st=I"}, // each style token replaces the set
        {"BIu", true, "st=BI"},
        {"BbB", true, "st=B"},
        {"+B", true, "st=B"},         // no number after "+": letters
        {"bold", true, "c=1FFFFFFF"}, // not only style letters: an unknown colour name
        {"12abc", true, "c=1FFFFFFF"},
        {"RED", true, "c=0000FF"},
        {"$FF0000", true, "c=0000FF"},
        {"$12345678", true, "c=12785634"}, // the top byte stays
        {"$xyz", true, "c=1FFFFFFF"},
        {" 'Courier New' 12", true, "f=Courier New z=F24"},
        {"'Arial", true, "f=Arial"},
        {"'Arial'B", true, "f=Arial st=B"},
        {"red\tB", true, "c=1FFFFFFF"}, // only the blank separates tokens
        {"  red   blue  ", true, "c=FF0000"},
        {"12 +2", true, "z=P4"},
        {"+inf", true, "c=1FFFFFFF"},
        {"*nan", true, "c=1FFFFFFF"},
    };
    // A fresh TCutTextProp each round means no case sees values an earlier one set.
    for (const FormatCase &c : cases) {
        TCutTextProp prop;
        EXPECT_EQ(ParseCutFormat(prop, QString::fromUtf8(c.format)), c.anyToken) << c.format;
        EXPECT_EQ(Describe(prop), c.expected) << c.format;
    }
}

TEST(ParseCutFormat, SizesFromOutsideInputStayWithinTheFontRange)
{
    // Absolute sizes are held between F2 and F1000, relative ones between P-1000 and P1000, and
    // multipliers between M0 and M5000000. This holds even for a 32-digit number or one written
    // with an exponent.
    const FormatCase cases[] = {
        {"0", true, "z=F2"}, // a zero size would reach the font as "no height"
        {"0.1", true, "z=F2"},
        {"501", true, "z=F1000"},
        {"99999999999999999999999999999999", true, "z=F1000"},
        {"1e308", true, "z=F1000"},
        {"+99999999999", true, "z=P1000"},
        {"-99999999999", true, "z=P-1000"},
        {"*99999999999", true, "z=M5000000"},
        {"*-2", true, "z=M0"},
    };
    for (const FormatCase &c : cases) {
        TCutTextProp prop;
        EXPECT_EQ(ParseCutFormat(prop, QString::fromUtf8(c.format)), c.anyToken) << c.format;
        EXPECT_EQ(Describe(prop), c.expected) << c.format;
    }
}

TEST(ParseCutFormat, NumbersIgnoreTheLocale)
{
    // The default locale is German for the rest of this test, a locale whose decimal separator is
    // the comma.
    const ScopedSetting<QLocale> german(QLocale(), QLocale::setDefault, QLocale(QLocale::German, QLocale::Germany));
    TCutTextProp prop;
    ParseCutFormat(prop, QStringLiteral("*1.5"));
    EXPECT_EQ(Describe(prop), "z=M15000");
    // prop is not reset, so the size from "*1.5" stays. "*1,5", not read as a number, falls
    // through to an unknown colour name.
    ParseCutFormat(prop, QStringLiteral("*1,5"));
    EXPECT_EQ(Describe(prop), "c=1FFFFFFF z=M15000") << "a comma is no decimal separator";
}

TEST(ParseCutProp, StartsFromTheDefaults)
{
    TCutTextProp prop;
    ParseCutFormat(prop, QStringLiteral("'Arial' red 12 B"));
    // Unlike ParseCutFormat, ParseCutProp clears what the earlier call set before reading. So
    // blanks alone leave nothing, and "i" yields an explicit empty style, since a lower-case
    // letter sets no style bit.
    ParseCutProp(prop, QStringLiteral("  "));
    EXPECT_EQ(Describe(prop), "");
    ParseCutProp(prop, QStringLiteral("i"));
    EXPECT_EQ(Describe(prop), "st=");
}

TEST(ColorByName, IntegersAreRedGreenBlueAndNamesIgnoreCase)
{
    // Integers are read as red-green-blue and stored with red in the low byte, so "255" and "0x10"
    // come out as 0xFF0000 and 0x100000. Decimals past 2147483647 and hex past 32 bits give
    // clNone. Names match in any case but not with a trailing blank.
    const struct {
        const char *name;
        TColor color;
    } cases[] = {
        {"black", 0x000000},
        {"Maroon", 0x000080},
        {"green", 0x008000},
        {"olive", 0x008080},
        {"navy", 0x800000},
        {"purple", 0x800080},
        {"teal", 0x808000},
        {"GRAY", 0x808080},
        {"silver", 0xC0C0C0},
        {"red", 0x0000FF},
        {"lime", 0x00FF00},
        {"yellow", 0x00FFFF},
        {"blue", 0xFF0000},
        {"fuchsia", 0xFF00FF},
        {"aqua", 0xFFFF00},
        {"white", 0xFFFFFF},
        {"MoneyGreen", 0xC0DCC0},
        {"skyblue", 0xF0CAA6},
        {"cream", 0xF0FBFF},
        {"medgray", 0xA4A0A0},
        {"$0000FF", 0xFF0000},
        {"$00ff00", 0x00FF00},
        {"0x10", 0x100000},
        {"255", 0xFF0000},
        {"-1", 0xFFFFFFFF},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"$20000000", clDefault},
        {"2147483647", 0x7FFFFFFF},
        {"2147483648", clNone},
        {"$100000000", clNone},
        {"", clNone},
        {"$", clNone},
        {"grey", clNone},
        {"red ", clNone},
        {"+", clNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorByName(QString::fromUtf8(c.name)), c.color) << c.name;
}

TEST(ColorByName, FurtherNamesAreSearchedAfterTheBuiltInOnes)
{
    // ExtraColorNamesW is shared state. The built-in names are tried first, so the added "red"
    // never wins. The list is emptied again so later tests see only the built-in names.
    ExtraColorNamesW() = {{QStringLiteral("orange"), QString(), 0x00A5FF},
                          {QStringLiteral("red"), QString(), 0x123456}};
    EXPECT_EQ(ColorByName(QStringLiteral("Orange")), 0x00A5FFu);
    EXPECT_EQ(ColorByName(QStringLiteral("red")), clRed);
    ExtraColorNamesW().clear();
    EXPECT_EQ(ColorByName(QStringLiteral("orange")), clNone);
}

TEST(FontStyleBits, LettersAnywhereAndBackInOrder)
{
    // Only capital B, I, U and S set bits; all other characters are skipped.
    EXPECT_EQ(StrToFontStyleBitsA("xSyB"), (TFontStyles{fsBold, fsStrikeOut}));
    EXPECT_EQ(StrToFontStyleBitsA("bius"), TFontStyles{});
    // Each of the 16 combinations of the four styles must survive a round trip and give one letter
    // per style it holds.
    for (int bits = 0; bits < 16; ++bits) {
        TFontStyles style;
        for (int s = 0; s < 4; ++s)
            if (bits & (1 << s))
                style.Include(TFontStyle(s));
        const QByteArray letters = FontStyleBitsToStrA(style);
        EXPECT_EQ(StrToFontStyleBitsA(letters), style) << letters.constData();
        EXPECT_EQ(letters.size(), __builtin_popcount(bits));
    }
    // Letters come out in the order B, I, U, S, whatever order the set was built in.
    EXPECT_EQ(FontStyleBitsToStrA(TFontStyles{fsStrikeOut, fsBold, fsUnderline, fsItalic}), "BIUS");
}

} // namespace
