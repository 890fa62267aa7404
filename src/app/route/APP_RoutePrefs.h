#ifndef APP_ROUTEPREFS_H
#define APP_ROUTEPREFS_H
// APP_RoutePrefs.h - the user's route calculation settings (sub-key "Routing" of the program's
// settings key) and the engine configuration every road calculation takes from them and from
// the stored avoidances. One process-wide instance, built (and its out-of-range values
// repaired) at start-up.

#include "app/shell/APP_Registry.h"
#include "mapengine/network/MDB_RouteCfg.h"
#include "glo/GLO_Optional.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <memory>

namespace app {

class RoutePreferences_t {
public:
    enum class CalcType_t : std::int32_t { kFaster = 0, kShorter = 1 };
    enum class RoadPref_t : std::int32_t {};

    // The settings object's instance: its "Routing" key, its "UseAutoroute" value shared.
    static RoutePreferences_t& Instance();

    // Binds the thirteen values to the key (each read, a missing or unreadable one written with
    // its default) and repairs out-of-range ones. useAutoroute: a value object of "UseAutoroute"
    // someone else owns (the settings object's), or null to own one.
    explicit RoutePreferences_t(const win::RegKey_t& routing, Setting_t<bool>* useAutoroute = nullptr);

    // The engine configuration for a calculation on the product: with useDefaults the engine's
    // defaults (no settings, no avoidances); otherwise empty while "UseAutoroute" is off, else
    // built from the settings and the stored avoidances (read again whenever the store has
    // changed since the last read, areas and roads from the given keys or the store's).
    glo::Optional_t<MDB_rte_cfg_type> GetRouteConfig(std::uint32_t productId, bool useDefaults) const;
    glo::Optional_t<MDB_rte_cfg_type> GetRouteConfig(std::uint32_t productId, bool useDefaults,
                                                     const win::RegKey_t& areas, const win::RegKey_t& roads) const;

    // "CustomSpeed1" to "CustomSpeed5" for index 0 to 4 (glo::Assert_t otherwise).
    win::RegValue_t<double>& GetCustomSpeed(std::size_t index);
    const MDB_rte_cfg_type& GetDefaultConfig() const noexcept { return defaults_; }

    win::RegKey_t key;
    win::RegBatch_t batch;  // the first reads and repairs as one store transaction
    Setting_t<bool> avoidTollRoads;
    Setting_t<bool> avoidUnpavedRoads;
    Setting_t<bool> avoidUTurns;
    Setting_t<bool> avoidCarpoolLanes;

private:
    std::unique_ptr<Setting_t<bool>> ownUseAutoroute_;

public:
    Setting_t<bool>& useAutoroute;
    Setting_t<CalcType_t> calcType;
    Setting_t<std::uint8_t> vehicleType;
    Setting_t<RoadPref_t> roadsPref;
    Setting_t<double> customSpeed[5];

private:
    // The configuration of the settings, without the avoidances.
    MDB_rte_cfg_type SettingsConfig() const;

    MDB_rte_cfg_type defaults_;
};

// A custom speed as the engine's tables take it: rounded half away from zero and held within
// 1..65535 (a stored value that is no number gives the class's default).
std::uint16_t CustomSpeedEntry(double stored, std::uint16_t fallback);

} // namespace app

#endif
