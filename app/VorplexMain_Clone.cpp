// Main window: starting a clone with this window's settings, and reading a clone's command line back.
#include "VorplexMain.h"

#include "WinError.h"
#include "WinShell.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Program.h"
#include "zorUtilsLib_Geometry.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>

QStringList TfmMain::CommandLineParams() { return QCoreApplication::arguments().mid(1); }

void TfmMain::sbCloneClick()
{
    // A failure to start is not reported.
    StartClone(GetExePath());
}

DWORD TfmMain::StartClone(const QString &Program) const
{
    if (Program.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    // An argument vector, so no folder name or character in it is ever read as a command.
    return ShellStartProgram(QStringList{Program} + BuildCloneParams(), QString());
}

TPoint TfmMain::ClonePosition() const
{
    // Beside a 48 x 1 anchor below the window's top-left corner, inside the work area of the anchor's monitor.
    const TWindowBounds Frame = WindowBounds();
    const TRect Anchor = Rect(Frame.Left, Frame.Top + 48, Frame.Left + 48, Frame.Top + 49);
    return CalcPopupPos(TSize{Frame.Width, Frame.Height}, Anchor, true, true, true, false, 0, 0);
}

QStringList TfmMain::BuildCloneParams() const
{
    TRunSettings P = RunSettingsFromControls();
    const TPoint At = ClonePosition();
    P.X = At.X;
    P.Y = At.Y;
    return FormatCloneParams(P);
}

bool TfmMain::ParseCloneParams(TRunSettings &P) const { return ParseCloneParams(FInstanceParams, P); }

bool TfmMain::ParseCloneParams(const QStringList &Args, TRunSettings &P) const
{
    if (Args.size() != CloneParamsCount)
        return false;
    TRunLimits Limits = RunLimits();
    GetMonitorBoundsOfWindow(this, Limits.Monitor);
    return ReadCloneParams(Args, Limits, P);
}
