#include "ToolsTestSupport.h"

#include "RandomEdits.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray ReadAndWrite(const QByteArray &Text, TToolsHost *Host = nullptr)
{
    auto L = NewTools(Host);
    L->FData.FScanText = Text;
    L->FData.FScanPos = 1;
    L->DoLoadTools(
        ttfRyn, false, -1, 0, 0, 0, false, false, [&] { return L->IsScanTextEnd(); },
        [&](QByteArray &S) { L->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
    return L->GetToolsString_ForSave(0, L->Count() - 1, -1);
}

const char *const Seed =
    "RibProps=Fit=1;SubMin=2\r\n"
    "TOOL=0,Button,a\r\nCaption=A#20\r\nTrianglePlace=Right\r\nTriangleZoneSize=4\r\nWidth=40\r\nSubLineTop=1\r\n"
    "Icon=2x2<0011AABB>\r\nCaptionColor=FF\r\nCaptionIfLessHide=2\r\n\r\n"
    "Tool=1,Button,i\r\nCommand=run\r\nIcon=16x16<00\r\nFF>\r\n\r\n"
    "Tool=2,Separator,s\r\nCaptionTxtOrient=UpToDown\r\n\r\n"
    "TOOL=0,Group,g\r\nCaption=G\r\n\r\nTOOL=0,Button,m\r\nBorder=Start\r\n\r\nTOOL=0,EndGroup,e\r\n";

// Whatever a text holds, the tools read from it write a text that reads back to the same tools. One
// value needs a second pass: a drop zone size that did not read is "none", which is not written, and
// a missing key gives the default size.
void ExpectStable(const QByteArray &Text)
{
    const QByteArray Once = ReadAndWrite(ReadAndWrite(Text));
    ASSERT_EQ(ReadAndWrite(Once).toStdString(), Once.toStdString()) << "from: " << Text.toHex().constData();
}

TEST(ToolTextFuzz, TruncatedTextsReadSafely)
{
    const QByteArray Text(Seed);
    for (qsizetype N = 0; N <= Text.size(); ++N)
        ExpectStable(Text.left(N));
}

TEST(ToolTextFuzz, MutatedTextsReadSafely)
{
    std::mt19937 Rng(20240611);
    const QByteArray Text(Seed);
    const char Alphabet[] = "Tool=,0123456789-x<>#\r\n ;ButtonGroupSeparatorEndGroupIconWidthSubLine\x01\xff";
    for (int Round = 0; Round < 1500; ++Round) {
        const QByteArray M = RandomlyEdited(Text, Rng, Alphabet);
        ExpectStable(M);
        if (HasFatalFailure())
            return;
    }
}

TEST(ToolTextFuzz, RandomBytesReadSafely)
{
    std::mt19937 Rng(7);
    TTestHost Host;
    for (int Round = 0; Round < 500; ++Round) {
        QByteArray Text;
        const int Len = int(Rng() % 400);
        for (int I = 0; I < Len; ++I)
            Text += char(Rng() % 4 == 0 ? "\r\n=,<>"[Rng() % 6] : char(Rng() % 256));
        if (Rng() % 2)
            Text.prepend("Tool=0,Button,r\r\n");
        ExpectStable(Text);
        ReadAndWrite(Text, &Host); // and through a host that answers everything
        if (HasFatalFailure())
            return;
    }
}

} // namespace
