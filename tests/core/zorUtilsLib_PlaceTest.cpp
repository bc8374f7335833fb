/*
 * Tests the window-placement string helpers. These cover a "#n#" number prefix added and stripped
 * by AddNumPrefix and ExtractNumPrefix, keys of the form "n:WxH=" from MakePlaceKey, and
 * ";"-separated entries whose value is "M" or "Nl..t..w..h..". SetPlaceEntry writes the entries,
 * FindPlaceEntry reads them, and GetFormPlaceEntry produces them from a form. Table tests pin down
 * edge cases. Two randomized tests and one that cuts a text at every length check that any text
 * reads without harm, and that an entry once set is found again.
 */
#include "zorUtilsLib_Place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>
#include <random>

namespace {

// A coordinate that could not be read comes out as this value. The text "-2147483647" reads the
// same way, as the cases below show.
constexpr Integer Unread = -2147483647;

TEST(PlaceString, ExtractNumPrefix)
{
    const struct {
        const char *text;
        Integer number;
        const char *rest;
    } cases[] = {
        {"#3#1920x1080=M", 3, "1920x1080=M"},
        {"#x#1920x1080=M", 0, "1920x1080=M"},
        {"#1920x1080=M", 0, "#1920x1080=M"}, // no second "#"
        {"", 0, ""},
        {"##", 0, "##"}, // too short to hold a prefix
        {"##a", 0, "a"}, // empty number
        {"#3#", 3, ""},
        {"#-4#r", -4, "r"},
        {"#+5#r", 5, "r"},
        {"# 3#r", 0, "r"},
        {"#99999999999#r", 0, "r"}, // past 32 bits
        {"#2147483647#r", 2147483647, "r"},
        {"#12#34#r", 12, "34#r"},
        {"3#4#", 0, "3#4#"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start at other values, so each case shows both are always written.
        Integer number = 77;
        QString rest = "old";
        ExtractNumPrefix(c.text, number, rest);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(PlaceString, NumPrefixRoundTrips)
{
    // Numbers below 1 add no prefix, so the round trip is tested only for positive numbers. "#5#x"
    // and "##" check that text which looks like a prefix survives behind a real one.
    EXPECT_EQ(AddNumPrefix(0, "a=M"), "a=M");
    EXPECT_EQ(AddNumPrefix(-1, "a=M"), "a=M");
    EXPECT_EQ(AddNumPrefix(2, "a=M"), "#2#a=M");
    for (Integer n : {1, 7, 2147483647}) {
        for (const char *text : {"", "1920x1080=M", "#5#x", "##"}) {
            SCOPED_TRACE(testing::Message() << n << " " << text);
            Integer number = 0;
            QString rest;
            ExtractNumPrefix(AddNumPrefix(n, text), number, rest);
            EXPECT_EQ(number, n);
            EXPECT_EQ(rest, text);
        }
    }
}

TEST(PlaceString, MakePlaceKey)
{
    // A monitor number of 0 or below leaves out the "n:" part. Negative sizes are printed as they
    // are.
    EXPECT_EQ(MakePlaceKey(0, 1280, 1024), "1280x1024=");
    EXPECT_EQ(MakePlaceKey(2, 1280, 1024), "2:1280x1024=");
    EXPECT_EQ(MakePlaceKey(-1, 800, 600), "800x600=");
    EXPECT_EQ(MakePlaceKey(1, -5, 0), "1:-5x0=");
}

TEST(PlaceString, SetPlaceEntryReplacesOrAppends)
{
    const struct {
        const char *places, *key, *value, *expected;
    } cases[] = {
        {"", "800x600=", "M", "800x600=M"},
        {"1:1280x1024=Nl5t5w100h100", "1280x1024=", "Nl1t2w3h4", "1:1280x1024=Nl5t5w100h100;1280x1024=Nl1t2w3h4"},
        {"1280x1024=M;1:800x600=M", "1280x1024=", "Nl1t2w3h4", "1280x1024=Nl1t2w3h4;1:800x600=M"},
        {"a=1;800x600=M", "800x600=", "Nl1t2w3h4", "a=1;800x600=Nl1t2w3h4"}, // the last entry: up to the end
        {"1800x600=M", "800x600=", "M", "1800x600=M;800x600=M"},             // no match inside an entry
        {"800x600=M;800x600=Nl1t1w1h1", "800x600=", "Nl9t9w9h9", "800x600=Nl9t9w9h9;800x600=Nl1t1w1h1"},
        {"800x600=", "800x600=", "M", "800x600=M"},
        {"x;800x600=garbage;y", "800x600=", "M", "x;800x600=M;y"},
        {";", "800x600=", "M", ";;800x600=M"}, // a text that is not empty gets its ";"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.places);
        QString places = c.places;
        SetPlaceEntry(places, c.key, c.value);
        EXPECT_EQ(places, c.expected);
    }
}

struct FoundPlace {
    bool result, maximized;
    Integer left, top, width, height;
};

FoundPlace Find(const QString &places, Integer monW, Integer monH, Integer monNum)
{
    // maximized starts as true and the numbers as 11, 22, 33, 44, so a test can tell which outputs
    // FindPlaceEntry wrote.
    FoundPlace f{false, true, 11, 22, 33, 44}; // values that show what was not written
    f.result = FindPlaceEntry(places, monW, monH, monNum, f.maximized, f.left, f.top, f.width, f.height);
    return f;
}

TEST(PlaceString, FindPlaceEntry)
{
    const struct {
        const char *places;
        Integer monNum;
        FoundPlace expected;
    } cases[] = {
        {"1920x1080=Nl-8t-8w1936h1056", 0, {true, false, -8, -8, 1936, 1056}},
        {"1920x1080=Nl10t10w0h300", 0, {false, false, 10, 10, 0, 300}},
        {"1:1920x1080=Nl5t5w100h100", 0, {false, false, 11, 22, 33, 44}},
        {"1:1920x1080=Nl5t5w100h100", 1, {true, false, 5, 5, 100, 100}},
        {"1920x1080=M", 0, {true, true, 11, 22, 33, 44}},
        {"1920x1080=", 0, {false, false, 11, 22, 33, 44}},
        {"1920x1080=X", 0, {false, false, 11, 22, 33, 44}},
        {"1920x1080=N", 0, {false, false, Unread, Unread, 0, 0}},
        {"1920x1080=Nl1t2w3", 0, {false, false, 1, 2, 0, 0}}, // cut short
        {"1920x1080=Nlt2w3h4", 0, {false, false, Unread, 2, 3, 4}},
        {"1920x1080=Nl1t2w3h4;x", 0, {true, false, 1, 2, 3, 4}},
        {"1920x1080=Nl1t2w3h4x", 0, {false, false, 1, 2, 3, 0}},
        {"1920x1080=Nl-2147483647t0w1h1", 0, {false, false, Unread, 0, 1, 1}},
        {"1920x1080=Nl2147483648t0w1h1", 0, {false, false, Unread, 0, 1, 1}},
        {"1920x1080=Nl1t2w3;h4", 0, {false, false, 1, 2, 0, 4}}, // a width that runs into the next entry
        {"11920x1080=M;1920x1080=Nl1t2w3h4", 0, {true, false, 1, 2, 3, 4}},
        {"1920x1080=Nl1t2w3h4;1920x1080=M", 0, {true, false, 1, 2, 3, 4}}, // the first entry counts
        {"", 0, {false, false, 11, 22, 33, 44}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << " monitor " << c.monNum);
        const FoundPlace f = Find(c.places, 1920, 1080, c.monNum);
        EXPECT_EQ(f.result, c.expected.result);
        EXPECT_EQ(f.maximized, c.expected.maximized);
        EXPECT_EQ(f.left, c.expected.left);
        EXPECT_EQ(f.top, c.expected.top);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
    }
}

TEST(PlaceString, AFormsEntryIsFoundAgain)
{
    QWidget form;
    form.setGeometry(40, 50, 300, 200);
    QString key, value;
    GetFormPlaceEntry(&form, false, key, value);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(key, MakePlaceKey(0, screen.width(), screen.height()));
    // The form's own x() and y() are used because the key and value follow where the form really
    // is.
    EXPECT_EQ(value, QStringLiteral("Nl%1t%2w300h200").arg(form.x()).arg(form.y()));

    QString places = "1:640x480=M";
    // The form's entry is appended behind one for another monitor and must be found with the
    // form's exact rectangle.
    SetPlaceEntry(places, key, value);
    const FoundPlace f = Find(places, screen.width(), screen.height(), 0);
    EXPECT_TRUE(f.result);
    EXPECT_FALSE(f.maximized);
    EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), QRect(form.pos(), form.size()));

    GetFormPlaceEntry(&form, true, key, value);
    EXPECT_EQ(value, "M");
    // With no form the key still comes from the primary screen, and whatever value is given does
    // not read as a place.
    GetFormPlaceEntry(nullptr, false, key, value);
    EXPECT_EQ(key, MakePlaceKey(0, screen.width(), screen.height()));
    places = key + value;
    EXPECT_FALSE(Find(places, screen.width(), screen.height(), 0).result);
}

QString RandomText(std::mt19937 &rng, int maxLength)
{
    // Along with the place syntax there is a non-ASCII letter and an emoji. Indexing picks single
    // UTF-16 units, so lone surrogate halves also appear.
    static const QString alphabet = QStringLiteral("#0123456789x=:;NMltwh-+ \u00e9\U0001F600");
    QString text;
    const int length = std::uniform_int_distribution<int>(0, maxLength)(rng);
    for (int i = 0; i < length; ++i)
        text += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng)];
    return text;
}

TEST(PlaceString, AnyStoredTextIsReadWithoutHarmAndAnEntryWrittenIsFound)
{
    // A fixed seed keeps the 20000 rounds the same on every run.
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> small(0, 3), size(1, 4000), position(-3000, 3000);
    for (int round = 0; round < 20000; ++round) {
        const QString stored = RandomText(rng, 80);
        SCOPED_TRACE(stored.toStdString());
        Integer number;
        QString rest;
        ExtractNumPrefix(stored, number, rest);
        // Whatever is stripped, rest is always a tail of the stored text.
        ASSERT_TRUE(stored.endsWith(rest));

        const Integer monNum = small(rng), monW = size(rng), monH = size(rng);
        const FoundPlace anything = Find(rest, monW, monH, monNum);
        // A normal place that is reported as found must have both coordinates read and a positive
        // size.
        if (anything.result && !anything.maximized) {
            ASSERT_TRUE(anything.left > Unread && anything.top > Unread && anything.width > 0 && anything.height > 0);
        }

        const Integer left = position(rng), top = position(rng), width = size(rng), height = size(rng);
        QString places = rest;
        const QString key = MakePlaceKey(monNum, monW, monH);
        // rest may already hold an entry with the same key. SetPlaceEntry replaces the first one,
        // and FindPlaceEntry reads the first one, so the new numbers must come back exactly.
        SetPlaceEntry(places, key, QStringLiteral("Nl%1t%2w%3h%4").arg(left).arg(top).arg(width).arg(height));
        const FoundPlace f = Find(places, monW, monH, monNum);
        ASSERT_TRUE(f.result);
        ASSERT_FALSE(f.maximized);
        ASSERT_EQ(f.left, left);
        ASSERT_EQ(f.top, top);
        ASSERT_EQ(f.width, width);
        ASSERT_EQ(f.height, height);
    }
}

TEST(PlaceString, EveryCutOfAStoredTextIsReadWithoutHarm)
{
    const QString full = "#1#1920x1080=Nl100t80w493h340;1:1280x1024=Nl-1200t10w493h340;2:800x600=M";
    // Every cut of a three-entry text, from empty to whole, must read without harm. Setting the
    // monitor 1 entry to "M" must then read back as maximized.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const QString cut = full.left(n);
        SCOPED_TRACE(cut.toStdString());
        Integer number;
        QString rest;
        ExtractNumPrefix(cut, number, rest);
        for (const auto &[w, h, m] : {std::tuple{1920, 1080, 0}, {1280, 1024, 1}, {800, 600, 2}}) {
            const FoundPlace f = Find(rest, w, h, m);
            if (f.result && !f.maximized) {
                ASSERT_TRUE(f.width > 0 && f.height > 0);
            }
        }
        QString places = rest;
        SetPlaceEntry(places, MakePlaceKey(1, 1280, 1024), "M");
        ASSERT_TRUE(Find(places, 1280, 1024, 1).maximized);
    }
    Integer number;
    QString rest;
    // On the whole text the prefix is 1, and the second entry gives left -1200.
    ExtractNumPrefix(full, number, rest);
    EXPECT_EQ(number, 1);
    const FoundPlace second = Find(rest, 1280, 1024, 1);
    EXPECT_TRUE(second.result);
    EXPECT_EQ(second.left, -1200);
}

} // namespace
