// Finding the data folder: beside the program, else the installed share folder.
#include "VorplexDataFolder.h"

#include "zorUni_Lib_Program.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool HoldsData(const QString &Folder)
{
    const QDir Dir(Folder);
    return Dir.exists(QStringLiteral("Langs")) || Dir.exists(QStringLiteral("Docs")) ||
           !Dir.entryList({QStringLiteral("License*.txt")}, QDir::Files).isEmpty();
}
} // namespace

QString GetDataFolder()
{
    const QString Own = GetExeFolder();
    if (HoldsData(Own))
        return Own;
    const QString Installed = QDir::cleanPath(Own + QStringLiteral(VORPLEX_DATA_FROM_BIN)) + QLatin1Char('/');
    return QFileInfo(Installed).isDir() ? Installed : Own;
}
