#pragma once
// The application object's services that the program's nested message loops and dialogs rely on.
#include <QApplication>
#include <QString>

class QWidget;

// The application object. An exception of the library's class (Exception) that an event handler lets
// escape is shown in a message box and ends only that handler; the event loop goes on, as on the platform
// the program was made for.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *Receiver, QEvent *Event) override;
    // What notify does, for any application object: delivers the event through QApplication::notify and
    // shows an escaping Exception (the answer is then False). Other exceptions pass on.
    static bool NotifyShowingExceptions(QApplication &App, QObject *Receiver, QEvent *Event);
};

// Runs every pending event once, as the nested loops of a long operation do between steps.
void ProcessMessages();
// True once the application has been told to end; nested loops leave at their next turn.
bool ApplicationTerminated();
// Ends the application's event loops, the nested ones (a modal box's) as well: the program ends with code 0.
void TerminateApplication();
// A plain message box with the application's name as its title.
void ShowMessage(const QString &text);
// Room a title bar takes besides its title: the window's icon, three buttons and the margins.
inline constexpr int TitleBarAllowance = 120;
// Makes a box of a short text at least as wide as its title bar needs, so that the title is not cut to "...".
void KeepTitleReadable(class QMessageBox &box);
// Flashes the window's taskbar entry to draw the user's eye.
void FlashWindow(QWidget *window, int count);
// From now on until the window goes, a request to end the program (SIGTERM, as at a logout or from kill; SIGHUP
// of an ended session; SIGINT) closes the window as the user would, and its close decides what that means. A
// second request, one that finds a close of the window waiting (in a message box), or one whose close leaves a
// modal window of the program open ends the program (TerminateApplication).
void CloseOnTerminateRequest(QWidget *window);

// Qt's raster painting splits large jobs over the global thread pool and waits for them; a pool that has to
// start a thread while every thread the system or the user's limit allows exists waits forever. For the length
// of a scope (a run that may take every thread) the pool holds its full number of threads and none of them
// expires, so painting never needs a new one. The pool's own expiry comes back at the end.
class TPaintThreadsKept {
public:
    TPaintThreadsKept();
    ~TPaintThreadsKept();
    TPaintThreadsKept(const TPaintThreadsKept &) = delete;
    TPaintThreadsKept &operator=(const TPaintThreadsKept &) = delete;

private:
    int FExpiry;
};
