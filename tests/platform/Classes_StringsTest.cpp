/*
 * Tests a string list class through its public calls: splitting and joining text, nesting of
 * update brackets, assignment with attached objects, case-insensitive searches, exchanging and
 * moving items, and index errors. A recording subclass overrides the insertion and update-state
 * hooks. With it the tests can see when the outer update bracket opens and closes, and can make
 * one insertion throw partway through SetText.
 */
#include "Classes_Strings.h"

#include "ErrorOf.h"
#include "SysUtils.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Copies the texts in index order so whole lists compare with one EXPECT_EQ; an empty list gives
// an empty QStringList.
QStringList Lines(const TStrings &L)
{
    QStringList Result;
    for (Integer I = 0; I < L.Count(); ++I)
        Result << L.Strings(I);
    return Result;
}

// Records the update state changes and can be told to fail on one text.
class TRecordingList : public TStringList {
public:
    // Each call of the update-state hook appends its argument, so {true, false} means one bracket
    // opened and then closed.
    QList<bool> UpdateStates;
    // A default QString is null, which turns refusal off; an empty but non-null value would refuse
    // empty lines instead.
    QString FailOn;

    void Insert(Integer Index, const QString &S) override
    {
        // Throws before delegating, so the refused text is never stored.
        if (!FailOn.isNull() && S == FailOn)
            throw EListError(QStringLiteral("refused"));
        TStringList::Insert(Index, S);
    }

protected:
    // Records without calling the base hook, so the test sees only the state changes themselves.
    void SetUpdateState(bool Updating) override { UpdateStates << Updating; }
};

// Text is fed to SetText, Lines is what the list must hold afterwards, and TextBack is what Text()
// must return, each line ended by a line feed.
struct TextCase {
    const char16_t *Text;
    QStringList Lines;
    const char16_t *TextBack;
};

// Lets gtest name a failing case by its input text.
void PrintTo(const TextCase &C, std::ostream *Out) { *Out << '"' << QString::fromUtf16(C.Text).toStdString() << '"'; }

class StringsText : public testing::TestWithParam<TextCase> {};

TEST_P(StringsText, SplitsAtEveryLineBreakAndJoinsWithLF)
{
    TStringList L;
    // This line must be gone afterwards, showing that SetText replaces the content rather than
    // appending to it.
    L.Add(QStringLiteral("old"));
    L.SetText(QString::fromUtf16(GetParam().Text));
    EXPECT_EQ(Lines(L), GetParam().Lines);
    EXPECT_EQ(L.Text(), QString::fromUtf16(GetParam().TextBack));
}

// CR LF, a lone CR and a lone LF each end one line. So "a\n\r b" gives three lines, because LF
// then CR are two breaks, while "a\r\nb" gives two. A trailing break adds no empty line, and an
// empty text gives no lines and an empty Text().
INSTANTIATE_TEST_SUITE_P(
    Cases, StringsText,
    testing::Values(TextCase{u"", {}, u""}, TextCase{u"a", {"a"}, u"a\n"}, TextCase{u"a\n", {"a"}, u"a\n"},
                    TextCase{u"\n", {""}, u"\n"}, TextCase{u"a\r\nb", {"a", "b"}, u"a\nb\n"},
                    TextCase{u"a\rb\r", {"a", "b"}, u"a\nb\n"}, TextCase{u"a\n\nb", {"a", "", "b"}, u"a\n\nb\n"},
                    TextCase{u"a\n\r b", {"a", "", " b"}, u"a\n\n b\n"}, TextCase{u"\r\n\r\n", {"", ""}, u"\n\n"}));

TEST(TStrings, UpdateStateChangesOnlyAtTheOuterBracket)
{
    TRecordingList L;
    L.BeginUpdate();
    L.BeginUpdate();
    L.EndUpdate();
    // The inner EndUpdate leaves the count above zero, so no false is recorded yet.
    EXPECT_EQ(L.UpdateStates, (QList<bool>{true}));
    L.EndUpdate();
    EXPECT_EQ(L.UpdateStates, (QList<bool>{true, false}));
    L.SetText(QStringLiteral("a\nb"));
    // SetText brackets its own work, adding one true and one false.
    EXPECT_EQ(L.UpdateStates, (QList<bool>{true, false, true, false}));
}

TEST(TStrings, FailingTextEndsTheBracket)
{
    TRecordingList L;
    L.FailOn = QStringLiteral("b");
    // The throw comes at the second line, "b".
    EXPECT_THROW(L.SetText(QStringLiteral("a\nb\nc")), EListError);
    // The throw still closes the bracket, and the line inserted before the failure stays; "c" is
    // never reached.
    EXPECT_EQ(L.UpdateCount(), 0);
    EXPECT_EQ(L.UpdateStates, (QList<bool>{true, false}));
    EXPECT_EQ(Lines(L), (QStringList{"a"}));
}

TEST(TStrings, AssignCopiesTextsAndObjects)
{
    QObject A, B;
    TStringList Source;
    Source.AddObject(QStringLiteral("one"), &A);
    Source.AddObject(QStringLiteral("two"), &B);
    TStringList L;
    L.Add(QStringLiteral("gone"));
    L.Assign(&Source);
    EXPECT_EQ(Lines(L), (QStringList{"one", "two"}));
    EXPECT_EQ(L.Objects(1), &B);
    // Assigning a list to itself leaves it unchanged, and a null source raises EConvertError.
    L.Assign(&L);
    EXPECT_EQ(Lines(L), (QStringList{"one", "two"}));
    EXPECT_THROW(L.Assign(nullptr), EConvertError);
}

TEST(TStrings, SearchesIgnoreCaseAndFindObjects)
{
    QObject A;
    TStringList L;
    L.SetText(QStringLiteral("Alpha\nbeta\nBETA"));
    L.SetObjects(2, &A);
    // The match ignores case and returns the first hit, 1 rather than 2; a miss gives -1.
    EXPECT_EQ(L.IndexOf(QStringLiteral("BETA")), 1);
    EXPECT_EQ(L.IndexOf(QStringLiteral("gamma")), -1);
    EXPECT_EQ(L.IndexOfObject(&A), 2);
    // Items added without an object hold null, so searching for null finds the first of them,
    // index 0.
    EXPECT_EQ(L.IndexOfObject(nullptr), 0);
}

TEST(TStrings, ExchangeAndMoveCarryTheObjects)
{
    QObject A, C;
    TStringList L;
    L.AddObject(QStringLiteral("a"), &A);
    L.Add(QStringLiteral("b"));
    L.AddObject(QStringLiteral("c"), &C);
    L.Exchange(0, 2);
    EXPECT_EQ(Lines(L), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(L.Objects(0), &C);
    EXPECT_EQ(L.Objects(2), &A);
    // Move(0, 2) takes "c" out and reinserts it at index 2, so b and a shift down by one; its
    // object goes with it.
    L.Move(0, 2);
    EXPECT_EQ(Lines(L), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(L.Objects(2), &C);
}

TEST(TStrings, BadIndexesRaiseAndLoseNothing)
{
    TStringList L;
    L.SetText(QStringLiteral("a\nb\nc"));
    // Each bad index raises EListError with the index in the message, and the list keeps its three
    // lines.
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Strings(3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Strings(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Insert(4, QStringLiteral("x")); }),
              QStringLiteral("List index out of bounds (4)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Delete(3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Exchange(0, 3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Move(0, 3); }), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(Lines(L), (QStringList{"a", "b", "c"}));
    // Insert accepts Count itself and appends there, while Count + 1, that is 4, was refused
    // above.
    L.Insert(3, QStringLiteral("d"));
    EXPECT_EQ(Lines(L), (QStringList{"a", "b", "c", "d"}));
}

} // namespace
