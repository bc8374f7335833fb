// Outside button-bar texts are outside input: cut, mutated or random texts read without harm, and
// never give more tools than they have entry lines.
#include "ToolsTestSupport.h"

#include "zorUni_Lib_Strings.h"

#include "RandomEdits.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char *const ClipboardSeed = "TOTALCMD#BAR#DATA\r\ncmd.exe\r\n/c dir\r\nC:\\i.dll,3\r\nHint\r\nC:\\\r\n"
                                  "TOTALCMD#BAR#DATA\r\n\r\n\r\n\r\n\r\n\r\n"
                                  "TOTALCMD#BAR#DATA\r\n\xEF\xBB\xBF\xC3\xA9\r\n\"p\"\r\n,99999999999\r\n";
const char *const BarFileSeed = "[Buttonbar]\r\nButtoncount=4294967296\r\nbutton1=i.dll,2\r\ncmd1=\"x\"\r\n"
                                "param1=-a\r\npath1=C:\\\r\nmenu1=\xEF\xBB\xBFm\r\nbutton99999999999999999999=\r\n"
                                "button3=\"q.ico\"\r\ncmd3=y\r\n";

// Counts the lines that start an entry after CRs become line breaks and each line is trimmed; a
// read may give at most this many tools.
Integer EntryLines(const QByteArray &Text, TToolTextFormat Format)
{
    Integer N = 0;
    for (QByteArray Line : QByteArray(Text).replace('\r', '\n').split('\n')) {
        TrimA(Line);
        N += IsOutsideEntryHead(Format, Line) ? 1 : 0;
    }
    return N;
}

void ExpectSafeRead(const QByteArray &Text, TToolTextFormat Format, TToolsHost *Host = nullptr)
{
    auto L = NewTools(Host, 0, Host != nullptr);
    L->FData.FScanText = Text;
    // Scanning starts at position 1 of the text.
    L->FData.FScanPos = 1;
    // The 1 and 2 passed here come back below as every tool's SubLineTop and SubLineCount.
    L->DoLoadTools(
        Format, false, 0, 1, 2, 0, false, false, [&] { return L->IsScanTextEnd(); },
        [&](QByteArray &S) { L->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
    // The failing text is printed in hex, so a bad input can be replayed.
    ASSERT_LE(L->Count(), EntryLines(Text, Format)) << Text.toHex().constData();
    for (Integer I = 0; I < L->Count(); ++I) {
        const TToolData &D = L->GetItem(I)->D;
        ASSERT_TRUE(D.ToolType == ttButton || D.ToolType == ttVerSeparator);
        ASSERT_EQ(D.SubLineTop, 1);
        ASSERT_EQ(D.SubLineCount, 2);
        if (D.ToolType == ttVerSeparator) {
            ASSERT_TRUE(D.CmdW.isEmpty() && D.ParamsW.isEmpty() && D.IconFromFileW.isEmpty());
        }
    }
}

struct Seed {
    TToolTextFormat Format;
    const char *Text;
};
const Seed Seeds[] = {{ttfTotalClipboard, ClipboardSeed}, {ttfTotalFile, BarFileSeed}};

TEST(ImportFuzz, TruncatedTextsReadSafely)
{
    for (const Seed &S : Seeds) {
        const QByteArray Text(S.Text);
        for (qsizetype N = 0; N <= Text.size(); ++N) {
            // A fatal failure inside the helper only leaves the helper, so the loop checks for one
            // and stops at the first.
            ExpectSafeRead(Text.left(N), S.Format);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ImportFuzz, MutatedTextsReadSafely)
{
    std::mt19937 Rng(31337);
    TTestHost Host;
    // The alphabet is made of head, key and separator pieces, so edits keep producing texts the
    // reader parses deep into.
    const char Alphabet[] = "TOTALCMD#BAR#DATAbuttonBUTTONcmdCMD0123456789=,\"\r\n \x01\xef\xbb\xbf\xff";
    for (const Seed &S : Seeds) {
        for (int Round = 0; Round < 800; ++Round) {
            const QByteArray M = RandomlyEdited(S.Text, Rng, Alphabet);
            // Odd rounds read with a host and even rounds read without one.
            ExpectSafeRead(M, S.Format, Round % 2 ? &Host : nullptr);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ImportFuzz, RandomBytesReadSafely)
{
    std::mt19937 Rng(99);
    for (const Seed &S : Seeds) {
        for (int Round = 0; Round < 400; ++Round) {
            QByteArray Text;
            const int Len = int(Rng() % 300);
            for (int I = 0; I < Len; ++I)
                Text += char(Rng() % 4 == 0 ? "\r\n=,\""[Rng() % 5] : char(Rng() % 256));
            if (Rng() % 2)
                Text.prepend(S.Format == ttfTotalFile ? "button1=\r\n" : "TOTALCMD#BAR#DATA\r\n");
            ExpectSafeRead(Text, S.Format);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
