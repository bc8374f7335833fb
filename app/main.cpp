#include "Graphics.h"
#include "VorplexMain.h"
#include "zorHintApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorplex"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorplex"));
    RegisterFormFont();
    InstallHintHandler();
    TfmMain::InitHintFont();
    TfmMain fmMain;
    fmMain.show();
    const int code = app.exec();
    UninstallHintHandler();
    return code;
}
