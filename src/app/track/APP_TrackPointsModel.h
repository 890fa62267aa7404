#ifndef APP_TRACKPOINTSMODEL_H
#define APP_TRACKPOINTSMODEL_H
// APP_TrackPointsModel.h - the points of a track as a table of ten columns (number, time,
// altitude, depth, temperature, and the leg to the next point: distance, time, speed, course;
// then the position), in the units of the map display settings. No text is stored: a row cache
// holds each point's iterator, and a row's values (the point, its leg) are made when the view
// first asks for them. The last row is the end row. Points appended to the track (the live track
// log) or its last point removed change only the last rows. The track changes only through the
// model: a row's iterator is only ever read while the track still has that point.

#include "geo/GEO_Vector.h"
#include "glo/GLO_Time.h"
#include "udb/UDB_Track.h"

#include <QAbstractTableModel>

#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFontMetrics;

namespace app {

struct TrackDispInfo_t {
    struct TrackDispData_t {
        udb::Trackpoint_t point;
        std::optional<geo::Vector_t> leg;
        std::optional<glo::TimeSpan_t> legTime;
    };
    udb::Track_t::PointIterator_t point;
    mutable std::optional<TrackDispData_t> data;  // made on the first request
};

class TrackPointsModel_t : public QAbstractTableModel {
public:
    static constexpr int kColumns = 10;
    enum Column_t : int {
        kNumber, kTime, kAltitude, kDepth, kTemperature, kLegDistance, kLegTime, kLegSpeed, kLegCourse, kPosition,
    };

    // The track (the track dialog's working copy) must outlive the model, and changes only
    // through it.
    explicit TrackPointsModel_t(udb::Track_t& track, bool trackLog = false, QObject* parent = nullptr);

    // Changes the track by the edit and rebuilds every row from it, inside one reset: views are
    // told before the track changes (they may still read the old rows then) and read again only
    // the new rows.
    void ChangeTrack(const std::function<void(udb::Track_t&)>& edit);
    // Replaces the track by another.
    void SetTrack(udb::Track_t track);
    // Appends the point to the track and its row before the end row.
    void AppendPoint(const udb::Trackpoint_t& point);
    // Erases the track's last point and its row.
    void RemoveLastPoint();

    // The cell's text (the end row has only a number-column text).
    std::string Text(int row, int column) const;
    // Columns whose cells showed a value (0, 5, 8 and 9 always count).
    const std::bitset<kColumns>& ContentSeen() const noexcept { return seen_; }
    // The width a column needs: its header's, or the widest of the first and last rows' texts
    // (texts of one column have much the same width, so every row is not measured); 0 for a column
    // that never showed a value.
    int ColumnWidth(int column, const QFontMetrics& metrics) const;
    const std::vector<TrackDispInfo_t>& Rows() const noexcept { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TrackDispInfo_t::TrackDispData_t& DataOf(std::size_t row) const;
    void BuildRows();
    void AddEndRow();

    udb::Track_t* track_;
    bool trackLog_;
    std::vector<TrackDispInfo_t> rows_;
    mutable std::bitset<kColumns> seen_;
};

} // namespace app

#endif
