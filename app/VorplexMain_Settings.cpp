// Main window: run settings in the settings store, the Templates menu, restore defaults and the window position.
#include "VorplexMain.h"

#include "VclApplication.h"
#include "VorplexLngs.h"
#include "VorplexSettings.h"
#include "VorplexTempl.h"
#include "WinMonitors.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Program.h"
#include "zorUtilsLib_Place.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <cstring>

namespace {

const QString TemplatesKey = QStringLiteral("\\Templates\\");
constexpr int FirstTemplItem = 4; // after Save, Delete, the separator and "(empty list)"

// The subkey of a template. A name is one key of the store: an empty one, or one with a backslash, would
// address the Templates key itself or a key below another template, so it has none.
bool TemplSubKey(const QString &Name, QString &SubKey)
{
    if (Name.isEmpty() || Name.contains(u'\\'))
        return false;
    SubKey = TemplatesKey + Name;
    return true;
}

void SetBold(QAction *Item, bool Bold)
{
    QFont f = Item->font();
    f.setBold(Bold);
    Item->setFont(f);
}

// A place that leaves no work area enough of the window's top to take it by its title (a monitor that has gone,
// a hand-edited value) is moved into the nearest work area, just far enough.
QPoint OnAWorkArea(const QPoint &Place, const QSize &Size)
{
    constexpr int TitleHeight = 20, TitleGrip = 40;
    const QRect Frame(Place, Size);
    const QRect Title(Frame.topLeft(), QSize(Frame.width(), TitleHeight));
    for (const QScreen *Screen : QGuiApplication::screens()) {
        const QRect Seen = Title & Screen->availableGeometry();
        const bool Grippable = Seen.width() >= std::min(TitleGrip, Frame.width()) &&
                               Seen.height() >= std::min(TitleHeight, Frame.height());
        if (Grippable)
            return Frame.topLeft();
    }
    const TRect Work = MonitorWorkareaRect(MonitorFromRect(TRect::fromQRect(Frame)));
    if (Work.Width() <= 0 || Work.Height() <= 0)
        return Frame.topLeft();
    return QPoint(std::max(Work.Left, std::min(Frame.left(), Work.Right - Frame.width())),
                  std::max(Work.Top, std::min(Frame.top(), Work.Bottom - Frame.height())));
}

} // namespace

void TfmMain::LoadSettings(const QString &SubKey)
{
    TRunSettings Clone;
    if (SubKey.isEmpty() && ParseCloneParams(Clone))
        RunSettingsToControls(Clone, TRunSettingsOrigin::CloneLine);
    else
        RunSettingsToControls(ReadRunSettings(SubKey, RunLimits()), TRunSettingsOrigin::Store);
}

bool TfmMain::SaveSettingsTo(const QString &SubKey) { return WriteRunSettings(RunSettingsFromControls(), SubKey); }

void TfmMain::SaveSettings(const QString &TemplName)
{
    CheckSettingsWritten(SaveSettingsTo(QString()));
    // Without a name only the settings key is written: the latest template and the menu stay as they are.
    if (TemplName.isEmpty())
        return;
    // A name of blanks only would look like no name at all in the menu and the dialog.
    QString SubKey;
    if (TemplName.trimmed().isEmpty() || !TemplSubKey(TemplName, SubKey) || !SaveSettingsTo(SubKey)) {
        ShowMessage(GetMes(96));
        return; // no template of that name: the latest one stays
    }
    SetLatestTempl(TemplName);
    RebuildTemplatesMenu();
}

void TfmMain::SaveAllSettings()
{
    // One write, so that a process ended during it keeps either the old values or the new ones.
    TSettingsWrites Writes;
    AddRunSettings(Writes, RunSettingsFromControls(), QString());
    AddPosition(Writes);
    Writes.Commit();
}

void TfmMain::miRestoreClick()
{
    // The switches keep their state; the values reach the store at the next save.
    TRunSettings Defaults;
    Defaults.Compact = miCompact->isChecked();
    Defaults.AutoPin = miAutoPin->isChecked();
    RunSettingsToControls(Defaults, TRunSettingsOrigin::Store);
    SetLatestTempl(QString());
}

void TfmMain::SavePosition()
{
    TSettingsWrites Writes;
    if (AddPosition(Writes))
        CheckSettingsWritten(Writes.Commit());
}

bool TfmMain::AddPosition(TSettingsWrites &Writes)
{
    if (isCompact)
        return false;
    Integer StoredMonitor;
    QString Places;
    ExtractNumPrefix(ReadSettingStr(QStringLiteral("Place"), QString()), StoredMonitor, Places);
    QString Key, Value;
    GetFormPlaceEntry(this, false, Key, Value);
    SetPlaceEntry(Places, Key, Value);
    const QScreen *Monitor = MonitorFromWindow(this);
    Writes.WriteStr(QStringLiteral("Place"), AddNumPrefix(MonitorNum(Monitor ? Monitor : PrimaryMonitor()), Places));
    return true;
}

void TfmMain::RestorePosition()
{
    TRunSettings Clone;
    if (ParseCloneParams(Clone)) {
        move(Clone.X, Clone.Y);
        return;
    }
    const QString Stored = ReadSettingStr(QStringLiteral("Place"), QString());
    if (Stored.isEmpty())
        return;
    Integer Number;
    QString Places;
    ExtractNumPrefix(Stored, Number, Places);
    const QList<QScreen *> Monitors = QGuiApplication::screens();
    if (Number < 0 || Number >= Monitors.size())
        Number = MonitorNum(PrimaryMonitor());
    const QScreen *Monitor = Monitors.value(Number);
    if (!Monitor)
        return;
    const TRect Bounds = MonitorBoundsRect(Monitor);
    bool IsMaximized;
    Integer Left, Top, Width, Height;
    if (FindPlaceEntry(Places, Bounds.Width(), Bounds.Height(), Number, IsMaximized, Left, Top, Width, Height) &&
        !IsMaximized)
        move(OnAWorkArea(QPoint(Left, Top), frameGeometry().size())); // the window keeps its own size
}

void TfmMain::CheckSettingsReadable()
{
    if (const int Error = SettingsReadError())
        ReportSettingsFailure(QFileInfo(SettingsFile()).fileName() + QStringLiteral(": ") +
                              QString::fromLocal8Bit(std::strerror(Error)));
}

void TfmMain::CheckSettingsWritten(bool Written)
{
    if (!Written)
        ReportSettingsFailure(GetMes(96));
}

void TfmMain::ReportSettingsFailure(const QString &Text)
{
    if (FSettingsFailureShown)
        return;
    FSettingsFailureShown = true;
    ShowState(Text);
    lbState->setToolTip(SettingsFile());
}

// --- Templates menu ---

QString TfmMain::MakeTemplName(const QString &Text)
{
    QString Name = Text;
    MakeValidFileName(Name);
    return Name;
}

void TfmMain::FillTemplCombo(QComboBox *Combo, const QStringList &Names)
{
    const QSignalBlocker Blocker(Combo);
    const int Index = Combo->currentIndex();
    const QString Typed = Combo->currentText();
    Combo->clear();
    Combo->addItems(Names);
    // A long name is cut in the list, which stays as wide as the combo, and shown whole as its hint.
    for (int i = 0; i < Combo->count(); ++i)
        Combo->setItemData(i, Names[i], Qt::ToolTipRole);
    Combo->view()->setTextElideMode(Qt::ElideMiddle);
    if (QWidget *Popup = Combo->view()->parentWidget())
        Popup->setMaximumWidth(Combo->width());
    Combo->setCurrentIndex(Index < Combo->count() ? Index : -1);
    if (Combo->isEditable())
        Combo->setEditText(Typed);
}

void TfmMain::checkRefreshTemplates()
{
    if (!FTemplatesBuilt)
        RebuildTemplatesMenu();
}

void TfmMain::RebuildTemplatesMenu()
{
    const QList<QAction *> Items = miTempls->actions();
    for (qsizetype i = Items.size() - 1; i >= FirstTemplItem; --i) {
        miTempls->removeAction(Items[i]);
        delete Items[i];
    }
    FTemplNames.clear();
    AddTemplateItems(ReadSettingStr(QStringLiteral("LatestTempl"), QString()));
    FTemplatesBuilt = true;
}

void TfmMain::AddTemplateItems(const QString &LatestName)
{
    const QStringList Names = GetSettingsSubKeyNames(TemplatesKey).value_or(QStringList());
    miEmptyList->setVisible(Names.isEmpty());
    for (const QString &Name : Names) {
        QAction *Item = miTempls->addAction(QString());
        SetNameCaption(Item, Name);
        Item->setData(int(FTemplNames.size()));
        FTemplNames.append(Name);
        SetBold(Item, EqualNoCaseW(Name, LatestName));
        QObject::connect(Item, &QAction::triggered, this, [this, Item] { TemplItemClick(Item); });
    }
}

void TfmMain::TemplItemClick(QAction *Sender)
{
    bool ok = false;
    const int Index = Sender->data().toInt(&ok);
    if (!ok || Index < 0 || Index >= FTemplNames.size())
        return;
    const QString Name = FTemplNames[Index];
    QString SubKey;
    SetLatestTempl(Name);
    if (TemplSubKey(Name, SubKey))
        LoadSettings(SubKey);
}

void TfmMain::SetLatestTempl(const QString &Name)
{
    CheckSettingsWritten(WriteSettingStr(QStringLiteral("LatestTempl"), Name));
    const QList<QAction *> Items = miTempls->actions();
    for (qsizetype i = FirstTemplItem; i < Items.size(); ++i) {
        bool ok = false;
        const int Index = Items[i]->data().toInt(&ok);
        const QString ItemName = ok ? FTemplNames.value(Index) : QString();
        SetBold(Items[i], EqualNoCaseW(ItemName, Name));
    }
}

void TfmMain::DeleteTemplate(const QString &Name)
{
    QString SubKey;
    if (TemplSubKey(Name, SubKey))
        DeleteSettingsKey(SubKey);
    RebuildTemplatesMenu();
}

void TfmMain::settingsSaveOrDel(bool iIsSave)
{
    TfmTempl Dialog(this);
    Dialog.isAddTempl = iIsSave;
    if (Dialog.exec() != QDialog::Accepted)
        return;
    const QString Text = Dialog.cbTempls->currentText();
    if (iIsSave)
        SaveSettings(MakeTemplName(Text));
    else
        DeleteTemplate(Text);
}
