#include "tdb/TDB_RegionDir.h"

#include "bin/BIN_Record.h"
#include "tdb/TDB_Payload.h"
#include "tdb/TDB_Region.h"

#include <memory>

namespace tdb {

RegionDir_t::RegionNotFound_t::RegionNotFound_t(const char* sourceFile, unsigned line, std::uint32_t productKey,
                                                std::uint32_t regionId)
    : glo::Exception_t(sourceFile, line,
                       "\nProduct ID: " + std::to_string(productKey) + "\nRegion ID: " + std::to_string(regionId), {})
{
}

RegionDir_t::RegionNotFound_t::RegionNotFound_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

RegionDir_t::NeedFernmarkBasemapPatch_t::NeedFernmarkBasemapPatch_t(const char* sourceFile, unsigned line)
    : RegionNotFound_t(sourceFile, line,
                       "This map needs the base map patch of the Fernmark topographic maps. Please download "
                       "it from the Velmor web site and install it.")
{
}

RegionDir_t::~RegionDir_t()
{
    if (owning_)
        for (auto& entry : regions_) delete entry.second;
    regions_.clear();
}

void RegionDir_t::Read(bin::basic_istream& stream)
{
    owning_ = true;
    bin::oldrecord_t record;
    for (;;) {
        const auto next = stream.peek();
        if (next != 'B' && next != 'L') return;
        bin::ReadOldRecord(stream, record);
        if (stream.bad())
            detail::ThrowBadRecord(__FILE__, __LINE__, "a region record runs past the end of the product file");
        if (stream.fail()) return;

        std::unique_ptr<Region_t> region;
        if (record.GetType() == 'B')
            region.reset(new CompositeRegion_t(productKey_));
        else
            region.reset(new LeafRegion_t(productKey_));
        region->Read(record);
        if (record.fail()) throw glo::Exception_t(__FILE__, __LINE__, "a region record is cut short", {});

        const std::uint32_t id = region->GetId();
        const std::uint32_t parentId = region->GetParentId();
        if (parentId == id && id != 0)
            detail::ThrowBadRecord(__FILE__, __LINE__, "region " + std::to_string(id) + " names itself as its parent");
        if (!regions_.emplace(id, region.get()).second)
            throw glo::Exception_t(__FILE__, __LINE__, "region " + std::to_string(id) + " is listed twice", {});
        Region_t& added = *region.release();
        if (parentId != 0) {
            const auto parent = regions_.find(parentId);
            if (parent == regions_.end())
                throw glo::Exception_t(__FILE__, __LINE__,
                                       "region " + std::to_string(id) + " names region " + std::to_string(parentId) +
                                           " as its parent, which the product file does not hold",
                                       {});
            parent->second->AddChild(added);
        }
    }
}

const Region_t* RegionDir_t::FindRegion(std::uint32_t id) const
{
    const auto found = regions_.find(id);
    return found == regions_.end() ? nullptr : found->second;
}

const Region_t& RegionDir_t::GetRegion(std::uint32_t id) const
{
    if (const Region_t* region = FindRegion(id)) return *region;
    if (productKey_ == kFernmarkProductKey && id == kFernmarkBasemapRegion)
        throw NeedFernmarkBasemapPatch_t(__FILE__, __LINE__);
    throw RegionNotFound_t(__FILE__, __LINE__, productKey_, id);
}

std::uint32_t RegionDir_t::GetSize() const
{
    std::uint32_t total = 0;
    for (const auto& entry : regions_)
        if (!owning_ || entry.second->GetParentId() == 0) total += entry.second->GetSize();
    return total;
}

void RegionDir_t::AddChild(Region_t& region) { regions_.emplace(region.GetId(), &region); }

} // namespace tdb
