// The track points table: the texts of its ten columns from a row cache (legs on the first
// point's row, none on the last), the columns that never showed a value, the end row, and live
// appending and removing of the last point.
#include "app/track/APP_TrackPointsModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

namespace {

using Model_t = app::TrackPointsModel_t;

udb::Track_t Track(int n, bool times)
{
    udb::Track_t track;
    for (int i = 0; i < n; ++i) {
        glo::Optional_t<glo::Time_t> time;
        if (times) time = glo::Time_t::FromSeconds(700000000 + 10 * i);
        // 0.001 degree of latitude a step: about 111 m.
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(static_cast<std::int32_t>(i * 11930), 0, 100.0 + i), time));
    }
    return track;
}

TEST(TrackPointsModel, CellsEndRowAndHiddenColumns)
{
    udb::Track_t track = Track(3, false);
    Model_t model(track);
    ASSERT_EQ(model.rowCount(), 4);  // three points and the end row
    EXPECT_EQ(model.Text(0, Model_t::kNumber), "1");
    EXPECT_FALSE(model.Text(0, Model_t::kAltitude).empty());
    EXPECT_FALSE(model.Text(0, Model_t::kLegDistance).empty());
    EXPECT_FALSE(model.Text(0, Model_t::kLegCourse).empty());
    EXPECT_TRUE(model.Text(0, Model_t::kTime).empty());
    EXPECT_TRUE(model.Text(0, Model_t::kLegSpeed).empty());  // no leg time
    // The last point's row has no leg.
    EXPECT_TRUE(model.Text(2, Model_t::kLegDistance).empty());
    EXPECT_TRUE(model.Text(2, Model_t::kLegCourse).empty());
    // The end row: a text in the number column only.
    EXPECT_FALSE(model.Text(3, Model_t::kNumber).empty());
    EXPECT_TRUE(model.Text(3, Model_t::kPosition).empty());
    const QFontMetrics metrics(QApplication::font());
    for (int c = 0; c < Model_t::kColumns; ++c) model.Text(0, c);
    // Time, depth, temperature, leg time and speed showed nothing: hidden.
    for (const int hidden : {Model_t::kTime, Model_t::kDepth, Model_t::kTemperature, Model_t::kLegTime, Model_t::kLegSpeed})
        EXPECT_EQ(model.ColumnWidth(hidden, metrics), 0) << hidden;
    for (const int shown : {Model_t::kNumber, Model_t::kAltitude, Model_t::kLegDistance, Model_t::kLegCourse, Model_t::kPosition})
        EXPECT_GT(model.ColumnWidth(shown, metrics), 0) << shown;
    // With times, the leg time and speed show.
    udb::Track_t timed = Track(3, true);
    Model_t withTimes(timed);
    EXPECT_FALSE(withTimes.Text(0, Model_t::kTime).empty());
    EXPECT_EQ(withTimes.Text(0, Model_t::kLegTime), glo::TimeSpan_t(10).ToString());
    EXPECT_FALSE(withTimes.Text(0, Model_t::kLegSpeed).empty());
}

TEST(TrackPointsModel, LiveAppendAndRemoval)
{
    udb::Track_t track = Track(250, false);  // across three blocks
    Model_t model(track);
    EXPECT_TRUE(model.Text(249, Model_t::kLegDistance).empty());
    model.AppendPoint(udb::Trackpoint_t(geo::Position_t(251 * 11930, 0, 500.0), {}));
    ASSERT_EQ(model.rowCount(), 252);
    EXPECT_EQ(track.PointCount(), 251u);
    EXPECT_FALSE(model.Text(249, Model_t::kLegDistance).empty());  // the old last row got its leg
    EXPECT_EQ(model.Text(250, Model_t::kNumber), "251");
    EXPECT_TRUE(model.Rows().back().point.IsEnd());
    model.RemoveLastPoint();
    ASSERT_EQ(model.rowCount(), 251);
    EXPECT_EQ(track.PointCount(), 250u);
    EXPECT_TRUE(model.Text(249, Model_t::kLegDistance).empty());
    // Every row's iterator still names its point.
    for (std::size_t i = 0; i + 1 < model.Rows().size(); ++i)
        EXPECT_EQ(*model.Rows()[i].point, *track.IteratorAt(i)) << i;
    udb::Track_t empty;
    Model_t none(empty);
    EXPECT_EQ(none.rowCount(), 1);
    none.RemoveLastPoint();
    EXPECT_EQ(none.rowCount(), 1);
}

} // namespace
