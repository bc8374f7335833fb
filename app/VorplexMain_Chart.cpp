// Main window: the process's own processor time, sampled once a second, and its bar chart.
#include "VorplexMain.h"

#include "ControlEvents.h"
#include "Graphics.h"
#include "VorplexChart.h"
#include "VorplexLngs.h"
#include "WinTime.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Geometry.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <cmath>

namespace {
constexpr TColor clDiagBg = 0x2C2E2C;
constexpr TColor clDiagFrame = 0x4B5149;
constexpr TColor clDiagPlot = 0x373B37;
constexpr TColor clDiagScale = 0xD7FFD7;
// Each bar takes a BarStep-wide slot, of which BarWidth pixels are filled: a 2-pixel gap separates
// neighbours.
constexpr int BarStep = 7;
constexpr int BarWidth = 5;

// Three decimals with the system locale's decimal separator, e.g. 12.5 gives "12.500%" where the
// separator is a dot.
QString FormatPercent(double share) { return QLocale::system().toString(share, 'f', 3) + QLatin1Char('%'); }

uint64_t Elapsed100ns(uint64_t now, uint64_t start) { return now - start; }
} // namespace

void TfmMain::CreateChartPanel()
{
    pnDiag = new TPan(centralWidget());
    // A 130 x 106 panel whose bottom lines up with the progress panel's bottom.
    pnDiag->setGeometry(Bounds(lbStPause->x() + pnBg->x(), GetControlBottom(pnPrg) - 106, 130, 106).toQRect());
    pnDiag->SetColor(clDiagBg);
    pnDiag->OnDraw = [this](TCanvas &Canvas) { DrawChart(Canvas); };
    SetOnMouseDown(pnDiag, [this](QWidget *, TMouseButton, TShiftState, Integer, Integer) { DragWindow(); });

    lbMin = new QLabel(QStringLiteral("100%"), pnDiag);
    lbMax = new QLabel(QStringLiteral("0%"), pnDiag);
    for (QLabel *l : {lbMin, lbMax}) {
        QFont f = l->font();
        f.setPixelSize(8);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ColorToQColor(clDiagScale));
        l->setPalette(p);
        l->adjustSize();
        // Qt's line of this small face can be lower than its digits, whose tops would be cut ("0%" reading
        // "U%"): the box is as high as the ink of the text needs, the text standing at its foot.
        const QFontMetrics Metrics(f);
        // tightBoundingRect's top is negative above the baseline, so Ink is the height of the
        // glyphs' ink above it.
        const int Ink = -Metrics.tightBoundingRect(l->text()).top();
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        l->resize(l->width(), std::max(l->height(), Ink + Metrics.descent() + 1));
    }
    // The plot takes the width the scale labels and margins leave, rounded down to whole bar
    // slots. Example: 130 - 20 - 8 = 102, and 102 % 7 = 4 gives 98, room for 14 bars.
    FDiagLabelsWidth = std::max(lbMin->width(), lbMax->width());
    FDiagWidth = pnDiag->width() - FDiagLabelsWidth - 8;
    FDiagWidth -= FDiagWidth % BarStep;
    // The plot is inset 3 pixels on each side; with the 106-high panel it is 100 pixels high.
    FDiagRect = Rect(3, 3, FDiagWidth + 3, pnDiag->height() - 3);
    FPercentsCount = 0;
    // One history slot per bar that fits; FPercentsCount says how many hold samples.
    FPercents.assign(size_t(FDiagWidth / BarStep), TCPUPercent{});
}

void TfmMain::FinishChartSetup()
{
    // The plot's right edge is FDiagWidth + 3, so the labels stand 3 pixels past it.
    const Integer X = FDiagWidth + 6;
    MoveControl(lbMin, X, 1);
    MoveControl(lbMax, X, pnDiag->height() - lbMax->height() - 1);

    const Integer H = FDiagRect.Height();
    // One bar slot's background, drawn in every slot by DrawChart. Pairs of dash rows every 3
    // pixels alternate their colour per column, and Y <= H - 3 keeps Y + 1 inside the tile.
    FDiagBackBmp = std::make_unique<TBitmap>(5, H);
    TCanvas &C = FDiagBackBmp->Canvas();
    C.Brush.Color = clDiagPlot;
    C.FillRect(Rect(0, 0, 5, H));
    for (Integer Y = 2; Y <= H - 3; Y += 3)
        for (Integer Col = 0; Col < 5; ++Col) {
            const TColor dash = Col % 2 == 0 ? 0x41463E : 0x3B403B;
            C.SetPixel(Col, Y, dash);
            C.SetPixel(Col, Y + 1, dash);
        }
}

void TfmMain::InitUsage(TUsagePercent &UP)
{
    uint64_t creation = 0, exit = 0;
    // The same starting times serve the per-second sample and the average since this call.
    GetProcessTimes(UP.ProcessHandle, &creation, &exit, &UP.StartKernelTime, &UP.StartUserTime);
    UP.dtPrevPercent = UP.AllStartDt = GetTickCount();
    UP.AllStartKernelTime = UP.StartKernelTime;
    UP.AllStartUserTime = UP.StartUserTime;
}

void TfmMain::SampleUsage(TUsagePercent &UP)
{
    uint64_t creation = 0, exit = 0, K = 0, U = 0;
    if (!GetProcessTimes(UP.ProcessHandle, &creation, &exit, &K, &U)) {
        // Nothing to measure: keep the last sample's times, so the next one spans both seconds.
        K = UP.StartKernelTime;
        U = UP.StartUserTime;
    }
    const DWORD Now = GetTickCount();
    // Unsigned tick differences stay right across the counter's wrap.
    const DWORD Dt = Now - UP.dtPrevPercent;
    double Kernel = 0, Common = 0, Average = 0;
    if (Dt > 0) {
        // Process times count 100 ns units, Dt milliseconds: a percentage is units / (Dt * 10000)
        // * 100. Example: 5,000,000 units over 1000 ms gives 50. Times summed over several threads
        // can pass 100, hence the caps below.
        Kernel = double(Elapsed100ns(K, UP.StartKernelTime)) / (double(Dt) * 100);
        Common = double(Elapsed100ns(K + U, UP.StartKernelTime + UP.StartUserTime)) / (double(Dt) * 100);
    }
    const DWORD DtAll = Now - UP.AllStartDt;
    if (DtAll > 0)
        Average = double(Elapsed100ns(K + U, UP.AllStartKernelTime + UP.AllStartUserTime)) / (double(DtAll) * 100);
    Kernel = std::min(Kernel, 100.0);
    Common = std::min(Common, 100.0);
    Average = std::min(Average, 100.0);
    // No time passed leaves the strings empty, which ShowPercents shows as empty labels.
    FPercNowStr = Dt > 0 ? FormatPercent(Common) : QString();
    FPercAvgStr = DtAll > 0 ? FormatPercent(Average) : QString();
    ShowPercents();
    AddPercent(Kernel, Common);
    lbPerc1->repaint();
    lbPerc2->repaint();
    pnDiag->repaint();
    // The new times become the base only after use, so each sample spans exactly one interval.
    UP.StartUserTime = U;
    UP.StartKernelTime = K;
    UP.dtPrevPercent = Now;
}

void TfmMain::AddPercent(double Kernel, double Common)
{
    // A plot narrower than one bar slot has no history to keep.
    if (FPercents.empty())
        return;
    // The history fills up first, then shifts the oldest sample out. Example with 14 slots full:
    // slots 1..13 move to 0..12, the new sample goes into 13.
    if (size_t(FPercentsCount) < FPercents.size())
        ++FPercentsCount;
    else
        std::move(FPercents.begin() + 1, FPercents.end(), FPercents.begin());
    FPercents[size_t(FPercentsCount) - 1] = {Kernel, Common};
}

void TfmMain::ClearChart()
{
    // Only the count is reset: the old samples stay in FPercents but are no longer drawn.
    FPercentsCount = 0;
    FPercNowStr.clear();
    FPercAvgStr.clear();
    ShowPercents();
    lbPerc1->repaint();
    lbPerc2->repaint();
    if (pnDiag)
        pnDiag->repaint();
}

void TfmMain::ShowPercents()
{
    lbPerc1->setText(FPercNowStr.isEmpty() ? QString() : FormatMes(7, FPercNowStr));
    lbPerc1->adjustSize();
    lbPerc2->setText(FPercAvgStr.isEmpty() ? QString() : FormatMes(8, FPercAvgStr));
    lbPerc2->adjustSize();
}

TColor TfmMain::RunIdleColor(TColor RunColor, TColor IdleColor) const { return FRun.RunFlag() ? RunColor : IdleColor; }

void TfmMain::DrawChart(TCanvas &Canvas)
{
    Canvas.Brush.Color = pnDiag->Color();
    Canvas.FillRect(Rect(0, 0, pnDiag->width(), pnDiag->height()));
    Canvas.Brush.Color = clDiagFrame;
    // The frame lies one pixel outside the plot all round.
    Canvas.FrameRect(Rect(FDiagRect.Left - 1, FDiagRect.Top - 1, FDiagRect.Right + 1, FDiagRect.Bottom + 1));
    Canvas.Brush.Color = clDiagPlot;
    Canvas.FillRect(FDiagRect);
    Integer X = FDiagRect.Left + 1;
    for (size_t i = 0; i < FPercents.size(); ++i, X += BarStep)
        Canvas.Draw(X, FDiagRect.Top, *FDiagBackBmp);
    for (Integer i = 0; i < FPercentsCount; ++i)
        DrawBar(Canvas, FDiagRect.Right - FPercentsCount * BarStep + 1 + BarStep * i, FPercents[size_t(i)]);
    if (FCurState == scsWaitStart)
        DrawPausePie(Canvas, Rect(0, 0, 0, 0));
}

void TfmMain::DrawBar(TCanvas &Canvas, Integer X, const TCPUPercent &Sample)
{
    const Integer H = FDiagRect.Height();
    // Example with a 100-pixel plot: 37.4% rounds to 37 pixels.
    const Integer C = Integer(std::nearbyint(H * Sample.NowCommonPercent / 100));
    // At least one pixel, so an idle second still shows a bar.
    Integer Top = FDiagRect.Bottom - std::max(C, 1);
    Canvas.Brush.Color = RunIdleColor(0x28FF28, 0x329531);
    Canvas.FillRect(Rect(X, Top, X + BarWidth, FDiagRect.Bottom));
    Canvas.Pen.Color = RunIdleColor(0xD6FFD6, 0x6CCE6C);
    Canvas.MoveTo(X, Top);
    Canvas.LineTo(X + BarWidth, Top);
    // The kernel share is drawn over the lower part of the common bar; below one pixel nothing is
    // drawn.
    const Integer K = Integer(std::nearbyint(H * Sample.NowKernelPercent / 100));
    if (K < 1)
        return;
    Top = FDiagRect.Bottom - K;
    Canvas.Brush.Color = RunIdleColor(0x40BF40, 0x406B40);
    Canvas.FillRect(Rect(X, Top, X + BarWidth, FDiagRect.Bottom));
    Canvas.Pen.Color = RunIdleColor(0x88B788, 0x5F7A5F);
    Canvas.MoveTo(X, Top);
    Canvas.LineTo(X + BarWidth, Top);
}

void TfmMain::SetPauseFraction(double Fraction)
{
    // The pie is drawn only when it has grown by a step that shows: finer steps would repaint the chart every
    // tick of the pause for nothing.
    const Integer Step = Integer(std::clamp(Fraction, 0.0, 1.0) * PausePieSteps);
    // After ClearPauseView the step is -1, so the first call always draws.
    if (Step == FPausePieStep)
        return;
    FPausePieStep = Step;
    FCurCircleDiagPaintKoef = double(Step) / PausePieSteps;
    PaintPausePie();
}

void TfmMain::PaintPausePie()
{
    // The pie is drawn by the panel's own painting, which asks for it in the pause state.
    pnDiag->repaint();
}

void TfmMain::DrawPausePie(TCanvas &Canvas, const TRect &)
{
    // An 18 x 18 offset from the plot's centre places the pie's corner; its side is PausePieSide.
    const TPoint Centre{FDiagRect.Left + FDiagRect.Width() / 2, FDiagRect.Top + FDiagRect.Height() / 2};
    const TRect R = Rect(Centre.X - 9, Centre.Y - 9, Centre.X - 9 + PausePieSide, Centre.Y - 9 + PausePieSide);
    DrawProgressPie(Canvas, R, ColorToRGB(clDiagPlot), 0xFFFFFF, 0x808000, 0x55552B, FCurCircleDiagPaintKoef);
}

void TfmMain::ClearPauseView()
{
    // -1 matches no step, so the next SetPauseFraction draws the pie again.
    FPausePieStep = -1;
    FCurCircleDiagPaintKoef = 0;
    if (pnDiag)
        pnDiag->repaint();
}
