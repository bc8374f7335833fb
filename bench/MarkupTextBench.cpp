// Long mark-up texts, as a language file can hold them, measured in the form font: with word wrap in a
// narrow rectangle (many lines) and as one long word on one line. Prints the time of each measuring, so
// that it can be seen to grow with the text and not faster.
#include "zorColorText.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>

namespace {

void Measure(const char *What, const QString &Text, bool WordWrap, Integer Width)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    TRect r{0, 0, Width, 100000000};
    const auto start = std::chrono::steady_clock::now();
    CalcColorTextRect(Text, canvas, WordWrap, r);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s, %lld KiB (ms): %.1f\n", What, static_cast<long long>(Text.size() / 1024), ms);
}

QString Words(qsizetype Size)
{
    QString text;
    for (int i = 0; text.size() < Size; ++i)
        text += i % 5 == 0 ? QStringLiteral("[fB;bold] ") : QStringLiteral("plain words ");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterFormFont();
    for (const qsizetype size : {16 << 10, 64 << 10, 256 << 10}) {
        Measure("mark-up wrapped in 300 pixels", Words(size), true, 300);
        Measure("one word on one line", QString(size, u'x'), false, 1000000000);
        Measure("one word wrapped in 300 pixels", QString(size, u'x'), true, 300);
    }
    return 0;
}
