#ifndef APP_TRACKDIALOG_H
#define APP_TRACKDIALOG_H
// APP_TrackDialog.h - the properties of one track: its name and link, its points in a table, the
// totals of the whole track or of the first run of selected points, reversing, cutting, copying,
// pasting and deleting points, the filters and the Douglas-Peucker run, the elevation profile,
// and undo and redo of those edits (from the keys, the tool bar and the table's menu). Each edit
// is written to the database at once as one change of the dialog's own journal: Cancel takes
// every change back. While the dialog is open the main map draws its working copy of the track
// with the selected run, and can follow the selection. The live track log is shown, not edited.

#include "app/data/APP_DatabaseDialog.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/track/APP_TrackPointsModel.h"
#include "app/views/APP_OpenTrackView.h"

#include "afx/AFX_DialogToolBar.h"
#include "afx/AFX_LinkBarDialog.h"

#include "geo/GEO_Position.h"
#include "udb/UDB_TrackFilter.h"

#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace app {

class MapWindow_t;
class VesselUpdater_t;

class TrackDialog_t : public DatabaseDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 8717, kName = 8767, kPoints = 8773, kShowOnMap = 8768, kReverse = 8841, kProfile = 8842,
        kFilter = 8863, kCount = 8865, kDistance = 8866, kArea = 8867, kElapsed = 8868, kSpeed = 8869,
        kCmdUndo = 57643, kCmdRedo = 57644, kCmdDelete = 9190, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637,
        kCmdSelectAll = 9196, kFollow = 8774, kLinkPlace = 8904, kToolBarPlace = 8822,
    };
    enum : std::uint32_t {
        kStrTrack = 521, kStrTrackLog = 522, kStrEmptyName = 9123, kStrNameTaken = 9124, kToolBar = 8702, kLinkTemplate = 8718,
        kStrCut = 8957, kStrCopy = 8958, kStrPaste = 8959, kStrDelete = 9132, kStrSelectAll = 9125,
    };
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

    // The table's own selection: one run of rows (the end row may be among them), its anchor and
    // its focus row, moved by the mouse and the keys as a list of points is.
    void SelectRows(std::size_t first, std::size_t last);
    void SelectRow(std::size_t row);
    void ExtendSelection(std::size_t row);
    void SelectAll();
    void ClearSelection();
    std::int32_t GetAnchor() const noexcept { return anchor_; }
    std::int32_t GetFocus() const noexcept { return focus_; }
    // A key pressed in the table; false when the table's own handling is to run.
    bool OnListKey(const pal::gui::KeyInput_t& key);
    // A button pressed over the table (row -1: below the rows).
    void OnListButton(bool left, std::int32_t row, bool shift, bool control);
    // The table's menu at a screen point; the chosen command runs at once.
    void ShowListMenu(pal::gui::Point_t screenPoint);
    bool HasPointSelection() const;
    bool CanPaste() const;
    // With the follow box checked, the main map shows the first run of selected points.
    void FollowSelection();
    // The track the main map draws from this dialog while it is open.
    static bool IsOpen() { return OpenTrackView() != nullptr; }
    static const OpenTrackView_t& GetOpenView();
    std::vector<std::size_t> SelectedRows() const;
    // The selected runs of rows (first and last, both included), in order.
    std::vector<std::pair<std::size_t, std::size_t>> SelectedRuns() const;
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
    void OnUpdateCommand(std::int32_t commandId, pal::gui::CommandState_t& state) override;

    void TrackPointAppended(const udb::TrackId_t& key, const udb::Trackpoint_t& point) override;
    // The recording filter dropped the last point again (the next one follows at once).
    void TrackPointsChanged(const udb::TrackId_t& key) override;
    void TrackKeyChanged(const udb::TrackId_t& oldKey, const udb::TrackId_t& newKey) override;
    void TrackUpdated(const udb::TrackId_t& key, const udb::Track_t& track) override;
    void TrackErased(const udb::TrackId_t& key) override;
    void TracksCleared() override;
    void TrackInserted(const udb::TrackId_t& key, const udb::Track_t& track) override;

private:
    // The filter button: the filter dialog, then its choice applied.
    void Filter();
    // Changes the working copy by the edit (through the table) and writes it as one change (an
    // empty track is erased), then the totals.
    void Commit(const std::function<void(udb::Track_t&)>& edit);
    // Takes the stored track again (after an undo or redo).
    void TakeStored();
    void ShowTotals();
    void UpdateButtons();
    std::optional<std::pair<std::size_t, std::size_t>> FirstRun() const;
    // The selection shown has changed: the totals, the map following it and drawing it.
    void SelectionChanged();
    void PublishView();
    void WithdrawView();
    // The focused control's own edit command (the name edit), or the table's.
    bool NameHasFocus() const;
    void RunEditCommand(std::int32_t command);
    void ExchangeLink(bool save);

    udb::TrackId_t key_;
    bool trackLog_;
    udb::Track_t track_;
    std::int32_t nearest_ = -1;
    std::unique_ptr<TrackPointsModel_t> model_;
    QPointer<QTableView> view_;  // gone with the window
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
    std::int32_t anchor_ = -1, focus_ = -1;
    std::string openingLink_;
    OpenTrackView_t openView_;
    afx::DialogToolBar_t toolBar_;
    afx::SizeGrip_t grip_;
    std::unique_ptr<afx::LinkBarDialog_t> linkBar_;
    QObject* input_ = nullptr;  // the table's mouse and menu (owned by the table)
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
