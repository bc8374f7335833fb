/*
 * Tests Format, which expands percent specifiers in a format string from a QVariantList or from
 * variadic arguments, and raises EConvertError on bad input. Two parameterized suites drive it:
 * FormatCases compares each row's output with the expected text, and FormatErrors expects each row
 * to throw. Separate tests check the error messages, the inclusive size limit and how variadic
 * arguments are converted. A random test builds format strings from fixed pieces and cuts a valid
 * string short, accepting only a result or EConvertError.
 */
#include "SysUtils_Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// One table row: the format as UTF-8 bytes, the arguments, and the exact text expected.
struct FormatCase {
    const char *Fmt;
    QVariantList Args;
    QString Expected;
};

// gtest finds this by argument-dependent lookup, so a failing row is named by its format string
// instead of being dumped as raw bytes.
void PrintTo(const FormatCase &C, std::ostream *Out) { *Out << '"' << C.Fmt << '"'; }

// The case that uses this checks that the full 19-digit magnitude of the smallest 64-bit value is
// printed.
const qlonglong Int64Min = std::numeric_limits<qlonglong>::min();

class FormatCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FormatsAsExpected)
{
    const FormatCase &C = GetParam();
    // fromUtf8 turns multibyte bytes in Fmt into characters; the streamed Fmt labels a failure.
    EXPECT_EQ(Format(QString::fromUtf8(C.Fmt), C.Args), C.Expected) << C.Fmt;
}

// Worked index example: in "%d %d %0:d %d" with 10 and 20, the first two take arguments 0 and 1,
// "%0:" goes back to 0 (10), and the last goes on to 1 (20). Precision counts digits, not the
// sign: "%.5d" of -42 gives "-00042". A leading 0 is read as width, not zero padding: "%05d" gives
// "    3". Hex keeps the argument's size: -1 as int gives 8 digits, and -2 as qlonglong gives 16.
INSTANTIATE_TEST_SUITE_P(
    Format, FormatCases,
    testing::Values(
        // plain text and percent signs
        FormatCase{"", {}, ""}, FormatCase{"no specifiers", {}, "no specifiers"},
        FormatCase{"100%% of %s%%", {"CPU"}, "100% of CPU%"},
        FormatCase{
            "\xC3\xBC%s\xC3\xB6", {QString::fromUtf8("\xC3\x9F")}, QString::fromUtf8("\xC3\xBC\xC3\x9F\xC3\xB6")},
        FormatCase{"%s", {"%d"}, "%d"},
        // decimal, unsigned and hexadecimal of 32- and 64-bit values, signed and unsigned
        FormatCase{"%d|%D", {42, -42}, "42|-42"}, FormatCase{"%d", {INT_MIN}, "-2147483648"},
        FormatCase{"%d", {Int64Min}, "-9223372036854775808"}, FormatCase{"%d", {uint(4294967295u)}, "4294967295"},
        FormatCase{"%u|%u", {-1, 7}, "4294967295|7"}, FormatCase{"%u", {qlonglong(-1)}, "18446744073709551615"},
        FormatCase{"%x|%X|%x", {255, 48879, 0}, "FF|BEEF|0"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
        FormatCase{"%x", {qlonglong(-2)}, "FFFFFFFFFFFFFFFE"},
        FormatCase{"%x", {qulonglong(0x123456789ull)}, "123456789"},
        // width, left justification and precision
        FormatCase{"[%5d]", {42}, "[   42]"}, FormatCase{"[%-5d]", {42}, "[42   ]"},
        FormatCase{"[%2d]", {12345}, "[12345]"}, FormatCase{"[%05d]", {3}, "[    3]"},
        FormatCase{"[%.5d]", {-42}, "[-00042]"}, FormatCase{"[%.2d]", {12345}, "[12345]"},
        FormatCase{"[%.d]", {0}, "[0]"}, FormatCase{"[%8.3x]", {10}, "[     00A]"}, FormatCase{"[%.4u]", {5}, "[0005]"},
        FormatCase{"[%.3s]", {"abcdef"}, "[abc]"}, FormatCase{"[%.s]", {"abc"}, "[]"},
        FormatCase{"[%-6.2s]", {"abcdef"}, "[ab    ]"},
        FormatCase{"[%4s]", {QString::fromUtf8("\xC3\xBC")}, QString::fromUtf8("[   \xC3\xBC]")},
        FormatCase{"[%-s]", {"a"}, "[a]"},
        // argument indices: later specifiers go on from the index
        FormatCase{"%1:s %0:s", {"a", "b"}, "b a"}, FormatCase{"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
        FormatCase{"%1:s%s", {"a", "b", "c"}, "bc"}, FormatCase{"%:s", {"a"}, "a"},
        FormatCase{"[%0:-4s]", {"a"}, "[a   ]"}, FormatCase{"[%1:3d]", {0, 7}, "[  7]"},
        // extra arguments are ignored; characters are strings
        FormatCase{"%s", {"a", "b", 3}, "a"}, FormatCase{"%s%s", {QChar(u'z'), QString()}, "z"}));

// A row that must raise EConvertError, so no expected text is needed.
struct ErrorCase {
    const char *Fmt;
    QVariantList Args;
};

void PrintTo(const ErrorCase &C, std::ostream *Out) { *Out << '"' << C.Fmt << '"'; }

class FormatErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(FormatErrors, RaisesConvertError)
{
    const ErrorCase &C = GetParam();
    EXPECT_THROW(Format(QString::fromUtf8(C.Fmt), C.Args), EConvertError) << C.Fmt;
}

// "%5%" and "%-%" show that a percent sign escapes only as a bare "%%". "%1:s %s" fails because
// the specifier after index 1 takes index 2, which is absent. true and 1.5 are refused by "%d", so
// bools and doubles never count as integers.
INSTANTIATE_TEST_SUITE_P(Format, FormatErrors,
                         testing::Values(
                             // incomplete or unknown specifiers
                             ErrorCase{"%", {"a"}}, ErrorCase{"abc%", {"a"}}, ErrorCase{"%5", {"a"}},
                             ErrorCase{"%.", {"a"}}, ErrorCase{"%1:", {"a"}}, ErrorCase{"%q", {"a"}},
                             ErrorCase{"%f", {1.5}}, ErrorCase{"%e", {1.5}}, ErrorCase{"%*d", {3, 4}},
                             ErrorCase{"%5%", {}}, ErrorCase{"%-%", {}}, ErrorCase{"%1-s", {"a"}},
                             ErrorCase{"%-0:s", {"a"}}, ErrorCase{"%\xC3\xBC", {"a"}}, ErrorCase{"% d", {1}},
                             // arguments of the wrong type
                             ErrorCase{"%d", {"5"}}, ErrorCase{"%s", {5}}, ErrorCase{"%d", {1.5}},
                             ErrorCase{"%d", {true}}, ErrorCase{"%x", {"a"}}, ErrorCase{"%u", {QChar(u'1')}},
                             ErrorCase{"%s", {QVariant()}}, ErrorCase{"%s", {QByteArray("a")}},
                             // missing arguments
                             ErrorCase{"%d", {}}, ErrorCase{"%s %s", {"a"}}, ErrorCase{"%2:s", {"a", "b"}},
                             ErrorCase{"%1:s %s", {"a", "b"}},
                             // numbers beyond the limit, also ones that would overflow
                             ErrorCase{"%1025d", {1}}, ErrorCase{"%.1025d", {1}}, ErrorCase{"%1025:s", {"a"}},
                             ErrorCase{"%99999999999999999999d", {1}}));

TEST(Format, ErrorMessagesNameTheSpecifier)
{
    // Returns the message, or a sentinel when nothing is thrown, so a missing throw shows as a
    // plain mismatch.
    const auto MessageOf = [](const char *Fmt, const QVariantList &Args) {
        try {
            Format(QString::fromUtf8(Fmt), Args);
        } catch (const EConvertError &E) {
            return E.Message();
        }
        return QStringLiteral("(no error)");
    };
    // The message quotes only the faulty specifier, from its percent sign to its type character,
    // not the text before it.
    EXPECT_EQ(MessageOf("ok %-3q", {1}), "Format '%-3q' invalid or incompatible with argument");
    EXPECT_EQ(MessageOf("%d", {"x"}), "Format '%d' invalid or incompatible with argument");
    // The second "%s" is named, because the first one found its argument.
    EXPECT_EQ(MessageOf("%s and %s", {"a"}), "No argument for format '%s'");
}

TEST(Format, LimitsAreInclusive)
{
    // A width of 1024 pads to exactly MaxFormatNumber characters, so 1024 is accepted while the
    // 1025 rows in FormatErrors throw.
    EXPECT_EQ(Format("%1024d", 1).size(), MaxFormatNumber);
    EXPECT_EQ(Format("%.1024d", 1).size(), MaxFormatNumber);
}

TEST(Format, VariadicArgumentsKeepTheirKind)
{
    // -5000000000 does not fit in 32 bits, so the output shows that the variadic form keeps 64-bit
    // values. A char prints with %s, and uint16_t and int8_t print as integers.
    const int64_t Big = -5000000000;
    EXPECT_EQ(Format("%d %s %s %u %d", Big, "txt", 'c', uint16_t(65535), int8_t(-3)), "-5000000000 txt c 65535 -3");
    EXPECT_EQ(Format("%s", QStringLiteral("q")), "q");
    EXPECT_EQ(Format("plain"), "plain");
    // false and 2.0 keep their bool and double kinds and are refused, as in the list form.
    EXPECT_THROW(Format("%d", false), EConvertError);
    EXPECT_THROW(Format("%d", 2.0), EConvertError);
}

// Format strings come from language files: random and cut-off ones must format or raise
// EConvertError, nothing else (the sanitizers watch for undefined behaviour).
TEST(Format, RandomAndTruncatedFormatStringsFormatOrRaise)
{
    // A fixed seed replays the same sequence on every run, so a failure can be reproduced.
    std::mt19937 Rng(20240611);
    // "%" appears three times to make percent signs more frequent. The pieces also include
    // over-limit numbers, a lone surrogate, NUL and CR.
    const QString Pieces[] = {"%",
                              "%",
                              "%",
                              "s",
                              "d",
                              "u",
                              "x",
                              "S",
                              "X",
                              "%%",
                              ":",
                              "-",
                              ".",
                              "0",
                              "1",
                              "9",
                              "1024",
                              "1025",
                              "99999999999",
                              "*",
                              "f",
                              " ",
                              "abc",
                              QString::fromUtf8("\xC3\xA4"),
                              QString(QChar(0xD800)),
                              QString(QChar(0)),
                              "\r"};
    // The pool includes an empty list and kinds Format refuses, so both the missing-argument and
    // wrong-type paths are reached.
    const QVariantList ArgPool[] = {
        {}, {"a"}, {7}, {"a", 7}, {7, "a", qlonglong(-1), uint(3)}, {QChar(u'x'), 1.5, true, QVariant()}};
    // Any output is accepted, except that text without '%' must come back unchanged. EConvertError
    // is swallowed; any other exception escapes the lambda and fails the test.
    const auto Check = [](const QString &Fmt, const QVariantList &Args) {
        try {
            const QString Result = Format(Fmt, Args);
            if (!Fmt.contains(u'%')) {
                EXPECT_EQ(Result, Fmt);
            }
        } catch (const EConvertError &) {
        }
    };
    for (int Round = 0; Round < 20000; ++Round) {
        QString Fmt;
        // Between 0 and 12 pieces, so the empty format is drawn too.
        const int Count = std::uniform_int_distribution<int>(0, 12)(Rng);
        for (int I = 0; I < Count; ++I)
            Fmt += Pieces[std::uniform_int_distribution<size_t>(0, std::size(Pieces) - 1)(Rng)];
        Check(Fmt, ArgPool[std::uniform_int_distribution<size_t>(0, std::size(ArgPool) - 1)(Rng)]);
    }
    // Traced: "%0:-8.3s" cuts "abcdef" to "abc" and left-justifies it to 8 characters. "%1:5.2d"
    // of 3 gives "03", padded to "   03". "%x" continues to index 2, so -1 gives "FFFFFFFF", and
    // "%2:u" of -1 gives "4294967295".
    const QString Valid = "%0:-8.3s|%1:5.2d|%x|%%|%2:u";
    const QVariantList ValidArgs{"abcdef", 3, -1};
    EXPECT_EQ(Format(Valid, ValidArgs), "abc     |   03|FFFFFFFF|%|4294967295");
    // Each prefix, including ones cut mid-specifier such as "%0:-8.", must either format or raise.
    for (qsizetype Cut = 0; Cut < Valid.size(); ++Cut)
        Check(Valid.left(Cut), ValidArgs);
}

} // namespace
