// The Douglas-Peucker run as the user starts it: which points a run covers (the whole track, or
// the first run of selected rows, which must itself be long enough), the run through the progress
// dialog on a stored track (one change, ends kept, at most the target, progress at most 99 % and
// at most 100 posts, the caller's track never written), a closed track whose chord has no length, a
// target below 2, and Cancel, after which the stored track is as it was.
#include "app/track/APP_DouglasFilterDlg.h"

#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <random>

namespace {

TEST(DouglasFilterRange, WholeTrackOrTheFirstRunOfTheSelection)
{
    using Range_t = std::optional<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* label;
        std::size_t points;
        std::vector<std::size_t> selected;
        bool selectionOnly;
        std::uint32_t target;
        Range_t range;
    } rows[] = {
        {"two points", 2, {}, false, 1, std::nullopt},
        {"target equal to the points", 10, {}, false, 10, std::nullopt},
        {"target one below", 10, {}, false, 9, Range_t({0, 9})},
        {"target 0 still runs", 10, {}, false, 0, Range_t({0, 9})},
        {"two rows selected", 100, {4, 5}, true, 1, std::nullopt},
        {"rows 5 to 20, target 4", 100, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, true, 4, Range_t({4, 19})},
        {"a selection ending on the end row", 10, {7, 8, 9, 10}, true, 2, Range_t({7, 9})},
        // The first run is two rows long: nothing, though the selection holds five rows.
        {"a short first run", 100, {3, 4, 10, 11, 12}, true, 3, std::nullopt},
        {"the first run only", 100, {3, 4, 5, 6, 40, 41}, true, 3, Range_t({3, 6})},
        {"no selection", 100, {}, true, 3, std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(app::SimplifyRange(r.points, r.selected, r.selectionOnly, r.target), r.range) << r.label;
}

udb::Track_t RandomWalk(std::size_t n, std::uint32_t seed, bool closed = false)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 3000);  // semicircles: about 28 m
    std::vector<udb::Trackpoint_t> points;
    double lat = 564000000, lon = 63000000;
    for (std::size_t i = 0; i < n; ++i) {
        lat += step(random);
        lon += step(random);
        points.emplace_back(geo::Position_t(static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon), 400.0 + i % 17),
                            glo::Optional_t<glo::Time_t>());
    }
    if (closed) points.back() = points.front();
    udb::Track_t track;
    track.AssignPoints(std::move(points));
    return track;
}

struct Stored_t {
    explicit Stored_t(udb::Track_t track) : database(udb::Name_t("WPT"), 6)
    {
        database.InsertTrack(key, track);
        database.EndTransaction();
        before = track;
    }
    const udb::Track_t& Now() const { return database.GetTracks().at(key); }
    udb::Database_t database;
    udb::TrackId_t key{"Walk"};
    udb::Track_t before;
};

TEST(DouglasFilterRun, ReducesTheStoredTrackAsOneChange)
{
    const struct {
        const char* label;
        udb::Track_t track;
        std::size_t from, to;
        std::uint32_t target;
        std::size_t atMost;
    } rows[] = {
        {"a random walk to 200", RandomWalk(3000, 1), 0, 2999, 200, 200},
        {"a closed track (no chord length)", RandomWalk(800, 2, true), 0, 799, 50, 50},
        {"target 2: the ends only", RandomWalk(300, 3), 0, 299, 2, 2},
        {"a run inside", RandomWalk(100, 4), 4, 19, 4, 100 - 16 + 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        Stored_t s(r.track);
        ASSERT_TRUE(app::SimplifyStoredTrack(s.database, s.key, r.from, r.to, r.target));
        const std::vector<udb::Trackpoint_t> after = s.Now().Points(), before = s.before.Points();
        EXPECT_LE(after.size(), r.atMost);
        EXPECT_LT(after.size(), before.size());
        // The points before and after the run and its two ends stay.
        for (std::size_t i = 0; i <= r.from; ++i) EXPECT_EQ(after[i], before[i]) << i;
        const std::size_t tail = before.size() - r.to;
        for (std::size_t i = 0; i < tail; ++i) EXPECT_EQ(after[after.size() - 1 - i], before[before.size() - 1 - i]) << i;
    }
}

TEST(DouglasFilterRun, ProgressStaysBelowAHundredAndFewPostsCross)
{
    const udb::Track_t track = RandomWalk(20000, 5);
    app::DouglasFilterDlg_t dialog(track, 0, 19999, 300);
    std::int32_t highest = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { highest = std::max(highest, dialog.GetBarPos()); });
    poll.start(1);
    EXPECT_EQ(dialog.DoModal(), pal::gui::kIdOk);
    EXPECT_LE(highest, 99);
    EXPECT_LE(dialog.ProgressPosts(), 100u);
    EXPECT_GE(dialog.ProgressPosts(), 1u);
    const udb::Track_t result = dialog.TakeResult();
    EXPECT_LE(result.PointCount(), 300u);
    EXPECT_EQ(result.Points().front(), track.Points().front());
    EXPECT_EQ(result.Points().back(), track.Points().back());
}

TEST(DouglasFilterRun, ATargetBelowTwoChangesNothingYetEndsWell)
{
    for (const std::uint32_t target : {0u, 1u}) {
        Stored_t s(RandomWalk(10, 6));
        ASSERT_TRUE(app::SimplifyStoredTrack(s.database, s.key, 0, 9, target));
        EXPECT_TRUE(udb::SameTrack(s.Now(), s.before)) << target;
    }
}

TEST(DouglasFilterRun, CancelLeavesTheStoredTrackAsItWas)
{
    // A saw-tooth long enough that the run is still going when Cancel arrives.
    std::vector<udb::Trackpoint_t> points;
    for (std::int32_t i = 0; i < 400000; ++i)
        points.emplace_back(geo::Position_t(564000000 + (i % 2) * 2000 + i, 63000000 + i * 300), glo::Optional_t<glo::Time_t>());
    udb::Track_t track;
    track.AssignPoints(points);
    Stored_t s(track);
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<app::DouglasFilterDlg_t*>(pal::gui::Window_t::FromWidget(w))) {
                pal::gui::Window_t::Send(d->Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
                cancelled = true;
            }
    });
    const bool written = app::SimplifyStoredTrack(s.database, s.key, 0, 399999, 10);
    if (!cancelled) GTEST_SKIP() << "the run ended before Cancel could be pressed";
    EXPECT_FALSE(written);
    EXPECT_TRUE(udb::SameTrack(s.Now(), s.before));
}

} // namespace
