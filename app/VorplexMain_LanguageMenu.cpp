// Main window: the Language menu, one item per language file beside the program after the built-in English.
#include "VorplexMain.h"

#include "VorplexLng.h"
#include "VorplexSettings.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Program.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

void TfmMain::BuildLanguageMenu()
{
    // Both lists are cleared together: action i (from 1 up) stands for FLangCodesList[i - 1], and
    // action 0 is English with an empty code.
    miLang->clear();
    FLangCodesList.clear();
    miLang->addAction(QStringLiteral("Default English"));
    QStringList Files;
    FindFilesToList(Files, GetLangsFolder(), QStringLiteral("*.lng"), QString(), fmFilesOnly, false, true, 0);
    for (const QString &File : Files) {
        const QString Code = GetPathFileTitle(File);
        QString Name;
        ReadLangFileHeader(GetLangFilePath(Code), Name);
        FLangCodesList.append(Code);
        // A file whose header gives no name is listed under its file title.
        SetNameCaption(miLang->addAction(QString()), Name.isEmpty() ? Code : Name);
    }
    // Every action, English included, becomes checkable and reports to LangItemClick, which finds
    // the language by the action's position.
    for (QAction *Item : miLang->actions()) {
        Item->setCheckable(true);
        QObject::connect(Item, &QAction::triggered, this, [this, Item] { LangItemClick(Item); });
    }
    UpdateLangMenuChecks();
}

void TfmMain::SetNameCaption(QAction *Item, const QString &Name)
{
    // "&" would mark an accelerator and a tab would start the shortcut column.
    QString Caption = Name;
    for (QChar &c : Caption)
        if (c.unicode() < 32)
            c = u' ';
    // The caption is shortened in the middle; its tooltip shows the full name only when something
    // was cut.
    const QString Shown = QFontMetrics(Item->font()).elidedText(Caption, Qt::ElideMiddle, MaxNameCaptionWidth);
    Item->setText(QString(Shown).replace(u'&', QStringLiteral("&&")));
    Item->setToolTip(Shown == Caption ? QString() : Name);
}

void TfmMain::UpdateLangMenuChecks()
{
    const QList<QAction *> Items = miLang->actions();
    for (qsizetype i = 0; i < Items.size(); ++i) {
        const bool IsCurrent = i == 0 ? CurLangCode.isEmpty()
                                      : i <= FLangCodesList.size() && SameLangCode(FLangCodesList[i - 1], CurLangCode);
        Items[i]->setChecked(IsCurrent);
        QFont Font = Items[i]->font();
        Font.setBold(IsCurrent);
        Items[i]->setFont(Font);
    }
}

void TfmMain::LangItemClick(QAction *Sender)
{
    // An action that is not in the menu gives -1, which leaves CurLangCode as it was, though it is
    // still written and reloaded.
    const qsizetype k = miLang->actions().indexOf(Sender);
    if (k == 0)
        CurLangCode.clear();
    else if (k > 0 && k <= FLangCodesList.size())
        CurLangCode = FLangCodesList[k - 1];
    // The order matters: the choice is stored, the language is loaded, then the checks and the
    // texts are updated from it.
    CheckSettingsWritten(WriteSettingStr(QStringLiteral("LangCode"), CurLangCode));
    LoadLanguage();
    UpdateLangMenuChecks();
    ApplyLanguage(false);
}
