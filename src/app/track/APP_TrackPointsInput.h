#ifndef APP_TRACKPOINTSINPUT_H
#define APP_TRACKPOINTSINPUT_H
// APP_TrackPointsInput.h - how the track dialog's points table answers the mouse and the keys:
// the row a navigation key moves the selection to, and the event filter that hands the table's
// button presses and menu requests to the dialog instead of the table's own handling.

#include <cstdint>
#include <optional>

class QTableView;
class QObject;

namespace app {

class TrackDialog_t;

// What the table shows: its rows (the end row included), the first and the last visible row and
// the rows a page holds.
struct TrackListGeometry_t {
    std::int32_t count = 0, top = 0, lastVisible = 0, perPage = 1;
};
TrackListGeometry_t TrackListGeometryOf(const QTableView& view);

// The row Page Up, Page Down, Home, End, Up or Down moves the selection to from the focus row
// (-1: none); nothing when the key does not move it (Up on the first row, another key).
std::optional<std::int32_t> TrackListKeyTarget(std::uint32_t key, std::int32_t focus, const TrackListGeometry_t& geometry);

// Installs the filter on the table and its viewport; the dialog owns it.
QObject* InstallTrackPointsInput(TrackDialog_t& dialog, QTableView& view);

} // namespace app

#endif
