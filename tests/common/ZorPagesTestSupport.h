#pragma once
// A page control on a shown form, measuring captions with the fixed-width device: with the form font every
// character is 5 pixels wide and a line 11 high; the text margins are taken away, so a caption of n characters
// makes a tab 5n wide and the tabs are 12 high (line plus separator). The fixture is the host that fills the
// button presets the scroll panel's buttons take.
#include "HostButtonPresets.h"
#include "FixedWidthTextDevice.h"
#include "TestButtons.h"
#include "ZorPages.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

inline constexpr Integer CharW = 5;
inline constexpr Integer TabH = 12;

class PagesFixture : public testing::Test {
protected:
    void SetUp() override
    {
        FForm.resize(700, 400);
        FPages = NewPages(QRect(0, 0, 400, 200));
        FForm.show();
    }
    // A control on the form at Place, measuring with the test's device, captions without margins.
    TZorPages *NewPages(const QRect &Place)
    {
        auto *pages = new TZorPages(&FForm, false);
        pages->TextDevice = &FDevice;
        pages->D.common_textLeftMarg = 0;
        pages->D.common_textRightMarg = 0;
        pages->setGeometry(Place);
        pages->CreateBackPanels();
        return pages;
    }
    // The painters and the options are the process's: none stays set after a test, nor a button that a test left
    // down.
    void TearDown() override
    {
        ResetDrawPlugOptions();
        ResetPagesOptions();
        ReleaseTestButtons();
    }

    // Tabs with captions of these lengths (in characters), tagged 0, 1, 2, ...
    void AddTabs(const std::vector<Integer> &Chars)
    {
        for (Integer n : Chars) {
            TPTabCluster c = FPages->InsertTabAndSheet(FPages->TabCount(), false, FPages->TabCount());
            ASSERT_TRUE(c);
            c->FTabPanel->SetCaption(QString(n, u'x'));
        }
        FPages->SetTabSizesAndCoords(0);
    }
    // FPages anew at (0, 0), 400 x 200, shown, with three tabs 50 wide and the first one active.
    TZorPages *NewPagesOfThreeTabs()
    {
        FPages = NewPages(QRect(0, 0, 400, 200));
        FPages->SetTabWidthStyle(twsByVal);
        AddTabs({10, 10, 10});
        FPages->SetActivePageIndex(0);
        FPages->show();
        return FPages;
    }
    TTab *Tab(Integer i) const { return FPages->GetTabByInd(i); }
    std::vector<Integer> Tags() const
    {
        std::vector<Integer> tags;
        for (const TTabCluster &c : FPages->Tabs())
            tags.push_back(c.FTabPanel ? c.FTabPanel->Tag : -1);
        return tags;
    }
    std::vector<Integer> ShownTabs() const
    {
        std::vector<Integer> shown;
        for (Integer i = 0; i < FPages->TabCount(); ++i)
            if (!Tab(i)->isHidden())
                shown.push_back(i);
        return shown;
    }

    THostButtonPresets FPresets;
    QWidget FForm;
    FixedWidthDevice FDevice;
    TZorPages *FPages = nullptr;
};
