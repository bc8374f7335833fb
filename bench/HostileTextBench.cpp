// Outside text read by the library: INI files and tool texts at and past their caps. Prints the time and the
// peak memory of each reading, so that both can be seen to grow with the input and not faster, beside a plain
// reading of the same bytes: the file read whole and its lines walked to the key, the tool text split into its
// records' fields and joined again. A reading's peak is its own: freed memory goes back to the system and the
// process's high-water mark is reset before it, and the peak is printed with what it rose by from the memory in
// use when the reading began. The times are the best of the rounds, library and plain reading taking turns.
//   HostileTextBench [--rounds K]
#include "Figures.h"
#include "ProcStatus.h"
#include "zorBar.h"
#include "zorWIni.h"

#include <QCoreApplication>
#include <QByteArrayView>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Sets the high-water mark of the process's memory back to what it uses now; false where the system cannot.
bool ResetPeak()
{
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// The library's work once for its peak memory, then its best time beside the plain reading's, and their ratio.
void Measure(const char *What, qsizetype Bytes, int Rounds, const std::function<void()> &Do,
             const std::function<void()> &Plain)
{
    malloc_trim(0);
    const bool reset = ResetPeak();
    const long before = ProcStatusField("VmRSS");
    Do();
    const long peak = ProcStatusField("VmHWM");
    const TBestOfTurns best = BestOfTurns(Rounds, Do, Plain);
    if (!reset || before < 0 || peak < 0)
        std::printf("%-52s %9.1f KB %10.1f ms  peak not measured (no resettable high-water mark)\n", What,
                    Bytes / 1024.0, best.Library);
    else
        std::printf("%-52s %9.1f KB %10.1f ms  peak %6.1f MB, +%6.1f MB over the %6.1f MB before\n", What,
                    Bytes / 1024.0, best.Library, peak / 1024.0, (peak - before) / 1024.0, before / 1024.0);
    std::printf("%-52s %9s    %10.1f ms  ratio %.2f\n", "  plain", "", best.Peer, best.Ratio());
}

// The lines of Text, without their CR LF or LF.
template <typename Line>
void ForEachLine(QByteArrayView Text, Line &&Take)
{
    while (!Text.isEmpty()) {
        const qsizetype end = Text.indexOf('\n');
        QByteArrayView line = Text.first(end < 0 ? Text.size() : end);
        if (line.endsWith('\r'))
            line.chop(1);
        Take(line);
        Text = end < 0 ? QByteArrayView() : Text.sliced(end + 1);
    }
}

// The plain reading of an INI file: read whole, its lines walked to the key in the section.
QString PlainIniValue(const QString &Path, QByteArrayView Section, QByteArrayView Key)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Bytes = File.readAll();
    bool InSection = false;
    QString Value;
    ForEachLine(Bytes, [&](QByteArrayView Line) {
        if (Line.startsWith('['))
            InSection =
                Line.size() == Section.size() + 2 && Line.sliced(1, Section.size()) == Section && Line.endsWith(']');
        else if (InSection && Value.isEmpty() && Line.startsWith(Key) && Line.sliced(Key.size()).startsWith('='))
            Value = QString::fromUtf8(Line.sliced(Key.size() + 1));
    });
    return Value;
}

// The plain reading of a tool text: each "Tool=" line starts a record of the fields that follow it, their names
// left in the text and their values decoded.
using TPlainTool = std::vector<std::pair<QByteArrayView, QString>>;
std::vector<TPlainTool> PlainTools(const QByteArray &Text)
{
    std::vector<TPlainTool> Tools;
    ForEachLine(Text, [&](QByteArrayView Line) {
        const qsizetype Equals = Line.indexOf('=');
        if (Equals < 0)
            return;
        const QByteArrayView Key = Line.first(Equals);
        if (Key == "Tool" || Tools.empty())
            Tools.emplace_back();
        Tools.back().emplace_back(Key, QString::fromUtf8(Line.sliced(Equals + 1)));
    });
    return Tools;
}

QByteArray PlainToolsText(const std::vector<TPlainTool> &Tools)
{
    QByteArray Text;
    for (const TPlainTool &Tool : Tools) {
        for (const auto &[Key, Value] : Tool) {
            Text += Key;
            Text += '=';
            Text += Value.toUtf8();
            Text += "\r\n";
        }
        Text += "\r\n";
    }
    return Text;
}

void IniCase(const QTemporaryDir &Dir, int Rounds, const char *What, const QByteArray &Bytes)
{
    const QString Path = Dir.filePath(QStringLiteral("bench.ini"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size())
        return;
    File.close();
    volatile qsizetype Sink = 0;
    Measure(
        What, Bytes.size(), Rounds,
        [&] { Sink = Sink + TIniFileW(Path).ReadString(QStringLiteral("S"), QStringLiteral("K"), {}).size(); },
        [&] { Sink = Sink + PlainIniValue(Path, "S", "K").size(); });
}

void ToolTextCase(int Rounds, const char *What, const QByteArray &Text)
{
    // A list of its own for each reading, made and freed outside the timing.
    std::vector<std::unique_ptr<TTools>> Lists;
    for (int I = 0; I <= Rounds; ++I)
        Lists.push_back(std::make_unique<TTools>(ItemClassOf<TTool>, 0, nullptr, nullptr, QByteArray()));
    size_t Next = 0;
    volatile qsizetype Sink = 0;
    Measure(
        What, Text.size(), Rounds,
        [&] {
            TTools &List = *Lists[Next++];
            List.FData.FScanText = Text;
            List.FData.FScanPos = 1;
            List.DoLoadTools(
                ttfRyn, false, -1, 0, 0, 0, false, false, [&List] { return List.IsScanTextEnd(); },
                [&List](QByteArray &S) { List.ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
        },
        [&] { Sink = Sink + PlainTools(Text).size(); });
    TTools &List = *Lists.front();
    const std::vector<TPlainTool> Plain = PlainTools(Text);
    Measure(
        "  written again", Text.size(), Rounds,
        [&] { Sink = Sink + List.GetToolsString_ForSave(0, List.Count() - 1, -1).size(); },
        [&] { Sink = Sink + PlainToolsText(Plain).size(); });
}

QByteArray Tools(int Count, bool Nested)
{
    QByteArray Text;
    for (int I = 0; I < Count; ++I)
        Text += "Tool=" + QByteArray::number(Nested ? I : 0) + ",Button,t" + QByteArray::number(I) +
                "\r\nCaption=Tool " + QByteArray::number(I) + "\r\nCommand=/usr/bin/true\r\n\r\n";
    return Text;
}

} // namespace

int main(int argc, char **argv)
{
    const int Rounds = RoundsArgument(argc, argv, 3, "HostileTextBench");
    if (Rounds == 0)
        return 2;
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    if (!Dir.isValid())
        return 1;
    std::printf("rounds: %d (best times)\n", Rounds);
    IniCase(Dir, Rounds, "INI: 512 KiB of line breaks", "[S]\r\nK=v\r\n" + QByteArray(1 << 19, '\n'));
    IniCase(Dir, Rounds, "INI: 15 MiB of line breaks (past the line cap)",
            "[S]\r\nK=v\r\n" + QByteArray(15 << 20, '\n'));
    QByteArray Keys = "[S]\r\n";
    while (Keys.size() < (15 << 20))
        Keys += "Key" + QByteArray::number(Keys.size()) + "=some value\r\n";
    IniCase(Dir, Rounds, "INI: 15 MiB of keys in one section", Keys + "K=v\r\n");
    ToolTextCase(Rounds, "Tool text: 1000 flat tools", Tools(1000, false));
    ToolTextCase(Rounds, "Tool text: 10000 flat tools (the cap)", Tools(MaxToolsInText, false));
    ToolTextCase(Rounds, "Tool text: 100000 flat tools (past the cap)", Tools(100000, false));
    ToolTextCase(Rounds, "Tool text: 10000 blocks nested ever deeper", Tools(MaxToolsInText, true));
    return 0;
}
