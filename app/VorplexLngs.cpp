// The built-in English rows and the formatting of numbered messages.
#include "VorplexLngs.h"

#include <exception>

namespace {

// A built-in row: its number, the English text from a Latin-1 literal, and an empty NewText, so
// GetMes shows the English until a translation is set.
TMesString Mes(Integer Num, const char *Text) { return {Num, QString::fromLatin1(Text), QString()}; }

// An index that no text uses: it keeps its place so that the others keep theirs.
TMesString Reserved() { return {0, QString(), QString()}; }

} // namespace

// Callers pass an index from 0 to 98, not a number, so rows must keep their places. Numbers rise
// along the table, which the language-file reader needs, since it searches only past the row it
// set last. Reserved rows carry 0, which no file line can reach, since a line's number must be
// above 0.
std::array<TMesString, 99> MesTable = {
    /* 0 */ Mes(1, "Ok"),
    /* 1 */ Mes(2, "Cancel"),
    /* 2 */ Mes(50, "Run CPU Stressing!"),
    /* 3 */ Mes(51, "Stop"),
    /* 4 */ Mes(100, "%s - Emulator of CPU load"),
    /* 5 */ Mes(101, "CPU STRESSING!!!"),
    /* 6 */ Mes(102, "About to start stressing ..."),
    /* 7 */ Mes(103, "CPU now: %s"),
    /* 8 */ Mes(104, "CPU avg: %s"),
    /* 9 */ Mes(105, "Threads prepared: %s"),
    /* 10 */ Mes(106, "Threads started: %s"),
    /* 11 */ Mes(107, "Threads left stop: %s"),
    /* 12 */ Mes(120, "Too many threads!\rCreated: %d."),
    /* 13 */ Mes(121, "Fulfilled threads: %s"),
    /* 14 */ Mes(122, "threads"),
    /* 15 */ Mes(150, "Stress time:"),
    /* 16 */ Mes(151, "Stress threads priorities:"),
    /* 17 */ Mes(152, "To pin the window"),
    /* 18 */ Mes(153, "Pause before starting stressing:"),
    /* 19 */ Mes(154, "seconds"),
    /* 20 */ Mes(155, "Stress style:"),
    /* 21 */ Mes(156, "To start one more copy of the program (with the current settings) ([fB;F5])"),
    /* 22 */ Mes(157, "Stress threads count:"),
    /* 23 */ Mes(158, "Base program priority:"),
    /* 24 */ Mes(159, "Duration of CPU stress in seconds"),
    /* 25 */ Mes(160, "Relative priority of the CPU stress threads"),
    /* 26 */ Mes(161, "1 - Work only when the system idles"),
    /* 27 */ Mes(162, "2 - Lowest"),
    /* 28 */ Mes(163, "3 - Below normal"),
    /* 29 */ Mes(164, "4 - Normal"),
    /* 30 */ Mes(165, "5 - Above normal"),
    /* 31 */ Mes(166, "6 - HIGH"),
    /* 32 */ Mes(167, "7 - TIME CRITICAL !!! Attention! Maybe hard to stop !!!"),
    /* 33 */ Mes(168, "6 - HIGH"),
    /* 34 */ Mes(169, "7 - REAL TIME !!! ATTENTION! Very hard to stop !!!"),
    /* 35 */ Mes(170, "Delay before starting CPU stressing (seconds)"),
    /* 36 */ Mes(171, "CPU stressing progress"),
    /* 37 */ Mes(172, "Style / rhythm of CPU stressing"),
    /* 38 */ Mes(173, "1 - Monotonous constant CPU loading"),
    /* 39 */ Mes(174, "2 - Slightly broken rhythm"),
    /* 40 */ Mes(175, "3 - Quite broken rhythm"),
    /* 41 */ Mes(176, "4 - Rhythm \"Roller Coaster\""),
    /* 42 */ Mes(177, "5 - Rhythm \"Comb\""),
    /* 43 */ Mes(178, "6 - Rhythm \"Long Comb\""),
    /* 44 */ Mes(179, "7 - Rhythm \"Down-Up\""),
    /* 45 */ Mes(180, "Parallel stress threads count"),
    /* 46 */ Mes(181, "Base priority of all stress threads of the program.\rIncreases or lowers CPU loading."),
    /* 47 */ Mes(190, "&File"),
    /* 48 */ Mes(191, "&Run CPU Stressing!        "),
    /* 49 */ Mes(192, "&Check for updates"),
    /* 50 */ Mes(193, "&Exit"),
    /* 51 */ Reserved(),
    /* 52 */ Reserved(),
    /* 53 */ Reserved(),
    /* 54 */ Mes(197, "&Settings"),
    /* 55 */ Mes(198, "&Save the stress template ..."),
    /* 56 */ Mes(199, "&Restore default settings"),
    /* 57 */ Mes(200, "&Stress templates"),
    /* 58 */ Mes(202, "&Language"),
    /* 59 */ Mes(203, "&Help"),
    /* 60 */ Mes(204, "&Help Index"),
    /* 61 */ Mes(205, "&About"),
    /* 62 */ Mes(206, "&License"),
    /* 63 */ Mes(207, "Ca&utions!"),
    /* 64 */ Reserved(),
    /* 65 */ Mes(209, "&Compact window during stressing"),
    /* 66 */ Mes(210, "&Automatically pin the window during stressing"),
    /* 67 */ Mes(211, "&Delete template ..."),
    /* 68 */ Mes(212, "(empty list)"),
    /* 69 */ Mes(213, "Select or enter a template name:"),
    /* 70 */ Mes(214, "Choose a template to remove:"),
    /* 71 */ Mes(300, "CPU loading chart"),
    /* 72 */ Reserved(),
    /* 73 */ Mes(302, "[fB;Too many threads!] The number will be limited to [fB;%s]."),
    /* 74 */ Mes(303, "[fB;Enter] - Run Stressing\r[fB;Esc] - Stop Stressing"),
    /* 75 */ Reserved(),
    /* 76 */ Mes(305, "Esc - Stop Stressing"),
    /* 77 */ Mes(306, "Emergency closing"),
    /* 78 */ Mes(500, "About"),
    /* 79 */ Mes(501, "build"),
    // Five reserved rows a line keep their numbers readable.
    // clang-format off
    /* 80 */ Reserved(), Reserved(), Reserved(), Reserved(), Reserved(),
    /* 85 */ Reserved(), Reserved(), Reserved(), Reserved(), Reserved(),
    /* 90 */ Reserved(), Reserved(), Reserved(), Reserved(), Reserved(),
    // clang-format on
    /* 95 */ Mes(700, "%s License"),
    /* 96 */ Mes(800, "Save error!"),
    // Texts added to the numbered ones from 900 on, after every older number: the help's messages.
    /* 97 */ Mes(900, "Cannot open file \"%s\". No application on this desktop shows such a file."),
    /* 98 */ Mes(901, "Cannot open file \"%s\". No such file or directory"),
};

// GetMes(78) reads index 78, the row numbered 500, and gives "About" or its translation.
QString GetMes(Integer Index)
{
    // at() throws std::out_of_range for an index outside 0 to 98 rather than reading past the
    // table.
    const TMesString &Row = MesTable.at(size_t(Index));
    // An empty NewText, whether after ResetMesTexts or for a row the language file skipped, falls
    // back to the English text.
    return Row.NewText.isEmpty() ? Row.Text : Row.NewText;
}

// Args fill whichever text GetMes returns, the translation or the English.
QString FormatMes(Integer Index, const QVariantList &Args)
{
    const QString Current = GetMes(Index);
    try {
        return Format(Current, Args);
    } catch (const std::exception &) {
        // Any std::exception from Format shows the row's number instead, so index 95 gives "#700.
        // !Bad format string!" and the faulty text can be found; the unchecked [] is reached only
        // after GetMes's at() has accepted Index.
        return QStringLiteral("#%1. !Bad format string!").arg(MesTable[size_t(Index)].Num);
    }
}

void ResetMesTexts()
{
    // Clears every translation so all rows show English; LoadLangFile calls it before reading a
    // new file, so rows the new file lacks do not keep the previous language's text.
    for (TMesString &Row : MesTable)
        Row.NewText.clear();
}
