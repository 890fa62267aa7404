// The track filter dialog: the ranges of its entries (time 1 to 3600 s, Douglas-Peucker at least
// 2 points), the range choice by the selection, modified only by a changed value, log mode
// without Douglas-Peucker; and a filter applied to a run of points leaving the others alone.
#include "app/track/APP_TrackFilterDialog.h"

#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"

#include <gtest/gtest.h>

namespace {

using Dialog_t = app::TrackFilterDialog_t;

bool Checked(const Dialog_t& d, std::int32_t id)
{
    const auto* b = dynamic_cast<const pal::gui::Button_t*>(d.Item(id));
    return b != nullptr && b->GetCheck() == pal::gui::kBstChecked;
}

TEST(TrackFilterDialog, EntriesRangeChoiceAndModified)
{
    int refused = 0;
    pal::gui::SetMessageBoxHandler([&](const pal::gui::MessageBoxRequest_t&) {
        ++refused;
        return pal::gui::kIdOk;
    });
    const struct {
        const char* label;
        const char* time;
        const char* target;
        bool stored;
    } rows[] = {
        {"time 0", "0", "100", false},   {"time 3601", "3601", "100", false}, {"time 1", "1", "100", true},
        {"time 3600", "3600", "100", true}, {"a target of 1", "30", "1", false}, {"a target of 2", "30", "2", true},
        {"time not a number", "ten", "100", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        refused = 0;
        Dialog_t dialog(app::TrackFilterChoice_t{}, 5);
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.Item(Dialog_t::kTime)->SetText(r.time);
        dialog.Item(Dialog_t::kTarget)->SetText(r.target);
        EXPECT_EQ(dialog.Store(), r.stored);
        EXPECT_EQ(refused, r.stored ? 0 : 1);
        if (r.stored) EXPECT_DOUBLE_EQ(dialog.GetChoice().timeThreshold, std::stod(r.time));
        dialog.EndDialog(pal::gui::kIdCancel);
    }
    pal::gui::SetMessageBoxHandler(nullptr);

    // Two or more selected points: the selected points are chosen; one: only the whole track.
    Dialog_t many(app::TrackFilterChoice_t{}, 5);
    ASSERT_TRUE(many.CreateModeless());
    EXPECT_TRUE(Checked(many, Dialog_t::kSelected));
    EXPECT_EQ(many.GetRangeChoice(), 1);
    EXPECT_TRUE(Checked(many, Dialog_t::kAutomatic));  // the default method
    EXPECT_FALSE(many.IsModified());
    many.EndDialog(pal::gui::kIdCancel);
    Dialog_t one(app::TrackFilterChoice_t{}, 1);
    ASSERT_TRUE(one.CreateModeless());
    EXPECT_FALSE(one.Item(Dialog_t::kSelected)->IsEnabled());
    EXPECT_TRUE(Checked(one, Dialog_t::kWholeTrack));
    one.EndDialog(pal::gui::kIdCancel);

    // Log mode: no Douglas-Peucker choice; a stored method 4 shows as automatic.
    app::TrackFilterChoice_t douglas;
    douglas.method = app::kDouglasPeucker;
    Dialog_t log(douglas);
    ASSERT_TRUE(log.CreateModeless());
    EXPECT_EQ(log.Item(Dialog_t::kDouglas), nullptr);
    EXPECT_TRUE(Checked(log, Dialog_t::kAutomatic));
    log.EndDialog(pal::gui::kIdCancel);
}

TEST(TrackFilterDialog, AFilterThinsOnlyItsRun)
{
    udb::Track_t track;
    // 200 points 10 m apart along the equator.
    for (int i = 0; i < 200; ++i)
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(0, static_cast<std::int32_t>(i * 1071.75)), {}));
    const std::vector<udb::Trackpoint_t> before = track.Points();
    app::TrackFilterChoice_t byDistance;
    byDistance.method = udb::TrackFilterIntf_t::kByDistance;
    byDistance.distanceThreshold = 100;
    app::ApplyTrackFilter(track, 50, 149, *app::MakeTrackFilter(byDistance));
    const std::vector<udb::Trackpoint_t> after = track.Points();
    ASSERT_LT(after.size(), before.size());
    // About one point in ten of the run stays; the points around it are all there.
    EXPECT_NEAR(static_cast<double>(after.size()), 100 + 10, 3);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(after[i], before[i]) << i;
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(after[after.size() - 1 - i], before[before.size() - 1 - i]) << i;
    // Every point: nothing goes.
    udb::Track_t again = track;
    app::ApplyTrackFilter(again, 0, again.PointCount() - 1, *app::MakeTrackFilter(app::TrackFilterChoice_t{0}));
    EXPECT_EQ(again.Points(), track.Points());
}

} // namespace
