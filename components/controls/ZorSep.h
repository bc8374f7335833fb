#pragma once
// The vertical separator between the tools of a ribbon: a pair of one-pixel lines (light and shadow, or two
// glass lines whose end pixels are smoothed into each other), or, with a caption, a glass strip with a vertical
// caption whose window is cut to a rounded shape. The owner supplies the glass records and the place where the
// smoothing colours are kept; the separator only refers to them.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "WinTypes.h"
#include "zorButLib.h"
#include "zorControlsLib.h"
#include "zorUtilsLib_Bitmaps.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

// Which side of a captioned strip is rounded: both (soNone), the left one (soToRight: the strip runs on to the
// right) or the right one (soToLeft).
enum TSepOrient { soNone, soToRight, soToLeft };

// How thick a separator with this caption is: 2 without a caption; else the width of "W" plus 2 for upright
// letters, the height of "0" plus 2 for turned text, in the canvas font.
Integer GetSepThickness(const QString &Caption, const TCanvas &Canvas, TVerTextOrient TextOrient);

class TZorSep : public QWidget {
public:
    // Owner is the parent widget. 2 x 20, plain lines without colours, caption turned down to up.
    explicit TZorSep(QWidget *AOwner = nullptr);

    // Height of the upper glass band; 0: plain lines.
    Integer GlassHeight() const { return FGlassHeight; }
    void SetGlassHeight(Integer Value);
    // Light and shadow line colours; clNone: not set.
    TColor ColorLight() const { return FColorLight; }
    void SetColorLight(TColor Value);
    TColor ColorShadow() const { return FColorShadow; }
    void SetColorShadow(TColor Value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TVerTextOrient CapTextOrient() const { return FCapTextOrient; }
    void SetCapTextOrient(TVerTextOrient Value);
    // The window shape follows it.
    TSepOrient SepOrient() const { return FSepOrient; }
    void SetSepOrient(TSepOrient Value);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value);

    // *PColor1Smooth and *PColor2Smooth from the two glass records; nothing without both records.
    void CalcMixColors();

    // Paints the separator on a canvas of its size; pixels it does not paint are left alone.
    virtual void Paint(TCanvas &Canvas);

    // GlassHeight changes are only stored: no new smoothing colours, no repaint.
    bool LockRecalcColors = false;
    // Glass colours of the left and the right line (not owned; nullptr: none).
    TPGlassRec FGlassRec1 = nullptr;
    TPGlassRec FGlassRec2 = nullptr;
    // Where the smoothing colours are kept (the owner's, given with the glass records).
    TColor *PColor1Smooth = nullptr;
    TColor *PColor2Smooth = nullptr;
    // Caption colour; nullptr: the font's colour.
    const TColor *PFontColor = nullptr;

    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize; // after a resize, not inside it: it waits its turn (WaitStep)
    // The platform's mouse-down event of the separator.
    void SetOnMouseDown(TMouseEvent Handler);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    // A captioned separator is cut to a rounded rectangle; the side pushed outside the window stays square.
    void UpdateWindowShape();

    Integer FGlassHeight = 0;
    TColor FColorLight = clNone;
    TColor FColorShadow = clNone;
    QString FCaption;
    TVerTextOrient FCapTextOrient = voDownToUp;
    TSepOrient FSepOrient = soNone;
    TFont FFont;
};
