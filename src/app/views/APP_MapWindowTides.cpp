// APP_MapWindowTides.cpp - the tide and the sun and moon dialogs of the map window.

#include "APP_MapWindowTides.h"

#include "APP_NavigationEntry.h"
#include "app/shell/APP_UserTimeStr.h"
#include "cel/gui/CEL_CelestialInfoDialog.h"
#include "cel/gui/CEL_TideDialog.h"
#include "cel/gui/CEL_UserTime.h"
#include "mpl/MPL_Exception.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "map/draw/MAP_MplProperties.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <memory>

namespace app {

namespace {

constexpr std::uint32_t kTideStationUnusable = 10336;

void TideMessage(pal::gui::Window_t* parent, const std::string& text)
{
    pal::gui::MessageBox(parent ? parent->Id() : pal::gui::kNoWindow, text, "Tarvik", pal::gui::kMbOk | pal::gui::kMbIconWarning);
}

// The tide and sun and moon dialogs show times in the zone of the time page.
void HandDownUserTime()
{
    cel::SetUserTimeSource([](glo::Time_t time) {
        const UserTimeStr_t text(time);
        return cel::UserTimeText_t{text.GetOffsetMinutes(), text.FormatDate(), text.FormatTime(),
                                   UserTimeStr_t::OffsetText(text.GetOffsetMinutes())};
    });
}

} // namespace

namespace {

// The station of the map's tide point; null when its map cannot give it or the prediction cannot
// use it (the user is told which).
std::unique_ptr<mpl::TideStation_t> TideStationOf(mpl::Map_t& map, std::uint32_t pointId, const std::string& title,
                                                  pal::gui::Window_t* parent)
{
    std::unique_ptr<mpl::TideStation_t> station;
    try {
        station = map.MakeTideStation(pointId);
    } catch (const mpl::MdbException_t& e) {
        TideMessage(parent, e.what());
        return nullptr;
    }
    if (!cel::TideDialog_t::CanPredict(*station)) {
        TideMessage(parent, glo::StringReplace(glo::LoadString(kTideStationUnusable), {title}, __FILE__, __LINE__));
        return nullptr;
    }
    return station;
}

} // namespace

void ShowTideDialog(mpl::Map_t& map, std::uint32_t pointId, const std::string& title, pal::gui::Window_t* parent)
{
    const std::unique_ptr<mpl::TideStation_t> station = TideStationOf(map, pointId, title, parent);
    if (!station) return;
    HandDownUserTime();
    cel::TideDialog_t dialog(*station, glo::Time_t(), 1, title, &map, parent);
    cel::TideDialog_t::Runner()(dialog);
}

void ConnectTideEntry(pal::gui::Window_t* mapWindow)
{
    HandDownUserTime();
    NavigationEntry_t::Instance().tideDialog = [mapWindow](mpl::Map_t& map, std::uint32_t pointId, const std::string& title) {
        ShowTideDialog(map, pointId, title, mapWindow);
    };
    // The map display's properties of a tide point are its tide dialog.
    map::TideDialogMaker() = [mapWindow](mpl::Map_t& map, std::uint32_t pointId,
                                         const std::string& title) -> std::unique_ptr<pal::gui::Dialog_t> {
        std::unique_ptr<mpl::TideStation_t> station = TideStationOf(map, pointId, title, mapWindow);
        if (!station) return nullptr;
        return cel::TideDialog_t::Owning(std::move(station), glo::Time_t(), 1, title, &map, mapWindow);
    };
}

void ShowCelestialDialog(const geo::Position_t& position, glo::Time_t time, pal::gui::Window_t* parent)
{
    HandDownUserTime();
    cel::CelestialInfoDialog_t dialog(position, time, 0, parent);
    cel::CelestialInfoDialog_t::Runner()(dialog);
}

} // namespace app
