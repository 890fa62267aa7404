// APP_WaypointDialog.cpp - the waypoint dialog: loading and saving its fields over one or several
// waypoints, and committing each field as it validates.

#include "APP_WaypointDialog.h"

#include "app/data/APP_NonUserWaypointDialog.h"
#include "app/data/APP_WayPtIdsConvertedDlg.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_SelectionEdit.h"
#include "app/views/APP_Selection.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_NumberText.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_Symbols.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <set>

namespace app {

namespace {

// Strips spaces, tabs and line ends at the end of the text; leading blanks stay. "Home \r\n"
// becomes "Home", and a text of blanks becomes empty, which RenameWaypoint refuses as a name.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// Gives null both for a missing control and for one that is not a check box, so callers have to
// test the result.
QCheckBox* CheckBoxOf(const pal::gui::Dialog_t& dialog, std::int32_t id)
{
    pal::gui::Window_t* item = dialog.Item(id);
    return item != nullptr ? qobject_cast<QCheckBox*>(item->GetWidget()) : nullptr;
}

} // namespace

// Opens the dialog on one stored waypoint. The fields are edited in copies_, keyed by waypoint,
// and reach the database through the commit methods or OnOK. The current category and the map view
// are noted here so that OnCancel can bring them back.
WaypointDialog_t::WaypointDialog_t(udb::Database_t& database, const udb::WaypointId_t& key, int routeStopMode)
    : DatabaseDialog_t(database, kTemplate, nullptr,
                       {kName, kComment, kPosition, kSymbol, kDisplayMode, kCategories, kAltitude, kDepth, kProximity, kTemperature},
                       {pal::gui::kIdCancel}),
      shownCategory_(CurrentWaypointCategory()), routeStopMode_(routeStopMode),
      snapshot_(MapViewSnapshot_t::Take(WaypointDialogMapWindow()))
{
    const auto found = database.GetWaypoints().find(key);
    glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 177);
    copies_.emplace(found->first, found->second);
}

// The set must not be empty, because its first key is dereferenced for the delegated constructor;
// RunWaypointDialog turns an empty set away beforehand. That first key comes round again in the
// loop, where emplace leaves the existing entry alone.
WaypointDialog_t::WaypointDialog_t(udb::Database_t& database, const udb::WaypointIdSet_t& keys)
    : WaypointDialog_t(database, *keys.begin())
{
    for (const udb::WaypointId_t& key : keys) {
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 210);
        copies_.emplace(found->first, found->second);
    }
}

WaypointDialog_t::WaypointDialog_t(udb::Database_t& database, const std::function<udb::WaypointId_t()>& create)
    : DatabaseDialog_t(database, kTemplate, nullptr,
                       {kName, kComment, kPosition, kSymbol, kDisplayMode, kCategories, kAltitude, kDepth, kProximity, kTemperature},
                       {pal::gui::kIdCancel}),
      shownCategory_(CurrentWaypointCategory()), snapshot_(MapViewSnapshot_t::Take(WaypointDialogMapWindow()))
{
    // create() runs after the base class and the map snapshot are set up. It has to leave the
    // waypoint in the database, since the key it returns is looked up there next.
    AddCreatedWaypoint(create());
}

void WaypointDialog_t::AddCreatedWaypoint(const udb::WaypointId_t& key)
{
    udb::Database_t& database = GetDatabase();
    const auto found = database.GetWaypoints().find(key);
    glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 389);
    udb::Waypoint_t copy = found->second;
    const int category = CurrentWaypointCategory();
    // The new waypoint joins the category now in view. A current category outside 0 to 15 stands
    // for no single category, so the set is left as it was.
    if (category >= 0 && category < 16) copy.categories.set(static_cast<std::size_t>(category));
    copies_.clear();
    copies_.emplace(found->first, copy);
    database.UpdateWaypoint(found->first, copy);
    database.EndTransaction();
}

// Inserts a second waypoint with the stored record under a unique name, then turns the dialog to
// it. From here on edits go to the duplicate, and the waypoint first opened keeps its record. This
// works with exactly one working copy.
void WaypointDialog_t::DuplicateAsNewWaypoint()
{
    glo::Assert(copies_.size() == 1, "WaypointDialog", 408);
    udb::Database_t& database = GetDatabase();
    const auto found = database.GetWaypoints().find(copies_.begin()->first);
    glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 412);
    udb::WaypointId_t key = found->first;
    const udb::Waypoint_t record = found->second;
    // The key is a local copy, so making its name unique does not touch the original. It must
    // happen before the insert, which would otherwise meet the original under the same key.
    udb::MakeWaypointNameUnique(database, key);
    const auto inserted = database.InsertNewWaypoint(key, record);
    glo::Assert(inserted != database.GetWaypoints().end(), "WaypointDialog", 427);
    copies_.clear();
    copies_.emplace(inserted->first, inserted->second);
    database.EndTransaction();
}

std::function<std::int32_t(WaypointDialog_t&)>& WaypointDialog_t::Runner()
{
    static std::function<std::int32_t(WaypointDialog_t&)> runner = [](WaypointDialog_t& dialog) { return dialog.DoModal(); };
    return runner;
}

// --- the fields

const std::array<WaypointDialog_t::NumberField_t, 4>& WaypointDialog_t::NumberFields()
{
    // One row per number field: edit box, unknown box, unit label, error text and index into
    // edited_. The row number is also cast to WaypointNumber_t and used in the switches of ValueOf
    // and SetValue, so rows cannot be reordered here alone.
    static const std::array<NumberField_t, 4> fields{{
        {kAltitude, kAltitudeUnknown, kAltitudeUnit, 9039, 0},
        {kProximity, kProximityUnknown, kProximityUnit, 9041, 1},
        {kDepth, kDepthUnknown, kDepthUnit, 9040, 2},
        {kTemperature, kTemperatureUnknown, kTemperatureUnit, 9178, 3},
    }};
    return fields;
}

// The display settings are read on each call, so a changed unit takes effect the next time a value
// is formatted or parsed.
const mat::UnitEntry_t& WaypointNumberUnit(WaypointNumber_t field)
{
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    const map::Registry_t& display = MapSettings();
    switch (field) {
    case WaypointNumber_t::kAltitude: return table.GetElevationConverter(static_cast<mat::ElevationUnits_t>(display.elevationUnits.Get()));
    case WaypointNumber_t::kProximity: return table.GetDistanceConverter(display.distanceUnitsType.Get());
    case WaypointNumber_t::kDepth: return table.GetDepthConverter(static_cast<mat::DepthUnits_t>(display.depthUnits.Get()));
    default: return table.GetTemperatureConverter(static_cast<mat::TemperatureUnits_t>(display.temperatureUnits.Get()));
    }
}

std::string FormatWaypointNumber(WaypointNumber_t field, double baseValue)
{
    const mat::UnitEntry_t& unit = WaypointNumberUnit(field);
    const bool oneDecimal = field == WaypointNumber_t::kDepth || field == WaypointNumber_t::kTemperature;
    // Depth and temperature are shown with one decimal, altitude and proximity with the default
    // digits. The text can therefore be coarser than the stored value, which is why SaveNumber
    // avoids reading back an unchanged text.
    return unit.FormatValue(unit.BaseToLarge(baseValue), false, oneDecimal ? mat::Digits_t(1) : mat::Digits_t());
}

glo::Optional_t<double> WaypointDialog_t::ValueOf(int field, const udb::Waypoint_t& w) const
{
    switch (field) {
    case 0: return w.position.GetElevation();
    case 1: return w.proximity;
    case 2: return w.depth;
    default: return w.temperature;
    }
}

void WaypointDialog_t::SetValue(int field, udb::Waypoint_t& w, const glo::Optional_t<double>& value) const
{
    switch (field) {
    // The elevation is part of the position, so the position is rebuilt with the old latitude and
    // longitude. An unset value clears the elevation and leaves the point where it is.
    case 0: w.position = geo::Position_t(w.position.GetLatitude(), w.position.GetLongitude(), value); break;
    case 1: w.proximity = value; break;
    case 2: w.depth = value; break;
    default: w.temperature = value; break;
    }
}

// Overwrites the working copies with the stored records, so a change that was not written is
// dropped here. The keys in copies_ must match the database, which is why RenameWaypoint changes
// both together.
void WaypointDialog_t::RefreshCopies()
{
    for (auto& [key, copy] : copies_) {
        const auto found = GetDatabase().GetWaypoints().find(key);
        glo::Assert(found != GetDatabase().GetWaypoints().end(), "WaypointDialog", 1186);
        copy = found->second;
    }
}

// Loads or saves all fields in a fixed order. Each run starts from the stored records, and a save
// then lays the contents of the controls over them. The name comes first, as a rename replaces the
// key that the later steps and commits work with. The first failure ends the run, so the user gets
// one message at a time.
void WaypointDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    loading_ = !dx.IsSaving();
    RefreshCopies();
    const auto steps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const int step : steps) {
        switch (step) {
        case 0: ExchangeName(dx); break;
        case 1: ExchangeText(dx, kComment, &udb::Waypoint_t::comment, 9250, edited_[4]); break;
        case 2: LoadOrSaveNumber(dx, 1); LoadOrSaveNumber(dx, 2); LoadOrSaveNumber(dx, 3); break;
        case 3: ExchangeTime(dx); break;
        case 4: LoadOrSaveNumber(dx, 0); break;
        case 5: ExchangePosition(dx); break;
        case 6: ExchangeDisplayMode(dx); break;
        case 7: ExchangeSymbol(dx); break;
        case 8: ExchangeText(dx, kLink, &udb::Waypoint_t::link, 9252, linkEdited_); break;
        default: ExchangeCategories(dx); break;
        }
        if (dx.HasFailed()) break;
    }
    loading_ = false;
}

void WaypointDialog_t::LoadOrSaveNumber(pal::gui::DataExchange_t& dx, int field)
{
    // Step 2 of DoDataExchange handles three numbers in a row before its own failure check, so a
    // bad proximity has to stop depth and temperature here.
    if (dx.HasFailed()) return;
    if (dx.IsSaving()) SaveNumber(dx, field);
    else LoadNumber(dx, field);
}

// Condenses one number over all copies into a check state and a text. State 0 means that all have
// a value, 1 that none has, 2 that some do. With three waypoints of which two have a depth, known
// is 2, the state is 2 and the text stays empty.
void WaypointDialog_t::LoadNumber(pal::gui::DataExchange_t& dx, int field)
{
    const NumberField_t& f = NumberFields()[static_cast<std::size_t>(field)];
    std::size_t known = 0;
    std::set<double> values;
    for (const auto& [key, copy] : copies_) {
        const glo::Optional_t<double> value = ValueOf(field, copy);
        if (!value.IsSet()) continue;
        ++known;
        values.insert(value.Get());
    }
    int state = known == copies_.size() ? 0 : known == 0 ? 1 : 2;
    std::string text;
    // The set holds distinct stored values, not rounded ones. Two altitudes that would read the
    // same on screen but differ in a far decimal still give the text for several values.
    if (state == 0) text = values.size() == 1 ? FormatWaypointNumber(static_cast<WaypointNumber_t>(field), *values.begin()) : Text(9251);
    loadedNumbers_[static_cast<std::size_t>(field)] = text;
    DDX_Text(dx, f.edit, text);
    if (QCheckBox* box = CheckBoxOf(*this, f.check)) {
        // The third state is offered just for a mixed selection. Otherwise a click could put the
        // box into a state that SaveNumber takes as "leave the values alone".
        box->setTristate(state == 2);
        DDX_Check(dx, f.check, state);
    }
    if (pal::gui::Window_t* edit = Item(f.edit)) edit->Enable(state == 0);
}

// Applies the check state and the text to all copies. A mixed box (2) leaves every waypoint its
// own value, a ticked one (1) clears the number, and an unticked one (0) takes the text.
void WaypointDialog_t::SaveNumber(pal::gui::DataExchange_t& dx, int field)
{
    const NumberField_t& f = NumberFields()[static_cast<std::size_t>(field)];
    int state = 0;
    DDX_Check(dx, f.check, state);
    std::string text;
    DDX_Text(dx, f.edit, text);
    if (state == 2) return;
    if (state == 1) {
        for (auto& [key, copy] : copies_) SetValue(field, copy, {});
        return;
    }
    // A text the user did not change is left alone: what it shows is rounded to the unit.
    if (text == loadedNumbers_[static_cast<std::size_t>(field)] && !edited_[static_cast<std::size_t>(f.flag)]) return;
    double value = 0;
    try {
        value = WaypointNumberUnit(static_cast<WaypointNumber_t>(field)).LargeToBase(mat::ParseNumber(text, std::locale::classic()));
    } catch (const glo::Exception_t& e) {
        // A text that cannot be parsed is reported if the user edited the field; otherwise the
        // copies keep their numbers without a message.
        if (!edited_[static_cast<std::size_t>(f.flag)]) return;
        ShowError(f.errorText, e.what(), f.edit);
        dx.Fail();
        return;
    }
    for (auto& [key, copy] : copies_) SetValue(field, copy, value);
}

void WaypointDialog_t::ExchangeTime(pal::gui::DataExchange_t& dx)
{
    // The time is shown but not read back; CommitField and CommitPosition set it themselves. For
    // several waypoints the field is blank, while a single one without a time gets text 8953.
    if (dx.IsSaving()) return;
    std::string text;
    if (copies_.size() == 1) {
        const udb::Waypoint_t& w = copies_.begin()->second;
        if (w.time.IsSet()) {
            const UserTimeStr_t time(w.time.Get());
            text = time.FormatDate() + " " + time.FormatTime();
        } else {
            text = Text(8953);
        }
    }
    DDX_Text(dx, kTime, text);
}

void WaypointDialog_t::ExchangeText(pal::gui::DataExchange_t& dx, std::int32_t id, std::string udb::Waypoint_t::*field,
                                    std::uint32_t severalText, bool edited)
{
    std::string text;
    if (!dx.IsSaving()) {
        text = copies_.begin()->second.*field;
        // The first text that differs switches to the wording for several values. With the texts
        // A, B, A the switch happens at B, and the last A merely sets the same wording again.
        for (const auto& [key, copy] : copies_)
            if (copy.*field != text) text = Text(severalText);
        DDX_Text(dx, id, text);
        return;
    }
    DDX_Text(dx, id, text);
    // Without an edit nothing is stored, so the wording for several values cannot end up as the
    // text of the waypoints.
    if (!edited) return;
    text = TrimRight(text);
    for (auto& [key, copy] : copies_) {
        if (field == &udb::Waypoint_t::comment) copy.SetText(text);
        else copy.*field = text;
    }
}

void WaypointDialog_t::ExchangeName(pal::gui::DataExchange_t& dx)
{
    std::string text;
    if (!dx.IsSaving()) {
        // For several waypoints the field shows a text with their number, for example 3. That text
        // is no name, so the save below returns before reading it.
        text = copies_.size() == 1 ? copies_.begin()->first.name.GetText() : Text(9249, {std::to_string(copies_.size())});
        DDX_Text(dx, kName, text);
        return;
    }
    if (copies_.size() != 1) return;
    DDX_Text(dx, kName, text);
    // A refused name fails the exchange, which keeps the remaining fields from being saved.
    if (!RenameWaypoint(TrimRight(text))) dx.Fail();
}

void WaypointDialog_t::ExchangePosition(pal::gui::DataExchange_t& dx)
{
    // One position cannot apply to several waypoints, so with more than one copy the field is
    // neither loaded nor saved.
    if (copies_.size() != 1) return;
    udb::Waypoint_t& copy = copies_.begin()->second;
    std::string text;
    if (!dx.IsSaving()) {
        try {
            text = geo::FormatPosition(copy.position).text;
        } catch (const glo::Exception_t&) {
            text.clear();
        }
        positionTextShown_ = text;
        DDX_Text(dx, kPosition, text);
        return;
    }
    DDX_Text(dx, kPosition, text);
    // The shown text may hold fewer digits than the stored position. Parsing it again without a
    // change could shift the point and set off a route calculation.
    if (text == positionTextShown_) return;
    try {
        const geo::Position_t parsed = geo::ParsePosition(geo::PositionText_t(text));
        // The elevation is carried over from the copy, where step 4 of the exchange has just put
        // the altitude; the typed text supplies latitude and longitude.
        copy.position = geo::Position_t(parsed.GetLatitude(), parsed.GetLongitude(), copy.position.GetElevation());
    } catch (const glo::OutOfRange_t&) {
        ShowError(9038, {}, kPosition);
        dx.Fail();
        return;
    } catch (const glo::Exception_t& e) {
        ShowError(9037, e.what(), kPosition);
        dx.Fail();
        return;
    }
    positionTextShown_ = text;
}

void WaypointDialog_t::ExchangeDisplayMode(pal::gui::DataExchange_t& dx)
{
    const auto& names = udb::DisplayModeNames();
    if (!dx.IsSaving()) {
        const udb::DisplayMode_t mode = copies_.begin()->second.displayMode;
        bool same = true;
        for (const auto& [key, copy] : copies_) same = same && copy.displayMode == mode;
        const auto found = names.FindFirst(mode);
        const std::string text = same && found != names.end() ? found->second : std::string();
        // Differing modes, or one without a name, leave nothing selected. On saving, that empty
        // selection means that each waypoint keeps its mode.
        displayMode_.SetCurSel(text.empty() ? -1 : displayMode_.FindString(-1, text));
        return;
    }
    const std::int32_t selected = displayMode_.GetCurSel();
    if (selected < 0) return;
    // The mode is found by its displayed name and not by its place in the list, so the order of
    // the combo box does not matter.
    const auto found = names.FindSecond(displayMode_.GetLBText(selected));
    if (found == names.end()) return;
    for (auto& [key, copy] : copies_) copy.displayMode = found->first;
}

void WaypointDialog_t::ExchangeSymbol(pal::gui::DataExchange_t& dx)
{
    if (!dx.IsSaving()) {
        const udb::Symbol_t symbol = copies_.begin()->second.symbol;
        bool same = true;
        for (const auto& [key, copy] : copies_) same = same && copy.symbol == symbol;
        // Index -1 stands for differing symbols. When it is still selected on saving, the copies
        // keep their own symbols.
        symbol_.SetSelection(afx::ImageIndex_t{same ? udb::SymbolImageIndex(copies_.begin()->second) : -1, 0});
        return;
    }
    const std::int32_t index = symbol_.GetSelection().index;
    if (index < 0) return;
    for (auto& [key, copy] : copies_) udb::SetSymbolFromImageIndex(copy, index);
}

// Works on categoryStates_ for the 16 categories: 1 means no waypoint is in the category, 2 all of
// them, 3 some. If two of three waypoints are in one, its state is 3.
void WaypointDialog_t::ExchangeCategories(pal::gui::DataExchange_t& dx)
{
    if (!dx.IsSaving()) {
        for (std::size_t c = 0; c < 16; ++c) {
            std::size_t in = 0;
            for (const auto& [key, copy] : copies_) in += copy.categories.test(c) ? 1 : 0;
            categoryStates_[c] = in == 0 ? 1 : in == copies_.size() ? 2 : 3;
        }
        ShowCategoryStates();
        return;
    }
    for (std::size_t c = 0; c < 16; ++c) {
        const int state = categoryStates_[c];
        glo::Assert(state >= 1 && state <= 3, "WaypointDialog", 2247);
        // A mixed category is skipped, so its members stay in and the others stay out. The other
        // two states are set on all copies.
        if (state == 3) continue;
        for (auto& [key, copy] : copies_) copy.categories.set(c, state == 2);
    }
}

// Returns 0 for a number outside 0 to 15, a value that differs from the three real states.
std::int32_t WaypointDialog_t::GetCategoryState(int category) const
{
    return category >= 0 && category < 16 ? categoryStates_[static_cast<std::size_t>(category)] : 0;
}

// --- renaming and committing

bool WaypointDialog_t::RenameWaypoint(const std::string& text)
{
    udb::Database_t& database = GetDatabase();
    // The key is held by value, because its entry in copies_ is erased further down and the old
    // name is still needed after that.
    const udb::WaypointId_t oldKey = copies_.begin()->first;
    if (text == oldKey.name.GetText()) return true;
    if (text.empty()) {
        ShowError(9035, {}, kName);
        return false;
    }
    udb::WaypointId_t newKey = oldKey;
    newKey.name = udb::Name_t(text);
    // Names that differ in spelling but count as the same key skip the search below, which could
    // otherwise find the waypoint being renamed and report its own name as taken.
    const bool different = udb::Name_t::IsDifferent(oldKey.name, newKey.name);
    if (different) {
        const auto taken = database.GetWaypoints().find(newKey);
        if (taken != database.GetWaypoints().end()) {
            // A user waypoint or another map point keeps its name and the rename is refused, each
            // case with its own message. A route node falls through and is moved out of the way.
            if (taken->first.type == udb::WaypointId_t::kUser || !taken->first.IsRouteNode()) {
                ShowError(taken->first.type == udb::WaypointId_t::kUser ? 9036 : 9181, {}, kName);
                return false;
            }
            // A point a route calculation made gives its name up.
            udb::WaypointId_t moved = taken->first;
            udb::MakeWaypointNameUnique(database, moved);
            database.ChangeWaypointKeyIfDifferent(taken->first, moved);
            // The node's move is completed before the rename starts, so the wanted name is free by
            // then.
            database.EndTransaction();
        }
    }
    const auto entry = copies_.find(oldKey);
    glo::Assert(entry != copies_.end(), "WaypointDialog", 897);
    // A key inside the container cannot be changed in place, so the entry is removed and added
    // again. The record is copied first, since erasing destroys it.
    const udb::Waypoint_t record = entry->second;
    copies_.erase(entry);
    copies_.emplace(newKey, record);
    // The names are compared as stored in the keys, not as typed, so the database is changed when
    // the key's name really became another one.
    if (copies_.begin()->first.name.GetText() != oldKey.name.GetText()) {
        database.ChangeWaypointKeyIfDifferent(oldKey, newKey);
        database.EndTransaction();
    }
    return true;
}

// Saves and commits one field when it is validated. The name needs no commit of its own, because
// RenameWaypoint writes to the database during the save. The position has its own path, since
// routes may depend on it.
bool WaypointDialog_t::ValidateControl(std::int32_t id)
{
    glo::Assert(IsValidatedControl(id), "WaypointDialog", 1216);
    if (id == kName) return UpdateData(true);
    if (id == kPosition) return CommitPosition();
    if (!UpdateData(true)) return false;
    return CommitField(id);
}

// Writes the copies whose given field differs from the stored record. UpdateData must have run
// before, as it moves the contents of the controls into the copies.
bool WaypointDialog_t::CommitField(std::int32_t id)
{
    udb::Database_t& database = GetDatabase();
    const auto differs = [id](const udb::Waypoint_t& a, const udb::Waypoint_t& b) {
        switch (id) {
        case kComment: return a.comment != b.comment;
        case kSymbol: return a.symbol != b.symbol;
        case kAltitude: return !(a.position.GetElevation() == b.position.GetElevation());
        case kDepth: return !(a.depth == b.depth);
        case kProximity: return !(a.proximity == b.proximity);
        case kTemperature: return !(a.temperature == b.temperature);
        case kCategories: return a.categories != b.categories;
        case kDisplayMode: return a.displayMode != b.displayMode;
        // Each control that ValidateControl passes on needs a case here; one without a case ends
        // in this assertion.
        default: glo::Assert(false, "WaypointDialog", 1250); return false;
        }
    };
    // A change to one of these four numbers also sets the waypoint's time. Comment, symbol,
    // categories and display mode leave the time alone.
    const bool stamped = id == kAltitude || id == kDepth || id == kProximity || id == kTemperature;
    bool written = false;
    for (auto& [key, copy] : copies_) {
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 459);
        if (!differs(copy, found->second)) continue;
        if (stamped) copy.time.Assign(glo::Time_t());
        database.UpdateWaypoint(key, copy);
        written = true;
    }
    // One transaction end covers all the waypoints changed by this field, and nothing is closed
    // when no copy differed.
    if (written) database.EndTransaction();
    return true;
}

bool WaypointDialog_t::CommitPosition()
{
    if (copies_.size() != 1) return true;
    udb::Database_t& database = GetDatabase();
    const auto found = database.GetWaypoints().find(copies_.begin()->first);
    glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 493);
    // Taken by value before UpdateData, so the record from before the edit is at hand if the route
    // calculation is aborted.
    const udb::Waypoint_t kept = found->second;
    if (!UpdateData(true)) return false;
    auto& [key, copy] = *copies_.begin();
    // The elevation is compared separately from the position. If both are equal there is nothing
    // to write and no route to calculate.
    if (copy.position == kept.position && copy.position.GetElevation() == kept.position.GetElevation()) return true;
    try {
        copy.time.Assign(glo::Time_t());
        database.UpdateWaypoint(key, copy);
        // The routes are calculated after the waypoint is updated, so that they see its new
        // position, and before the transaction ends, so that point and routes change together.
        // Stop mode 1 leaves the routes out.
        if (routeStopMode_ != 1) RecalculateRoutes(key);
        database.EndTransaction();
    } catch (const RouteAborted_t&) {
        // The database is rolled back before the controls are reloaded, because UpdateData(false)
        // fetches the stored records again. The method still returns true: an abort is no input
        // error, so the user may leave the field.
        GetDialogJournal().Rollback();
        copy = kept;
        UpdateData(false);
    }
    return true;
}

void WaypointDialog_t::RecalculateRoutes(const udb::WaypointId_t& key)
{
    udb::Database_t& database = GetDatabase();
    for (udb::RouteId_t routeKey : database.RoutesUsingWaypoint(key)) {
        const auto found = database.GetRoutes().find(routeKey);
        // A route that is gone or has a single point is passed over, as one point has no leg to
        // calculate.
        if (found == database.GetRoutes().end() || found->second.points.size() == 1) continue;
        // The calculation works on a copy. If it throws, this route is not updated and the
        // exception reaches CommitPosition, which rolls back the routes done before it.
        udb::Route_t copy = found->second;
        RecalculateRouteCopy(copy, database);
        database.UpdateRoute(routeKey, copy);
    }
}

void WaypointDialog_t::ShowError(std::uint32_t text, const std::string& detail, std::int32_t control)
{
    pal::gui::MessageBox(Id(), Text(text) + detail, Text(9153), pal::gui::kMbOk | pal::gui::kMbIconWarning);
    if (pal::gui::Window_t* item = Item(control)) {
        // The focus goes back to the field once the focus change that found it wrong is over.
        const pal::gui::WindowId_t id = item->Id();
        pal::gui::Window_t::Post(Id(), kMsgRefocus, static_cast<std::uint64_t>(id));
    }
}

// --- OK and Cancel

void WaypointDialog_t::OnOK()
{
    // A field that fails to validate keeps the dialog open, with nothing written by the loop
    // below.
    if (!UpdateData(true)) return;
    udb::Database_t& database = GetDatabase();
    bool written = false;
    for (const auto& [key, copy] : copies_) {
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), "WaypointDialog", 1326);
        // Whole records are compared here, not single fields as in CommitField. This is how an
        // edited link, which has no case there, gets into the database.
        if (found->second == copy) continue;
        database.UpdateWaypoint(key, copy);
        written = true;
    }
    if (written) database.EndTransaction();
    // A waypoint that is no longer in the category in view leaves the selection, so no later
    // command acts on a point the user cannot see.
    for (const auto& [key, copy] : copies_)
        if (!InCurrentWaypointCategory(key, copy)) Selection_t::Instance().EraseWaypoint(key);
    EndDialog(pal::gui::kIdOk);
}

void WaypointDialog_t::OnCancel()
{
    // If the category in view was changed while the dialog was open, the one from its start is set
    // again and the views are told.
    if (CurrentWaypointCategory() != shownCategory_) {
        CurrentWaypointCategory() = shownCategory_;
        UpdateAllViews();
    }
    // The map view is put back if the flag at index 5 was set; otherwise the map stays where it
    // is.
    if (edited_[5]) snapshot_.Restore(WaypointDialogMapWindow());
    DatabaseDialog_t::OnCancel();
}

void WaypointDialog_t::UpdateAllViews()
{
    // The document may not exist and its hook may be empty, so both are tested before the call.
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
}

// Opens the dialog that fits the keys and returns true after OK. A single waypoint from the map
// data gets the read-only dialog, and the views are not refreshed for it since it changes nothing.
// Several keys go to the editing dialog whatever their types. No keys or no document gives false.
bool RunWaypointDialog(const udb::WaypointIdSet_t& keys)
{
    if (keys.empty() || !Document_t::Exists()) return false;
    udb::Database_t& database = Document_t::GetDatabase();
    if (keys.size() == 1 && keys.begin()->type != udb::WaypointId_t::kUser) {
        NonUserWaypointDialog_t dialog(database, *keys.begin());
        return dialog.Run() == pal::gui::kIdOk;
    }
    std::unique_ptr<WaypointDialog_t> dialog = keys.size() == 1 ? std::make_unique<WaypointDialog_t>(database, *keys.begin())
                                                                : std::make_unique<WaypointDialog_t>(database, keys);
    const bool ok = dialog->Run() == pal::gui::kIdOk;
    // The dialog is destroyed before the views are updated, so they are drawn once its cleanup is
    // done.
    dialog.reset();
    if (Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    return ok;
}

std::optional<udb::WaypointId_t> RunNewWaypointDialog(udb::Database_t& database, const std::function<udb::WaypointId_t()>& make)
{
    std::optional<udb::WaypointId_t> key;
    {
        WaypointDialog_t dialog(database, make);
        // The key is read from the working copies, not from make, because the user may have
        // renamed the waypoint. It is copied inside the block, as the copies go away with the
        // dialog. After a cancel the result stays empty.
        if (dialog.Run() == pal::gui::kIdOk && !dialog.GetWorkingCopies().empty()) key = dialog.GetWorkingCopies().begin()->first;
    }
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    return key;
}

// Registers the functions through which other code opens these dialogs, and the map window they
// centre and restore. The report of renamed waypoints is connected if a document exists at the
// time of the call, so the document has to be created first.
void ConnectWaypointDialogs(MapWindow_t* map)
{
    SetWaypointDialogMapWindow(map);
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.waypointDialog = [](const udb::WaypointIdSet_t& keys) { return RunWaypointDialog(keys); };
    entry.newWaypointDialog = [](udb::Database_t& database, const std::function<udb::WaypointId_t()>& make) {
        return RunNewWaypointDialog(database, make);
    };
    if (Document_t::Exists())
        Document_t::Get().reportConversions = [](const udb::WaypointIdConversions_t& renamed) { WayPtIdsConvertedDlg_t::Show(renamed); };
}

} // namespace app
