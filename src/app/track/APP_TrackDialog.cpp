// APP_TrackDialog.cpp - the track dialog.
#include "app/track/APP_TrackDialog.h"

#include "app/track/APP_DouglasFilterDlg.h"
#include "app/track/APP_TrackPointsInput.h"
#include "app/track/APP_TrackFilterDialog.h"
#include "app/track/APP_VerticalTrackProfileDialog.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_ClipboardBridge.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_VesselUpdater.h"

#include "afx/AFX_Clipboard.h"
#include "afx/AFX_InitControlMember.h"
#include "geo/GEO_Vector.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_Exceptions.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Dialog.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include <cfloat>

namespace app {

namespace {

// Makes the class name used in the dialog template known, with a factory that creates a table
// view. It must run before the dialog window is created, hence the call in the constructor; later
// dialogs find the class registered and return at once.
void RegisterPointsClass()
{
    if (pal::gui::IsWindowClassRegistered(TrackDialog_t::kPointsClass)) return;
    pal::gui::RegisterWindowClass(TrackDialog_t::kPointsClass, [](QWidget* parent) -> QWidget* {
        auto* view = new QTableView(parent);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The user can mark only one block of rows, which suits the commands that work on the
        // first run alone.
        view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->setWordWrap(false);
        return view;
    });
}

// Keys are compared through operator< alone: they are equal when neither comes before the other.
// An unset log key ends the test before Get is called.
bool IsTrackLog(const udb::Database_t& database, const udb::TrackId_t& key)
{
    const auto& log = database.GetTrackLogKey();
    return log.IsSet() && !(log.Get() < key) && !(key < log.Get());
}

bool SameKey(const udb::TrackId_t& a, const udb::TrackId_t& b) { return !(a < b) && !(b < a); }

bool ClipboardHasText()
{
    // Both the clipboard and its data may be null, so each is tested before use.
    const QMimeData* data = QGuiApplication::clipboard() != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return data != nullptr && data->hasText();
}

// Not owned, and null until ConnectTrackDialogs sets it; code that calls a method on it tests it
// first.
MapWindow_t* g_mapWindow = nullptr;  // the main map window the dialogs show tracks on
VesselUpdater_t* g_vessels = nullptr;  // what records the track log

// The link row of the dialog: Enter and Esc in it are the dialog's.
class TrackLinkBar_t : public afx::LinkBarDialog_t {
public:
    TrackLinkBar_t(std::string link, pal::gui::Window_t& owner)
        : afx::LinkBarDialog_t(std::move(link), &owner, TrackDialog_t::kLinkTemplate), owner_(owner.Id())
    {
    }
    // The link as the edit has it now.
    std::string Text() const
    {
        // Without an edit control the link given at construction is returned, so the caller gets a
        // usable text either way.
        const pal::gui::Window_t* edit = Item(4108);
        return edit != nullptr ? edit->GetText() : GetLink();
    }
    void SetText(const std::string& link)
    {
        if (pal::gui::Window_t* edit = Item(4108)) edit->SetText(link);
    }

protected:
    void OnOK() override { Forward(pal::gui::kIdOk); }
    void OnCancel() override { Forward(pal::gui::kIdCancel); }

private:
    // Posts the command instead of calling the owner, so the link row's own key handling has
    // returned before the dialog acts on it and possibly closes.
    void Forward(std::int32_t id)
    {
        pal::gui::Window_t::Post(owner_, pal::gui::kMsgCommand, static_cast<std::uint64_t>(id), 0);
    }
    pal::gui::WindowId_t owner_;
};

} // namespace

// Valid only while a dialog has its view published, that is between PublishView and WithdrawView;
// otherwise the assertion fails.
const OpenTrackView_t& TrackDialog_t::GetOpenView()
{
    glo::Assert(OpenTrackView() != nullptr, "TrackDialog", 1524);
    return *OpenTrackView();
}

TrackDialog_t::TrackDialog_t(udb::Database_t& database, const udb::TrackId_t& key, pal::gui::Window_t* parent)
    : DatabaseDialog_t(database, kTemplate, parent, {kName}, {pal::gui::kIdCancel}), key_(key),
      trackLog_(IsTrackLog(database, key))
{
    RegisterPointsClass();
    const auto found = database.GetTracks().find(key);
    // The caller must pass a key that exists; RunTrackDialog tests for it beforehand.
    glo::Assert(found != database.GetTracks().end(), "TrackDialog", 200);
    // From here on track_ is the working copy that the table, the totals and the map read. The
    // stored track changes only through Commit, Rename and OnOK, or through a replayed journal.
    track_ = found->second;
    // Kept so that OnOK can tell whether the user changed the link at all.
    openingLink_ = track_.link;
    // The model works on track_ itself: Commit edits through the model and then stores track_.
    model_ = std::make_unique<TrackPointsModel_t>(track_, trackLog_);
    // Taken before the dialog can move the map, so that Cancel can put the earlier view back.
    mapView_ = MapViewSnapshot_t::Take(g_mapWindow);
}

TrackDialog_t::~TrackDialog_t()
{
    WithdrawView();
    if (view_ != nullptr) {
        // The connected lambda captures this and the model is a member, so both ties to the view
        // are cut before the members go. The signal is disconnected first, while the selection
        // model it came from is still the view's.
        QObject::disconnect(view_->selectionModel(), nullptr, view_, nullptr);
        view_->setModel(nullptr);
    }
}

// Publishes a pointer to openView_, which holds the first selected run by value. It therefore has
// to be called again whenever the selection or the key changes.
void TrackDialog_t::PublishView()
{
    openView_ = OpenTrackView_t{key_, &track_, trackLog_, FirstRun()};
    OpenTrackView() = &openView_;
}

void TrackDialog_t::WithdrawView()
{
    // Another dialog may have published its own view in the meantime, and that one must stay. The
    // test also makes repeated calls harmless, as OnOK, OnCancel and the destructor each make one.
    if (OpenTrackView() != &openView_) return;
    OpenTrackView() = nullptr;
    if (g_mapWindow != nullptr) g_mapWindow->Redraw();
}

// Only records the row in nearest_; OnInitDialog selects it once the table exists, so this must be
// called before DoModal. An empty track leaves nearest_ as it was.
void TrackDialog_t::SelectNearestPoint(const geo::Position_t& position)
{
    double best = DBL_MAX;
    std::int32_t index = 0;
    for (auto it = track_.BeginPoints(); !it.IsEnd(); ++it, ++index) {
        double d = geo::Vector_t(geo::PositionPair_t(it->position, position)).GetDistance();
        // Beside a leg, the distance off the leg counts for the leg's first point.
        auto next = it;
        ++next;
        if (!next.IsEnd()) {
            double crossTrack = 0;
            geo::Position_t foot;
            std::int32_t where = geo::kBeforeStart;
            geo::DistanceToSegment(geo::PositionPair_t(it->position, next->position), position, crossTrack, foot, where);
            // The cross-track distance is signed, hence the absolute value. For a position 200 m
            // beside the middle of a 10 km leg, the first point is about 5 km away but counts as
            // 200 m, so that leg's first point wins over closer-looking points elsewhere.
            if (where == geo::kOnSegment) d = std::min(d, std::fabs(crossTrack));
        }
        // The strict comparison keeps the earlier point when two are equally near.
        if (d < best) {
            best = d;
            nearest_ = index;
        }
    }
}

bool TrackDialog_t::OnInitDialog()
{
    const bool result = DatabaseDialog_t::OnInitDialog();
    SetText(Text(trackLog_ ? kStrTrackLog : kStrTrack));
    toolBar_.Create(*this, kToolBar, kToolBarPlace);
    if (pal::gui::Window_t* name = Item(kName)) name->SetText(key_.Text());
    PublishView();
    grip_.Create(*this);
    // The control's widget is the table view from the registered factory; a failed cast leaves
    // view_ null and the assertion below stops the dialog.
    if (pal::gui::Window_t* points = Item(kPoints)) view_ = qobject_cast<QTableView*>(points->GetWidget());
    glo::Assert(view_ != nullptr, "TrackDialog", __LINE__);
    // Must precede the connection below, because the view gets a new selection model each time a
    // model is set.
    view_->setModel(model_.get());
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_, [this] { SelectionChanged(); });
    input_ = InstallTrackPointsInput(*this, *view_);
    linkBar_ = std::make_unique<TrackLinkBar_t>(track_.link, *this);
    if (pal::gui::Window_t* place = Item(kLinkPlace)) {
        glo::Assert(linkBar_->CreateModeless(this), "TrackDialog", __LINE__);
        // The template's placeholder only supplies the rectangle: the link row takes its position
        // and the placeholder is then hidden.
        linkBar_->MoveWindow(place->GetRectInParent());
        linkBar_->Show(true);
        place->Show(false);
        AddAnchorWindow(*linkBar_, afx::kAnchorNear, afx::kAnchorFar);
    }
    const QFontMetrics metrics(view_->font());
    for (int c = 0; c < TrackPointsModel_t::kColumns; ++c) view_->setColumnWidth(c, model_->ColumnWidth(c, metrics));
    AddAnchor(kPoints, afx::kAnchorBoth, afx::kAnchorBoth);
    for (const std::int32_t id : {pal::gui::kIdOk, pal::gui::kIdCancel}) AddAnchor(id, afx::kAnchorFar, afx::kAnchorNear);
    for (const std::int32_t id : {kShowOnMap, kReverse, kProfile, kFilter}) AddAnchor(id, afx::kAnchorFar, afx::kAnchorFar);
    // Relies on the ids from kCount to kSpeed being consecutive, so a new field between them is
    // anchored as well.
    for (std::int32_t id = kCount; id <= kSpeed; ++id) AddAnchor(id, afx::kAnchorNear, afx::kAnchorFar);
    for (std::int32_t id = 8870; id <= 8874; ++id) AddAnchor(id, afx::kAnchorNear, afx::kAnchorFar);
    AddAnchor(kFollow, afx::kAnchorNear, afx::kAnchorFar);
    if (nearest_ >= 0) SelectRow(static_cast<std::size_t>(nearest_));
    RememberMinimumSize();
    // Set before RestorePosition, so that the resize it causes passes the test in OnResize; the
    // minimum size was remembered before that, from the template's own size.
    initialised_ = true;
    RestorePosition();
    if (auto* follow = dynamic_cast<pal::gui::Button_t*>(Item(kFollow))) follow->SetCheck(pal::gui::kBstUnchecked);
    UpdateButtons();
    ShowTotals();
    if (g_mapWindow != nullptr) g_mapWindow->Redraw();
    return result;
}

void TrackDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    // Early size messages come before the toolbar and the grip exist, and are ignored.
    if (!initialised_) return;
    DatabaseDialog_t::OnResize(width, height);
    toolBar_.PlaceOverControl();
    grip_.Reposition();
}

void TrackDialog_t::SelectionChanged()
{
    if (FirstRun()) FollowSelection();
    ShowTotals();
    // Refreshes the published run only if this dialog's view is still the published one. A view
    // that was withdrawn, for instance after the log was cleared, does not come back through a
    // mere selection change.
    if (OpenTrackView() == &openView_) PublishView();
    if (g_mapWindow != nullptr) g_mapWindow->Redraw();
}

void TrackDialog_t::FollowSelection()
{
    const auto* follow = dynamic_cast<pal::gui::Button_t*>(Item(kFollow));
    const auto run = FirstRun();
    // Does nothing unless the box is ticked, at least one real point is selected and there is a
    // map window.
    if (follow == nullptr || follow->GetCheck() != pal::gui::kBstChecked || !run || g_mapWindow == nullptr) return;
    // A single point has no extent to zoom to, so the map is centred on it at a set level. Several
    // points are framed by the box of their summary.
    if (run->first == run->second) {
        g_mapWindow->SetCenter(track_.IteratorAt(run->first)->position);
        g_mapWindow->SetZoomLevel(24);
    } else {
        g_mapWindow->ZoomToArea(track_.GetSummary(track_.IteratorAt(run->first), track_.IteratorAt(run->second)).box);
    }
    // Tells OnCancel that the map view has to be restored.
    mapMoved_ = true;
}

// Call after each change to the number of points. The limits follow from the commands: reversing
// needs 2 points, and thinning needs 3 because the ends are kept. The track log is read-only here,
// so its editing controls stay disabled.
void TrackDialog_t::UpdateButtons()
{
    const std::size_t n = track_.PointCount();
    const auto enable = [this](std::int32_t id, bool on) {
        if (pal::gui::Window_t* w = Item(id)) w->Enable(on);
    };
    enable(kName, !trackLog_);
    enable(pal::gui::kIdOk, !trackLog_);
    enable(kReverse, !trackLog_ && n >= 2);
    enable(kFilter, !trackLog_ && n >= 3);
    bool altitudes = false;
    // Stops at the first point with an elevation; one is enough to offer the profile, provided the
    // track also has a length.
    for (auto it = track_.BeginPoints(); !it.IsEnd() && !altitudes; ++it) altitudes = it->position.GetElevation().IsSet();
    enable(kProfile, !trackLog_ && n >= 2 && altitudes && track_.GetSummary().distance > 0);
    enable(kShowOnMap, n > 0);
    if (linkBar_ && linkBar_->HasWindow()) linkBar_->Enable(!trackLog_);
}

// Gives the first selected run cut to real points, since the table can have a selected row after
// the last point. With 10 points, rows 8 to 10 become 8 to 9, and row 10 alone gives nothing.
std::optional<std::pair<std::size_t, std::size_t>> TrackDialog_t::FirstRun() const
{
    const std::vector<std::pair<std::size_t, std::size_t>> runs = SelectedRuns();
    if (runs.empty() || runs.front().first >= track_.PointCount()) return std::nullopt;
    return std::make_pair(runs.front().first, std::min(runs.front().second, track_.PointCount() - 1));
}

void TrackDialog_t::ShowTotals()
{
    udb::Track_t::Summary_t s = track_.GetSummary();
    if (const auto run = FirstRun()) {
        // The legs between the run's points only: a summary up to the row after the run would
        // add the leg that leaves it.
        s = track_.GetSummary(track_.IteratorAt(run->first), track_.IteratorAt(run->second));
        // The run includes both its ends, so rows 3 to 7 count as 5 points, whatever the summary
        // between the iterators counted.
        s.count = static_cast<std::uint32_t>(run->second - run->first + 1);
    }
    const mat::UnitConverterTable_t& units = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& settings = MapSettings();
    const auto set = [this](std::int32_t id, const std::string& text) {
        if (pal::gui::Window_t* w = Item(id)) w->SetText(text);
    };
    set(kCount, std::to_string(s.count));
    set(kDistance, units.GetDistanceConverter(settings.distanceUnitsType.Get()).FormatWithUnit(s.distance, true));
    set(kArea, units.GetAreaConverter(static_cast<mat::AreaUnits_t>(settings.areaUnits.Get())).FormatWithUnit(s.Area(), true));
    set(kElapsed, s.duration.IsSet() ? s.duration.Get().ToString() : "");
    // The speed field stays blank if there is no speed, or if the duration is unset or zero.
    const glo::Optional_t<double> speed = s.Speed();
    set(kSpeed, speed.IsSet() && s.duration.IsSet() && s.duration.Get().GetSeconds() > 0
                    ? units.GetSpeedConverter(settings.distanceUnitsType.Get()).FormatWithUnit(speed.Get(), true)
                    : "");
}

std::string TrackDialog_t::FieldText(std::int32_t id) const
{
    const pal::gui::Window_t* w = Item(id);
    return w != nullptr ? w->GetText() : std::string();
}

// Spans from the first selected row to the last and, unlike FirstRun, keeps a row after the last
// point. Undo needs this to restore the selection, and Paste needs it to append at the end.
TrackDialog_t::RowRange_t TrackDialog_t::SelectedRange() const
{
    const std::vector<std::pair<std::size_t, std::size_t>> runs = SelectedRuns();
    if (runs.empty()) return std::nullopt;
    return std::make_pair(runs.front().first, runs.back().second);
}

void TrackDialog_t::ShowRange(const RowRange_t& range)
{
    if (view_ == nullptr) return;
    if (range)
        SelectRows(range->first, range->second);
    else
        view_->clearSelection();
}

// The one way an edit of the points reaches the database: it changes the working copy through the
// model, then stores it as a single transaction. Each call pushes one entry on undoSelections_, so
// that the stack stays in step with the dialog's journal.
void TrackDialog_t::Commit(const std::function<void(udb::Track_t&)>& edit)
{
    // The selection as it was: the table loses it when its rows are made anew.
    undoSelections_.push_back(SelectedRange());
    redoSelections_.clear();
    model_->ChangeTrack(edit);
    {
        // Lives to the end of the block and so covers both the write and EndTransaction.
        udb::Detach_t detached(*this, GetDatabase());
        // A track without points is erased and not stored empty. TakeStored is the counterpart and
        // reads a missing key as an empty track.
        if (track_.PointCount() == 0)
            GetDatabase().EraseTrack(key_);
        else
            GetDatabase().UpdateTrack(key_, track_);
        GetDatabase().EndTransaction();
    }
    // A new edit starts from a different state, so the changes undone before can no longer be
    // replayed on it.
    redo_.Clear();
    UpdateButtons();
    ShowTotals();
    if (OpenTrackView() == &openView_) PublishView();
}

void TrackDialog_t::TakeStored()
{
    // The key may be missing after an undo or redo, because a track emptied by an edit is erased;
    // the table then shows no points.
    const auto found = GetDatabase().GetTracks().find(key_);
    model_->SetTrack(found != GetDatabase().GetTracks().end() ? found->second : udb::Track_t());
    UpdateButtons();
    ShowTotals();
    if (OpenTrackView() == &openView_) PublishView();
}

// Returns true when the name is unchanged or the new one was stored, and false after a message
// when it was refused. Only blanks at the end are removed; blanks in front are part of the name.
bool TrackDialog_t::Rename(const std::string& name)
{
    std::string trimmed = name;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    if (trimmed == key_.Text()) return true;
    if (trimmed.empty()) {
        pal::gui::MessageBox(Id(), Text(kStrEmptyName), GetText(), pal::gui::kMbOk | pal::gui::kMbIconError);
        return false;
    }
    const udb::TrackId_t renamed(trimmed);
    // Tested before the key is changed, so renaming cannot collide with another stored track.
    if (GetDatabase().GetTracks().count(renamed) != 0) {
        pal::gui::MessageBox(Id(), Text(kStrNameTaken), GetText(), pal::gui::kMbOk | pal::gui::kMbIconError);
        return false;
    }
    {
        udb::Detach_t detached(*this, GetDatabase());
        GetDatabase().ChangeTrackKey(key_, renamed);
        GetDatabase().EndTransaction();
    }
    // Set only after the transaction, since ChangeTrackKey still needs the old key.
    key_ = renamed;
    redo_.Clear();
    // A rename is undone like any other change, so it needs its own entry on the selection stack.
    // Without one, later undos would restore the selection of the wrong step.
    undoSelections_.push_back(std::nullopt);
    redoSelections_.clear();
    return true;
}

bool TrackDialog_t::ValidateControl(std::int32_t id)
{
    // The constructor names kName as the only control to validate, so another id means the two no
    // longer match.
    glo::Assert(id == kName, "TrackDialog", 797);
    return Rename(FieldText(kName));
}

bool TrackDialog_t::Reverse()
{
    if (trackLog_ || track_.PointCount() < 2) return false;
    // The selection stays on the same points: mirrored against the points.
    const auto n = static_cast<std::int32_t>(track_.PointCount());
    // The range, anchor and focus are read before Commit, because the table loses its selection
    // when the rows are rebuilt.
    const RowRange_t range = SelectedRange();
    const std::int32_t anchor = anchor_, focus = focus_;
    std::vector<udb::Trackpoint_t> points = track_.Points();
    std::reverse(points.begin(), points.end());
    // The points are moved out of the local vector, so the edit can be applied only once.
    Commit([&points](udb::Track_t& track) { track.AssignPoints(std::move(points)); });
    if (range) {
        // With n = 10, rows 2 to 4 become 5 to 7. The ends swap roles, so the old last row gives
        // the new first one.
        const auto mirror = [n](std::size_t row) { return static_cast<std::size_t>(std::max<std::int32_t>(0, n - 1 - static_cast<std::int32_t>(row))); };
        // The row after the last point has no mirror image and is first cut to n - 1: rows 8 to 10
        // of 10 points become 0 to 1.
        SelectRows(mirror(std::min<std::size_t>(range->second, static_cast<std::size_t>(n - 1))), mirror(range->first));
        // A negative value means that no row is set, and it stays so.
        anchor_ = anchor < 0 ? -1 : std::max(0, n - 1 - anchor);
        focus_ = focus < 0 ? -1 : std::max(0, n - 1 - focus);
    } else {
        ClearSelection();
        SelectionChanged();
    }
    return true;
}

bool TrackDialog_t::DeleteSelected()
{
    const auto run = FirstRun();
    if (trackLog_ || !run) return false;
    // ErasePoints takes an exclusive end while the run is inclusive, hence the + 1.
    Commit([&run](udb::Track_t& track) { track.ErasePoints(track.IteratorAt(run->first), track.IteratorAt(run->second) + 1); });
    // Selects the row that moved up into the gap: after deleting 3 to 5 of 10 points, row 3 holds
    // the former point 6. If the tail was deleted, this is the row after the last point, where
    // Paste can append.
    SelectRows(std::min(run->first, track_.PointCount()), std::min(run->first, track_.PointCount()));
    return true;
}

// Puts the same run on the clipboard twice: as the user data's own binary items, which Paste can
// read back, and as text with tabs between columns and one line per point. Returns false when
// nothing is selected or the track is the log.
bool TrackDialog_t::Copy()
{
    const auto run = FirstRun();
    if (trackLog_ || !run) return false;
    udb::Track_t piece;
    std::string text;
    for (std::size_t i = run->first; i <= run->second; ++i) {
        piece.AppendPoint(*track_.IteratorAt(i));
        for (int c = 0; c < TrackPointsModel_t::kColumns; ++c)
            text += model_->Text(static_cast<int>(i), c) + (c + 1 < TrackPointsModel_t::kColumns ? "\t" : "\n");
    }
    afx::OClipboard_t out;
    for (const udb::ClipboardItem_t& item : udb::CopyTrackToClipboard(piece)) out.AddBinary(UserDataClipFormat(item.format), item.bytes);
    out.AddText(text);
    return true;
}

// A copy that fails stops here, so nothing is deleted that is not on the clipboard.
bool TrackDialog_t::Cut() { return Copy() && DeleteSelected(); }

bool TrackDialog_t::Paste()
{
    if (trackLog_) return false;
    const RowRange_t rows = SelectedRange();
    // Points go in before one selected row, so a track that has points needs exactly one row
    // marked. An empty track needs no selection and takes them at 0.
    if (track_.PointCount() > 0 && !(rows && rows->first == rows->second)) return false;
    const pal::gui::WaitCursor_t wait;
    udb::Track_t pasted;
    try {
        const afx::IClipboard_t in;
        // A clipboard without a track, or with an empty one, is no error: it returns false without
        // a message and without an undo step.
        if (!udb::PasteTrack(UserDataClipSource_t(in), pasted) || pasted.PointCount() == 0) return false;
    } catch (const glo::Exception_t& e) {
        // A damaged clipboard item is told and pastes nothing.
        pal::gui::MessageBox(Id(), *e.what() != 0 ? e.what() : "damaged track on the clipboard", GetText(),
                             pal::gui::kMbOk | pal::gui::kMbIconError);
        return false;
    }
    const std::size_t at = rows ? std::min(rows->first, track_.PointCount()) : 0;
    const std::size_t n = pasted.PointCount();
    Commit([&](udb::Track_t& track) { track.SplicePoints(track.IteratorAt(at), pasted, pasted.BeginPoints(), pasted.EndPoints()); });
    // Selects the row behind the pasted points: 4 points pasted at row 3 select row 7, which is
    // the row that was 3 before. Pasting again therefore continues after the first block.
    SelectRows(at + n, at + n);
    return true;
}

bool TrackDialog_t::Simplify(std::uint32_t target)
{
    if (trackLog_) return false;
    // The selection counts only if it holds a real point; otherwise the whole track is thinned.
    const auto range = SimplifyRange(track_.PointCount(), SelectedRows(), FirstRun().has_value(), target);
    if (!range) return false;
    const std::size_t before = track_.PointCount();
    // The run reduces a copy of its own: the table and the map read the working copy meanwhile,
    // and a cancelled or failed run leaves it (and the stored track) as it was.
    DouglasFilterDlg_t dialog(track_, range->first, range->second, target);
    if (dialog.DoModal() != pal::gui::kIdOk) return false;
    // The result is moved out of the dialog, so it can be taken only once, and only after the
    // dialog ended with OK.
    Commit([&dialog](udb::Track_t& track) { track = dialog.TakeResult(); });
    const std::size_t removed = before - track_.PointCount();
    if (FirstRun()) SelectRows(range->first, range->second - removed);
    return true;
}

// Drops points by the given filter, within the first selected run or over the whole track. If 4
// points of rows 2 to 8 are dropped, rows 2 to 4 are selected afterwards. Returns false when no
// point was dropped.
bool TrackDialog_t::ApplyFilter(const udb::TrackFilterIntf_t& filter, bool selectedOnly)
{
    if (trackLog_ || track_.PointCount() == 0) return false;
    const auto run = selectedOnly ? FirstRun() : std::nullopt;
    const pal::gui::WaitCursor_t wait;
    if (!run) ClearSelection();
    const std::size_t before = track_.PointCount();
    // The subtraction cannot wrap, because an empty track has already returned above.
    const std::pair<std::size_t, std::size_t> span = run.value_or(std::pair<std::size_t, std::size_t>{0, before - 1});
    // Filtered on a copy: a filter that drops nothing leaves the working copy (and its rows) as
    // they were.
    udb::Track_t filtered = track_;
    ApplyTrackFilter(filtered, span.first, span.second, filter);
    // Returning before Commit avoids an undo step that would change nothing, and keeps the redo
    // history.
    if (filtered.PointCount() == before) return false;
    Commit([&filtered](udb::Track_t& track) { track = std::move(filtered); });
    // The selection shrinks by the points dropped.
    if (run.has_value()) SelectRows(span.first, span.second - (before - track_.PointCount()));
    return true;
}

void TrackDialog_t::Filter()
{
    // The choice of the first use is kept for the rest of the run; only the Douglas-Peucker
    // target is stored.
    static std::optional<TrackFilterChoice_t> remembered;
    if (!remembered) remembered = StoredTrackFilterChoice();
    const auto run = FirstRun();
    // The number of selected points goes to the dialog, with 0 standing for no selection.
    TrackFilterDialog_t dialog(*remembered, run ? static_cast<std::uint32_t>(run->second - run->first + 1) : 0, this);
    if (dialog.DoModal() != pal::gui::kIdOk) return;
    // An unchanged choice is still applied below, but nothing is stored for it.
    if (dialog.IsModified()) {
        remembered = dialog.GetChoice();
        StoreDouglasThreshold(remembered->douglasThreshold);
    }
    const bool selectedOnly = dialog.GetRangeChoice() == 1;
    if (remembered->method == kDouglasPeucker) {
        // Simplify derives its range from the selection, so the selection has to be cleared to
        // reach the whole track. ApplyFilter is told by its flag instead.
        if (!selectedOnly) ClearSelection();
        Simplify(remembered->douglasThreshold);
    } else {
        ApplyFilter(*MakeTrackFilter(*remembered), selectedOnly);
    }
    ShowTotals();
    view_->setFocus();
}

// The journal is only looked at here; the cast is needed because its accessor is not const.
bool TrackDialog_t::CanUndo() const { return !trackLog_ && !const_cast<TrackDialog_t*>(this)->GetDialogJournal().IsEmpty(); }

bool TrackDialog_t::Undo()
{
    if (!CanUndo()) return false;
    const pal::gui::WaitCursor_t wait;
    {
        // While this object lives, the changes made by the replay are recorded in redo_, which is
        // what Redo replays later. The block ends that before the dialog reads the track back.
        journal::JournalRestorer_t toRedo(GetDatabase(), &redo_);
        GetDatabase().Replay(GetDialogJournal());
        GetDatabase().EndTransaction();
    }
    // Taken before TakeStored, which rebuilds the rows and with them the selection.
    const RowRange_t shown = SelectedRange();
    TakeStored();
    // The selection shown now goes to the redo stack and the one from before the edit comes back.
    // Each step moves one entry between the stacks, so they follow the two journals.
    if (!undoSelections_.empty()) {
        redoSelections_.push_back(shown);
        ShowRange(undoSelections_.back());
        undoSelections_.pop_back();
    }
    return true;
}

bool TrackDialog_t::Redo()
{
    if (trackLog_ || redo_.IsEmpty()) return false;
    const pal::gui::WaitCursor_t wait;
    {
        // The reverse of Undo: the replayed changes are recorded in the dialog's journal, so the
        // same step can be undone again.
        journal::JournalRestorer_t toUndo(GetDatabase(), &GetDialogJournal());
        GetDatabase().Replay(redo_);
        GetDatabase().EndTransaction();
    }
    const RowRange_t shown = SelectedRange();
    TakeStored();
    if (!redoSelections_.empty()) {
        undoSelections_.push_back(shown);
        ShowRange(redoSelections_.back());
        redoSelections_.pop_back();
    }
    return true;
}

bool TrackDialog_t::NameHasFocus() const
{
    const pal::gui::Window_t* name = Item(kName);
    return name != nullptr && name->GetWidget() != nullptr && name->GetWidget()->hasFocus();
}

void TrackDialog_t::RunEditCommand(std::int32_t command)
{
    // The command goes to the control that has the focus: the name edit edits its text.
    const pal::gui::WaitCursor_t wait;
    // With the focus in the name edit the commands act on its text alone, and the points are left
    // untouched. Both branches take the same ids, so the toolbar and the keys need not know which
    // control is active.
    if (NameHasFocus()) {
        auto* edit = qobject_cast<QLineEdit*>(Item(kName)->GetWidget());
        if (edit == nullptr) return;
        switch (command) {
        case kCmdCopy: edit->copy(); break;
        case kCmdCut: edit->cut(); break;
        case kCmdPaste: edit->paste(); break;
        case kCmdDelete: edit->del(); break;
        case kCmdUndo: edit->undo(); break;
        case kCmdRedo: edit->redo(); break;
        default: break;
        }
        return;
    }
    switch (command) {
    case kCmdCopy: Copy(); break;
    case kCmdCut: Cut(); break;
    case kCmdPaste: Paste(); break;
    case kCmdDelete: DeleteSelected(); break;
    case kCmdUndo: Undo(); break;
    case kCmdRedo: Redo(); break;
    default: break;
    }
}

void TrackDialog_t::OnUpdateCommand(std::int32_t commandId, pal::gui::CommandState_t& state)
{
    const bool inList = view_ != nullptr && view_->hasFocus();
    // Set only while the name has the focus, and inList only while the table has it. At most one
    // half of each condition below can hold, matching the routing in RunEditCommand.
    const auto* edit = NameHasFocus() ? qobject_cast<QLineEdit*>(Item(kName)->GetWidget()) : nullptr;
    switch (commandId) {
    case kCmdCopy: state.enabled = (inList && HasPointSelection()) || (edit != nullptr && edit->hasSelectedText()); break;
    case kCmdCut:
    case kCmdDelete:
        state.enabled = !trackLog_ && ((inList && HasPointSelection()) || (edit != nullptr && edit->hasSelectedText()));
        break;
    case kCmdPaste: state.enabled = !trackLog_ && ((inList && CanPaste()) || (edit != nullptr && ClipboardHasText())); break;
    case kCmdUndo: state.enabled = !trackLog_ && ((inList && CanUndo()) || (edit != nullptr && edit->isUndoAvailable())); break;
    case kCmdRedo: state.enabled = !trackLog_ && inList && CanRedo(); break;
    default: break;
    }
}

bool TrackDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    switch (sourceId) {
    // Ticking the box acts on the current selection at once, without waiting for the next
    // selection change.
    case kFollow: FollowSelection(); return true;
    case kCmdSelectAll: SelectAll(); return true;
    case kReverse: Reverse(); return true;
    case kFilter: Filter(); return true;
    case kProfile: {
        if (track_.PointCount() < 2) return true;
        // Shows the working copy, which already contains the edits made in this dialog.
        VerticalTrackProfileDialog_t profile(track_, this);
        profile.DoModal();
        return true;
    }
    case kShowOnMap:
        if (g_mapWindow == nullptr || track_.PointCount() == 0) return true;
        // A single point has no area to zoom to, so the map is only centred on it.
        if (track_.PointCount() == 1)
            g_mapWindow->SetCenter(track_.BeginPoints()->position);
        else
            g_mapWindow->ZoomToArea(track_.GetSummary().box);
        mapMoved_ = true;
        return true;
    case kCmdCopy:
    case kCmdCut:
    case kCmdPaste:
    case kCmdUndo:
    case kCmdRedo:
    case kCmdDelete: RunEditCommand(sourceId); return true;
    default: return DatabaseDialog_t::OnCommand(sourceId, code);
    }
}

bool TrackDialog_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    // Taken before the controls see the key, so that both shortcuts go through RunEditCommand and
    // its choice by focus. The track log has nothing to undo and leaves the key to the base class.
    if (!trackLog_ && key.control && !key.shift && (key.key == 'Z' || key.key == 'Y')) {
        RunEditCommand(key.key == 'Z' ? kCmdUndo : kCmdRedo);
        return true;
    }
    if (view_ != nullptr && view_->hasFocus() && OnListKey(key)) return true;
    return DatabaseDialog_t::PreTranslateKey(key);
}

void TrackDialog_t::ExchangeLink(bool save)
{
    // The cast holds because OnInitDialog fills linkBar_ with a TrackLinkBar_t and with nothing
    // else.
    auto* bar = static_cast<TrackLinkBar_t*>(linkBar_.get());
    if (bar == nullptr || !bar->HasWindow()) return;
    // With save, the edit's text goes into the working copy; without it, the working copy's link
    // goes into the edit.
    if (save) track_.link = bar->Text();
    else bar->SetText(track_.link);
}

void TrackDialog_t::OnOK()
{
    // A refused name leaves the dialog open, with the view still published.
    if (!trackLog_ && !Rename(FieldText(kName))) return;
    WithdrawView();
    if (!trackLog_) {
        ExchangeLink(true);
        // If all points were deleted, the track is no longer stored, and writing the link would
        // bring it back.
        if (track_.link != openingLink_ && GetDatabase().GetTracks().count(key_) != 0) {
            // The link is the one change OK itself stores.
            auto stored = GetDatabase().GetTracks().find(key_)->second;
            // Only the link is changed, in a copy of the stored track; the points were already
            // written by Commit.
            stored.link = track_.link;
            udb::Detach_t detached(*this, GetDatabase());
            GetDatabase().UpdateTrack(key_, stored);
            GetDatabase().EndTransaction();
        }
    }
    SavePosition();
    DatabaseDialog_t::OnOK();
}

void TrackDialog_t::OnCancel()
{
    WithdrawView();
    // The map goes back only if this dialog moved it, so a view the user changed otherwise is left
    // alone.
    if (mapMoved_) mapView_.Restore(g_mapWindow);
    SavePosition();
    if (trackLog_) {
        // The track log's dialog undoes nothing.
        EndDialog(pal::gui::kIdOk);
        return;
    }
    DatabaseDialog_t::OnCancel();
}

// Appends to the table without going through Commit, since the point comes from the database and
// must become neither a write nor an undo step.
void TrackDialog_t::TrackPointAppended(const udb::TrackId_t& key, const udb::Trackpoint_t& point)
{
    if (!SameKey(key, key_)) return;
    model_->AppendPoint(point);
    ShowTotals();
}

void TrackDialog_t::TrackPointsChanged(const udb::TrackId_t& key)
{
    if (!SameKey(key, key_)) return;
    // Takes the last row off the table, the counterpart of the append above, without reading the
    // whole track again.
    model_->RemoveLastPoint();
    ShowTotals();
}

// Undo and Redo replay without detaching the dialog, so a replayed rename reaches key_ here.
// TakeStored depends on this, as it looks the track up by key_.
void TrackDialog_t::TrackKeyChanged(const udb::TrackId_t& oldKey, const udb::TrackId_t& newKey)
{
    if (!SameKey(oldKey, key_)) return;
    key_ = newKey;
    if (pal::gui::Window_t* name = Item(kName)) name->SetText(key_.Text());
}

void TrackDialog_t::TrackUpdated(const udb::TrackId_t& key, const udb::Track_t&)
{
    // A change from elsewhere ends the redo history; an undo or redo of this dialog keeps it.
    if (!SameKey(key, key_)) return;
    // During Undo the journal being replayed is the dialog's own, and during Redo it is redo_.
    // Clearing redo_ in either case would destroy the history in use.
    journal::Journal_t* replay = GetDatabase().GetReplayJournal();
    if (replay != &GetDialogJournal() && replay != &redo_) redo_.Clear();
}

void TrackDialog_t::TrackErased(const udb::TrackId_t& key)
{
    if (!SameKey(key, key_)) return;
    // An ordinary track keeps its working copy, since an undo may bring the stored one back; only
    // the redo history is checked. For the log, the table is emptied.
    if (!trackLog_) {
        TrackUpdated(key, track_);
        return;
    }
    TracksCleared();
}

void TrackDialog_t::TracksCleared()
{
    if (!trackLog_) return;
    // The log was saved as a track or cleared: the dialog shows an empty log.
    model_->SetTrack(udb::Track_t());
    ShowTotals();
    // Withdrawn because there is no longer a log to mark on the map; TrackInserted publishes the
    // view again when a new log starts.
    WithdrawView();
}

void TrackDialog_t::TrackInserted(const udb::TrackId_t& key, const udb::Track_t& track)
{
    if (trackLog_ && IsTrackLog(GetDatabase(), key)) {
        // A new log was started: the dialog follows it.
        key_ = key;
        // The remembered row belonged to the former log and means nothing in the new one.
        nearest_ = -1;
        if (pal::gui::Window_t* name = Item(kName)) name->SetText(key_.Text());
        model_->SetTrack(track);
        ShowTotals();
        PublishView();
        return;
    }
    // An ordinary track can be inserted under this key when an undo restores an erased one; it is
    // treated like an update.
    TrackUpdated(key, track);
}

void RunTrackDialog(const udb::TrackId_t& key, const glo::Optional_t<geo::Position_t>& at)
{
    // The dialog's constructor asserts that the key exists, so a missing document or track is
    // sorted out here without a message.
    if (!Document_t::Exists() || Document_t::GetDatabase().GetTracks().count(key) == 0) return;
    TrackDialog_t dialog(Document_t::GetDatabase(), key);
    // Has to come before DoModal, because OnInitDialog selects the row that this records.
    if (at.IsSet()) dialog.SelectNearestPoint(at.Get());
    dialog.DoModal();
    // Done after Cancel too, and only if the document has set the callback.
    if (Document_t::Get().updateViews) Document_t::Get().updateViews(0);
}

void RunTrackLogDialog(udb::Database_t& trackLog)
{
    if (trackLog.GetTracks().empty()) return;
    // Opens the first track in the log's database; any others there are not shown.
    TrackDialog_t dialog(trackLog, trackLog.GetTracks().begin()->first);
    dialog.DoModal();
}

void RunTrackLogFilter()
{
    TrackFilterDialog_t dialog(StoredTrackFilterChoice());
    // Cancel and an unchanged choice both leave the stored settings and the running filter as they
    // are.
    if (dialog.DoModal() != pal::gui::kIdOk || !dialog.IsModified()) return;
    const TrackFilterChoice_t& c = dialog.GetChoice();
    const win::RegKey_t& key = win::AppSettingsKey();
    win::RegValue_t<std::int32_t>(key, "FilterMethod", 3).Set(c.method);
    win::RegValue_t<double>(key, "TimeFilterThreshold", 30.0).Set(c.timeThreshold);
    win::RegValue_t<double>(key, "DistanceFilterThreshold", 100.0).Set(c.distanceThreshold);
    win::RegValue_t<std::int32_t>(key, "AutoFilterThreshold", 0).Set(c.autoLevel);
    // The recorder and the user database each get a filter made from the same choice, so both
    // follow the setting that was just stored. Either may be absent.
    if (g_vessels != nullptr) g_vessels->SetTrackLogFilter(*MakeTrackFilter(c));
    if (Document_t::Exists()) Document_t::GetDatabase().SetTrackLogFilter(*MakeTrackFilter(c));
}

// Must run before a track dialog can move or redraw the map. The pointers are not owned here, so
// the caller has to keep both objects alive, or pass null, for as long as dialogs may open.
void ConnectTrackDialogs(MapWindow_t* map, VesselUpdater_t* updater)
{
    g_mapWindow = map;
    g_vessels = updater;
    NavigationEntry_t::Instance().trackDialog = [](const udb::TrackId_t& key, const glo::Optional_t<geo::Position_t>& at) {
        RunTrackDialog(key, at);
    };
}

} // namespace app
