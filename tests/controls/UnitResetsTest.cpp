// Every test of the controls starts from the units' start values: the resets run after each test, and bring back
// what a host sets, the presets that styled buttons point to, and the drag image and marker left by a drag.
#include "AfterEachTest.h"
#include "ZorBut.h"
#include "zorButStyles.h"
#include "zorDragForm.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void ResetControlsUnits()
{
    ResetZorButOptions();
    ResetButStylePresets();
    ResetDragFormState();
}

const bool ControlsUnitsResetAfterEachTest = RunAfterEachTest(&ResetControlsUnits);

TEST(ControlsUnitResets, BringBackTheOptionsThePresetsInPlaceAndEndTheDragImage)
{
    TButStylePresets &Presets = ButStylePresets();
    const TButtonTrianglePos *TriangleAt = &Presets.ButTrianglePos;
    ZorButOptions().IsActivateDropDowns = false;
    Presets.ButTrianglePos.TrSize = 7;
    Presets.StyleBorderForms[1][0].IsTtansparentSurface = false;
    Presets.StyleFrameForm = {3, 3};
    QWidget Parent;
    CreateInserter(&Parent, &Parent, 20);
    const QPointer<TInserterV> Marker = DragForm().CurInserter;
    TBitmap Picture;
    Picture.SetSize(8, 8);
    BeginDragImage(Picture, clNone, 0, 0, nullptr);
    DragForm().DragImageWidth = 40;
    DragForm().DragImageHeight = 30;
    ASSERT_TRUE(Marker && CurDragWindow());

    ResetControlsUnits();

    EXPECT_TRUE(ZorButOptions().IsActivateDropDowns);
    EXPECT_EQ(&ButStylePresets().ButTrianglePos, TriangleAt) << "styled buttons keep pointing at the presets";
    EXPECT_EQ(Presets.ButTrianglePos.TrSize, 0);
    EXPECT_TRUE(Presets.StyleBorderForms[1][0].IsTtansparentSurface);
    EXPECT_FALSE(Presets.StyleBorderForms[0][0].IsTtansparentSurface);
    EXPECT_EQ(Presets.StyleFrameForm.Width, 0);
    EXPECT_TRUE(Marker.isNull());
    EXPECT_EQ(DragForm().CurInserter, nullptr);
    EXPECT_EQ(CurDragWindow(), nullptr);
    EXPECT_EQ(DragForm().DragImageWidth, 0);
    EXPECT_EQ(DragForm().DragImageHeight, 0);
}

} // namespace
