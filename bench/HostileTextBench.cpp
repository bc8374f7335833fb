// Outside text read by the library: INI files and tool texts at and past their caps. Prints the time and the
// peak memory of each reading, so that both can be seen to grow with the input and not faster. A reading's peak
// is its own: freed memory goes back to the system and the process's high-water mark is reset before it, and
// the peak is printed with what it rose by from the memory in use when the reading began.
#include "ProcStatus.h"
#include "zorBar.h"
#include "zorWIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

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

template <typename Work>
void Measure(const char *What, qsizetype Bytes, Work &&Do)
{
    malloc_trim(0);
    const bool reset = ResetPeak();
    const long before = ProcStatusField("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    Do();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = ProcStatusField("VmHWM");
    if (!reset || before < 0 || peak < 0) {
        std::printf("%-52s %9.1f KB %10.1f ms  peak not measured (no resettable high-water mark)\n", What,
                    Bytes / 1024.0, ms);
        return;
    }
    std::printf("%-52s %9.1f KB %10.1f ms  peak %6.1f MB, +%6.1f MB over the %6.1f MB before\n", What, Bytes / 1024.0,
                ms, peak / 1024.0, (peak - before) / 1024.0, before / 1024.0);
}

void IniCase(const QTemporaryDir &Dir, const char *What, const QByteArray &Bytes)
{
    const QString Path = Dir.filePath(QStringLiteral("bench.ini"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size())
        return;
    File.close();
    Measure(What, Bytes.size(), [&] { TIniFileW(Path).ReadString(QStringLiteral("S"), QStringLiteral("K"), {}); });
}

void ToolTextCase(const char *What, const QByteArray &Text)
{
    TTools List(ItemClassOf<TTool>, 0, nullptr, nullptr, QByteArray());
    Measure(What, Text.size(), [&] {
        List.FData.FScanText = Text;
        List.FData.FScanPos = 1;
        List.DoLoadTools(
            ttfRyn, false, -1, 0, 0, 0, false, false, [&List] { return List.IsScanTextEnd(); },
            [&List](QByteArray &S) { List.ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
    });
    Measure("  written again", Text.size(), [&] { List.GetToolsString_ForSave(0, List.Count() - 1, -1); });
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
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    if (!Dir.isValid())
        return 1;
    IniCase(Dir, "INI: 512 KiB of line breaks", "[S]\r\nK=v\r\n" + QByteArray(1 << 19, '\n'));
    IniCase(Dir, "INI: 15 MiB of line breaks (past the line cap)", "[S]\r\nK=v\r\n" + QByteArray(15 << 20, '\n'));
    QByteArray Keys = "[S]\r\n";
    while (Keys.size() < (15 << 20))
        Keys += "Key" + QByteArray::number(Keys.size()) + "=some value\r\n";
    IniCase(Dir, "INI: 15 MiB of keys in one section", Keys + "K=v\r\n");
    ToolTextCase("Tool text: 1000 flat tools", Tools(1000, false));
    ToolTextCase("Tool text: 10000 flat tools (the cap)", Tools(MaxToolsInText, false));
    ToolTextCase("Tool text: 100000 flat tools (past the cap)", Tools(100000, false));
    ToolTextCase("Tool text: 10000 blocks nested ever deeper", Tools(MaxToolsInText, true));
    return 0;
}
