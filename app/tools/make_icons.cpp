// Writes the program's icon as an icon theme lays it out: OUT/scalable/apps/vorplex.svg and
// OUT/<N>x<N>/apps/vorplex.png for each size.
#include "VorplexIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Exactly one argument, the output folder, is taken; anything else prints the usage and ends
    // with 2, apart from the 1 of a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
        return 2;
    }
    // Set before the application is made, so the icons render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QString Out = QFile::decodeName(argv[1]);
    QFile Svg(Out + QStringLiteral("/scalable/apps/vorplex.svg"));
    if (!QDir().mkpath(Out + QStringLiteral("/scalable/apps")) ||
        !Svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || Svg.write(VorplexIconSvg()) < 0)
        return 1;
    // The first folder or file that fails ends the run with 1 and leaves the files already written
    // in place.
    for (const int Size : VorplexIconSizes) {
        const QString Folder = QStringLiteral("%1/%2x%2/apps").arg(Out).arg(Size);
        if (!QDir().mkpath(Folder) || !VorplexIconImage(Size).save(Folder + QStringLiteral("/vorplex.png")))
            return 1;
    }
    return 0;
}
