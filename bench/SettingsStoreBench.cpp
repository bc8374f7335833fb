// What the settings store costs beside the plain work it stands on, for files from 1 KB to the largest it takes:
// one value written (read, change, durable replacement) against a plain read, rewrite, fsync and rename of a copy
// of the same file, and a read of a file that another process changed against reading that file and splitting it
// into lines. Also what start-up costs: about twenty settings read one by one.
#include "SettingsStore.h"
#include "WinRegistry.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each figure is the best of Passes passes, each of at least MinRuns runs, and of more while they take less than
// RunTime in all, so that the short ones get enough tries past the machine's other work.
constexpr int Passes = 3;
constexpr int MinRuns = 7;
constexpr int MaxRuns = 400;
constexpr std::chrono::milliseconds RunTime(300);
constexpr double Goal = 3.0; // the store at most this many times its peer

const QString Key = "Software\\Zorvane\\Vorplex";
const QStringList RunNames = {"PauseBefore", "Time", "Priority", "ClassPriority", "Rhythm", "Threads"};

// Work that is timed, after a preparation that is not.
struct Timed {
    std::function<void()> Work;
    std::function<void()> Prepare = [] {};
};

// The shortest run of the store's work and of its peer's, in milliseconds. Their runs take turns, so that both
// meet the same load of the machine.
std::pair<double, double> BestOf(const Timed &store, const Timed &peer)
{
    double best[2] = {1e300, 1e300};
    const auto begin = Clock::now();
    for (int run = 0; run < MaxRuns && (run < MinRuns || Clock::now() - begin < RunTime); ++run) {
        int k = 0;
        for (const Timed *timed : {&store, &peer}) {
            timed->Prepare();
            const auto start = Clock::now();
            timed->Work();
            best[k] = std::min(best[k], std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++k;
        }
    }
    return {best[0], best[1]};
}

QByteArray PlainRead(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        std::abort();
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got <= 0)
            std::abort();
        done += got;
    }
    ::close(fd);
    return bytes;
}

// A temporary file beside the file, written whole and renamed over it; durable when asked, as a write of the store is.
void PlainReplace(const QByteArray &path, const QByteArray &bytes, bool durable)
{
    const QByteArray temporary = path + ".plain";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) ||
        (durable && ::fsync(fd) != 0) || ::close(fd) != 0 || ::rename(temporary.constData(), path.constData()) != 0)
        std::abort();
    if (!durable)
        return;
    const int folder = ::open(path.left(path.lastIndexOf('/')).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0)
        std::abort();
    ::close(folder);
}

// Templates of the six run settings and a window position each, until the file has about size bytes. The positions
// grow with the file, so that the largest file holds no more keys and values than a store may.
QByteArray StoreText(qint64 size)
{
    QByteArray place;
    while (place.isEmpty() || place.size() < size / 8000)
        place += "1920x1080,100,100,640,480,0;";
    QByteArray text;
    const QByteArray keyPath = "Software\\\\Zorvane\\\\Vorplex";
    for (const QString &name : RunNames)
        text += "int \"" + keyPath + "\" \"" + name.toUtf8() + "\" 1\n";
    for (int t = 0; text.size() < size; ++t) {
        const QByteArray path = keyPath + "\\\\Templates\\\\Template " + QByteArray::number(t);
        QByteArray templ;
        for (const QString &name : RunNames)
            templ += "int \"" + path + "\" \"" + name.toUtf8() + "\" " + QByteArray::number(t % 1000) + "\n";
        templ += "str \"" + path + "\" \"Place\" \"1:" + place + "\"\n";
        if (t > 0 && text.size() + templ.size() > size)
            break;
        text += templ;
    }
    return text;
}

QString SizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QString::number(double(bytes) / (1024 * 1024), 'f', 1) + " MB"
                                : QString::number(double(bytes) / 1024, 'f', 1) + " KB";
}

} // namespace

int main()
{
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    SettingsStore store = SettingsStore::CurrentUser();
    const QByteArray file = QFile::encodeName(store.FilePath());
    const QByteArray copy = QFile::encodeName(configHome.path()) + "/vorplex/copy.txt";

    std::printf(
        "settings store against its peer, best of %d passes of %d or more runs each, ms (goal: ratio <= %.0f)\n",
        Passes, MinRuns, Goal);
    std::printf("  write: one value written | peer: read, rewrite, fsync and rename of a copy, fsync of its folder\n");
    std::printf("  read changed: one value read after a plain rewrite changed it | peer: read and split into lines\n");
    const qint64 sizes[] = {1024,        16 * 1024,       256 * 1024,
                            1024 * 1024, 4 * 1024 * 1024, SettingsStore::MaxFileSize - 4096};
    constexpr int SizeCount = int(std::size(sizes));
    // The best write, its peer, the best read of a changed file and its peer, for each size.
    std::array<std::array<double, 4>, SizeCount> best;
    for (auto &figures : best)
        figures.fill(1e300);
    qint64 fileSizes[SizeCount] = {};
    qsizetype lineCounts[SizeCount] = {};
    // The passes go over all sizes in turn, so that a stretch of heavy load elsewhere spoils one pass at most.
    for (int pass = 0; pass < Passes; ++pass) {
        for (int s = 0; s < SizeCount; ++s) {
            QFile::remove(QString::fromUtf8(file));
            if (store.WriteInteger(Key, "Setup", 0) != ERROR_SUCCESS)
                return 1;
            PlainReplace(file, StoreText(sizes[s]), false);
            if (store.WriteInteger(Key, "Setup", 1) != ERROR_SUCCESS) // in the store's own form from here on
                return 1;
            const QByteArray bytes = PlainRead(file);
            PlainReplace(copy, bytes, false);
            fileSizes[s] = bytes.size();

            int round = 100; // no value of the file holds it, so that each write changes the file
            const Timed storeWrite{[&] {
                if (store.WriteInteger(Key, "Time", ++round) != ERROR_SUCCESS)
                    std::abort();
            }};
            const Timed plainWrite{[&] {
                QByteArray plain = PlainRead(copy);
                plain[plain.size() - 2] = char('0' + round % 10);
                PlainReplace(copy, plain, true);
            }};
            const auto [write, peerWrite] = BestOf(storeWrite, plainWrite);

            // The main key's "Rhythm" is changed before each read, as another process would change it.
            const QByteArray rhythm = "\"Software\\\\Zorvane\\\\Vorplex\" \"Rhythm\" ";
            int changed = 0;
            const Timed storeRead{[&] {
                                      const auto value = store.ReadValue(Key, "Rhythm");
                                      if (!value || value->Number != changed)
                                          std::abort();
                                  },
                                  [&] {
                                      QByteArray plain = PlainRead(file);
                                      char &digit = plain[plain.indexOf(rhythm) + rhythm.size()];
                                      changed = (digit - '0' + 1) % 10;
                                      digit = char('0' + changed);
                                      PlainReplace(file, plain, false);
                                  }};
            const Timed plainRead{[&] { lineCounts[s] = PlainRead(copy).split('\n').size() - 1; }};
            const auto [readChanged, peerRead] = BestOf(storeRead, plainRead);
            const double figures[4] = {write, peerWrite, readChanged, peerRead};
            for (int f = 0; f < 4; ++f)
                best[s][f] = std::min(best[s][f], figures[f]);
        }
    }
    std::printf("%9s %8s %9s %9s %6s %5s %13s %9s %6s %5s\n", "file", "lines", "write", "peer", "ratio", "goal",
                "read changed", "peer", "ratio", "goal");
    for (int s = 0; s < SizeCount; ++s) {
        const auto &[write, peerWrite, readChanged, peerRead] = best[s];
        std::printf("%9s %8lld %9.3f %9.3f %6.2f %5.0f %13.3f %9.3f %6.2f %5.0f\n", qPrintable(SizeText(fileSizes[s])),
                    qlonglong(lineCounts[s]), write, peerWrite, write / peerWrite, Goal, readChanged, peerRead,
                    readChanged / peerRead, Goal);
    }

    // Start-up reads about twenty settings one by one, each from the file afresh, from a file of realistic size.
    QFile::remove(QString::fromUtf8(file));
    PlainReplace(file, StoreText(17 * 1024), false);
    if (store.WriteInteger(Key, "Setup", 2) != ERROR_SUCCESS)
        return 1;
    const Timed startUpReads{[&] {
        for (int i = 0; i < 20; ++i)
            store.ReadValue(Key, RunNames[i % RunNames.size()]);
        store.SubKeyNames(Key + "\\Templates");
    }};
    const Timed plainReads{[&] {
        for (int i = 0; i < 21; ++i)
            PlainRead(file).split('\n');
    }};
    const auto [startUp, peerStartUp] = BestOf(startUpReads, plainReads);
    std::printf("start-up reads (20 values and the template list, %s): %.3f ms, peer (21 reads and splits): %.3f ms, "
                "ratio %.2f\n",
                qPrintable(SizeText(QFile(QString::fromUtf8(file)).size())), startUp, peerStartUp,
                startUp / peerStartUp);
    return 0;
}
