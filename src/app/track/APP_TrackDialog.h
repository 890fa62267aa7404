#ifndef APP_TRACKDIALOG_H
#define APP_TRACKDIALOG_H
// APP_TrackDialog.h - the properties of one track: its name, its points in a table, the totals
// of the whole track or of the first run of selected points, reversing, deleting points, the
// Douglas-Peucker run to the stored number of points, the elevation profile, and undo and redo of
// those edits. Each edit is written to the database at once as one change of the dialog's own
// journal: Cancel takes every change back. The live track log is shown but not edited.

#include "app/data/APP_DatabaseDialog.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/track/APP_TrackPointsModel.h"

#include "geo/GEO_Position.h"
#include "udb/UDB_TrackFilter.h"

#include <memory>
#include <vector>

class QTableView;

namespace app {

class MapWindow_t;
class VesselUpdater_t;

class TrackDialog_t : public DatabaseDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 8717, kName = 8767, kPoints = 8773, kShowOnMap = 8768, kReverse = 8841, kProfile = 8842,
        kFilter = 8863, kCount = 8865, kDistance = 8866, kArea = 8867, kElapsed = 8868, kSpeed = 8869,
        kCmdUndo = 57643, kCmdRedo = 57644, kCmdDelete = 9190, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637,
    };
    enum : std::uint32_t { kStrTrack = 521, kStrTrackLog = 522, kStrEmptyName = 9123, kStrNameTaken = 9124 };
    static constexpr const char* kPointsClass = "VelmorTrackPoints";

    TrackDialog_t(udb::Database_t& database, const udb::TrackId_t& key, pal::gui::Window_t* parent = nullptr);
    ~TrackDialog_t() override;

    // The point nearest the position becomes the selected row when the dialog opens.
    void SelectNearestPoint(const geo::Position_t& position);
    std::int32_t GetNearestIndex() const noexcept { return nearest_; }

    // The edits, as the buttons and keys run them; each true when the track changed.
    bool Rename(const std::string& name);
    bool Reverse();
    bool DeleteSelected();
    // The first run of selected points to the clipboard (as a track and as text); Cut deletes it
    // then. Paste inserts a track from the clipboard before the one selected row (or into an
    // empty track); a damaged one is told and pastes nothing.
    bool Copy();
    bool Cut();
    bool Paste();
    // Reduces the whole track, or the first run of selected rows, to at most target points.
    bool Simplify(std::uint32_t target);
    // Thins the whole track, or the first run of selected rows, through the filter.
    bool ApplyFilter(const udb::TrackFilterIntf_t& filter, bool selectedOnly);
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const { return !redo_.IsEmpty(); }

    void SelectRows(std::size_t first, std::size_t last);
    std::vector<std::size_t> SelectedRows() const;
    const udb::Track_t& WorkingCopy() const noexcept { return track_; }
    const udb::TrackId_t& Key() const noexcept { return key_; }
    TrackPointsModel_t& Model() { return *model_; }
    std::string FieldText(std::int32_t id) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    bool ValidateControl(std::int32_t id) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    void OnOK() override;
    // Everything done while the dialog was open is taken back, and the map view when the dialog
    // moved it.
    void OnCancel() override;
    void OnResize(std::int32_t width, std::int32_t height) override;

    void TrackPointAppended(const udb::TrackId_t& key, const udb::Trackpoint_t& point) override;
    // The recording filter dropped the last point again (the next one follows at once).
    void TrackPointsChanged(const udb::TrackId_t& key) override;
    void TrackKeyChanged(const udb::TrackId_t& oldKey, const udb::TrackId_t& newKey) override;
    void TrackUpdated(const udb::TrackId_t& key, const udb::Track_t& track) override;
    void TrackErased(const udb::TrackId_t& key) override;
    void TrackInserted(const udb::TrackId_t& key, const udb::Track_t& track) override;

private:
    // The filter button: the filter dialog, then its choice applied.
    void Filter();
    // Writes the working copy as one change (an empty track is erased), then the totals.
    void Commit();
    // Takes the stored track again (after an undo or redo, or a cancelled run).
    void TakeStored();
    void ShowTotals();
    void UpdateButtons();
    std::optional<std::pair<std::size_t, std::size_t>> FirstRun() const;

    udb::TrackId_t key_;
    bool trackLog_;
    udb::Track_t track_;
    std::int32_t nearest_ = -1;
    std::unique_ptr<TrackPointsModel_t> model_;
    QTableView* view_ = nullptr;
    journal::Journal_t redo_;
    bool initialised_ = false;
    // The selection history: the selection before each change of this dialog, so that an undo
    // or a redo shows the rows as they were (none for a rename).
    using RowRange_t = std::optional<std::pair<std::size_t, std::size_t>>;
    RowRange_t SelectedRange() const;
    void ShowRange(const RowRange_t& range);
    std::vector<RowRange_t> undoSelections_, redoSelections_;
    MapViewSnapshot_t mapView_;
    bool mapMoved_ = false;
};

// Opens the dialog on a stored track of the document's database (at the point nearest the
// position when one is given), and connects it to the map window's and the tracks page's
// properties commands.
void RunTrackDialog(const udb::TrackId_t& key, const glo::Optional_t<geo::Position_t>& at = {});
// The first track of the track-log database, shown read-only.
void RunTrackLogDialog(udb::Database_t& trackLog);
// The track log's filter: the dialog in log mode; a changed choice is stored and becomes the
// filter the log records through.
void RunTrackLogFilter();
void ConnectTrackDialogs(MapWindow_t* map, VesselUpdater_t* updater);

} // namespace app

#endif
