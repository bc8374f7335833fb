#include "Graphics.h"
#include "VorplexMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorplex"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorplex"));
    RegisterFormFont();
    TfmMain fmMain;
    fmMain.show();
    return app.exec();
}
