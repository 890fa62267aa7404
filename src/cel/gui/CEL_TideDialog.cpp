// CEL_TideDialog.cpp - the tide dialog.

#include "cel/gui/CEL_TideDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "cel/gui/CEL_Celestial.h"
#include "glo/GLO_Exception.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/draw/MAP_MplProperties.h"
#include "mpl/MPL_Map.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_TimeSettings.h"

#include <QDateTimeEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace cel {

// Shows a station's tides for one or seven days as a graph and a list, starting at a time the user
// picks. The start time is the shared state: pickers, graph, buttons and the station-time box each
// change it, Clamp brings it into the allowed range, and the other controls are then updated from
// it. The graph gets its data before the list is filled, because the list reads its events from
// the graph. Times are shown with the offset chosen here: the station's, the computer's or the
// user's fixed one.
glo::TimeSpan_t TideUserUtcOffset_t::OffsetAt(glo::Time_t time) const
{
    if (flag_) return station_->TimeOffset();
    if (win::GetTimeSettings().useLocalTime.Get()) return ComputerOffsetAt(time);
    return win::GetTimeSettings().userUtcOffset.Get();
}

// The same choice as OffsetAt, but starting from local calendar fields, for turning a displayed
// time back into an instant.
glo::TimeSpan_t TideUserUtcOffset_t::OffsetAtLocal(const std::tm& local) const
{
    if (flag_) return station_->TimeOffset();
    if (win::GetTimeSettings().useLocalTime.Get()) return glo::LocalUtcOffsetAt(local);
    return win::GetTimeSettings().userUtcOffset.Get();
}

namespace {

struct TideStationOwner_t {
    std::unique_ptr<mpl::TideStation_t> station;
};

// The owner is a base before the dialog, so the station is made first and goes last.
class OwningTideDialog_t : private TideStationOwner_t, public TideDialog_t {
public:
    // The parameter s is empty once the first base has taken it, so the dialog is given *station,
    // the base's member.
    OwningTideDialog_t(std::unique_ptr<mpl::TideStation_t> s, glo::Time_t start, int days, std::string title, mpl::Map_t* map,
                       pal::gui::Window_t* parent)
        : TideStationOwner_t{std::move(s)}, TideDialog_t(*station, start, days, std::move(title), map, parent)
    {
    }
};

} // namespace

std::unique_ptr<TideDialog_t> TideDialog_t::Owning(std::unique_ptr<mpl::TideStation_t> station, glo::Time_t start, int days,
                                                   std::string title, mpl::Map_t* map, pal::gui::Window_t* parent)
{
    // Checked before the constructor dereferences the pointer.
    glo::Assert(station != nullptr, __FILE__, __LINE__);
    return std::make_unique<OwningTideDialog_t>(std::move(station), start, days, std::move(title), map, parent);
}

// Keeps the station's address, not a copy, so the station must outlive the dialog. Owning is for
// callers that want to hand the station over.
TideDialog_t::TideDialog_t(const mpl::TideStation_t& station, glo::Time_t start, int days, std::string title,
                           mpl::Map_t* map, pal::gui::Window_t* parent)
    : afx::Dialog_t(kTemplate, win::AppSettingsKey(), "TideDialog", parent), station_(&station), start_(start),
      days_(days), title_(std::move(title)), map_(map), offset_(station, StationTimeFlag()), pickers_(offset_)
{
}

TideDialog_t::~TideDialog_t() = default;

glo::Time_t TideDialog_t::EarliestStart(const mpl::TideStation_t& station)
{
    static const glo::Time_t first = glo::Time_t::FromFieldsUtc(1990, 1, 2, 0, 0, 0);
    glo::Time_t t = first;
    // The limit is midnight in the station's own time: at an offset of +2 hours it becomes 22:00
    // UTC on 1 January.
    t -= station.TimeOffset();
    return t;
}

glo::Time_t TideDialog_t::LatestStart(const mpl::TideStation_t& station, int days)
{
    static const glo::Time_t last = glo::Time_t::FromFieldsUtc(2038, 1, 1, 0, 0, 0);
    glo::Time_t t = last;
    t -= station.TimeOffset();
    // The whole span has to end by the limit, so the latest start depends on the day count: 31
    // December 2037 for one day, 25 December for seven, at midnight station time.
    t -= glo::TimeSpan_t(days * 86400.0);
    return t;
}

// Finds out by making a trial prediction and dropping its results. Only a failed assertion counts
// as no; other exceptions reach the caller.
bool TideDialog_t::CanPredict(const mpl::TideStation_t& station)
{
    std::vector<mpl::TideEvent_t> events;
    std::vector<mpl::TideSample_t> samples;
    try {
        station.Predict(glo::Time_t::FromFieldsUtc(2020, 6, 1, 0, 0, 0), 1, 1, events, samples);
    } catch (const glo::Assert_t&) {
        return false;
    }
    return true;
}

bool& TideDialog_t::StationTimeFlag()
{
    // One flag for all tide dialogs, so the choice outlives a dialog and applies to the next one
    // opened while the program runs.
    static bool flag = false;
    return flag;
}

std::function<std::int32_t(TideDialog_t&)>& TideDialog_t::Runner()
{
    static std::function<std::int32_t(TideDialog_t&)> run = [](TideDialog_t& d) { return d.DoModal(); };
    return run;
}

std::string TideDialog_t::HeightText(double metres)
{
    return TideHeightDigits(metres) + " " + TideDepthUnit().GetLargeName();
}

// False for station time and also for the user's fixed offset.
bool TideDialog_t::LocalDisplay() const { return !StationTimeFlag() && win::GetTimeSettings().useLocalTime.Get(); }

void TideDialog_t::Clamp()
{
    const glo::Time_t earliest = EarliestStart(*station_), latest = LatestStart(*station_, days_);
    if (!(start_ < earliest) && !(latest < start_)) return;
    // Shown before start_ is changed, so the message uses the offset in force at the rejected
    // time.
    TideGraphCtrl_t::ShowRangeMessage(this, earliest, latest, StationTimeFlag(), offset_.OffsetAt(start_));
    start_ = latest < start_ ? latest : earliest;
}

void TideDialog_t::GiveGraphData()
{
    graph_.SetData(*station_, start_, EarliestStart(*station_), LatestStart(*station_, days_), days_,
                   offset_.OffsetAt(start_), StationTimeFlag());
}

void TideDialog_t::Refresh()
{
    glo::Assert(initialised_, __FILE__, __LINE__);
    // FillList reads the events out of the graph, so the graph must have the new data first.
    GiveGraphData();
    FillList();
}

void TideDialog_t::FillList()
{
    glo::Assert(initialised_, __FILE__, __LINE__);
    list_.DeleteAllItems();
    const std::string high = glo::LoadString(kStrHigh), low = glo::LoadString(kStrLow);
    std::int32_t row = 0;
    for (const mpl::TideEvent_t& e : graph_.GetStats().Events()) {
        const glo::Time_t at = mpl::TideStats_t::InstantOf(e.time);
        // The offset is taken at each event's own time, so a clock change within the seven days
        // shows up in the rows after it.
        list_.InsertItem(row, TideGraphCtrl_t::FormatTideTime(StationTimeFlag(), at, offset_.OffsetAt(at)));
        list_.SetItemText(row, 1, HeightText(e.height));
        list_.SetItemText(row, 2, e.isHigh ? high : low);
        ++row;
    }
    // The times of other days may be longer: the first column follows them.
    SizeColumns();
}

void TideDialog_t::SizeColumns()
{
    const QFontMetrics metrics(list_.GetWidget()->font());
    const auto textWidth = [&](std::int32_t column) {
        pal::gui::ListColumn_t c;
        list_.GetColumn(column, c);
        return metrics.horizontalAdvance(QString::fromStdString(c.text));
    };
    list_.GetWidget()->setUpdatesEnabled(false);
    for (std::int32_t column = 1; column < 3; ++column) list_.SetColumnWidth(column, textWidth(column) + 20);
    // The rows' width inside the frame, so that no horizontal scroll bar is needed. Taken from the
    // list's own size: while the dialog opens, its viewport has not been laid out yet.
    QTreeView* tree = list_.Tree();
    std::int32_t inside = tree->width() - 2 * tree->frameWidth();
    // isVisibleTo tells whether the bar would show once the list does; isVisible would be false
    // while the dialog is still opening.
    if (tree->verticalScrollBar()->isVisibleTo(tree)) inside -= tree->verticalScrollBar()->sizeHint().width();
    const std::int32_t rest = inside - list_.GetColumnWidth(1) - list_.GetColumnWidth(2);
    // Never narrower than its heading, nor than the longest date and time it holds.
    std::int32_t widest = textWidth(0);
    for (std::int32_t row = 0; row < list_.GetItemCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(list_.GetItemText(row, 0))) + 12);
    // With 300 pixels inside and the others taking 60 and 50, this column gets 190, or 210 if its
    // longest text needs that; then the list scrolls sideways.
    list_.SetColumnWidth(0, std::max(rest, widest));
    list_.GetWidget()->setUpdatesEnabled(true);
}

void TideDialog_t::PutStartInPickers()
{
    // Setting the pickers emits dateTimeChanged, which the flag keeps from being taken for the
    // user's edit. Without it OnPickerChanged would run from inside this update.
    settingPickers_ = true;
    pickers_.SetTime(LocalDisplay(), start_);
    settingPickers_ = false;
}

void TideDialog_t::MakeTitleFont()
{
    // The map font's face, semi-bold, a little larger than the dialog's text.
    QFont font = pal::gui::Font_t(map::LabelMapFont()).GetQFont();
    font.setWeight(QFont::DemiBold);
    // QFontInfo reports the pixel size really used, even for a font given in points, where QFont's
    // own pixelSize is -1. A size of 12 becomes 15.
    font.setPixelSize(static_cast<int>(QFontInfo(GetWidget()->font()).pixelSize() * 1.3));
    titleText_.GetWidget()->setFont(font);
    titleText_.SetText(title_);
}

void TideDialog_t::WirePickers()
{
    for (pal::gui::DateTimePicker_t* p : {&pickers_.GetDatePicker(), &pickers_.GetTimePicker()}) {
        QDateTimeEdit* edit = p->Edit();
        // The edit is the connection's context, so the connection ends with it. Calling this
        // method twice would handle each change twice.
        QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this] {
            if (!settingPickers_) OnPickerChanged();
        });
    }
}

bool TideDialog_t::OnInitDialog()
{
    afx::Dialog_t::OnInitDialog();
    // Set before the rest because FillList asserts it, and OnResize does nothing until then.
    initialised_ = true;
    afx::InitControlMember(*this, kList, list_);
    afx::InitControlMember(*this, kOneDay, oneDay_);
    afx::InitControlMember(*this, kSevenDays, sevenDays_);
    afx::InitControlMember(*this, kTitle, titleText_);
    settingPickers_ = true;
    pickers_.Attach(*this, kDate, kTime, LocalDisplay(), EarliestStart(*station_), LatestStart(*station_, days_),
                    std::clamp(start_, EarliestStart(*station_), LatestStart(*station_, days_)));
    settingPickers_ = false;
    graph_.Bind(*this, kGraph);
    afx::InitControlMember(*this, kStationTime, stationTime_);
    grip_.Create(*this);
    afx::InitControlMember(*this, kNotes, notes_);
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorNear);
    for (const std::int32_t id : std::initializer_list<std::int32_t>{pal::gui::kIdOk, kNow, kOneDay, kSevenDays, kStartGroup, kDate, kTime, kStationTime, kNotes})
        AddAnchor(id, afx::kAnchorFar, afx::kAnchorNear);
    AddAnchor(kTitle, afx::kAnchorNear, afx::kAnchorNear);
    AddAnchor(kGraph, afx::kAnchorBoth, afx::kAnchorBoth);
    stationTime_.SetCheck(StationTimeFlag() ? 1 : 0);
    offset_.SetFlag(StationTimeFlag());
    Clamp();
    GiveGraphData();
    RememberMinimumSize();
    list_.InsertColumn(0, {pal::gui::kLvcfmtLeft, 0, glo::LoadString(kStrTimeColumn)});
    list_.InsertColumn(1, {pal::gui::kLvcfmtRight, 0, glo::LoadString(kStrHeightColumn)});
    list_.InsertColumn(2, {pal::gui::kLvcfmtCenter, 0, glo::LoadString(kStrKindColumn)});
    SizeColumns();
    // Needs the columns inserted above and the data given to the graph. It sizes the columns
    // again, now with the rows' texts known.
    FillList();
    RestorePosition();
    PutStartInPickers();
    glo::Assert(days_ == 1 || days_ == 7, __FILE__, __LINE__);
    (days_ == 1 ? oneDay_ : sevenDays_).SetCheck(1);
    MakeTitleFont();
    // The same condition OnNotes asserts, so the two must change together.
    notes_.Enable(station_->TextId().IsSet() && map_ != nullptr);
    // Connected last, so filling the controls above causes no change events here.
    WirePickers();
    graph_.SetFocus();
    return false;  // the graph has the focus
}

bool TideDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    switch (sourceId) {
    case TideGraphCtrl_t::kMovedCommand: OnGraphMoved(); return true;
    case kOneDay:
    case kSevenDays: OnDaysChosen(); return true;
    case kNow: OnNow(); return true;
    case kStationTime: OnStationTime(); return true;
    case kNotes: OnNotes(); return true;
    default: return afx::Dialog_t::OnCommand(sourceId, code);
    }
}

void TideDialog_t::OnPickerChanged()
{
    glo::Assert(initialised_, __FILE__, __LINE__);
    const glo::Time_t before = start_;
    start_ = pickers_.GetDateTime();
    Clamp();
    // Written back even if nothing was clamped, so the pickers and start_ agree. A pick that is
    // clamped to the former start needs no new prediction.
    PutStartInPickers();
    if (start_ != before) Refresh();
}

void TideDialog_t::OnGraphMoved()
{
    glo::Assert(initialised_, __FILE__, __LINE__);
    start_ = graph_.GetStats().Start();
    const glo::Time_t moved = start_;
    Clamp();
    // The graph already shows the start it moved to, so it needs data again only when Clamp
    // changed that start. The list is refilled either way.
    if (start_ != moved) GiveGraphData();
    PutStartInPickers();
    FillList();
}

void TideDialog_t::OnDaysChosen()
{
    const int days = sevenDays_.GetCheck() == 1 ? 7 : 1;
    glo::Assert(oneDay_.GetCheck() == 1 || sevenDays_.GetCheck() == 1, __FILE__, __LINE__);
    if (days != days_) {
        days_ = days;
        // Going from one day to seven moves the latest start six days earlier, so a start that was
        // valid may no longer be. The pickers' range follows for the same reason.
        Clamp();
        settingPickers_ = true;
        pickers_.SetRange(LocalDisplay(), EarliestStart(*station_), LatestStart(*station_, days_));
        settingPickers_ = false;
        PutStartInPickers();
        Refresh();
    }
    SizeColumns();
}

void TideDialog_t::OnNow()
{
    glo::Assert(initialised_, __FILE__, __LINE__);
    const glo::Time_t now;
    if (now == start_) return;
    start_ = now;
    Clamp();
    PutStartInPickers();
    Refresh();
}

void TideDialog_t::OnStationTime()
{
    const bool checked = stationTime_.GetCheck() == 1;
    if (checked == StationTimeFlag()) return;
    // Read before the flag changes, while the pickers' fields still go with the old offset. 12:00
    // at +2 hours is 10:00 UTC, and appears as 11:00 after a switch to +1; read afterwards, it
    // would become 11:00 UTC, another instant.
    start_ = pickers_.GetDateTime();
    StationTimeFlag() = checked;
    offset_.SetFlag(checked);
    Clamp();
    settingPickers_ = true;
    // The range before the format, as the pickers' binding does: the time picker keeps its
    // time through the change only in that order.
    pickers_.SetRange(LocalDisplay(), EarliestStart(*station_), LatestStart(*station_, days_));
    pickers_.SetTimeFormat(start_);
    settingPickers_ = false;
    PutStartInPickers();
    Refresh();
}

void TideDialog_t::OnNotes()
{
    glo::Assert(station_->TextId().IsSet() && map_ != nullptr, __FILE__, __LINE__);
    map::ParagraphPropertiesDialog_t dialog(title_, map::ReadTextEntities(*map_, station_->TextId().Get()),
                                            glo::LoadString(kStrNotesTitle), this);
    dialog.DoModal();
}

void TideDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    // A resize can arrive before OnInitDialog has bound the controls, and Refresh would then fail
    // its assertion.
    if (!initialised_) return;
    afx::Dialog_t::OnResize(width, height);
    Refresh();
    SizeColumns();
    grip_.Reposition();
}

void TideDialog_t::OnOK()
{
    SavePosition();
    EndDialog(pal::gui::kIdOk);
}

} // namespace cel
