#pragma once
// A window-less label that draws its caption plainly, with a shadow or a cloud halo, embossed when
// disabled, aligned both ways, and with Formated on as colour-text mark-up; with AutoSize it sizes
// itself to its text. It paints into an image through a canvas and puts the image on the screen.
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"
#include "zorColorText.h"
#include "zorControlsLib.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_TextDevice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class TCustomZorLabel : public QWidget {
public:
    // Owner is the parent widget. 65 x 17, AutoSize and ShowAccelChar on, transparent (the desktop
    // always draws themed controls here), no effect, no cloud colour, opacity 50.
    explicit TCustomZorLabel(QWidget *AOwner = nullptr);
    ~TCustomZorLabel() override;

    const QString &Caption() const { return FCaption; }
    // Always re-parses and re-sizes, also when the text did not change.
    void SetCaption(const QString &Value);
    bool Formated() const { return FFormated; }
    void SetFormated(bool Value);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVAlignment AlignmentV() const { return FAlignmentV; }
    void SetAlignmentV(TVAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TColor CloudColor() const { return FCloudColor; }
    void SetCloudColor(TColor Value);
    Integer CloudOpaque() const { return FCloudOpaque; }
    void SetCloudOpaque(Integer Value);
    TTextEffect Effect() const { return FEffect; }
    void SetEffect(TTextEffect Value);

    // The background colour, filled when the label is not transparent, and the shade of disabled text.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Transparent was set explicitly (a stored form keeps it only then).
    bool TransparentSet() const { return FTransparentSet; }

    // The control that the caption's accelerator key focuses; forgotten when it is destroyed.
    QWidget *FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget *Value);
    // Called instead of focusing FocusControl when the accelerator key is pressed.
    void SetOnAccelChar(TNotifyEvent Value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // With Formated: the caption's cuts when it holds "[f" (escapes not considered), else none.
    void CheckColorCuts(const QString &aCaption);
    const TColorCuts *ColorCuts() const { return FColorCuts.get(); }

    // The accelerator key Key was typed in the label's window. Calls OnAccelChar, or focuses
    // FocusControl; True when the focus was given.
    bool DialogChar(char32_t Key);

    // The device that measures and draws the caption (the default one unless set; not owned).
    void SetTextDevice(const TTextDevice *Device);

protected:
    virtual void Paint(TCanvas &Canvas);
    // Draws the caption in iR, or with DT_CALCRECT in Flags measures it into iR.
    virtual void DoDrawText(TCanvas &Canvas, TRect &iR, UINT Flags);
    // With AutoSize: width and height of the caption, the right edge kept for right alignment.
    virtual void AdjustBounds();

    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    void TextChanged();
    // Holds the Alt shortcut of the caption's accelerator while a key press has something to do.
    void UpdateAccelShortcut();

    QPointer<QWidget> FFocusControl;
    TAlignment FAlignment = taLeftJustify;
    TVAlignment FAlignmentV = vaTop;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    bool FTransparentSet = false;
    bool FTransparent = true;
    TColor FCloudColor = clNone;
    Integer FCloudOpaque = 50;
    TTextEffect FEffect = teNone;
    bool FFormated = false;
    std::unique_ptr<TColorCuts> FColorCuts;
    TNotifyEvent FOnAccelChar;
    QString FCaption;
    TColor FColor = clBtnFace;
    TFont FFont;
    const TTextDevice *FDevice = &DefaultTextDevice();
    int FAccelShortcutId = 0;
    bool FPressed = false;
};

class TZorLabel : public TCustomZorLabel {
public:
    using TCustomZorLabel::TCustomZorLabel;
};
