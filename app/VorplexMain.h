#pragma once
// The program's only working window: the run settings, the Start/Stop button, the status line,
// the progress bar, the CPU chart and the menus, and the state machine that drives one run.
#include "VorplexStressThread.h"
#include "WinGeometry.h"
#include "Graphics.h"
#include "WinProcess.h"
#include "WinTimers.h"
#include "zorHintApp.h"

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TUpDown;
class TPan;

enum TStressCurState : uint8_t { scsNone, scsWaitStart, scsDoing };

// Windows priority classes by the item index of the priority-class list.
inline constexpr DWORD PriorityClassTable[6] = {IDLE_PRIORITY_CLASS,         BELOW_NORMAL_PRIORITY_CLASS,
                                                NORMAL_PRIORITY_CLASS,       ABOVE_NORMAL_PRIORITY_CLASS,
                                                HIGH_PRIORITY_CLASS,         REALTIME_PRIORITY_CLASS};

struct TStressThreadDesc {
    TStressThread *Thread = nullptr; // frees itself; never touched after release
    HANDLE Handle = 0;               // a duplicate that outlives the self-freeing thread; 0 once seen ended
};

// Process times of one measurement: 100-ns units, ticks in ms.
struct TUsagePercent {
    HANDLE ProcessHandle = 0;
    uint64_t StartKernelTime = 0;
    uint64_t StartUserTime = 0;
    uint64_t AllStartKernelTime = 0;
    uint64_t AllStartUserTime = 0;
    DWORD dtPrevPercent = 0;
    DWORD AllStartDt = 0;
};

struct TCPUPercent {
    double NowKernelPercent = 0;
    double NowCommonPercent = 0;
};

class TfmMain : public QMainWindow {
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    static constexpr Integer GetThreadsMax() { return 100000; }

    // Posted to the window after its first show: load the settings, then check the thread limit.
    static constexpr int WM_LOADSETTINGS = 0x0402;
    static constexpr int WM_CHECKTHREADSMAX = 0x0403;

    TStressCurState CurState() const { return FCurState; }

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

private:
    // --- Layout, construction and start-up ---
    void CreateControls();
    void CreateMenus();
    void DragWindow();
    void CheckThreadsMax();
    void ApplyDefaultSettings();
    bool FShownOnce = false;

    // --- Run states ---
    void OnTimer(int id);
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void StartPause();
    void PauseTick();
    void StartWhenMouseUp();
    void DoRun();
    void EnableControls(bool Enable);
    void SetColors(TColor Color);
    void SetPanelsColor(TColor Color, QWidget *Parent);
    void FlashAndColor(TColor FlashColor, TColor FinalColor);
    void RedrawAll();
    DWORD GetStressTime() const;
    Integer GetThreadsCount() const;
    void SetBDoStart(bool isStart);

    TStressCurState FCurState = scsNone;
    DWORD FStartPause_Size = 0;
    DWORD FStartPause_Start = 0;
    QPointer<QWidget> FActControl_BeforeDisable;
    bool isWasPinBeforeLoad = false;
    TColor FColor;
    TWindowTimers *FTimers;

    // --- Run control ---
    void RunStress(DWORD PriorityClass, Integer ThreadsCount, Integer PriorityIndex, DWORD TimeMs,
                   TStressStyle Style, QString &ErrorText, Integer &ReleasedCount);
    bool CreateStressThreads(Integer Priority, Integer PriorityIndex, TStressStyle Style, DWORD StartTick,
                             DWORD TimeMs, QString &ErrorText);
    void ResumeStressThreads(bool &Continue);
    void WaitStress(DWORD StartTick, DWORD TimeMs, bool Continue);
    void StopStressThreads(Integer FromIndex);
    bool PumpWhileBusy(int Row, Integer Number);
    void ShowThreadNumber(int Row, Integer Number);
    void ShowThreadNumberIfChanged(int Row, Integer Number);
    void ShowState(const QString &text);
    static QString Thousands(Int64 n);

    std::atomic<bool> FIsRunEmulation{false};
    std::vector<TStressThreadDesc> FStressThreads;
    Integer FRealThreadsCount = 0;
    Integer FTotalThreadsRunedCount = -1;
    Integer FLastShowedThreadNumber = -1;
    Integer FReleasedCount = 0;
    DWORD FLastPumpTick = 0;
    DWORD FLastShowTick = 0;
    bool FInStopPoll = false;
    TUsagePercent FUP;

    // --- CPU measurement and chart ---
    void CreateChartPanel();
    void FinishChartSetup();
    void InitUsage(TUsagePercent &UP);
    void SampleUsage(TUsagePercent &UP);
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
    Integer FDiagWidth = 0;
    Integer FDiagLabelsWidth = 0;
    TRect FDiagRect;
    std::unique_ptr<TBitmap> FDiagBackBmp;

    // --- Settings, templates and window position ---

    // --- Language ---
    void ApplyLanguage(bool IsFirst);
    static void FillComboItems(QComboBox *Combo, const QStringList &Texts);

    // --- Compact mode and pin ---

    // --- Clone command line ---

    // --- Help, licence, About, update check ---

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
