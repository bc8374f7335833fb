// Prints what one layout of a ribbon's tools costs: 50, 500 and 5,000 tools of mixed kinds and sizes
// (stacked small buttons, groups, separators, measured and fixed widths) wrapped into ribbons 400 to
// 1,600 px wide, and how the cost grows from 500 to 5,000 tools (10 is linear).
#include "zorBar.h"
#include "zorToolsHost.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

class TBenchHost : public TToolsHost {
public:
    TRibLayout Rib;
    TRibLayout *RibLayout(TRibBack *) override { return &Rib; }
    // The ribbon is a stand-in: nothing of a real one is reached.
    QWidget *RibWidget(TRibBack *) override { return nullptr; }
    TCanvas *RibCanvas(TRibBack *) override { return nullptr; }
    TFont RibFont(TRibBack *) override { return TFont(); }
    void SetRibFont(TRibBack *, const TFont &) override {}
    void ToolFreed(TRibBack *, TTool *) override {}
    void KillRenameMemo_AndDelMouseInControl(TRibBack *) override {}
    void RenewRibShape(TRibBack *) override {}
    void BuildToolControls(TTool *, bool) override {}
    void CalcGroupCapHeight(TRibBack *) override {}
    Integer GetBrdBottomHeight(TBar *) override { return 5; }
    Integer GetToolsFitLimitWidth() override { return Rib.Width; }
    bool DoSaveToolToBarFile(TTool *, TTool *, Integer, const QString &) override { return true; }
    bool CheckForDuplicateBarAndSave(TBar *, QString &) override { return true; }
};

TRibBack *BenchRibbon()
{
    static char StandIn;
    return reinterpret_cast<TRibBack *>(&StandIn);
}

// Groups of a few members, stacked small buttons, separators and big buttons between them.
void Fill(TTools &L, Integer Count)
{
    std::mt19937 Random(Count);
    const auto Pick = [&Random](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    while (L.Count() < Count) {
        const Integer Kind = Pick(0, 9);
        if (Kind < 3) {
            L.AddNewTool(ttGroup, -1, 0, 0)->D.ToolCaptionW = QStringLiteral("Group");
            for (Integer M = Pick(2, 8); M > 0 && L.Count() < Count - 1; --M) {
                TTool *T = L.AddNewTool(ttButton, -1, Pick(0, 1), Pick(0, 1));
                T->D.IsAutoWidth = Pick(0, 1) == 0;
                T->D.Width = Pick(16, 80);
            }
            L.AddNewTool(ttGroupEnd, -1, 0, 0);
        } else if (Kind < 5) {
            L.AddNewTool(ttVerSeparator, -1, 0, 0);
        } else {
            TTool *T = L.AddNewTool(ttButton, -1, Pick(0, 2), Pick(0, 3));
            T->D.IsAutoWidth = Pick(0, 2) == 0;
            T->D.Width = Pick(16, 120);
        }
    }
}

// Microseconds of one layout, the best of several rounds.
double LayoutMicroseconds(TBenchHost &Host, TTools &L, Integer Width)
{
    Host.Rib.Width = Width;
    bool NotHit = false;
    L.SetToolsPlaces(NotHit); // warms the caches
    const Integer Repeats = std::max<Integer>(2, 20000 / std::max<Integer>(L.Count(), 1));
    double Best = 1e300;
    for (Integer Round = 0; Round < 5; ++Round) {
        const auto Start = std::chrono::steady_clock::now();
        for (Integer I = 0; I < Repeats; ++I)
            L.SetToolsPlaces(NotHit);
        const std::chrono::duration<double, std::micro> Elapsed = std::chrono::steady_clock::now() - Start;
        Best = std::min(Best, Elapsed.count() / Repeats);
    }
    return Best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    TBenchHost Host;
    Host.Rib.Self_RibSubLineMinCount = 1;
    Host.Rib.Self_RibSubLineMaxCount = 3;
    Host.Rib.Self_RibLineMaxCount = 1024; // everything wraps, nothing is left out
    const Integer Counts[] = {50, 500, 5000};
    const Integer Widths[] = {400, 800, 1200, 1600};
    double Mean[3] = {};
    for (Integer C = 0; C < 3; ++C) {
        TTools L(ItemClassOf<TTool>, 0, BenchRibbon(), nullptr, QByteArray(), &Host);
        Fill(L, Counts[C]);
        for (const Integer W : Widths) {
            const double Us = LayoutMicroseconds(Host, L, W);
            Mean[C] += Us / 4;
            std::printf("layout_us_%d_tools_%dpx: %.1f\n", Counts[C], W, Us);
            std::printf("lines_%d_tools_%dpx: %d\n", Counts[C], W, Integer(L.LineHeights.size()));
        }
        std::printf("layout_us_%d: %.1f\n", Counts[C], Mean[C]);
    }
    std::printf("growth_500_to_5000: %.2f\n", Mean[2] / Mean[1]);

    // A one-line ribbon that shrinks 500 tools to its width.
    TTools L(ItemClassOf<TTool>, 0, BenchRibbon(), nullptr, QByteArray(), &Host);
    Fill(L, 500);
    Host.Rib.Self_IsOneLine_ShrinkPanel = true;
    Host.Rib.Self_RibLineMaxCount = 1;
    std::printf("shrink_one_line_us_500: %.1f\n", LayoutMicroseconds(Host, L, 1600));
    return 0;
}
