// Splitting a mark-up text into cuts, and the escapes.
#include "zorColorText.h"

#include "CutTextPropText.h"
#include "zorVek_LibSpec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One cut as text: its text, "/" when a line ends after it, then the non-default format parts.
std::string Describe(const TColorCut &cut)
{
    QString s = cut.TextCut;
    if (cut.IsBreakLine)
        s += u'/';
    // The global qualifier is needed: unqualified lookup would stop at this overload, which takes
    // a cut and not a format.
    const std::string format = ::Describe(cut.Prop);
    return s.toStdString() + (format.empty() ? "" : " " + format);
}

std::vector<std::string> CutsOf(const QString &text)
{
    const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
    std::vector<std::string> out;
    for (Integer i = 0; i < cuts->Count(); ++i)
        out.push_back(Describe(*cuts->GetItem(i)));
    return out;
}

struct ParseCase {
    const char *text;
    std::vector<std::string> cuts;
};

TEST(ParseColorText, PiecesPlainTextAndLineBreaks)
{
    // A caret makes the next character plain, a line break ends a cut and marks it with "/" even
    // inside a piece, and a piece with no ";" or no closing "]" is kept as plain text.
    const ParseCase cases[] = {
        {"", {}},
        {"plain", {"plain"}},
        {"Hello [f$FF0000 B;world]!", {"Hello ", "world c=0000FF st=B", "!"}},
        {"a^[fb;c]", {"a[fb;c]"}},
        {"[f 'Courier New' 12;x]", {"x f=Courier New z=F24"}},
        {"[f+2;a][f-2;b][f*1.5;c]", {"a z=P4", "b z=P-4", "c z=M15000"}},
        {"[fred B I;x]", {"x c=0000FF st=I"}},
        {"[fbold;x]", {"x c=1FFFFFFF"}},
        {"one\r\ntwo", {"one/", "two"}},
        {"one\r\n", {"one/"}},
        {"x[f;\r\ny]", {"x/", "y"}},
        {"\n\nx", {"/", "/", "x"}},
        {"a\r\rb", {"a/", "/", "b"}},
        {"a\n\rb", {"a/", "/", "b"}}, // LF CR is two breaks
        {"[fred;a\r\nb]c", {"a/ c=0000FF", "b c=0000FF", "c"}},
        {"a[fred;]b", {"a", "b"}}, // an empty piece adds nothing
        {"[f;a]", {"a"}},
        {"[fred;a", {"[fred;a"}},   // no closing "]"
        {"[fred a]", {"[fred a]"}}, // no ";"
        {"x[F;y]", {"x[F;y]"}},     // the f is lower case only
        {"[fred;a^]b]", {"a]b c=0000FF"}},
        {"[fred;a^^]b]", {"a^ c=0000FF", "b]"}},
        {"^^[fred;y]", {"^", "y c=0000FF"}},
        {"^[fx [fred;y]", {"[fx ", "y c=0000FF"}},
        {"[fred^;x;y]", {"x;y c=1FFFFFFF"}}, // the format ends at the first ";" and is not unescaped
        {"[f[fred;a]", {"a c=1FFFFFFF"}},
        {"[fred;a][fblue;b]", {"a c=0000FF", "b c=FF0000"}},
        {"[f12;]x[f+1;", {"x[f+1;"}},
    };
    // Each text is parsed on its own, and the text is printed with any mismatch.
    for (const ParseCase &c : cases)
        EXPECT_EQ(CutsOf(QString::fromUtf8(c.text)), c.cuts) << c.text;
}

TEST(AddColorCutW, ABreakAtTheStartEndsThePreviousLineOnce)
{
    TColorCuts cuts;
    QString run = QStringLiteral("a");
    // An empty format leaves the default properties, so the first cut describes with no format
    // parts.
    cuts.AddColorCutW(QString(), run);
    run = QStringLiteral("\r\n\r\nb");
    cuts.AddColorCutW(QStringLiteral("red"), run);
    ASSERT_EQ(cuts.Count(), 3);
    EXPECT_EQ(Describe(*cuts.GetItem(0)), "a/") << "the first break ends the earlier cut's line";
    EXPECT_EQ(Describe(*cuts.GetItem(1)), "/ c=0000FF") << "the second one makes an empty line in the run's format";
    EXPECT_EQ(Describe(*cuts.GetItem(2)), "b c=0000FF");
    // A run with no characters adds no cut, so the count stays at three.
    run = QString();
    cuts.AddColorCutW(QStringLiteral("red"), run);
    EXPECT_EQ(cuts.Count(), 3);
}

TEST(Escapes, EscapeAndUnescape)
{
    QString text = QStringLiteral("a[b]^;");
    EscapeColorText(text);
    // Escaping puts a caret before each "[", "]", "^" and ";"; unescaping removes one caret of
    // each such pair.
    EXPECT_EQ(text, QStringLiteral("a^[b^]^^^;"));
    UnescapeColorText(text);
    EXPECT_EQ(text, QStringLiteral("a[b]^;"));

    const struct {
        const char *in;
        const char *out;
    } unescapes[] = {{"^x", "^x"}, {"x^", "x^"}, {"^^^", "^^"}, {"^^^^", "^^"}, {"^[^]^;", "[];"}, {"", ""}};
    for (const auto &c : unescapes) {
        QString s = QString::fromUtf8(c.in);
        UnescapeColorText(s);
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(Escapes, EscapedRandomTextParsesBackAsOnePlainCut)
{
    std::mt19937 random(7);
    // The letters include every escaped character, format tokens and one non-ASCII letter; the
    // size is reduced by one to skip the terminating zero.
    const char16_t alphabet[] = u"[]f;^ aB$'+-*1.\u00E9";
    for (int round = 0; round < 2000; ++round) {
        QString original;
        for (int i = int(random() % 30); i > 0; --i)
            original += QChar(alphabet[random() % (std::size(alphabet) - 1)]);
        QString escaped = original;
        EscapeColorText(escaped);
        QString copy = escaped;
        // After escaping, no unescaped piece start may be found.
        ASSERT_FALSE(HasColorMarkup(copy)) << qPrintable(escaped);
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(escaped);
        // An empty text parses to no cuts at all.
        if (original.isEmpty()) {
            EXPECT_EQ(cuts->Count(), 0);
            continue;
        }
        ASSERT_EQ(cuts->Count(), 1) << qPrintable(escaped);
        EXPECT_EQ(cuts->GetItem(0)->TextCut, original) << qPrintable(escaped);
        QString back = escaped;
        UnescapeColorText(back);
        EXPECT_EQ(back, original);
    }
}

TEST(HasColorMarkup, OnlyAnUnescapedStartCountsAndEscapedOnesAreResolved)
{
    // When an unescaped start is found the text stays as it was; when only escaped starts are
    // present their escapes are resolved; text without any "[f" is never touched.
    const struct {
        const char *in;
        bool has;
        const char *after;
    } cases[] = {
        {"^[fx", false, "[fx"},
        {"a[fx", true, "a[fx"}, // a start without a piece still counts
        {"^[fx^;", false, "[fx;"},
        {"plain ^[ text", false, "plain ^[ text"}, // no "[f" at all: left alone
        {"^^[fred;x]", true, "^^[fred;x]"},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        QString s = QString::fromUtf8(c.in);
        EXPECT_EQ(HasColorMarkup(s), c.has) << c.in;
        EXPECT_EQ(s, QString::fromUtf8(c.after)) << c.in;
    }
}

// The result is the one-based position of the first "[f" at or after from that has an even number
// of carets before it, or 0 when there is none; a from below 1 searches from the start, so "^^[f"
// gives 3 and "x^^^[f" gives 0.
TEST(FindMarkupStart, CountsTheCaretsBeforeEachStart)
{
    const struct {
        const char *text;
        Integer from;
        Integer found;
    } cases[] = {
        {"[f", 1, 1},   {"[f", 0, 1},     {"[f", -5, 1},   {"[f", 2, 0},   {"[f", 99, 0}, {"a[f", 1, 2}, {"^[f", 1, 0},
        {"^^[f", 1, 3}, {"x^^^[f", 1, 0}, {"^[f[f", 1, 4}, {"[f[f", 2, 3}, {"", 1, 0},    {"[F", 1, 0},  {"[", 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindMarkupStart(QString::fromUtf8(c.text), c.from), c.found) << c.text << " from " << c.from;
}

} // namespace
