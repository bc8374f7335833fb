// Starts the application and its main window, and ends on a request to end.
#include "Graphics.h"
#include "VclApplication.h"
#include "VorplexIcon.h"
#include "VorplexMain.h"
#include "VorplexStyle.h"
#include "zorHintApp.h"

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QApplication::setStyle(new TVorplexStyle);
    QApplication::setApplicationName(QStringLiteral("Vorplex"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorplex"));
    QApplication::setWindowIcon(VorplexIcon());
    RegisterFormFont();
    InstallHintHandler();
    TfmMain::InitHintFont();
    TfmMain fmMain;
    fmMain.show();
    CloseOnTerminateRequest(&fmMain); // a logout or kill is a normal close: the settings are saved
    const int code = app.exec();
    UninstallHintHandler();
    return code;
}
