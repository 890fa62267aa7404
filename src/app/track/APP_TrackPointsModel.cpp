// APP_TrackPointsModel.cpp - the track points table.
#include "app/track/APP_TrackPointsModel.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"

#include "geo/GEO_Settings.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"

#include <QFontMetrics>

#include <algorithm>

namespace app {

namespace {

// Presents a track's points as table rows, one for each point and an end row after them. A row
// holds an iterator into the track, and its values are worked out by DataOf when a cell is first
// asked for and then kept. Since a row's leg depends on the point after it, adding or removing the
// last point also renews the row before. Each change is made between Qt's begin and end calls, so
// that views never read rows halfway through. Reading texts also records which columns have
// content, and ColumnWidth relies on that.
enum : std::uint32_t { kStrEndRow = 9131, kStrEmptyLog = 520 };
constexpr std::uint32_t kHeaders[TrackPointsModel_t::kColumns] = {9126, 9121, 8983, 8952, 9180, 9127, 9128, 9129, 9130, 8954};
constexpr std::size_t kSampleRows = 64;  // rows measured at each end for a column's width

std::string WithUnit(const mat::UnitEntry_t& unit, double value) { return unit.FormatWithUnit(value, true); }

} // namespace

TrackPointsModel_t::TrackPointsModel_t(udb::Track_t& track, bool trackLog, QObject* parent)
    : QAbstractTableModel(parent), track_(&track), trackLog_(trackLog)
{
    // These four count as having content from the start, which is why Text returns their strings
    // without passing them through its shown helper.
    seen_.set(kNumber).set(kLegDistance).set(kLegCourse).set(kPosition);
    BuildRows();
}

void TrackPointsModel_t::ChangeTrack(const std::function<void(udb::Track_t&)>& edit)
{
    beginResetModel();
    // The old rows go first: nothing can read them once the track has changed.
    rows_.clear();
    edit(*track_);
    BuildRows();
    endResetModel();
}

void TrackPointsModel_t::SetTrack(udb::Track_t track)
{
    // The track came in by value, so moving out of it does not touch the caller's. Capturing it by
    // reference works because ChangeTrack runs the edit before it returns.
    ChangeTrack([&track](udb::Track_t& t) { t = std::move(track); });
}

void TrackPointsModel_t::BuildRows()
{
    rows_.clear();
    // One more than the points, for the end row: 3 points make rows 0 to 3, with row 3 the end
    // row.
    rows_.reserve(track_->PointCount() + 1);
    for (auto it = track_->BeginPoints(); !it.IsEnd(); ++it) rows_.push_back({it, std::nullopt});
    AddEndRow();
}

// Its iterator is at the end, which is how Text and DataOf tell this row from a point and why it
// must not be dereferenced.
void TrackPointsModel_t::AddEndRow() { rows_.push_back({track_->EndPoints(), std::nullopt}); }

void TrackPointsModel_t::AppendPoint(const udb::Trackpoint_t& point)
{
    // The new point takes the index of the old end row, which moves down by one: with 3 points the
    // new row is 3 and the end row becomes 4.
    const int row = static_cast<int>(rows_.size()) - 1;
    beginInsertRows({}, row, row);
    track_->AppendPoint(point);
    rows_.pop_back();
    // Appending may start a new block: the last point's iterator is taken anew.
    rows_.push_back({track_->IteratorAt(track_->PointCount() - 1), std::nullopt});
    // The row before also loses its cached values: it was the last point without a leg, and now
    // has one to the new point.
    if (rows_.size() > 1) rows_[rows_.size() - 2] = {track_->IteratorAt(track_->PointCount() - 2), std::nullopt};
    AddEndRow();
    endInsertRows();
    // Its leg cells have changed although the row itself was not inserted, so the views are told
    // separately.
    if (row > 0) emit dataChanged(index(row - 1, 0), index(row - 1, kColumns - 1));
}

void TrackPointsModel_t::RemoveLastPoint()
{
    if (track_->PointCount() == 0) return;
    const int row = static_cast<int>(track_->PointCount()) - 1;
    beginRemoveRows({}, row, row);
    track_->ErasePoint(track_->IteratorAt(track_->PointCount() - 1));
    rows_.pop_back();
    // Two rows go, the end row and the erased point's; a fresh end row is added below. With 3
    // points, row 2 is removed and row 2 is then the end row.
    rows_.pop_back();
    // The new last point no longer has a leg, so its cached values are dropped and its iterator is
    // taken anew.
    if (!rows_.empty()) rows_.back() = {track_->IteratorAt(track_->PointCount() - 1), std::nullopt};
    AddEndRow();
    endRemoveRows();
    if (row > 0) emit dataChanged(index(row - 1, 0), index(row - 1, kColumns - 1));
}

// The row must be a point, not the end row; Text sorts that out before calling. The reference is
// into the row cache and is good until the rows change.
const TrackDispInfo_t::TrackDispData_t& TrackPointsModel_t::DataOf(std::size_t row) const
{
    const TrackDispInfo_t& r = rows_.at(row);
    if (!r.data) {
        TrackDispInfo_t::TrackDispData_t d{*r.point, std::nullopt, std::nullopt};
        // The last point is followed by the end row and so keeps an empty leg and leg time.
        if (row + 1 < rows_.size() && !rows_[row + 1].point.IsEnd()) {
            const udb::Trackpoint_t& next = *rows_[row + 1].point;
            d.leg = geo::Vector_t(geo::PositionPair_t(d.point.position, next.position));
            // A leg time needs a time at both ends; the leg itself is there without it.
            if (d.point.time.IsSet() && next.time.IsSet())
                d.legTime = glo::Time_t::Difference(next.time.Get(), d.point.time.Get());
        }
        r.data = std::move(d);
    }
    return *r.data;
}

std::string TrackPointsModel_t::Text(int row, int column) const
{
    glo::Assert(row >= 0 && static_cast<std::size_t>(row) < rows_.size(), "TrackPointsListCtrl", 370);
    const TrackDispInfo_t& r = rows_[static_cast<std::size_t>(row)];
    if (r.point.IsEnd()) {
        if (column != kNumber) return {};
        return app::Text(track_->PointCount() == 0 && trackLog_ ? kStrEmptyLog : kStrEndRow);
    }
    const TrackDispInfo_t::TrackDispData_t& d = DataOf(static_cast<std::size_t>(row));
    const mat::UnitConverterTable_t& units = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& settings = MapSettings();
    // Marks the column as having content. The empty returns below skip it, so a column without
    // values stays unmarked.
    const auto shown = [this, column](std::string text) {
        seen_.set(static_cast<std::size_t>(column));
        return text;
    };
    switch (column) {
    case kNumber: return std::to_string(row + 1);
    case kTime:
        if (!d.point.time.IsSet()) return {};
        {
            const UserTimeStr_t t(d.point.time.Get());
            return shown(t.FormatDate() + " " + t.FormatDateTime());
        }
    case kAltitude:
        if (!d.point.position.GetElevation().IsSet()) return {};
        return shown(WithUnit(units.GetElevationConverter(static_cast<mat::ElevationUnits_t>(settings.elevationUnits.Get())),
                              d.point.position.GetElevation().Get()));
    case kDepth:
        if (!d.point.depth.IsSet()) return {};
        return shown(WithUnit(units.GetDepthConverter(static_cast<mat::DepthUnits_t>(settings.depthUnits.Get())), d.point.depth.Get()));
    case kTemperature:
        if (!d.point.temperature.IsSet()) return {};
        return shown(WithUnit(units.GetTemperatureConverter(static_cast<mat::TemperatureUnits_t>(settings.temperatureUnits.Get())),
                              d.point.temperature.Get()));
    case kLegDistance:
        if (!d.leg) return {};
        return WithUnit(units.GetDistanceConverter(settings.distanceUnitsType.Get()), d.leg->GetDistance());
    case kLegTime:
        if (!d.legTime) return {};
        return shown(d.legTime->ToString());
    case kLegSpeed:
        // A leg time of zero or less leaves the cell empty, which also keeps the division below
        // from dividing by zero. A distance of 150 over 30 seconds gives 5 before conversion.
        if (!d.leg || !d.legTime || d.legTime->GetSeconds() <= 0) return {};
        return shown(WithUnit(units.GetSpeedConverter(settings.distanceUnitsType.Get()), d.leg->GetDistance() / d.legTime->GetSeconds()));
    case kLegCourse:
        if (!d.leg) return {};
        return geo::FormatHeading(*d.leg);
    case kPosition: return PositionText(d.point.position);
    default: glo::Assert(false, "TrackPointsListCtrl", 453); return {};
    }
}

int TrackPointsModel_t::ColumnWidth(int column, const QFontMetrics& metrics) const
{
    const int header = metrics.horizontalAdvance(QString::fromStdString(app::Text(kHeaders[column]))) + 16;
    int widest = 0;
    const std::size_t n = rows_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Jumps over the middle of a long table: with 1000 rows, 0 to 63 and 936 to 999 are
        // measured. Up to 128 rows, all are.
        if (i == kSampleRows && n > 2 * kSampleRows) i = n - kSampleRows;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(Text(static_cast<int>(i), column))) + 12);
    }
    // Tested after the loop because calling Text there is what marks the column. Marks are not
    // taken back, so a column once seen keeps a width after its values are gone.
    if (!seen_.test(static_cast<std::size_t>(column))) return 0;
    return std::max(header, widest);
}

int TrackPointsModel_t::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TrackPointsModel_t::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TrackPointsModel_t::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // Reading a cell may fill the row's cache and mark its column, although the method is const.
    return QString::fromStdString(Text(index.row(), index.column()));
}

QVariant TrackPointsModel_t::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked against the column count because it indexes the header table
    // directly.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
    return QString::fromStdString(app::Text(kHeaders[section]));
}

} // namespace app
