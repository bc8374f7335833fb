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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double Ms(const std::function<void()> &Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs canvas and peer Rounds times each, taking turns after one untimed call of each (the glyph caches
// fill there), and prints both medians and the median of the rounds' ratios (a round's two figures saw the
// same load of the machine).
void Compare(const char *Name, int Rounds, int Calls, const std::function<void()> &Canvas,
             const std::function<void()> &Peer)
{
    Canvas();
    Peer();
    std::vector<double> canvas, peer, ratios;
    for (int r = 0; r < Rounds; ++r) {
        canvas.push_back(Ms([&] {
            for (int i = 0; i < Calls; ++i)
                Canvas();
        }));
        peer.push_back(Ms([&] {
            for (int i = 0; i < Calls; ++i)
                Peer();
        }));
        ratios.push_back(canvas.back() / std::max(peer.back(), 1e-9));
    }
    std::printf("%s_ms_per_%d: %.2f\n", Name, Calls, Median(canvas));
    std::printf("qpainter_%s_ms_per_%d: %.2f\n", Name, Calls, Median(peer));
    std::printf("%s_ratio: %.2f\n", Name, Median(ratios));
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
        [&] { peerWrapped(Words380(seed++)); });

    // One pen line per colour step on the canvas; the peer fills the same pixels along the same diagonal.
    const TColor from = RGB(0x20, 0x60, 0xC0), to = RGB(0xF0, 0xE0, 0x40);
    for (const auto &[name, kind] : {std::pair{"gradient_diag_right_down_400x100", gkDiagRightDown},
                                     std::pair{"gradient_right_down_400x100", gkRightDown}}) {
        Compare(
            name, rounds, 500,
            [&, kind = kind] {
                DrawGradient(canvas, {0, 0, 400, 100}, from, to, kind, false, 50);
            },
            [&] {
                QPainter painter(&peerImage);
                QLinearGradient gradient(0, 0, 400, 100);
                gradient.setColorAt(0, ColorToQColor(from));
                gradient.setColorAt(1, ColorToQColor(to));
                painter.fillRect(QRect(0, 0, 400, 100), gradient);
            });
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
            [&] { peerDrawText(held, newCaption()); });
    }
    return 0;
}
