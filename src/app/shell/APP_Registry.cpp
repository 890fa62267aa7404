// APP_Registry.cpp - the settings, built in the order of their table with their defaults.

#include "app/shell/APP_Registry.h"

namespace app {

namespace {

// The sub-key is built from the parent handed in, so the parent must be fully constructed before
// this is called from an initializer list.
win::RegKey_t AppRegistrySubKey(const win::RegKey_t& root, const char* name)
{
    return win::RegKey_t(root, name, win::RegKey_t::KeyCreator_t());
}

} // namespace

// Opens the same settings key as Registry_t::Instance, but through a settings object of its own,
// built on the first call with default units taken from the locale.
map::Registry_t& MapSettings()
{
    // Both statics run once, in this order: the settings must exist before their address is handed
    // on. Being static, the object keeps that address valid after the call returns. The comma
    // expression only gives the flag a value, so that SetRegistry runs as part of its
    // initialization.
    static map::Registry_t settings(win::OpenAppSettingsKey("Tarvik"), map::DefaultUnits_t::FromLocale());
    // The map windows read and write the same settings (the most recent product among them).
    static const bool handedToMapWindows = (map::SetRegistry(&settings), true);
    (void)handedToMapWindows;
    return settings;
}

Registry_t& Registry_t::Instance()
{
    // If opening the key or building a setting throws, the static counts as not built, and the
    // next call tries again.
    static Registry_t registry(win::OpenAppSettingsKey("Tarvik"));
    return registry;
}

// Members are built in the order the class declares them, whatever the order here. So root must
// stay declared first, routing before useAutoroute, and statusView before its four data values,
// because each is passed on while the object is still being built. An initializer of {} gives no
// default, leaving the value absent until it is stored. The quoted names are what is looked up in
// the registry: renaming one makes an existing user's stored value count as missing.
Registry_t::Registry_t(const win::RegKey_t& rootKey)
    : root(rootKey),
      tabs(AppRegistrySubKey(root, "Tabs")),
      activePage(root, "ActivePage", 0u),
      drawDetailedMaps(root, "DrawDetailedMaps", true),
      showCrossHair(root, "ShowCrossHair", false),
      detail(root, "Detail", 0),
      startMaximized(root, "StartMaximized", {}),
      frameRect(root, "FrameRect", {}),
      statusSplitSize(root, "StatusSplitSize", {}),
      infoPaneHeight(root, "InfoPaneHeight", {}),
      currentTool(root, "CurrentTool", {}),
      find(AppRegistrySubKey(root, "Find")),
      defaultDirectory(root, "Default Directory", std::string()),
      fileOpenFormat(root, "FileOpenFormat", std::int16_t(1)),
      routing(AppRegistrySubKey(root, "Routing")),
      useAutoroute(routing, "UseAutoroute", true),
      transferInitialized(root, "TransferInitialized", false),
      routeCalcData(root, "RouteCalcData", true),
      recordTrackLog(root, "RecordTrackLog", false),
      lockOnRoad(root, "LockOnRoad", true),
      vesselSize(root, "VesselSize", VesselSize_t::Small),
      distanceFilterThreshold(root, "DistanceFilterThreshold", 100.0),
      timeFilterThreshold(root, "TimeFilterThreshold", 30.0),
      autoFilterThreshold(root, "AutoFilterThreshold", 0),
      douglasFilterThreshold(root, "DouglasFilterThreshold", 100u),
      filterMethod(root, "FilterMethod", udb::TrackFilterIntf_t::kAutomatic),
      colorScheme(root, "ColorScheme", Scheme_t::Automatic),
      navigating(root, "Navigating", false),
      statusView(AppRegistrySubKey(root, "StatusView")),
      mappingData1(statusView, "MappingData1", DataType_t(2)),
      mappingData2(statusView, "MappingData2", DataType_t(1)),
      routingData1(statusView, "RoutingData1", DataType_t(5)),
      routingData2(statusView, "RoutingData2", DataType_t(7)),
      orientation(root, "Orientation", Orientation_t::NorthUp),
      showInfoTabs(root, "ShowInfoTabs", true),
      showInfoBar(root, "ShowInfoBar", true),
      showDebug(root, "ShowDebug", {}),
      moreWptDetails(root, "MoreWptDetails", false),
      dockState(root, "DockState", std::string()),
      homeLatitude(root, "HomeLatitude", {}),
      homeLongitude(root, "HomeLongitude", {}),
      mapFont(root, "MapFont", {})
{
}

} // namespace app
