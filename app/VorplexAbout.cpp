// The About box's layout and its link to the maker's site.
#include "VorplexAbout.h"

#include "Graphics.h"
#include "VorplexLngs.h"
#include "VorplexMain.h"
#include "VorplexSite.h"
#include "zorUtilsLib_Url.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace {

// A label with a click: the left button pressed and let go over it.
class TClickLabel : public QLabel {
public:
    TClickLabel(QWidget *Parent, std::function<void()> OnClick) : QLabel(Parent), FOnClick(std::move(OnClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *E) override
    {
        QLabel::mouseReleaseEvent(E);
        // The base handler runs first; only a left-button release inside the label calls the
        // callback, so pressing on it and dragging off before letting go does nothing.
        if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint()))
            FOnClick();
    }

private:
    std::function<void()> FOnClick;
};

// Places L, gives it the form font at FontHeight and Style and a text colour through the palette's
// WindowText role, and returns L so a label is made and set up in one expression.
QLabel *MakeLabel(QLabel *L, int Left, int Top, Integer FontHeight, TFontStyles Style, TColor Color)
{
    L->move(Left, Top);
    TFont Font;
    Font.SetHeight(FontHeight);
    Font.SetStyle(Style);
    L->setFont(Font.QtFont());
    QPalette Palette = L->palette();
    Palette.setColor(QPalette::WindowText, ColorToQColor(Color));
    L->setPalette(Palette);
    return L;
}

// adjustSize fits the label to its new text; MakeLabel never sizes it.
void SetAutoSizedText(QLabel *L, const QString &Text)
{
    L->setText(Text);
    L->adjustSize();
}

} // namespace

TfmAbout::TfmAbout(QWidget *Owner) : TVorplexDialog(Owner, 368, 227, Qt::Dialog)
{
    lbProgName = MakeLabel(new QLabel(this), 16, 10, -24, {fsBold}, clWindowText);
    lbVers = MakeLabel(new QLabel(this), 16, 41, -13, {fsBold}, clWindowText);
    // Drawn in the highlight colour with a pointing hand; a left click runs lbURLClick.
    lbURL = MakeLabel(new TClickLabel(this, [this] { lbURLClick(); }), 16, 111, -13, {}, clHighlight);
    lbURL->setCursor(Qt::PointingHandCursor);
    bOk = new QPushButton(this);
    bOk->setGeometry(Bounds(280, 186, 81, 33).toQRect());
    QObject::connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    bOk->setFocus();
}

void TfmAbout::showEvent(QShowEvent *E)
{
    TVorplexDialog::showEvent(E);
    // Texts are set on each show from the message table, so they follow the language loaded at
    // that moment.
    setWindowTitle(GetMes(78));
    bOk->setText(GetMes(0));
    SetAutoSizedText(lbProgName, QStringLiteral("Vorplex"));
    QString Version, ShortText, LongText;
    bool IsDebug = false;
    Integer Build = 0;
    TfmMain::GetProgramVersionText(Version, ShortText, LongText, IsDebug, Build);
    SetAutoSizedText(lbVers, LongText);
    SetAutoSizedText(lbURL, SiteUrl());
    // Set after the labels are sized, capping the window at its current height.
    setMaximumHeight(height());
}

void TfmAbout::bOkClick() { close(); }

void TfmAbout::lbURLClick() { OpenUrlInBrowser(SiteUrl(), true); }

bool TfmAbout::KeyDown(int Key)
{
    if (Key != Qt::Key_Escape)
        return false;
    close();
    return true;
}
