#ifndef APP_NONUSERWAYPOINTDIALOG_H
#define APP_NONUSERWAYPOINTDIALOG_H
// APP_NonUserWaypointDialog.h - the properties of a waypoint that came from the map data (a
// route point of a calculated route, a found place): shown, never edited. Show on map centres the
// main map on it; Cancel puts the map back.

#include "app/data/APP_WaypointDialog.h"
#include "afx/AFX_Dialog.h"
#include "afx/AFX_WindowUtilities.h"

namespace app {

class NonUserWaypointDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 8720, kName = 8745, kType = 8752, kComment = 8746, kProximity = 8747, kDepth = 8753,
        kAltitude = 8757, kPosition = 8778, kDisplayMode = 8759, kSymbol = 8758, kFacility = 8749, kCity = 8760,
        kRegion = 8750, kShowOnMap = 8769,
    };
    // The key must be in the database (else glo::Exception_t).
    NonUserWaypointDialog_t(const udb::Database_t& database, const udb::WaypointId_t& key, int mode = 0);

    static std::function<std::int32_t(NonUserWaypointDialog_t&)>& Runner();
    std::int32_t Run() { return Runner()(*this); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnCancel() override;

private:
    udb::Waypoint_t record_;
    udb::WaypointId_t key_;
    int mode_;
    bool mapMoved_ = false;
    MapViewSnapshot_t snapshot_;
    afx::ImageViewer_t symbol_;
};

} // namespace app

#endif
