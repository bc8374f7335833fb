#pragma once
// The application object's services that the program's nested message loops and dialogs rely on.
#include <QString>

class QWidget;

// Runs every pending event once, as the nested loops of a long operation do between steps.
void ProcessMessages();
// True once the application has been told to end; nested loops leave at their next turn.
bool ApplicationTerminated();
void TerminateApplication();
// A plain message box with the application's name as its title.
void ShowMessage(const QString &text);
// Flashes the window's taskbar entry to draw the user's eye.
void FlashWindow(QWidget *window, int count);
// From now on until the window goes, a request to end the program (SIGTERM, as at a logout or from kill; SIGHUP
// of an ended session; SIGINT) closes the window as the user would, and its close decides what that means.
void CloseOnTerminateRequest(QWidget *window);
