// The live value field: what its texts draw and where, its fonts and colours, and that an
// unchanged text leaves the drawn field alone.

#include "app/link/dlg/APP_GpsFieldCtrl.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Field_t = app::GpsFieldCtrl_t;

// The box around the pixels of the inner area that differ from the field's background.
struct FieldInk_t {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

struct ShownField_t {
    Field_t field;
    ShownField_t() { EXPECT_TRUE(field.Create(nullptr, {0, 0, 200, 44}, 0)); }

    QImage& Surface()
    {
        field.UpdateNow();
        return *field.Surface();
    }
    FieldInk_t Ink()
    {
        const QImage& image = Surface();
        const pal::gui::Color_t bg = field.GetBackground();
        const QRgb background = qRgb(pal::gui::RedOf(bg), pal::gui::GreenOf(bg), pal::gui::BlueOf(bg));
        FieldInk_t ink;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if ((image.pixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu)) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }
};

TEST(AppGpsFieldCtrl, FontsFollowTheHeight)
{
    const Field_t::Fonts_t fonts = Field_t::FontsFor(44);  // inner height 40
    EXPECT_EQ(fonts.caption.height, -16);
    EXPECT_EQ(fonts.caption.weight, 200);
    EXPECT_EQ(fonts.large.height, -38);
    EXPECT_EQ(fonts.large.weight, 700);
    EXPECT_EQ(fonts.value.height, -24);
    EXPECT_EQ(fonts.value.weight, 700);
}

TEST(AppGpsFieldCtrl, ChangedTextsAreDrawnAtOnceAndUnchangedOnesLeaveTheFieldAlone)
{
    ShownField_t shown;
    EXPECT_TRUE(shown.Ink().Empty());
    shown.field.SetText("12.5 m");
    EXPECT_FALSE(shown.Ink().Empty());

    // A mark on the drawn image survives an unchanged text and goes with a changed one.
    const auto marked = [&] { return shown.field.Surface()->pixel(100, 20) == qRgb(255, 0, 0); };
    shown.field.Surface()->setPixel(100, 20, qRgb(255, 0, 0));
    shown.field.SetText("12.5 m");
    shown.field.UpdateNow();
    EXPECT_TRUE(marked());
    shown.field.SetText("13 m");
    EXPECT_FALSE(marked());

    shown.field.Surface()->setPixel(100, 20, qRgb(255, 0, 0));
    shown.field.SetLabel("");
    EXPECT_TRUE(marked());
    shown.field.SetLabel("Accuracy");
    EXPECT_FALSE(marked());
    EXPECT_EQ(shown.field.GetLabel(), "Accuracy");
    EXPECT_EQ(shown.field.GetValueText(), "13 m");
}

TEST(AppGpsFieldCtrl, CaptionAtTheTopLeftAndTheValueAlongTheBottom)
{
    ShownField_t caption;
    caption.field.SetLabel("Accuracy");
    const FieldInk_t top = caption.Ink();
    ASSERT_FALSE(top.Empty());
    EXPECT_LE(top.left, 6);
    EXPECT_LT(top.bottom, 22);

    ShownField_t centred;
    centred.field.SetText("88");
    const FieldInk_t middle = centred.Ink();
    ASSERT_FALSE(middle.Empty());
    EXPECT_NEAR((middle.left + middle.right) / 2, 100, 4);
    EXPECT_GT(middle.bottom, 30);
    EXPECT_GT(middle.bottom - middle.top, 20);  // the large font without a caption

    ShownField_t under;
    under.field.SetLabel("Accuracy");
    under.field.SetText("88");
    const FieldInk_t both = under.Ink();
    EXPECT_GT(both.right, 90);  // the value still centred
    EXPECT_LE(both.top, top.top + 1);

    ShownField_t left;
    left.field.SetValueAlign(pal::gui::kTaBottom | pal::gui::kTaLeft);
    left.field.SetText("88");
    EXPECT_LE(left.Ink().left, 8);
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        under.Surface().save(QString::fromStdString(std::string(folder) + "/gps_field.png"));
}

TEST(AppGpsFieldCtrl, ACentredValueWiderThanTheFieldIsDrawnSmallerAndWhole)
{
    // The trip computer's distance in a narrow field: before, both ends were cut off.
    Field_t field;
    ASSERT_TRUE(field.Create(nullptr, {0, 0, 70, 44}, 0));
    field.SetLabel("Distance");
    field.SetText("730.36 m");
    field.UpdateNow();
    const QImage& image = *field.Surface();
    int left = 1 << 20, right = -1;
    for (int y = 24; y < image.height() - 2; ++y)  // below the caption
        for (int x = 2; x < image.width() - 2; ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_GT(left, 2);
    EXPECT_LT(right, image.width() - 3);
    // A left-aligned value (a long description) keeps its size and shows its start.
    field.SetValueAlign(pal::gui::kTaBottom | pal::gui::kTaLeft);
    field.SetText("Landstrasse towards Schaan and Vaduz");
    field.UpdateNow();
    int reach = -1;
    for (int y = 24; y < field.Surface()->height() - 2; ++y)
        for (int x = 2; x < field.Surface()->width() - 2; ++x)
            if ((field.Surface()->pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) reach = std::max(reach, x);
    EXPECT_GE(reach, field.Surface()->width() - 8);  // runs on to the edge, cut off there
}

TEST(AppGpsFieldCtrl, NightColours)
{
    ShownField_t shown;
    shown.field.SetText("88");
    shown.field.SetColorScheme(1);
    EXPECT_EQ(shown.field.GetBackground(), 0x000000u);
    EXPECT_EQ(shown.field.GetTextColor(), 0xB0FFFFu);
    EXPECT_EQ(shown.Surface().pixel(5, 5) & 0xFFFFFFu, 0u);
    EXPECT_FALSE(shown.Ink().Empty());
    shown.field.SetColorScheme(0);
    EXPECT_EQ(shown.Surface().pixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace
