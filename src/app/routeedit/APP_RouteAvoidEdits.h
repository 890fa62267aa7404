#ifndef APP_ROUTEAVOIDEDITS_H
#define APP_ROUTEAVOIDEDITS_H
// APP_RouteAvoidEdits.h - what the avoidances dialog keeps between its openings: the avoidance
// database with the product each road was made on, and what changed since the last save (roads
// renamed, roads whose route changed, roads made new). Load fills the database from the store
// once; SaveChanges writes the differences back in one store transaction, so that a crash
// leaves the old store or the new one, and afterwards the store holds exactly one item per road
// avoidance, under its current name, and every area.

#include "app/routeedit/APP_RouteAvoidDatabase.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace app {

class RouteAvoidanceEdits_t : public RouteAvoidancesDatabaseListener_t {
public:
    RouteAvoidanceEdits_t();
    // Over a database with these waypoint name defaults (tests).
    RouteAvoidanceEdits_t(const udb::Name_t& waypointPrefix, std::uint32_t waypointNameLength);
    ~RouteAvoidanceEdits_t() override;

    RouteAvoidancesDatabase_t& Database() noexcept { return database_; }
    const RouteAvoidancesDatabase_t& Database() const noexcept { return database_; }
    // The product each road avoidance was made on.
    const std::map<udb::RouteId_t, std::uint32_t>& RoadProducts() const noexcept { return products_; }
    // The product new roads are made on (the one the dialog's map shows).
    void SetCurrentProduct(std::uint32_t productId) noexcept { currentProduct_ = productId; }
    std::uint32_t GetCurrentProduct() const noexcept { return currentProduct_; }

    bool IsLoaded() const noexcept { return loaded_; }
    // Roads or areas were made, changed, renamed or removed since the load or the last save.
    bool HasUnsavedChanges() const noexcept { return loaded_ && unsaved_; }
    // Roads first (each a four-point route), then areas (duplicate names made unique); an item
    // that cannot be made into a route is left out and named on the standard error output.
    // Registry failures throw win::RegError_t and leave the edits unloaded.
    void Load(const win::RegKey_t& areas, const win::RegKey_t& roads);
    // Nothing before Load. A failure throws and leaves the store as it was.
    void SaveChanges(const win::RegKey_t& areas, const win::RegKey_t& roads);

    // Listener
    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;
    void RouteErased(const udb::RouteId_t& key) override;
    void RouteInserted(const udb::RouteId_t& key, const udb::Route_t& route) override;
    void RouteUpdated(const udb::RouteId_t& key, const udb::Route_t& route) override;
    void AreaRenamed(const std::string& oldName, const std::string& newName) override;
    void AreaErased(const std::string& name) override;
    void AreaInserted(const std::string& name, const geo::Box_t& box) override;

private:
    // The current name of the road a stored item of that name belongs to, or none: the item is
    // then deleted (the road is gone, changed or made anew).
    std::optional<std::string> OwnerOfStored(const std::string& stored) const;

    RouteAvoidancesDatabase_t database_;
    std::map<udb::RouteId_t, std::uint32_t> products_;
    // (stored name, current name) for each stored road renamed since the last save.
    std::map<std::string, std::string> renames_;
    std::set<std::string> changed_;  // roads whose route changed, or that are new, by current name
    std::uint32_t currentProduct_ = 0;
    bool loaded_ = false;
    bool unsaved_ = false;
};

} // namespace app

#endif
