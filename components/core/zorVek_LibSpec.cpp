/*
 * Reads the format of one mark-up piece into a TCutTextProp and resolves colour names.
 * ParseCutFormat walks the format blank by blank. A quoted run sets the font, and each other token
 * goes to ApplyToken, which tries a colour, then a size, then style letters, and falls back to a
 * colour name. ColorByName reads a numeric colour first, then searches the built-in table and then
 * the table a host may fill.
 */
#include "zorVek_LibSpec.h"

#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_Strings.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A finite number after the first character of a size token, "." as the decimal separator.
bool ReadSizeNumber(const QString &Text, double &Value) { return StrToFloatDot(Text, Value) && std::isfinite(Value); }

Integer RoundClamped(double Value, double Low, double High, double Scale)
{
    // Clamping before scaling keeps the product within Integer. In half points, 10.3 becomes 20.6
    // and then 21.
    return Integer(std::nearbyint(std::clamp(Value, Low, High) * Scale));
}

bool IsStyleLetters(const QString &Letters)
{
    // An empty string passes this check, so a token that is a bare sign and whose number does not
    // read becomes a style token with no letters.
    for (QChar c : Letters)
        if (!QStringView(u"BIUSbius").contains(c))
            return false;
    return true;
}

// Sets the size from a token beginning with a digit, "+", "-" or "*"; False when it holds no number.
bool ApplySizeToken(TCutTextProp &Prop, const QString &Token)
{
    // ParseCutFormat only hands over tokens that begin at a non-blank character, so Token is never
    // empty.
    const QChar first = Token[0];
    const bool isFixed = IsAsciiDigit(first);
    double v = 0;
    // A fixed size reads the whole token; a signed size reads what follows the sign.
    if (!ReadSizeNumber(isFixed ? Token : Token.mid(1), v))
        return false;
    constexpr double maxPoints = MaxMarkupFontPoints;
    if (isFixed) {
        Prop.SizeType = sctFixed;
        // "12" gives sctFixed 24 half points, "*1.5" gives sctMul 15000 and "-2" gives sctPlus -4.
        Prop.Size = RoundClamped(v, MinMarkupFontPoints, maxPoints, 2);
    } else if (first == u'*') {
        Prop.SizeType = sctMul;
        Prop.Size = RoundClamped(v, 0, maxPoints, 10000);
    } else {
        Prop.SizeType = sctPlus;
        Prop.Size = RoundClamped(first == u'-' ? -v : v, -maxPoints, maxPoints, 2);
    }
    return true;
}

void ApplyToken(TCutTextProp &Prop, const QString &Token)
{
    const QChar first = Token[0];
    // A "$" token is always taken as a colour. Text that does not read gives clNone.
    if (first == u'$') {
        Prop.Color = ColorByName(Token);
        return;
    }
    const bool isSigned = first == u'+' || first == u'-' || first == u'*';
    if ((isSigned || IsAsciiDigit(first)) && ApplySizeToken(Prop, Token))
        return;
    // The sign is dropped from style letters, so "+B" sets bold when no number is read from it.
    const QString letters = isSigned ? Token.mid(1) : Token;
    // A word made only of the letters B, I, U, S, b, i, u, s is always taken as a style, never as
    // a colour name.
    if (IsStyleLetters(letters))
        ApplyStyleToken(Prop, letters);
    else
        Prop.Color = ColorByName(Token);
}

} // namespace

const std::array<TColorCorrespondW, 20> &BuiltInColorNamesW()
{
    static const std::array<TColorCorrespondW, 20> rows{{
        {QStringLiteral("black"), {}, 0x000000},      {QStringLiteral("maroon"), {}, 0x000080},
        {QStringLiteral("green"), {}, 0x008000},      {QStringLiteral("olive"), {}, 0x008080},
        {QStringLiteral("navy"), {}, 0x800000},       {QStringLiteral("purple"), {}, 0x800080},
        {QStringLiteral("teal"), {}, 0x808000},       {QStringLiteral("gray"), {}, 0x808080},
        {QStringLiteral("silver"), {}, 0xC0C0C0},     {QStringLiteral("red"), {}, 0x0000FF},
        {QStringLiteral("lime"), {}, 0x00FF00},       {QStringLiteral("yellow"), {}, 0x00FFFF},
        {QStringLiteral("blue"), {}, 0xFF0000},       {QStringLiteral("fuchsia"), {}, 0xFF00FF},
        {QStringLiteral("aqua"), {}, 0xFFFF00},       {QStringLiteral("white"), {}, 0xFFFFFF},
        {QStringLiteral("moneygreen"), {}, 0xC0DCC0}, {QStringLiteral("skyblue"), {}, 0xF0CAA6},
        {QStringLiteral("cream"), {}, 0xF0FBFF},      {QStringLiteral("medgray"), {}, 0xA4A0A0},
    }};
    return rows;
}

TColorCorrespondsW &ExtraColorNamesW()
{
    static TColorCorrespondsW rows;
    return rows;
}

TColor ColorByName(const QString &Text)
{
    Integer error = 0;
    const Integer value = ColorTextToColor(Text, error);
    // A numeric colour wins over any name.
    if (error == 0)
        return TColor(value);
    // The built-in rows are searched first, so an extra row that repeats a built-in name is never
    // reached.
    for (const TColorCorrespondW &row : BuiltInColorNamesW())
        if (EqualLowerW(row.LowNameW, Text))
            return row.Value;
    for (const TColorCorrespondW &row : ExtraColorNamesW())
        if (EqualLowerW(row.LowNameW, Text))
            return row.Value;
    return clNone;
}

void ParseCutProp(TCutTextProp &Prop, const QString &Format)
{
    // Size and FontStyle keep their old values. Each token that sets SizeType or SetStyle also
    // sets the matching field.
    Prop.Color = clDefault;
    Prop.Font.clear();
    Prop.SizeType = sctNone;
    Prop.SetStyle = false;
    ParseCutFormat(Prop, Format);
}

bool ParseCutFormat(TCutTextProp &Prop, const QString &Format)
{
    bool anyToken = false;
    const qsizetype n = Format.size();
    qsizetype c = 0;
    while (true) {
        while (c < n && Format[c] == u' ')
            ++c;
        if (c >= n)
            break;
        anyToken = true;
        // A quoted name may hold blanks. Without a closing quote, the rest of the format is the
        // font, and c becomes n + 1, which ends the loop. Two quotes with nothing between them
        // restore the default font.
        if (Format[c] == u'\'') {
            qsizetype close = Format.indexOf(u'\'', c + 1);
            if (close < 0)
                close = n;
            Prop.Font = Format.mid(c + 1, close - c - 1);
            c = close + 1;
            continue;
        }
        qsizetype end = Format.indexOf(u' ', c);
        if (end < 0)
            end = n;
        ApplyToken(Prop, Format.mid(c, end - c));
        c = end;
    }
    // True for any non-blank content, even an unknown name, which still sets the colour to clNone.
    return anyToken;
}

void ApplyStyleToken(TCutTextProp &Prop, const QString &Token)
{
    // The set starts empty and Prop's earlier style is dropped. A lower-case letter removes only
    // what came before it in the same token: "Bb" gives no style, while "bB" gives bold.
    TFontStyles style;
    for (QChar c : Token) {
        switch (c.unicode()) {
        case 'B':
            style.Include(fsBold);
            break;
        case 'I':
            style.Include(fsItalic);
            break;
        case 'U':
            style.Include(fsUnderline);
            break;
        case 'S':
            style.Include(fsStrikeOut);
            break;
        case 'b':
            style.Exclude(fsBold);
            break;
        case 'i':
            style.Exclude(fsItalic);
            break;
        case 'u':
            style.Exclude(fsUnderline);
            break;
        case 's':
            style.Exclude(fsStrikeOut);
            break;
        default:
            break;
        }
    }
    Prop.FontStyle = style;
    Prop.SetStyle = true;
}

TFontStyles StrToFontStyleBitsA(const QByteArray &Text)
{
    // Letters are found anywhere in the text and case matters. "xBz" gives bold, and "b" gives
    // nothing.
    TFontStyles style;
    if (Text.contains('B'))
        style.Include(fsBold);
    if (Text.contains('I'))
        style.Include(fsItalic);
    if (Text.contains('U'))
        style.Include(fsUnderline);
    if (Text.contains('S'))
        style.Include(fsStrikeOut);
    return style;
}

QByteArray FontStyleBitsToStrA(TFontStyles Style)
{
    // These are the letters StrToFontStyleBitsA reads, so a style set converted to text and back
    // comes out unchanged.
    QByteArray letters;
    if (Style.Contains(fsBold))
        letters += 'B';
    if (Style.Contains(fsItalic))
        letters += 'I';
    if (Style.Contains(fsUnderline))
        letters += 'U';
    if (Style.Contains(fsStrikeOut))
        letters += 'S';
    return letters;
}
