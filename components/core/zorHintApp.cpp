// The hint window: measuring, painting, placement on the monitor and the fade-in.
#include "zorHintApp.h"

#include "Classes.h"
#include "WinTime.h"
#include "WinTimers.h"
#include "zorColorText.h"
#include "zorUni_LibControls.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

THintAppState &HintApp()
{
    static THintAppState State;
    return State;
}

void ResetHintAppState()
{
    UninstallHintHandler();
    HintApp() = {};
}

namespace {

const QString IconEntryStart = QStringLiteral("{*Ico ");
const QString IconEntryEnd = QStringLiteral("*}");

constexpr Qt::WindowFlags HintWindowFlags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;

// Decimal digits at Pos up to Max; Pos moves behind them. False without a digit or above Max.
bool ReadNumber(const QString &Text, qsizetype &Pos, uint64_t Max, uint64_t &Value)
{
    // The test checks Value * 10 + digit > Max without letting the product overflow: with Max 100,
    // Value 10 and digit 1 fail as (100 - 1) / 10 = 9 < 10, while digit 0 passes as exactly 100.
    // Pos may have moved when it fails.
    const qsizetype start = Pos;
    Value = 0;
    while (Pos < Text.size() && Text[Pos] >= u'0' && Text[Pos] <= u'9') {
        const uint64_t digit = Text[Pos].unicode() - u'0';
        if (Value > (Max - digit) / 10)
            return false;
        Value = Value * 10 + digit;
        ++Pos;
    }
    return Pos > start;
}

bool Expect(const QString &Text, qsizetype &Pos, QStringView What)
{
    if (QStringView(Text).mid(Pos).startsWith(What)) {
        Pos += What.size();
        return true;
    }
    return false;
}

// One icon entry at Pos; Pos moves behind it.
bool ReadIconEntry(const QString &Text, qsizetype &Pos, THintIcon &Icon)
{
    uint64_t top, handle, width, height;
    // Reads "{*Ico " top "," a number "," width "x" height "*}", with top and both sides bounded
    // by MaxHintIconSide; a zero side rejects the entry too. A failure can leave Pos partway, so
    // callers pass a copy.
    if (!Expect(Text, Pos, IconEntryStart) || !ReadNumber(Text, Pos, MaxHintIconSide, top) ||
        !Expect(Text, Pos, u",") || !ReadNumber(Text, Pos, std::numeric_limits<uint64_t>::max(), handle) ||
        !Expect(Text, Pos, u",") || !ReadNumber(Text, Pos, MaxHintIconSide, width) || !Expect(Text, Pos, u"x") ||
        !ReadNumber(Text, Pos, MaxHintIconSide, height) || !Expect(Text, Pos, IconEntryEnd))
        return false;
    if (width == 0 || height == 0)
        return false;
    // The number names an entry of the live icon table; it is never used as an address.
    Icon = {Integer(top), HICON(handle), Integer(width), Integer(height)};
    return true;
}

Integer IconsWidth(const THintIcons &Icons)
{
    // The widest icon plus a 4-pixel gap before the text; 0 without icons, so the text is not
    // shifted.
    if (Icons.empty())
        return 0;
    Integer widest = 0;
    for (const THintIcon &icon : Icons)
        widest = std::max(widest, icon.Width);
    return widest + 4;
}

Integer IconsBottom(const THintIcons &Icons)
{
    Integer bottom = 0;
    for (const THintIcon &icon : Icons)
        bottom = std::max(bottom, icon.Top + icon.Height);
    return bottom;
}

// The caption without its icons, and whether it is mark-up. Plain text is unescaped exactly once, so
// that it is measured as it is drawn.
bool PrepareHintText(const QString &Caption, THintIcons &Icons, QString &Text)
{
    Text = Caption;
    TakeHintIcons(Text, Icons);
    const bool hadMarkupStart = Text.contains(u"[f");
    if (HasColorMarkup(Text))
        return true;
    if (!hadMarkupStart) // HasColorMarkup has unescaped the text already when it held an escaped start
        UnescapeColorText(Text);
    return false;
}

bool SystemTooltipAnimation()
{
    return QApplication::isEffectEnabled(Qt::UI_AnimateTooltip) || QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
}

bool IsRectInside(const TRect &R, const TRect &M)
{
    return R.Left >= M.Left && R.Top >= M.Top && R.Right <= M.Right && R.Bottom <= M.Bottom;
}

} // namespace

// Entries are read only from the start of Text, back to back; the first one that does not parse
// ends the list, and exactly the parsed prefix is cut off, so an entry followed by "Hello" leaves
// one icon and "Hello".
void TakeHintIcons(QString &Text, THintIcons &Icons)
{
    Icons.clear();
    qsizetype pos = 0;
    for (;;) {
        qsizetype next = pos;
        THintIcon icon;
        if (!ReadIconEntry(Text, next, icon))
            break;
        Icons.push_back(icon);
        pos = next;
    }
    Text.remove(0, pos);
}

bool ShouldFadeInHint(DWORD Now, DWORD LastActive, Integer Width, Integer Height, DWORD AnimateShowDelay,
                      bool SystemAnimation)
{
    // Fades only when more than 250 ms passed since the last activation (the unsigned difference
    // stays right across a wrap of the tick count), the area is below 90000 pixels (299 x 300
    // fades, 300 x 300 does not; Int64 keeps the product from overflowing), a delay is set and the
    // system animates tooltips.
    return DWORD(Now - LastActive) > 250 && Int64(Width) * Height < 90000 && AnimateShowDelay > 0 && SystemAnimation;
}

// Without an owner the pending NextHintOwner becomes the parent and is cleared, so it serves one
// window only.
TZorHintWindow::TZorHintWindow(QWidget *AOwner)
    : QWidget(AOwner ? AOwner : HintApp().NextHintOwner.data(), HintWindowFlags),
      FTimers(new TWindowTimers(this, [this](int id) { OnTimer(id); }))
{
    if (!AOwner)
        HintApp().NextHintOwner = nullptr;
    // Shown without taking focus; paintEvent covers every pixel, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TZorHintWindow::~TZorHintWindow() = default;

void TZorHintWindow::SetCaption(const QString &Value)
{
    FCaptionW = Value;
    // While ActivateHintW runs the size comes from its rectangle, so the caption is not measured
    // here.
    if (!FActivating) {
        Integer w, h;
        MeasureHint(FCaptionW, 10000, w, h);
        resize(w, h);
    }
    update();
}

void TZorHintWindow::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TZorHintWindow::SetTextDevice(const TTextDevice *Device)
{
    FDevice = Device ? Device : &DefaultTextDevice();
    update();
}

void TZorHintWindow::ApplyHintFont(TCanvas &Canvas) const { AssignFontRec(Canvas.Font, HintApp().HintFontRec); }

void TZorHintWindow::MeasureHint(const QString &Text, Integer MaxWidth, Integer &W, Integer &H) const
{
    // The 1 x 1 image only supplies a canvas carrying the hint font for measuring.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&scratch);
    ApplyHintFont(canvas);
    const TFont font = canvas.Font;
    THintIcons icons;
    QString text;
    if (PrepareHintText(Text, icons, text)) {
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
        cuts->SetDevice(FDevice);
        TRect r{0, 0, MaxWidth, 1000};
        cuts->DrawColorText(canvas, r, true, true, clInfoBk, clInfoText, font.Name(), font.Size(), font.Style(), teNone,
                            clBlack, 0, taLeftJustify, 0, true);
        // The 6 and 4 are the margins Paint leaves, text from x 3 to width - 3 and y 2 to height -
        // 2, so 100 x 14 of text gives a 106 x 18 window.
        W = r.Width() + 6;
        H = r.Height() + 4;
    } else {
        TRect r{0, 0, MaxWidth, 0};
        FDevice->DrawTextAligned(canvas, text, r, DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
        W = r.Width() + 6;
        H = r.Height() + 4;
    }
    // Icons widen the window by IconsWidth and make it at least as tall as the lowest icon, which
    // Paint draws 2 pixels down, plus 2.
    if (!icons.empty()) {
        W += IconsWidth(icons);
        H = std::max(H, IconsBottom(icons) + 4);
    }
}

TRect TZorHintWindow::CalcHintRect(Integer MaxWidth, const QString &AHint) const
{
    Integer w, h;
    MeasureHint(AHint, MaxWidth, w, h);
    return {0, 0, w, h};
}

void TZorHintWindow::Paint(TCanvas &Canvas) const
{
    ApplyHintFont(Canvas);
    const TFont font = Canvas.Font;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = HintFrameColor;
    Canvas.FrameRect({0, 0, width(), height()});
    Canvas.Brush.Color = FColor;

    THintIcons icons;
    QString text;
    const bool markup = PrepareHintText(FCaptionW, icons, text);
    for (const THintIcon &icon : icons)
        DrawIconEx(Canvas.Image(), 3, icon.Top + 2, icon.IconHandle, icon.Width, icon.Height);

    Canvas.Font.SetColor(clInfoText);
    TRect r{IconsWidth(icons) + 3, 2, width() - 3, height() - 2};
    if (markup) {
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
        cuts->SetDevice(FDevice);
        cuts->DrawColorText(Canvas, r, true, true, clInfoBk, clInfoText, font.Name(), font.Size(), font.Style(), teNone,
                            clBlack, 100, taLeftJustify, 0, false);
    } else {
        FDevice->DrawTextAligned(Canvas, text, r, DT_NOPREFIX | DT_WORDBREAK | DT_EXPANDTABS);
    }
}

void TZorHintWindow::paintEvent(QPaintEvent *)
{
    // Painted into an image filled with FColor and drawn in one go; a null image, as for an empty
    // window, paints nothing.
    QImage image(size(), QImage::Format_ARGB32);
    if (image.isNull())
        return;
    image.fill(ColorToQColor(FColor));
    {
        TCanvas canvas(&image);
        Paint(canvas);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TZorHintWindow::ActivateHint(const TRect &Rect, const QString &AHint)
{
    ActivateHintW({Rect.Left, Rect.Top}, Rect, AHint);
}

void TZorHintWindow::ActivateHintW(const TPoint &iOnMonitorOverPoint, TRect iRect, const QString &AHint)
{
    // The guard clears FActivating and stamps FLastActive on every way out; the next
    // ShouldFadeInHint measures from that stamp.
    FActivating = true;
    const auto finish = qScopeGuard([this] {
        FLastActive = GetTickCount();
        FActivating = false;
    });
    FCaptionW = AHint;
    const Integer w = iRect.Width();
    const Integer h = iRect.Height();
    // Moves the hint by whole multiples of its own size, e.g. WidthCountDX -1 puts its right edge
    // on iRect.Left.
    if (WidthCountDX != 0 || HeightCountDY != 0)
        iRect = Bounds(iRect.Left + WidthCountDX * w, iRect.Top + HeightCountDY * h, w, h);

    TRect m = iRect; // no screen at all: nothing to keep it inside
    GetMonitorBoundsAtPoint(iOnMonitorOverPoint, m);
    // The second point is tried only when the hint does not lie wholly on the monitor.
    if (ScreenPoint2.X != NoScreenPoint && !IsRectInside(iRect, m))
        iRect = Bounds(ScreenPoint2.X + WidthCountDX2 * w, ScreenPoint2.Y + HeightCountDY2 * h, w, h);
    Integer left = iRect.Left;
    Integer top = iRect.Top;
    // Bottom and right are pulled in first and left and top last, so a hint larger than the
    // monitor keeps its top-left corner on it; a 300-wide hint at 1800 on a monitor ending at 1920
    // moves to 1620.
    if (top + h > m.Bottom)
        top = m.Bottom - h;
    if (left + w > m.Right)
        left = m.Right - w;
    if (left < m.Left)
        left = m.Left;
    if (top < m.Top)
        top = m.Top;

    // Qt's setParent hides the widget and sets the flags it is given, so the flags are passed
    // again to keep it a tooltip, and the show() below brings it back.
    if (HintApp().NextHintOwner && HintApp().NextHintOwner != parentWidget())
        setParent(HintApp().NextHintOwner, HintWindowFlags);
    setGeometry(left, top, w, h);

    // When no new fade starts, one already running is left to finish.
    if (ShouldFadeInHint(GetTickCount(), FLastActive, w, h, FAnimateShowDelay, SystemTooltipAnimation())) {
        StartFade(FAnimateShowDelay);
    } else if (!FTimers->IsActive(HintFadeTimer)) {
        // A window made transparent for a fade that does not start is shown opaque, not left invisible.
        FCurAlpha = 255;
        if (windowOpacity() < 1.0)
            SetOpacity(FCurAlpha);
    }
    if (isVisible())
        raise(); // a window that is shown anew comes on top anyway
    else
        show();
    HintApp().NextHintOwner = nullptr;
    update();
}

// A positive delay makes the window transparent in advance, so its next showing can fade in from
// nothing.
void TZorHintWindow::SetAnimateShowDelay(DWORD Value)
{
    FAnimateShowDelay = Value;
    if (Value > 0)
        SetOpacity(0);
}

void TZorHintWindow::SetOpacity(Byte Alpha)
{
    // Qt keeps the opacity in 255ths, truncated: the half keeps the step exact.
    setWindowOpacity((Alpha + 0.5) / 255.0);
}

void TZorHintWindow::StartFade(DWORD Delay)
{
    // Steps of 10 from the current alpha share Delay: from 0 with 250 ms, 25 steps of 10 ms each.
    // Fewer than 10 left start nothing; the first step runs at once.
    const DWORD steps = (255 - FCurAlpha) / 10;
    if (steps > 0) {
        FAnimateOneStepDelay = Delay / steps;
        FadeStep();
    }
}

void TZorHintWindow::FadeStep()
{
    // Above 244 adding 10 would pass 255 and wrap the Byte, so the last step lands on 255: 0, 10,
    // ..., 250, 255.
    FCurAlpha = FCurAlpha > 244 ? 255 : Byte(FCurAlpha + 10);
    SetOpacity(FCurAlpha);
    // The timer is set again for every step and OnTimer kills it first, so it acts as a one-shot;
    // the delay is capped to fit an int.
    if (FCurAlpha < 255)
        FTimers->SetTimer(HintFadeTimer, int(std::min<DWORD>(FAnimateOneStepDelay, std::numeric_limits<int>::max())));
}

void TZorHintWindow::OnTimer(int Id)
{
    if (Id == HintFadeTimer) {
        FTimers->KillTimer(HintFadeTimer);
        FadeStep();
    }
}
