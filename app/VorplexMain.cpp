// Main window: layout, construction, start-up after the first show, destruction and dragging.
#include "VorplexMain.h"

#include "Graphics.h"
#include "VclApplication.h"
#include "VclControls.h"
#include "VorplexImages.h"
#include "VorplexLng.h"
#include "VorplexLngs.h"
#include "ControlEvents.h"
#include "WinMessages.h"
#include "zorUni_LibControls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QWindow>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {
// The client area's fixed size. CreateControls pins the central widget to it and sets the layout
// to SetFixedSize, so the window cannot be resized and every control uses absolute coordinates
// inside it.
constexpr int ClientWidth = 493;
constexpr int ClientHeight = 275;

// Gives a menu's items their glyphs of the main image list as the menu first opens: the start need not draw
// pictures that nobody has seen yet.
void GiveIconsAtFirstShow(QMenu *Menu, std::initializer_list<std::pair<QAction *, int>> Items)
{
    // Each action is held through a QPointer, so an action deleted before the menu first opens is
    // skipped instead of dereferenced.
    std::vector<std::pair<QPointer<QAction>, int>> Pending(Items.begin(), Items.end());
    // Qt::SingleShotConnection drops the slot after its first call, so the icons are set once and
    // later openings of the menu cost nothing.
    QObject::connect(
        Menu, &QMenu::aboutToShow, Menu,
        [Pending = std::move(Pending)] {
            for (const auto &[Action, Index] : Pending)
                if (Action)
                    Action->setIcon(MainImageList().Icon(Index));
        },
        Qt::SingleShotConnection);
}

// The label gets only a position and no size or text.
QLabel *MakeLabel(QWidget *parent, int left, int top)
{
    auto *l = new QLabel(parent);
    l->move(left, top);
    return l;
}

QLineEdit *MakeEdit(QWidget *parent, const TRect &r, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setGeometry(r.toQRect());
    return e;
}

// The arrows are tied to the edit through SetAssociate and step it by increment between min and
// max; for example, udTime steps its edit by 5 within 0 to 100.
TUpDown *MakeUpDown(QWidget *parent, const TRect &r, QLineEdit *edit, int min, int max, int increment)
{
    auto *u = new TUpDown(parent);
    u->setGeometry(r.toQRect());
    u->Min = min;
    u->Max = max;
    u->Increment = increment;
    u->SetAssociate(edit);
    return u;
}

QComboBox *MakeList(QWidget *parent, const TRect &r)
{
    auto *c = new QComboBox(parent);
    c->setGeometry(r.toQRect());
    c->setEditable(false);
    return c;
}

QWidget *MakePanel(QWidget *parent, const TRect &r)
{
    auto *p = new QWidget(parent);
    p->setGeometry(r.toQRect());
    p->setAutoFillBackground(false);
    return p;
}
} // namespace

// The order of the steps below matters: the controls and menus must exist before signals are
// connected to them, and LoadLanguage runs before BuildLanguageMenu and ApplyLanguage, which use
// it.
TfmMain::TfmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(TFont().QtFont());
    FColor = clBtnFace;
    // Every window timer id ends up in OnTimer, which tells the timers apart by that id.
    FTimers = new TWindowTimers(this, [this](int id) { OnTimer(id); });
    CreateControls();
    CreateMenus();
    ConnectCompactControls();
    QObject::connect(miHelpHelp, &QAction::triggered, this, [this] { miHelpHelpClick(); });
    QObject::connect(miCautions, &QAction::triggered, this, [this] { miCautionsClick(); });
    QObject::connect(miLic, &QAction::triggered, this, [this] { miLicClick(); });
    QObject::connect(miAbout, &QAction::triggered, this, [this] { miAboutClick(); });
    QObject::connect(miUpdates, &QAction::triggered, this, [this] { miUpdatesClick(); });
    QObject::connect(edThreads, &QLineEdit::textChanged, this, [this] { edThreadsChange(); });
    // The filter watches every object of the application until the destructor removes it.
    qApp->installEventFilter(this);

    FTotalThreadsRunedCount = -1;
    LoadLanguage();
    BuildLanguageMenu();
    SetState(scsNone);
    udThreads->Max = GetThreadsMax();
    CreateChartPanel();
    ApplyLanguage(true);
    FinishChartSetup();
    // The handler ignores the button and position: any mouse press it receives starts a system
    // move of the window.
    const TMouseEvent drag = [this](QWidget *, TMouseButton, TShiftState, Integer, Integer) { DragWindow(); };
    SetOnMouseDown(centralWidget(), drag);
    // Inputs, lists, arrows and buttons of the listed types keep their own presses, as do the
    // pnClose and pnButs panels with their children. Everything else drags the window.
    SetChildrenOnMouseDown(
        drag, centralWidget(),
        {typeid(QLineEdit), typeid(QComboBox), typeid(TUpDown), typeid(QToolButton), typeid(QPushButton)},
        {pnClose, pnButs});
    // The designed placement: centred on the screen; a stored position moves it.
    adjustSize();
    // primaryScreen can be null, for example with no screen; the window then stays where
    // adjustSize left it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // This runs after centring, so a stored position wins and the centred place is only the
    // fallback.
    RestorePosition();
}

TfmMain::~TfmMain()
{
    // closeEvent normally saves through SaveAtClose and sets FSavedAtClose; this branch saves only
    // when the window is destroyed without that close save.
    if (!FSavedAtClose)
        SaveAllSettings();
    qApp->removeEventFilter(this);
}

void TfmMain::CreateControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Bounds takes left, top, width and height. For example, udStPause starts at 186 + 81 = 267,
    // flush with the right edge of its edit.
    pnBg = MakePanel(client, Bounds(0, 0, 489, 270));
    lbStPause = MakeLabel(pnBg, 8, 23);
    lbTime = MakeLabel(pnBg, 8, 50);
    lbPriority = MakeLabel(pnBg, 8, 77);
    lbPriorClass = MakeLabel(pnBg, 8, 104);
    lbStyle = MakeLabel(pnBg, 8, 131);
    edStPause = MakeEdit(pnBg, Bounds(186, 20, 81, 21), "0");
    udStPause = MakeUpDown(pnBg, Bounds(267, 20, 16, 21), edStPause, 0, 100, 1);
    edTime = MakeEdit(pnBg, Bounds(186, 47, 81, 21), "0");
    udTime = MakeUpDown(pnBg, Bounds(267, 47, 16, 21), edTime, 0, 100, 5);
    lbSPMeas = MakeLabel(pnBg, 289, 23);
    lbTMeas = MakeLabel(pnBg, 289, 50);
    cbPriority = MakeList(pnBg, Bounds(186, 74, 296, 21));
    cbPriorClass = MakeList(pnBg, Bounds(186, 101, 296, 21));
    cbStyle = MakeList(pnBg, Bounds(186, 128, 296, 21));
    lbThreads = MakeLabel(pnBg, 186, 158);
    edThreads = MakeEdit(pnBg, Bounds(385, 155, 81, 21), "1");
    udThreads = MakeUpDown(pnBg, Bounds(466, 155, 16, 21), edThreads, 1, GetThreadsMax(), 1);
    lbPerc1 = MakeLabel(pnBg, 186, 190);
    lbPerc2 = MakeLabel(pnBg, 186, 209);
    bDo = new QPushButton(pnBg);
    bDo->setGeometry(Bounds(344, 220, 138, 49).toQRect());
    bDo->setIconSize(QSize(16, 16));
    bDo->setStyleSheet("QPushButton { text-align: left; padding-left: 8px; }");
    // Start is chosen only in scsNone; in scsWaitStart or scsDoing, the same button stops the run.
    QObject::connect(bDo, &QPushButton::clicked, this, [this] {
        if (FCurState == scsNone)
            bGoButClick_Start();
        else
            bGoButClick_Stop();
    });

    pnPrg = MakePanel(client, Bounds(186, 241, 159, 27));
    lbState = MakeLabel(pnPrg, 0, 0);
    pbTime = new QProgressBar(pnPrg);
    pbTime->setGeometry(Bounds(0, 15, 152, 12).toQRect());
    pbTime->setTextVisible(false);
    // With a range of 0 to 1 and a value of 0, the bar shows empty until a run sets its own range.
    pbTime->setRange(0, 1);
    pbTime->setValue(0);

    pnButs = MakePanel(client, Bounds(396, 8, 86, 22));
    sbClone = new QToolButton(pnButs);
    sbClone->setGeometry(Bounds(0, 0, 43, 22).toQRect());
    sbClone->setAutoRaise(true);
    sbClone->setIcon(ButtonImageList().Icon(biClone));
    QObject::connect(sbClone, &QToolButton::clicked, this, [this] { sbCloneClick(); });
    sbPin = new QToolButton(pnButs);
    sbPin->setGeometry(Bounds(43, 0, 43, 22).toQRect());
    sbPin->setAutoRaise(true);
    sbPin->setCheckable(true);
    sbPin->setIcon(ButtonImageList().Icon(biPin));

    // sbStop and pnClose are created hidden, and pnClose alone fills its background with its own
    // colour.
    sbStop = new QToolButton(client);
    sbStop->setGeometry(Bounds(0, 0, 43, 22).toQRect());
    sbStop->setAutoRaise(true);
    sbStop->setIcon(ButtonImageList().Icon(biStop));
    sbStop->hide();
    pnClose = MakePanel(client, Bounds(0, 0, 22, 22));
    pnClose->setAutoFillBackground(true);
    QPalette closePalette = pnClose->palette();
    closePalette.setColor(QPalette::Window, ColorToQColor(0x4949E4));
    pnClose->setPalette(closePalette);
    sbClose = new QToolButton(pnClose);
    sbClose->setGeometry(0, 0, 22, 22);
    sbClose->setAutoRaise(true);
    sbClose->setIcon(ButtonImageList().Icon(biClose));
    pnClose->hide();
}

void TfmMain::CreateMenus()
{
    // The menu bar belongs to the fixed-size window, which the compact panel takes it from and gives it back to;
    // a desktop's global menu would take it out. Not asking for one also spares the start a session bus call.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QMenuBar *MM = menuBar();
    const TImageList &iml = MainImageList();
    // The menus and actions are created without captions.
    miFile = MM->addMenu(QString());
    // miStart gets its icon at once; the other menu glyphs wait for their menu's first opening.
    miStart = miFile->addAction(iml.Icon(0), QString());
    QObject::connect(miStart, &QAction::triggered, this, [this] { bGoButClick_Start(); });
    miFile->addSeparator();
    miUpdates = miFile->addAction(QString());
    miFile->addSeparator();
    miExit = miFile->addAction(QString());
    miExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    QObject::connect(miExit, &QAction::triggered, this, &QWidget::close);

    miSettings = MM->addMenu(QString());
    miTempls = miSettings->addMenu(QString());
    miTempls->setToolTipsVisible(true); // the whole of a long template name
    miSaveSet = miTempls->addAction(QString());
    miSaveSet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(miSaveSet, &QAction::triggered, this, [this] { settingsSaveOrDel(true); });
    miDelSet = miTempls->addAction(QString());
    QObject::connect(miDelSet, &QAction::triggered, this, [this] { settingsSaveOrDel(false); });
    miTempls->addSeparator();
    // A disabled item that stays in the template menu beneath its list.
    miEmptyList = miTempls->addAction(QString());
    miEmptyList->setEnabled(false);
    // The template list is checked every time the submenu opens, not only on the first opening.
    QObject::connect(miTempls, &QMenu::aboutToShow, this, [this] { checkRefreshTemplates(); });
    miRestore = miSettings->addAction(QString());
    QObject::connect(miRestore, &QAction::triggered, this, [this] { miRestoreClick(); });
    miSettings->addSeparator();
    miCompact = miSettings->addAction(QString());
    miCompact->setCheckable(true);
    miAutoPin = miSettings->addAction(QString());
    miAutoPin->setCheckable(true);

    miLang = MM->addMenu(QString());
    miLang->setToolTipsVisible(true);

    miHelp = MM->addMenu(QString());
    miHelpHelp = miHelp->addAction(QString());
    miHelpHelp->setShortcut(QKeySequence(Qt::Key_F1));
    miCautions = miHelp->addAction(QString());
    miHelp->addSeparator();
    miLic = miHelp->addAction(QString());
    miAbout = miHelp->addAction(QString());

    // The numbers are indices into the main image list.
    GiveIconsAtFirstShow(miFile, {{miUpdates, 2}});
    GiveIconsAtFirstShow(miTempls, {{miSaveSet, 4}});
    GiveIconsAtFirstShow(miHelp, {{miHelpHelp, 3}, {miCautions, 3}});
}

void TfmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Only the first show posts the message, so hiding and showing the window again does not
    // reload the settings.
    if (!FShownOnce) {
        FShownOnce = true;
        // Posting rather than calling lets the window finish showing before the settings are read.
        PostMessage(this, WM_LOADSETTINGS);
    }
}

bool TfmMain::event(QEvent *e)
{
    // Both a move and a show pass through KeepPlaceOnWorkArea before the base class handles the
    // event.
    if (e->type() == QEvent::Move || e->type() == QEvent::Show)
        KeepPlaceOnWorkArea();
    if (TMessageEvent *m = AsMessage(e)) {
        if (m->Msg() == WM_LOADSETTINGS) {
            // WM_CHECKTHREADSMAX is posted before the loading, so it is handled in a later turn of
            // the event loop, once LoadSettings and CheckSettingsReadable have returned.
            PostMessage(this, WM_CHECKTHREADSMAX);
            // The empty sub key selects the source that LoadSettings' declaration gives for it.
            LoadSettings(QString());
            CheckSettingsReadable();
            return true;
        }
        if (m->Msg() == WM_CHECKTHREADSMAX) {
            CheckThreadsMax();
            return true;
        }
    }
    // Any other event, and any message that is neither of the two, goes to QMainWindow.
    return QMainWindow::event(e);
}

// Sets the arrows' limit back to GetThreadsMax after the settings have been loaded.
void TfmMain::CheckThreadsMax() { udThreads->Max = GetThreadsMax(); }

void TfmMain::DragWindow()
{
    // windowHandle is null until a native window exists, and then no move is started.
    if (QWindow *w = windowHandle())
        w->startSystemMove();
}

// In scsWaitStart or scsNone, the close saves and is accepted; only scsDoing ends the process
// here.
void TfmMain::closeEvent(QCloseEvent *e)
{
    // Closing during a run ends the process at once; the load threads die with it and nothing is saved.
    if (FCurState == scsDoing)
        TerminateProcess(GetCurrentProcess(), 1);
    // SaveAtClose saves while the window still shows and sets FSavedAtClose, so the destructor
    // does not save again.
    SaveAtClose();
    e->accept();
}
