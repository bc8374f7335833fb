#pragma once
// The program's only working window: the run settings, the Start/Stop button, the status line,
// the progress bar, the CPU chart and the menus, and the state machine that drives one run.
#include "VorplexRunControl.h"
#include "VorplexRunSettings.h"
#include "VorplexTaskbarPacer.h"
#include "zorTaskbarList.h"
#include "WinGeometry.h"
#include "Graphics.h"
#include "WinProcess.h"
#include "WinTimers.h"
#include "zorHintApp.h"

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TUpDown;
class TPan;
class TSettingsWrites;
class TZorLabel;

enum TStressCurState : uint8_t { scsNone, scsWaitStart, scsDoing };

struct TCPUPercent {
    double NowKernelPercent = 0;
    double NowCommonPercent = 0;
};

class TfmMain : public QMainWindow, private TRunView {
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    static constexpr Integer GetThreadsMax() { return 100000; }

    // Posted to the window after its first show: load the settings, then check the thread limit.
    static constexpr int WM_LOADSETTINGS = 0x0402;
    static constexpr int WM_CHECKTHREADSMAX = 0x0403;

    TStressCurState CurState() const { return FCurState; }
    // The run control of the window's runs, for those that watch a run.
    const TRunControl &RunControl() const { return FRun; }
    // Text as the status line shows it in Room pixels: a text too wide keeps its start, which says what it is
    // about, and its last number (often the point) whole, and gives up what lies between them, cutting no
    // number.
    static QString ElidedStatus(const QString &Text, const QFontMetrics &Metrics, int Room);

    // --- Controls (public so that tests can drive the window as a user would) ---
    QWidget *pnBg, *pnPrg, *pnButs, *pnClose;
    QLabel *lbStPause, *lbTime, *lbPriority, *lbPriorClass, *lbStyle, *lbSPMeas, *lbTMeas, *lbThreads;
    QLabel *lbPerc1, *lbPerc2, *lbState;
    QLineEdit *edStPause, *edTime, *edThreads;
    TUpDown *udStPause, *udTime, *udThreads;
    QComboBox *cbPriority, *cbPriorClass, *cbStyle;
    QPushButton *bDo;
    QProgressBar *pbTime;
    QToolButton *sbClone, *sbPin, *sbStop, *sbClose;
    TPan *pnDiag = nullptr;
    // The names are the original layout's: lbMin is the top label ("100%"), lbMax the bottom one ("0%").
    QLabel *lbMin = nullptr, *lbMax = nullptr;

    QMenu *miFile, *miSettings, *miTempls, *miLang, *miHelp;
    QAction *miStart, *miUpdates, *miExit;
    QAction *miSaveSet, *miDelSet, *miEmptyList, *miRestore, *miCompact, *miAutoPin;
    QAction *miHelpHelp, *miCautions, *miLic, *miAbout;

    // --- Run states ---
    void bGoButClick_Start();
    void bGoButClick_Stop();
    void SetState(TStressCurState NewState);

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Takes the window system's reports of the window's place and of the frame that the normal window got back.
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // --- Layout, construction and start-up ---
    void CreateControls();
    void CreateMenus();
    void DragWindow();
    void CheckThreadsMax();
    bool FShownOnce = false;

    // --- Run states ---
    void OnTimer(int id);
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers, bool isRepeat);
    std::pair<int, quint64> FLastKeyRelease; // the key last released in the window and the time of its release
    void StartPause();
    void PauseTick();
    void StartWhenMouseUp();
    void DoRun(const TRunSettings &S);
    void EnableControls(bool Enable);
    void SetColors(TColor Color);
    void SetPanelsColor(TColor Color, QWidget *Parent);
    void FlashAndColor(TColor FlashColor, TColor FinalColor);
    void RedrawAll();
    void SetBDoStart(bool isStart);

    TStressCurState FCurState = scsNone;
    DWORD FStartPause_Size = 0;
    DWORD FStartPause_Start = 0;
    TTaskbarProgressPacer FPauseTaskbar{
        [this](Integer Completed, Integer Total) { TaskbarSetProgress(this, Completed, Total); }};
    QPointer<QWidget> FActControl_BeforeDisable;
    bool isWasPinBeforeLoad = false;
    TColor FColor;
    TWindowTimers *FTimers;

    // --- Run control ---
protected:
    // The window as the run control's view; a subclass may watch the run through them.
    void RunPhase(TRunPhase Phase) override;
    void ShowRunState(const QString &Text) override;
    void BeginRunProgress(DWORD TimeMs) override;
    void ShowRunProgress(DWORD Elapsed, DWORD TimeMs) override;
    void InitUsage(TUsagePercent &UP) override;
    void SampleUsage(TUsagePercent &UP) override;
    bool PumpEvents() override;
    void ShowRunError(const QString &Text) override;

private:
    void ShowState(const QString &text);
    static QString Thousands(Int64 n);

    TRunControl FRun{*this};
    Integer FTotalThreadsRunedCount = -1;

    // --- CPU measurement and chart ---
    void CreateChartPanel();
    void FinishChartSetup();
    void AddPercent(double Kernel, double Common);
    void ClearChart();
    void ShowPercents();
    void DrawChart(TCanvas &Canvas);
    void DrawBar(TCanvas &Canvas, Integer X, const TCPUPercent &Sample);
    TColor RunIdleColor(TColor RunColor, TColor IdleColor) const;
    void SetPauseFraction(double Fraction);
    void PaintPausePie();
    void DrawPausePie(TCanvas &Canvas, const TRect &R);
    void ClearPauseView();

    std::vector<TCPUPercent> FPercents;
    Integer FPercentsCount = 0;
    QString FPercNowStr, FPercAvgStr;
    double FCurCircleDiagPaintKoef = 0;
    // The pie's side, and its steps: one a pixel of its rim, the smallest change that shows.
    static constexpr Integer PausePieSide = 17;
    static constexpr Integer PausePieSteps = Integer(3.14159265 * PausePieSide);
    Integer FPausePieStep = -1; // the step drawn; -1 for none
    Integer FDiagWidth = 0;
    Integer FDiagLabelsWidth = 0;
    TRect FDiagRect;
    std::unique_ptr<TBitmap> FDiagBackBmp;

    // --- Run settings ---
public:
    // Where a run-settings value comes from: the store (or the defaults) or a clone's command line, whose
    // pause and time show as unsigned 32-bit numbers and whose pin is applied.
    enum class TRunSettingsOrigin { Store, CloneLine };
    TRunSettings RunSettingsFromControls() const;
    void RunSettingsToControls(const TRunSettings &S, TRunSettingsOrigin Origin);
    // The item counts of the three lists and the thread maximum (no monitor).
    TRunLimits RunLimits() const;

    // --- Settings, templates and window position ---
    // Fills the run controls from the clone command line (SubKey empty) or from the settings key + SubKey.
    void LoadSettings(const QString &SubKey);
    // The six run values to the settings key + SubKey; False at the first write that fails.
    bool SaveSettingsTo(const QString &SubKey);
    // The run values to the settings key and, with a name, to that template; marks it latest.
    void SaveSettings(const QString &TemplName);
    // The run values and the position in one write; False when it failed.
    bool SaveAllSettings();
    void SavePosition();
    void RestorePosition();
    void miRestoreClick();
    void checkRefreshTemplates();
    void RebuildTemplatesMenu();
    void TemplItemClick(QAction *Sender);
    void SetLatestTempl(const QString &Name);
    void DeleteTemplate(const QString &Name);
    void settingsSaveOrDel(bool iIsSave);
    // The template names in the order of the template menu items (each item's data is its index here).
    const QStringList &TemplNames() const { return FTemplNames; }
    // Text made fit for a template name: control characters and * / : < > ? \ | become blanks, " becomes '.
    static QString MakeTemplName(const QString &Text);
    // Refills the combo's items without change events, keeping its item index and its typed text.
    static void FillTemplCombo(QComboBox *Combo, const QStringList &Names);
    // A template or language name as a menu item's caption, shown as it is, a long one cut in its middle and
    // whole in the item's hint.
    static constexpr int MaxNameCaptionWidth = 400;
    static void SetNameCaption(QAction *Item, const QString &Name);

    // Place moved as little as needed for Size to lie wholly inside WorkArea (at its top-left when larger).
    static QPoint OnWorkArea(const QPoint &Place, const QSize &Size, const QRect &WorkArea);

private:
    // The work area that a restored place must keep the window in, until its frame is known.
    QRect FPlaceWorkArea;
    void KeepPlaceOnWorkArea();
    // The window's place, unless it is compact; False when there is none to write.
    bool AddPosition(TSettingsWrites &Writes);
    // A failure to read or write the settings is said in the status line, the first time only.
    void CheckSettingsReadable();
    void CheckSettingsWritten(bool Written);
    void ReportSettingsFailure(const QString &Text);
    bool FSettingsFailureShown = false;
    // The close saves while the window still shows, and its destruction then saves no more.
    void SaveAtClose();
    bool FSavedAtClose = false;
    void AddTemplateItems(const QString &LatestName);
    QStringList FTemplNames;
    bool FTemplatesBuilt = false;

    // --- Language ---
    void BuildLanguageMenu();
    void UpdateLangMenuChecks();
    void LangItemClick(QAction *Sender);
    void ApplyLanguage(bool IsFirst);
    static void FillComboItems(QComboBox *Combo, const QStringList &Texts);
    QStringList FLangCodesList; // the code of Language menu item i + 1 is entry i; item 0 is the built-in English

    // --- Compact mode and pin ---
public:
    bool isCompact = false; // the window is compact or on its way there; tests may set it
    // A place on the screen: a window's with its frame (the window manager's border and title), or its client area's.
    struct TWindowBounds {
        Integer Left = 0, Top = 0, Width = 0, Height = 0;
        bool operator==(const TWindowBounds &) const = default;
    };
    // W x H placed at Corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, other: centred) of
    // Window, then moved inside WorkArea.
    static TWindowBounds CompactTargetRect(const TWindowBounds &Window, Integer Corner, const TRect &WorkArea,
                                           Integer W, Integer H);
    // The window with its frame, and its client area (the menu bar included): where the program put it until the
    // window system shows that place, then where the window system shows it.
    TWindowBounds WindowBounds() const;
    TWindowBounds ClientBounds() const;

    // The change between the normal window and the compact panel: the animation and where the window and its
    // panels go. The window changes it; tests read it through CompactState().
    struct TCompactState {
        bool isInCompactUncompact = false; // an animation is running
        DWORD compactEndTime = 0;          // the tick at which it ends
        // The client area at the start and the end of the animation.
        TWindowBounds compactStartRect, compactEndRect;
        // The content's offset inside the normal window's client area (the menu bar), and its shift at the
        // animation's ends.
        TPoint compactShift, compactShift_Start, compactShift_End;
        // The window manager's frame around the normal window, taken when compacting starts.
        QMargins compactFrameMargins;
        // The normal window got its frame back and the window manager has not reported that frame yet: until it
        // does, Qt knows no frame or a stale one, and the frame is the one the window had.
        bool compactFrameAwaited = false;
        // Then the client area, which the manager may have moved as it framed it, was asked back to its place and
        // the window system has not shown it there yet.
        bool compactPlaceAwaited = false;
        TPoint compactDiag_StartPoint, compactDiag_EndPoint;
        TPoint compactButs_StartPoint, compactButs_EndPoint;
        TPoint compactProgress_StartPoint, compactProgress_EndPoint;
    };
    const TCompactState &CompactState() const { return FCompact; }

    // Starts the change to the compact panel (True) or back to the normal window (False), also halfway.
    void ToggleCompact(bool ToCompact);
    // The quarter of the window's monitor that the window overlaps most, -1 for none or the centre.
    Integer GetCompactCorner() const;
    // compactEndRect := W x H anchored at the corner of the window's frame, inside the work area.
    void CalcTargetRect(Integer W, Integer H);
    bool IsCompact() const { return isCompact; }
    // Ends the process at once with exit code 1; nothing is saved.
    void EmergencyClose();
    void sbPinClick();
    void SetPinDown(bool Value);
    void miCompactClick();
    void miAutoPinClick();

    QPointer<TZorLabel> lbCompact1, lbCompact2, lbCompact3, lbCompact4, lbCompact5;

private:
    static constexpr int TimerCompact = 2;    // the window timer of the animation
    static constexpr DWORD CompactTime = 250; // ms for a whole change
    static constexpr DWORD CompactStep = 40;  // ms between its steps
    void ConnectCompactControls();
    void CompactTimerTick();
    void AnimateStep(DWORD Remaining, bool IsFirst);
    static TPoint InterpolatePoint(const TPoint &Start, const TPoint &End, DWORD Remaining);
    static void MovePanel(QWidget *Panel, const TPoint &Start, const TPoint &End, const TPoint &Shift, DWORD Remaining);
    void FinishCompact();
    void FinishNormal();
    // The five lines beside the chart: time, thread priority, class, rhythm and thread count.
    QStringList CompactSummaryLines() const;
    void AddCompactLabel(QPointer<TZorLabel> &Label, Integer X, QString Text, Integer Width, Integer &Y);
    void FreeCompactItems();
    void SetSettingsVisible(bool Visible);
    void RemoveMenuAndBorder();
    // The border on or off, the client area at B.
    void SetBorder(bool HasBorder, const TWindowBounds &B);
    // Puts the client area at B.
    void SetWindowBounds(const TWindowBounds &B);
    static TWindowBounds WithFrame(const TWindowBounds &Client, const QMargins &Frame);
    static TWindowBounds WithoutFrame(const TWindowBounds &Window, const QMargins &Frame);
    // The places the program asks for and the window system shows later, when it got to them: meanwhile Qt's
    // geometry can be an older one.
    void NoteAskedPlace(const TWindowBounds &B);
    void NoteShownPlace(const QRect &Shown);
    static constexpr size_t MaxPlacesAsked = 16;
    std::vector<TWindowBounds> FPlacesAsked; // the newest last
    // Where the normal window's client area was in the server's pixels as it shrank, to grow back to exactly that
    // place (Qt's place of a scaled window rounds); none once the panel moved.
    std::optional<QPoint> FNormalServerPlace;
    // Where the client area of the normal window grown back goes, in the server's pixels.
    QPoint FClientServerPlace;
    // A Start that came while the normal window grown back was not yet framed and in its place: it runs once it is,
    // since what it measures would be a frame on its way.
    bool FStartHeld = false;
    bool HoldStartUntilFramed();
    void PaintCompactFrame(QWidget *Client);
    // The frame around the client area as the window manager last reported it (while the normal window awaits its
    // frame, the one it had), Qt's where the manager reports none; none for a frameless window.
    QMargins FrameMargins() const;

    TCompactState FCompact;
    QPointer<QObject> FCompactFramePainter; // paints the frame while it exists

    // --- Clone command line ---
public:
    void sbCloneClick();
    // Starts Program with BuildCloneParams as its arguments; 0 or the error code.
    DWORD StartClone(const QString &Program) const;
    // The eleven arguments that give a clone this window's settings and a place beside it.
    QStringList BuildCloneParams() const;
    // False unless the instance's parameters are exactly eleven; then P holds them, read as a clone's.
    bool ParseCloneParams(TRunSettings &P) const;
    bool ParseCloneParams(const QStringList &Args, TRunSettings &P) const;
    // The parameters that stand for this instance's command line.
    void SetInstanceParams(const QStringList &Params) { FInstanceParams = Params; }

private:
    TPoint ClonePosition() const;
    static QStringList CommandLineParams();
    QStringList FInstanceParams = CommandLineParams();

    // --- Help, licence, About, update check ---
public:
    // The version of the running program: Version and ShortText "major.minor", LongText
    // "major.minor.release (build <build>)" with the translated word "build"; a product text behind the
    // version goes after both texts. A program without a version note gives "CRASH" (see GetFileVersionParts).
    static void GetProgramVersionText(QString &Version, QString &ShortText, QString &LongText, bool &IsDebug,
                                      Integer &Build);
    // The same for any program file.
    static void GetFileVersionText(const QString &FileName, QString &Version, QString &ShortText, QString &LongText,
                                   bool &IsDebug, Integer &Build);
    // LongText up to its first blank with "." as "_", then "~" and the build: "2_0_2~179".
    static QString UpdateCheckToken(const QString &LongText, Integer Build);
    // The maker's page that tells whether a newer version than the token's exists.
    static QString UpdateCheckAddress(const QString &LongText, Integer Build);

private:
    void miHelpHelpClick();
    void miCautionsClick();
    void miLicClick();
    void miAboutClick();
    void miUpdatesClick();
    // Docs/ beside the program: "Vorplex (<code>).chm", "Vorplex (en).chm", "Vorplex.chm", then the HTML help
    // "Vorplex (<code>)/index.html" and so on; the first that an application of the desktop shows opens. When
    // nothing can show the help, a message names the file to open by hand.
    void OpenHelp(const QString &iDefPage);
    static QString FileTypeOf(const QString &File);
    bool TryOpenHelp(const QString &iFileName, const QString &iDefPage);

    // --- Hints ---
public:
    // The hint font of a message font given by its face name and character height (pixels, below 0) at
    // PPI pixels per inch: Tahoma at -11 for an empty name, 8 points for a PPI below 1.
    static TFontRec HintFontFromMessageFont(const QString &FaceName, Integer Height, Integer PPI);
    // Fills HintFontRec from the desktop's font; run once at start, before any window exists.
    static void InitHintFont();

private:
    void edThreadsChange();
    // Shows or updates a frequent hint whose bottom edge stands just above the control's top-left corner.
    void ShowLimitHint(QWidget *Control, QPointer<TZorFreqHintWindow> &HintWin, const QString &Text);
    QPointer<TZorFreqHintWindow> FHintWin2; // the thread-limit hint; cleared when it goes
};
