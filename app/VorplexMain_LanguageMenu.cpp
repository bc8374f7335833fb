// Main window: the Language menu, one item per language file beside the program after the built-in English.
#include "VorplexMain.h"

#include "VorplexLng.h"
#include "VorplexSettings.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Program.h"

#include <QAction>
#include <QMenu>

void TfmMain::BuildLanguageMenu()
{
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
        miLang->addAction(Name.isEmpty() ? Code : Name);
    }
    for (QAction *Item : miLang->actions()) {
        Item->setCheckable(true);
        QObject::connect(Item, &QAction::triggered, this, [this, Item] { LangItemClick(Item); });
    }
    UpdateLangMenuChecks();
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
    const qsizetype k = miLang->actions().indexOf(Sender);
    if (k == 0)
        CurLangCode.clear();
    else if (k > 0 && k <= FLangCodesList.size())
        CurLangCode = FLangCodesList[k - 1];
    CheckSettingsWritten(WriteSettingStr(QStringLiteral("LangCode"), CurLangCode));
    LoadLanguage();
    UpdateLangMenuChecks();
    ApplyLanguage(false);
}
