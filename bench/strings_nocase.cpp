// What the case-insensitive text routines cost per code unit beside Qt's own case-insensitive routines doing the
// same on the same texts (QString::compare and indexOf, QLatin1StringView::compare and indexOf, QString::count),
// whose answers must agree. The routines go through the case tables one code unit at a time and
// should stay within a few nanoseconds. Each figure is the best of the rounds, library and Qt taking turns.
//   strings_nocase [--rounds K]
#include "Figures.h"
#include "zorUni_LibArrStr.h"

#include <QLatin1StringView>

#include <cstdio>
#include <functional>

namespace {

constexpr int CallsPerRound = 2000;

struct TRoutine {
    const char *Name;
    const char *Peer;
    qsizetype UnitsPerCall;
    std::function<qsizetype()> Library;
    std::function<qsizetype()> Qt;
    // The library's answer as Qt gives it (a 1-based position 0 is Qt's -1).
    std::function<qsizetype(qsizetype)> AsQtAnswers = [](qsizetype Answer) { return Answer; };
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = RoundsArgument(argc, argv, 7, "strings_nocase");
    if (rounds == 0)
        return 2;
    QString text;
    while (text.size() < 4096)
        text += QStringLiteral("Der schnelle braune Fuchs springt über den faulen Hund; СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ БУЛОК. ");
    const QString upper = text.toUpper();
    const QByteArray ansi = text.toLatin1();
    const QByteArray ansiUpper = upper.toLatin1();
    const auto position = [](qsizetype Answer) { return Answer - 1; };

    const TRoutine routines[] = {
        {"EqualNoCaseW", "QString::compare", text.size(), [&] { return qsizetype(EqualNoCaseW(text, upper)); },
         [&] { return qsizetype(QString::compare(text, upper, Qt::CaseInsensitive) == 0); }},
        {"EqualNoCaseA", "QLatin1StringView::compare", ansi.size(),
         [&] { return qsizetype(EqualNoCaseA(ansi, ansiUpper)); },
         [&] {
             return qsizetype(QLatin1StringView(ansi).compare(QLatin1StringView(ansiUpper), Qt::CaseInsensitive) == 0);
         }},
        {"PosInRangeW_no_case", "QString::indexOf", upper.size(),
         [&] { return qsizetype(PosInRangeW(QStringLiteral("xyz"), upper, 1, Integer(upper.size()), false)); },
         [&] { return upper.indexOf(QStringLiteral("xyz"), 0, Qt::CaseInsensitive); }, position},
        {"PosNoCaseFromA", "QLatin1StringView::indexOf", ansiUpper.size(),
         [&] { return qsizetype(PosNoCaseFromA("xyz", ansiUpper, 1)); },
         [&] { return QLatin1StringView(ansiUpper).indexOf(QLatin1StringView("xyz"), 0, Qt::CaseInsensitive); },
         position},
        {"CountNoCaseW", "QString::count", upper.size(),
         [&] { return qsizetype(CountNoCaseW(QStringLiteral("fuchs"), upper)); },
         [&] { return upper.count(QStringLiteral("fuchs"), Qt::CaseInsensitive); }},
    };
    std::printf("rounds: %d of %d calls (best)\n", rounds, CallsPerRound);
    for (const TRoutine &r : routines) {
        // The first calls build the tables, outside the measuring.
        const qsizetype answer = r.AsQtAnswers(r.Library()), qtAnswer = r.Qt();
        if (answer != qtAnswer) {
            std::fprintf(stderr, "strings_nocase: %s answers %lld, %s %lld\n", r.Name, static_cast<long long>(answer),
                         r.Peer, static_cast<long long>(qtAnswer));
            return 1;
        }
        volatile qsizetype sink = 0;
        const auto calls = [&](const std::function<qsizetype()> &Call) {
            return [&] {
                for (int i = 0; i < CallsPerRound; ++i)
                    sink = sink + Call();
            };
        };
        const TBestOfTurns best = BestOfTurns(rounds, calls(r.Library), calls(r.Qt));
        const double units = double(CallsPerRound) * double(r.UnitsPerCall);
        std::printf("%s_ns_per_unit: %.2f\nqt_%s_ns_per_unit: %.2f (%s)\n", r.Name, best.Library * 1e6 / units, r.Name,
                    best.Peer * 1e6 / units, r.Peer);
        PrintRatio(r.Name, best.Ratio());
    }
    return 0;
}
