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

} // namespace

QPoint TfmMain::OnWorkArea(const QPoint &Place, const QSize &Size, const QRect &WorkArea)
{
    return QPoint(std::max(WorkArea.left(), std::min(Place.x(), WorkArea.right() + 1 - Size.width())),
                  std::max(WorkArea.top(), std::min(Place.y(), WorkArea.bottom() + 1 - Size.height())));
}

void TfmMain::KeepPlaceOnWorkArea()
{
    // The window manager's frame comes only after the first show: once it is there, the whole window is
    // brought onto the work area, once.
    if (FPlaceWorkArea.isEmpty() || FrameMargins().isNull())
        return;
    const QRect Frame = frameGeometry();
    const QPoint Place = OnWorkArea(Frame.topLeft(), Frame.size(), FPlaceWorkArea);
    FPlaceWorkArea = QRect();
    if (Place != Frame.topLeft())
        move(Place);
}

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

bool TfmMain::SaveAllSettings()
{
    // One write, so that a process ended during it keeps either the old values or the new ones.
    TSettingsWrites Writes;
    AddRunSettings(Writes, RunSettingsFromControls(), QString());
    AddPosition(Writes);
    return Writes.Commit();
}

void TfmMain::SaveAtClose()
{
    FSavedAtClose = true;
    // The window is still there to say it, the first time only: the status line is gone with it.
    if (!SaveAllSettings() && !FSettingsFailureShown) {
        FSettingsFailureShown = true;
        ShowMessage(GetMes(96) + u'\n' + SettingsFile());
    }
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
        // Pinned before its first show, the clone of a pinned window comes up at the top of the pinned ones,
        // above its original; pinned only later, it would join them at their bottom.
        SetPinDown(Clone.Pin);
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
    if (!FindPlaceEntry(Places, Bounds.Width(), Bounds.Height(), Number, IsMaximized, Left, Top, Width, Height) ||
        IsMaximized)
        return;
    // The window keeps its own size, and all of it comes onto the work area of the place's monitor (a place
    // left by another layout of the monitors, or edited by hand, could hold it out of reach).
    FPlaceWorkArea = Monitor->availableGeometry();
    move(OnWorkArea(QPoint(Left, Top), frameGeometry().size(), FPlaceWorkArea));
    KeepPlaceOnWorkArea();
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
    // A template that is already gone is no failure; one still there after the deletion is.
    if (TemplSubKey(Name, SubKey))
        CheckSettingsWritten(DeleteSettingsKey(SubKey) || !GetSettingsSubKeyNames(SubKey));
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
