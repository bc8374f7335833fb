// Long mark-up texts, as a language file can hold them, measured in the form font: with word wrap in a narrow
// rectangle (many lines) and as one long word on one line. Each is held against Qt measuring the same visible text
// in the same fonts: QTextLayout breaking it into lines of the same width (the bold pieces bold, a word longer than
// a line broken anywhere, as the mark-up breaks it) and QFontMetrics the word on one line, whose width must come
// out the same. Each figure is the best of the rounds, library and Qt taking turns; the times grow with the text
// and not faster.
//   MarkupTextBench [--rounds K]
#include "Figures.h"
#include "zorColorText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextLayout>

#include <cstdio>
#include <string>

namespace {

// The mark-up and what it shows: its visible text and the bold pieces in it.
struct TMarkup {
    QString Markup;
    QString Visible;
    QList<QTextLayout::FormatRange> Bold;
};

TMarkup Words(qsizetype Size, const QFont &BoldFont)
{
    TMarkup m;
    QTextCharFormat bold;
    bold.setFont(BoldFont);
    for (int i = 0; m.Markup.size() < Size; ++i)
        if (i % 5 == 0) {
            m.Markup += QStringLiteral("[fB;bold] ");
            m.Bold.append({int(m.Visible.size()), 4, bold});
            m.Visible += QStringLiteral("bold ");
        } else {
            m.Markup += QStringLiteral("plain words ");
            m.Visible += QStringLiteral("plain words ");
        }
    return m;
}

// Qt's lines of the text in Width pixels; their count, so that the layout is not left out.
int QtLines(const QString &Text, const QFont &Font, const QList<QTextLayout::FormatRange> &Formats, qreal Width)
{
    QTextLayout layout(Text, Font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(Formats);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines)
        line.setLineWidth(Width);
    layout.endLayout();
    return lines;
}

// The library's rectangle for the text from (0, 0) within Width pixels.
TRect Measured(const QString &Text, bool WordWrap, Integer Width)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    TRect r{0, 0, Width, 100000000};
    CalcColorTextRect(Text, canvas, WordWrap, r);
    return r;
}

void Print(const std::string &Name, const char *Peer, const TBestOfTurns &Best, double Goal = 0)
{
    std::printf("%s_ms: %.2f\n%s_%s_ms: %.2f\n", Name.c_str(), Best.Library, Peer, Name.c_str(), Best.Peer);
    PrintRatio(Name, Best.Ratio(), Goal);
}

// A word on one line may cost a tenth more than Qt's measuring of it.
constexpr double OneLineGoal = 1.1;

} // namespace

int main(int argc, char **argv)
{
    const int rounds = RoundsArgument(argc, argv, 5, "MarkupTextBench");
    if (rounds == 0)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("font: %s\nrounds: %d (best)\n", qPrintable(RegisterFormFont()), rounds);
    TFont regular, bold;
    bold.SetStyle({fsBold});
    volatile int sink = 0;
    for (const qsizetype size : {16 << 10, 64 << 10, 256 << 10}) {
        const std::string kib = "_" + std::to_string(size >> 10) + "KiB";
        const TMarkup markup = Words(size, bold.QtFont());
        Print("markup_wrapped_300px" + kib, "qtextlayout",
              BestOfTurns(
                  rounds, [&] { sink = sink + Measured(markup.Markup, true, 300).Bottom; },
                  [&] { sink = sink + QtLines(markup.Visible, regular.QtFont(), markup.Bold, 300); }));

        const QString word(size, u'x');
        const Integer width = Measured(word, false, 1000000000).Right;
        const int qtWidth = QFontMetrics(regular.QtFont()).horizontalAdvance(word);
        if (width != qtWidth) {
            std::fprintf(stderr, "MarkupTextBench: the word measures %d, Qt measures %d\n", width, qtWidth);
            return 1;
        }
        Print("word_one_line" + kib, "qfontmetrics",
              BestOfTurns(
                  rounds, [&] { sink = sink + Measured(word, false, 1000000000).Right; },
                  [&] { sink = sink + QFontMetrics(regular.QtFont()).horizontalAdvance(word); }),
              OneLineGoal);

        Print("word_wrapped_300px" + kib, "qtextlayout",
              BestOfTurns(
                  rounds, [&] { sink = sink + Measured(word, true, 300).Bottom; },
                  [&] { sink = sink + QtLines(word, regular.QtFont(), {}, 300); }));
    }
    return 0;
}
