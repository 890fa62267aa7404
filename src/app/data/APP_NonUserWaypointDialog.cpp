// APP_NonUserWaypointDialog.cpp - the read-only dialog of a waypoint from the map data.

#include "APP_NonUserWaypointDialog.h"

#include "app/shell/APP_Text.h"
#include "app/views/APP_MapWindow.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

namespace app {

namespace {

// Types 1 to 7 carry an address: facility, city and region.
bool HasAddress(std::int32_t type) { return type >= 1 && type <= 7; }

// An unset value gives an empty string, so the field stays blank instead of showing a zero that
// could pass for a real depth or altitude.
std::string NumberText(WaypointNumber_t field, const glo::Optional_t<double>& value)
{
    return value.IsSet() ? FormatWaypointNumber(field, value.Get()) : std::string();
}

} // namespace

// Key and record are copied out of the database, so the dialog shows the waypoint as it stood when
// it was opened. The map view is captured here, before Show on map can move it, because OnCancel
// needs the earlier view.
NonUserWaypointDialog_t::NonUserWaypointDialog_t(const udb::Database_t& database, const udb::WaypointId_t& key, int mode)
    : afx::NoRegDialog_t(kTemplate), key_(key), mode_(mode), snapshot_(MapViewSnapshot_t::Take(WaypointDialogMapWindow()))
{
    const auto found = database.GetWaypoints().find(key);
    if (found == database.GetWaypoints().end()) throw glo::Exception_t("NonUserWaypointDialog", 57, "", "");
    // The stored key replaces the caller's, since two keys that match in a lookup need not be
    // spelled the same.
    key_ = found->first;
    record_ = found->second;
}

// Returns a reference to one shared function object. Assigning to it replaces the way Run() shows
// the dialog, for example with an answer that needs no user.
std::function<std::int32_t(NonUserWaypointDialog_t&)>& NonUserWaypointDialog_t::Runner()
{
    static std::function<std::int32_t(NonUserWaypointDialog_t&)> runner = [](NonUserWaypointDialog_t& dialog) { return dialog.DoModal(); };
    return runner;
}

bool NonUserWaypointDialog_t::OnInitDialog()
{
    if (GetWidget() != nullptr) GetWidget()->setWindowTitle(QString::fromStdString(Text(mode_ == 1 ? 9154 : 9153)));
    symbol_.Attach(*this, kSymbol, WaypointSymbolImages());
    FillDisplayModeCombo(*this, kDisplayMode);
    Item(kDisplayMode)->Enable(false);
    // For types outside 1 to 7 the address fields are disabled as well as cut off, so the keyboard
    // focus cannot land on a hidden field.
    if (!HasAddress(key_.type)) {
        for (const std::int32_t id : {static_cast<int>(kFacility), static_cast<int>(kCity), static_cast<int>(kRegion)}) Item(id)->Enable(false);
        // The address part is cut off; Show on map moves up beside the display mode.
        pal::gui::Window_t* button = Item(kShowOnMap);
        pal::gui::Rect_t rect = button->GetRectInParent();
        const std::int32_t bottom = Item(kDisplayMode)->GetRectInParent().bottom;
        // The top moves by the same distance as the bottom, which keeps the button's height. With
        // a button from 200 to 220 and a display mode ending at 120, the shift is -100 and the
        // button ends up from 100 to 120. The top has to be worked out before the old bottom is
        // overwritten.
        rect.top += bottom - rect.bottom;
        rect.bottom = bottom;
        button->MoveWindow(rect);
        if (GetWidget() != nullptr) GetWidget()->setFixedHeight(Item(kFacility)->GetRectInParent().top);
    }
    Item(8782)->SetText(WaypointNumberUnit(WaypointNumber_t::kAltitude).GetLargeName());
    Item(8783)->SetText(WaypointNumberUnit(WaypointNumber_t::kProximity).GetLargeName());
    Item(8785)->SetText(WaypointNumberUnit(WaypointNumber_t::kDepth).GetLargeName());
    // The symbol images and the display mode names are in place before this call, because
    // DoDataExchange picks an image and a mode from them.
    afx::NoRegDialog_t::OnInitDialog();
    return true;
}

void NonUserWaypointDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    if (dx.IsSaving()) return;  // nothing reaches the database
    const auto& types = udb::WaypointTypeNames();
    const auto type = types.FindFirst(key_.type);
    if (type == types.end()) throw glo::OutOfRange_t("UDB_WaypointId", 247, "waypoint type");
    std::string position;
    // A position that cannot be formatted leaves its field blank, and the rest of the dialog still
    // loads.
    try {
        position = geo::FormatPosition(record_.position).text;
    } catch (const glo::Exception_t&) {
        position.clear();
    }
    std::string city = record_.city;
    // The separator is added together with the state, so a city without a state has no trailing
    // separator.
    if (!record_.state.empty()) city += Text(9050) + record_.state;
    const std::pair<std::int32_t, std::string> texts[] = {
        {kName, key_.name.GetText()},
        {kType, type->second},
        {kComment, record_.comment},
        {kProximity, NumberText(WaypointNumber_t::kProximity, record_.proximity)},
        {kDepth, NumberText(WaypointNumber_t::kDepth, record_.depth)},
        {kAltitude, NumberText(WaypointNumber_t::kAltitude, record_.position.GetElevation())},
        {kPosition, position},
        {kFacility, HasAddress(key_.type) ? record_.facility : std::string()},
        {kCity, HasAddress(key_.type) ? city : std::string()},
        {kRegion, HasAddress(key_.type) ? key_.GetCountryName() : std::string()},
    };
    // The pair is copied on each pass, which gives DDX_Text a string of its own while the table
    // stays const.
    for (auto [id, text] : texts) pal::gui::DDX_Text(dx, id, text);
    const auto& modes = udb::DisplayModeNames();
    const auto mode = modes.FindFirst(record_.displayMode);
    if (mode == modes.end()) throw glo::OutOfRange_t("UDB_Waypoint", __LINE__, "display mode");
    std::string modeText = mode->second;
    pal::gui::DDX_CBString(dx, kDisplayMode, modeText);
    symbol_.SetImage(udb::SymbolImageIndex(record_));
}

bool NonUserWaypointDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kShowOnMap && code == pal::gui::kBnClicked) {
        if (MapWindow_t* map = WaypointDialogMapWindow()) map->SetCenter(record_.position);
        mapMoved_ = true;
        return true;
    }
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

void NonUserWaypointDialog_t::OnCancel()
{
    // Without a click on Show on map the view is left as it is, so closing the dialog does not
    // undo a move made elsewhere.
    if (mapMoved_) snapshot_.Restore(WaypointDialogMapWindow());
    afx::NoRegDialog_t::OnCancel();
}

} // namespace app
