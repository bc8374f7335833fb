// The canvas's text and gradient calls held against QPainter doing the same drawing in the same run, under
// the offscreen platform in the form font. Each canvas call opens a painter of its own where it needs one, so
// the peer opens one per call too; the canvas draws on its ARGB32 image, the peer on the premultiplied image
// a widget paints on. The canvas remembers the widths of the short texts it measures: texts drawn again (a
// repaint) and new texts are timed apart. Each figure is the median of the rounds, canvas and peer taking turns.
//   canvasbench [--rounds K]
#include "Figures.h"
#include "Graphics.h"
#include "zorUtilsLib_Gradients.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Runs canvas and peer Rounds times each, taking turns after one untimed call of each (the glyph caches
// fill there), and prints both medians and the median of the rounds' ratios (a round's two figures saw the
// same load of the machine), with the ratio's goal where it has one.
void Compare(const char *Name, int Rounds, int Calls, const std::function<void()> &Canvas,
             const std::function<void()> &Peer, double Goal = 0)
{
    Canvas();
    Peer();
    std::vector<double> canvas, peer, ratios;
    for (int r = 0; r < Rounds; ++r) {
        canvas.push_back(MillisecondsOf([&] {
            for (int i = 0; i < Calls; ++i)
                Canvas();
        }));
        peer.push_back(MillisecondsOf([&] {
            for (int i = 0; i < Calls; ++i)
                Peer();
        }));
        ratios.push_back(canvas.back() / std::max(peer.back(), 1e-9));
    }
    std::printf("%s_ms_per_%d: %.2f\n", Name, Calls, Median(canvas));
    std::printf("qpainter_%s_ms_per_%d: %.2f\n", Name, Calls, Median(peer));
    PrintRatio(Name, Median(ratios), Goal);
}

// 380 characters of words of one to nine letters, in an order of their own for each seed.
QString Words380(unsigned Seed)
{
    static const char *const words[] = {"a",     "load", "of",     "threads", "keeps",     "every",  "core", "busy",
                                        "while", "the",  "window", "stays",   "quick",     "enough", "to",   "stop",
                                        "them",  "at",   "once",   "and",     "measuring", "what",   "they", "cost"};
    QString text;
    for (unsigned i = Seed; text.size() < 380; i = i * 1103515245u + 12345u)
        text += QString::fromLatin1(words[(i >> 8) % std::size(words)]) + QLatin1Char(' ');
    return text.left(380);
}

// What the canvas's gradients of one colour per 45-degree line of pixels draw in Area, as a Qt gradient of the same
// lines and the same colour steps (at density 50): gkRightDown has Count = w + h - 1 lines of constant x + y,
// line i of colour From + i (To - From) / Count, From at the top left; gkDiagRightDown has lines of constant x - y,
// (w + h) / 2 + 1 steps of them from the bottom-left and the top-right corner, which meet (at step (w + h) / 2 - 1)
// on the middle line.
QLinearGradient PeerGradient(TGradientKind Kind, const QRect &Area, TColor From, TColor To)
{
    const QColor from = ColorToQColor(From), to = ColorToQColor(To);
    // From's colour moved Part of the way to To's.
    const auto toward = [&](double Part) {
        return QColor::fromRgbF(from.redF() + Part * (to.redF() - from.redF()),
                                from.greenF() + Part * (to.greenF() - from.greenF()),
                                from.blueF() + Part * (to.blueF() - from.blueF()));
    };
    const double w = Area.width(), h = Area.height();
    const QPointF topLeft(Area.left() + 0.5, Area.top() + 0.5), bottomLeft(Area.left() + 0.5, Area.top() + h - 0.5);
    QLinearGradient gradient;
    if (Kind == gkDiagRightDown) {
        // From the bottom-left pixel's line to the top-right one's, w + h - 2 apart in x - y.
        const double count = std::floor((w + h) / 2) + 1, span = w + h - 2;
        gradient.setStart(bottomLeft);
        gradient.setFinalStop(bottomLeft + QPointF(span / 2, -span / 2));
        gradient.setColorAt(0, from);
        gradient.setColorAt(0.5, toward((span / 2) / count));
        gradient.setColorAt(1, from);
    } else {
        // Line i of constant x + y from the top-left pixel's; colour To would come at line Count.
        const double count = w + h - 1;
        gradient.setStart(topLeft);
        gradient.setFinalStop(topLeft + QPointF(count / 2, count / 2));
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
    }
    return gradient;
}

// The largest difference of one colour channel between two images in Area.
int LargestChannelDifference(const QImage &A, const QImage &B, const QRect &Area)
{
    int largest = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    return largest;
}

// The canvas takes a step's colour rounded down, Qt rounds and looks its colours up in a table of steps.
constexpr int SameGradientTolerance = 2;

// What the canvas may cost against its peer: a gradient no more than Qt's, a text drawn for the first time a
// tenth more.
constexpr double GradientGoal = 1.0;
constexpr double NewTextGoal = 1.1;

} // namespace

int main(int argc, char **argv)
{
    const int rounds = RoundsArgument(argc, argv, 15, "canvasbench");
    if (rounds == 0)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("font: %s\n", qPrintable(RegisterFormFont()));
    std::printf("rounds: %d (medians)\n", rounds);

    QImage canvasImage(400, 200, QImage::Format_ARGB32);
    canvasImage.fill(Qt::white);
    TCanvas canvas(&canvasImage);
    canvas.Font.SetColor(clBlack);
    QImage peerImage(400, 200, QImage::Format_ARGB32_Premultiplied);
    peerImage.fill(Qt::white);
    const QFont &font = canvas.Font.QtFont();

    // The same text again and again, as a repaint draws it, and a new text each time (of the same words).
    const QString text = Words380(0);
    const auto wrapped = [&](const QString &Text) {
        TRect r{0, 0, 300, 200};
        DrawTextW(canvas, Text, r, DT_WORDBREAK | DT_NOPREFIX);
    };
    const auto peerWrapped = [&](const QString &Text) {
        QPainter painter(&peerImage);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 300, 200), Qt::TextWordWrap, Text);
    };
    Compare(
        "drawtext_wordbreak_300x200", rounds, 200, [&] { wrapped(text); }, [&] { peerWrapped(text); });
    unsigned seed = 1;
    Compare(
        "drawtext_wordbreak_300x200_new_texts", rounds, 200, [&] { wrapped(Words380(seed++)); },
        [&] { peerWrapped(Words380(seed++)); }, NewTextGoal);

    // One colour per 45-degree line of pixels on the canvas; the peer fills the same picture with one linear gradient
    // across the same lines (Qt takes each pixel's colour at its centre). Both pictures are compared once:
    // a ratio against another picture would say nothing.
    const TColor from = RGB(0x20, 0x60, 0xC0), to = RGB(0xF0, 0xE0, 0x40);
    const QRect area(0, 0, 400, 100);
    for (const auto &[name, kind] : {std::pair{"gradient_diag_right_down_400x100", gkDiagRightDown},
                                     std::pair{"gradient_right_down_400x100", gkRightDown}}) {
        const QLinearGradient gradient = PeerGradient(kind, area, from, to);
        const auto canvasGradient = [&, kind = kind] {
            DrawGradient(canvas, {0, 0, area.width(), area.height()}, from, to, kind, false, 50);
        };
        const auto peerGradient = [&] {
            QPainter painter(&peerImage);
            painter.fillRect(area, gradient);
        };
        canvasGradient();
        peerGradient();
        const int difference = LargestChannelDifference(canvasImage, peerImage, area);
        std::printf("%s_largest_channel_difference: %d\n", name, difference);
        if (difference > SameGradientTolerance) {
            std::fprintf(stderr, "canvasbench: the peer of %s draws another picture\n", name);
            return 1;
        }
        Compare(name, rounds, 500, canvasGradient, peerGradient, GradientGoal);
    }

    // The captions of a ribbon's 40 tools, as a repaint draws them, and a new caption each time.
    canvas.SetBkMode(TRANSPARENT);
    int n = 0;
    const auto textOut = [&](const QString &Text) {
        canvas.TextOut(4 + n % 300, 4 + n % 180, Text);
        ++n;
    };
    const auto peerDrawText = [&](QPainter &Painter, const QString &Text) {
        Painter.drawText(QPoint(4 + n % 300, 4 + n % 180 + canvas.Font.Metrics().tmAscent), Text);
        ++n;
    };
    const auto peerTextOut = [&](const QString &Text) {
        QPainter painter(&peerImage);
        painter.setFont(font);
        painter.setPen(Qt::black);
        peerDrawText(painter, Text);
    };
    const auto caption = [&] { return QStringLiteral("Tool %1").arg(n % 40); };
    const auto newCaption = [&] { return QStringLiteral("Caption %1").arg(n); };
    Compare(
        "textout_caption", rounds, 2000, [&] { textOut(caption()); }, [&] { peerTextOut(caption()); });
    Compare(
        "textout_new_caption", rounds, 2000, [&] { textOut(newCaption()); }, [&] { peerTextOut(newCaption()); });
    // The same against one painter held open over all the calls, as a widget's paint event draws its texts.
    {
        QPainter held(&peerImage);
        held.setFont(font);
        held.setPen(Qt::black);
        Compare(
            "textout_caption_to_one_painter", rounds, 2000, [&] { textOut(caption()); },
            [&] { peerDrawText(held, caption()); });
        Compare(
            "textout_new_caption_to_one_painter", rounds, 2000, [&] { textOut(newCaption()); },
            [&] { peerDrawText(held, newCaption()); }, NewTextGoal);
    }
    return 0;
}
