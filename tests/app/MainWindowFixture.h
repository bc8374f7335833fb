#pragma once
// A main window over a settings store of its own: XDG_CONFIG_HOME points into a temporary folder for the
// length of a test. The window is destroyed first, so what its destruction saves lands in that store too.
#include "Graphics.h"
#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "SettingsStore.h"
#include "VorplexMain.h"
#include "VorplexSettings.h"
#include "WinRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MainWindowFixture : public testing::Test {
protected:
    QTemporaryDir Dir;
    EnvOverride ConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(Dir.path())};
    std::unique_ptr<TfmMain> Main = std::make_unique<TfmMain>();

    // Shows the window and lets it finish its start-up (the settings load after the first show).
    void ShowAsAfterStart()
    {
        RegisterFormFont();
        Main->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static SettingsStore Store() { return SettingsStore::CurrentUser(); }

    static std::optional<SettingsStore::Value> Stored(const QString &Name, const QString &SubKey = QString())
    {
        return Store().ReadValue(SettingsKey + SubKey, Name);
    }

    static void StoreInt(const QString &Name, Integer Value, const QString &SubKey = QString())
    {
        ASSERT_EQ(Store().WriteInteger(SettingsKey + SubKey, Name, Value), ERROR_SUCCESS);
    }

    static void StoreStr(const QString &Name, const QString &Value, const QString &SubKey = QString())
    {
        ASSERT_EQ(Store().WriteString(SettingsKey + SubKey, Name, Value), ERROR_SUCCESS);
    }

    void SetRunControls(const QString &Pause, const QString &Time, int Priority, int PriorClass, int Style,
                        const QString &Threads)
    {
        Main->edStPause->setText(Pause);
        Main->edTime->setText(Time);
        Main->cbPriority->setCurrentIndex(Priority);
        Main->cbPriorClass->setCurrentIndex(PriorClass);
        Main->cbStyle->setCurrentIndex(Style);
        Main->edThreads->setText(Threads);
    }

    // The run controls as one line: pause, time, the three item indices and the thread count.
    std::string RunControls() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(Main->edStPause->text(), Main->edTime->text())
            .arg(Main->cbPriority->currentIndex())
            .arg(Main->cbPriorClass->currentIndex())
            .arg(Main->cbStyle->currentIndex())
            .arg(Main->edThreads->text())
            .toStdString();
    }

    // The menu items after Save, Delete, the separator and "(empty list)".
    QList<QAction *> TemplItems() const { return Main->miTempls->actions().mid(4); }

    QAction *TemplItem(const QString &Name) const
    {
        const qsizetype Index = Main->TemplNames().indexOf(Name);
        for (QAction *Item : TemplItems())
            if (Index >= 0 && Item->data().toInt() == Index)
                return Item;
        return nullptr;
    }

    QStringList BoldItems() const
    {
        QStringList Names;
        for (QAction *Item : TemplItems())
            if (Item->font().bold())
                Names << Main->TemplNames().value(Item->data().toInt());
        return Names;
    }

    // Runs Act on the modal window of that class that Call opens; Act closes it. The timer lives only as long as
    // this call, so a Call that opens nothing leaves nothing behind.
    template <typename Window>
    static void WithModal(const std::function<void()> &Call, const std::function<void(Window *)> &Act)
    {
        bool Seen = false;
        QTimer Timer;
        Timer.setSingleShot(true);
        QObject::connect(&Timer, &QTimer::timeout, [&] {
            QWidget *Modal = QApplication::activeModalWidget();
            if (auto *W = dynamic_cast<Window *>(Modal)) {
                Seen = true;
                Act(W);
            } else if (Modal) {
                Modal->close();
            }
        });
        Timer.start(0);
        Call();
        EXPECT_TRUE(Seen);
    }
};
