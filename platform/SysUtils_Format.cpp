/*
 * Format copies the literal text of the format string and replaces each specifier in turn.
 * SpecReader walks from the "%" through an index, a "-", a width, a precision and the type letter.
 * ToIntegerArg or ToStringArg converts the argument, and the result is padded with zeros up to the
 * precision and with blanks up to the width. NextArg carries over from one specifier to the next,
 * so an index changes where later specifiers read from. Every failure throws EConvertError.
 */
#include "SysUtils_Format.h"

#include <QMetaType>
#include <optional>

namespace {

[[noreturn]] void InvalidFormat(const QString &Spec)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Spec));
}

[[noreturn]] void ArgumentMissing(const QString &Spec)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(Spec));
}

bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// An integer argument as its magnitude and sign; Bits is the width that %u and %x reinterpret.
struct IntegerArg {
    quint64 Magnitude;
    bool IsNegative;
    int Bits;

    // For a 32-bit -1, Magnitude is 1, negation gives all 64 bits set, and the mask leaves
    // 0xFFFFFFFF, so %u prints 4294967295 and %x prints FFFFFFFF.
    quint64 AsUnsigned() const
    {
        const quint64 Bits64 = IsNegative ? quint64(0) - Magnitude : Magnitude;
        return Bits == 32 ? Bits64 & 0xFFFFFFFFu : Bits64;
    }
};

// Any other type, such as a bool or a double, gives nothing, which Format reports as an
// incompatible argument.
std::optional<IntegerArg> ToIntegerArg(const QVariant &Arg)
{
    const auto Signed = [](qint64 V, int Bits) {
        const bool Negative = V < 0;
        // Two's complement negation in unsigned arithmetic also covers the lowest value.
        const quint64 Magnitude = Negative ? quint64(0) - quint64(V) : quint64(V);
        return IntegerArg{Magnitude, Negative, Bits};
    };
    switch (Arg.typeId()) {
    case QMetaType::Int:
        return Signed(Arg.toInt(), 32);
    case QMetaType::LongLong:
        return Signed(Arg.toLongLong(), 64);
    case QMetaType::UInt:
        return IntegerArg{Arg.toUInt(), false, 32};
    case QMetaType::ULongLong:
        return IntegerArg{Arg.toULongLong(), false, 64};
    default:
        return std::nullopt;
    }
}

std::optional<QString> ToStringArg(const QVariant &Arg)
{
    switch (Arg.typeId()) {
    case QMetaType::QString:
        return Arg.toString();
    case QMetaType::QChar:
        return QString(Arg.toChar());
    default:
        return std::nullopt;
    }
}

QString PadDigits(const QString &Digits, int Precision)
{
    // A precision of -1 or 0 leaves the digits as they are; "42" with precision 5 becomes "00042".
    return Digits.size() < Precision ? QString(Precision - Digits.size(), u'0') + Digits : Digits;
}

// Reads one specifier from its "%" on; Pos ends after the type letter.
class SpecReader {
public:
    // FPos starts just past the "%".
    SpecReader(const QString &Fmt, qsizetype Start) : FFmt(Fmt), FStart(Start), FPos(Start + 1) {}

    // Past the end this returns the null QChar, which is no digit, so the number loops stop there.
    QChar Peek() const { return FPos < FFmt.size() ? FFmt[FPos] : QChar(); }
    bool AtEnd() const { return FPos >= FFmt.size(); }
    void Skip() { ++FPos; }
    qsizetype Pos() const { return FPos; }
    QString Spec() const { return FFmt.mid(FStart, FPos - FStart); }

    // Digits as a number, none when there are none; numbers above the limit are a bad specifier.
    std::optional<int> Number()
    {
        if (!IsAsciiDigit(Peek()))
            return std::nullopt;
        int Value = 0;
        while (IsAsciiDigit(Peek())) {
            Value = Value * 10 + (Peek().unicode() - u'0');
            Skip();
            // Checking after each digit keeps Value below ten times the limit, so an int never
            // overflows; "%99999d" fails at its fourth digit (9999).
            if (Value > MaxFormatNumber)
                InvalidFormat(Spec());
        }
        return Value;
    }

    QChar TypeLetter()
    {
        if (AtEnd())
            InvalidFormat(Spec());
        const char16_t Type = Peek().unicode();
        Skip();
        // Only ASCII letters are folded, so "%d" and "%D" are the same type.
        return QChar(Type >= u'a' && Type <= u'z' ? char16_t(Type - u'a' + u'A') : Type);
    }

private:
    const QString &FFmt;
    qsizetype FStart;
    qsizetype FPos;
};

} // namespace

QString Format(const QString &Fmt, const QVariantList &Args)
{
    QString Result;
    Result.reserve(Fmt.size());
    qsizetype NextArg = 0;
    qsizetype Pos = 0;
    while (Pos < Fmt.size()) {
        const qsizetype Percent = Fmt.indexOf(u'%', Pos);
        if (Percent < 0) {
            Result += QStringView(Fmt).mid(Pos);
            break;
        }
        Result += QStringView(Fmt).mid(Pos, Percent - Pos);
        SpecReader Reader(Fmt, Percent);
        // When nothing follows the "%", TypeLetter sees the end and throws.
        if (Reader.Peek() == u'%') {
            Result += u'%';
            Pos = Percent + 2;
            continue;
        }

        std::optional<int> Number = Reader.Number();
        // Digits before ":" form an index, not a width: "%1:s" takes argument 1, and a bare ":"
        // takes argument 0. The width is then read afresh.
        if (Reader.Peek() == u':') {
            Reader.Skip();
            NextArg = Number.value_or(0);
            Number = std::nullopt;
        }
        bool LeftJustify = false;
        if (!Number) {
            if (Reader.Peek() == u'-') {
                LeftJustify = true;
                Reader.Skip();
            }
            Number = Reader.Number();
        }
        const int Width = Number.value_or(0);
        int Precision = -1;
        if (Reader.Peek() == u'.') {
            Reader.Skip();
            Precision = Reader.Number().value_or(0);
        }
        const QChar Type = Reader.TypeLetter();
        if (Type != u'D' && Type != u'U' && Type != u'X' && Type != u'S')
            InvalidFormat(Reader.Spec());
        // An index past the last argument fails here.
        if (NextArg >= Args.size())
            ArgumentMissing(Reader.Spec());
        const QVariant &Arg = Args[NextArg++];

        QString Text;
        if (Type == u'S') {
            const std::optional<QString> S = ToStringArg(Arg);
            if (!S)
                InvalidFormat(Reader.Spec());
            Text = Precision >= 0 ? S->left(Precision) : *S;
        } else {
            const std::optional<IntegerArg> N = ToIntegerArg(Arg);
            if (!N)
                InvalidFormat(Reader.Spec());
            // The sign goes before the zero padding: -5 with precision 3 gives "-005".
            if (Type == u'D')
                Text = (N->IsNegative ? QStringLiteral("-") : QString()) +
                       PadDigits(QString::number(N->Magnitude), Precision);
            else
                Text = PadDigits(QString::number(N->AsUnsigned(), Type == u'X' ? 16 : 10).toUpper(), Precision);
        }
        // The width covers the sign and the zeros too: "%-6d" of 42 gives "42" followed by four
        // blanks.
        if (Text.size() < Width) {
            const QString Blanks(Width - Text.size(), u' ');
            Text = LeftJustify ? Text + Blanks : Blanks + Text;
        }
        Result += Text;
        Pos = Reader.Pos();
    }
    return Result;
}
