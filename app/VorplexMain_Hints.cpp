// Main window: the hint font taken from the desktop at start, and the hint above the thread count that
// says a count above the maximum will be limited.
#include "VorplexMain.h"

#include "VorplexLngs.h"
#include "zorHintApp.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <cmath>

TFontRec TfmMain::HintFontFromMessageFont(const QString &FaceName, Integer Height, Integer PPI)
{
    const bool known = !FaceName.isEmpty();
    TFontRec rec;
    rec.Name = known ? FaceName : FormFontName;
    const Integer height = known ? Height : FormFontHeight;
    rec.Size = PPI < 1 ? 8 : Integer(std::nearbyint(-double(height) * 72 / PPI));
    return rec;
}

void TfmMain::InitHintFont()
{
    // The desktop's own font, which the program's setFont calls do not change.
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const Integer ppi = screen ? Integer(std::lround(screen->logicalDotsPerInchY())) : 0;
    Integer height = 0;
    if (font.pixelSize() > 0)
        height = -font.pixelSize();
    else if (font.pointSizeF() > 0)
        height = -Integer(std::lround(font.pointSizeF() * ppi / 72));
    HintApp().HintFontRec = HintFontFromMessageFont(height < 0 ? font.family() : QString(), height, ppi);
}

void TfmMain::edThreadsChange()
{
    // Read as the run reads it (EditThreads), so the hint shows exactly when a run would limit the count.
    const qint64 N = ReadEditNumber(edThreads->text()).value_or(1);
    // An empty text frees the hint and clears the field.
    ShowLimitHint(edThreads, FHintWin2, N <= GetThreadsMax() ? QString() : FormatMes(73, Thousands(GetThreadsMax())));
}

void TfmMain::ShowLimitHint(QWidget *Control, QPointer<TZorFreqHintWindow> &HintWin, const QString &Text)
{
    const TPoint P = TPoint::fromQPoint(Control->mapToGlobal(QPoint(0, -1)));
    ShowFreqHint(Text, P, 0, 4000, 100, this, ColorToRGB(clInfoBk), 1000, HintWin, 0, -1, NoScreenPoint, NoScreenPoint,
                 0, 0, false);
}
