// FND_SupportedFeatures.cpp - the categories a product's search index holds.

#include "fnd/FND_SupportedFeatures.h"

#include "mapengine/queries/MDB_Mdr.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_MdrSupportedFeatures.h"
#include "mpl/MPL_SearchParameters.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"

#include <algorithm>
#include <set>
#include <vector>

namespace fnd {

namespace {

void Check(int status)
{
    mpl::ThrowOnMdbError(status, __FILE__, __LINE__, mpl::MdbCheck_t::kStrict, 0);
}

// The component of that id anywhere below the composite; null when none.
const mpl::ItemComponent_t* FindComponent(const mpl::ItemComposite_t& composite, mpl::Items_t id)
{
    for (const auto& [childId, child] : composite.GetChildren()) {
        if (childId == id) return child;
        if (const mpl::ItemComposite_t* inner = child->AsComposite())
            if (const mpl::ItemComponent_t* found = FindComponent(*inner, id)) return found;
    }
    return nullptr;
}

// Every leaf of the index's catalogue that one of the groups matches, by its id.
void MatchedLeaves(const mpl::ItemComposite_t& composite, const mpl::SubtypeMap_t& groups, std::vector<mpl::Items_t>& ids)
{
    for (const auto& [id, child] : composite.GetChildren()) {
        if (const mpl::ItemComposite_t* inner = child->AsComposite()) {
            MatchedLeaves(*inner, groups, ids);
            continue;
        }
        for (const auto& [group, bits] : groups)
            if (child->Match(group, bits).IsSet()) {
                ids.push_back(id);
                break;
            }
    }
}

} // namespace

mpl::SubtypeMap_t IndexTypeGroups(MDB_mdr_type* mdr)
{
    mpl::SubtypeMap_t groups;
    if (mdr == nullptr) return groups;
    const std::uint32_t count = mdr->sec[9].count, records = mdr->sec[10].count;
    for (std::uint32_t g = 1; g <= count; ++g) {
        MDB_mdr_table_rec_type rec;
        Check(MDB_read_table_rec(mdr, &rec, g));
        std::uint32_t end = records + 1;
        if (g < count) {
            MDB_mdr_table_rec_type next;
            Check(MDB_read_table_rec(mdr, &next, g + 1));
            end = std::min(next.value, end);
        }
        // A group's run of points, each with its subtype.
        for (std::uint32_t n = std::max<std::uint32_t>(rec.value, 1); n < end; ++n) {
            MDB_mdr_table_rec_type point;
            Check(MDB_mdr_read_type_rec(mdr, &point, n));
            if (point.first < 32) groups[rec.first] |= 1u << point.first;
        }
    }
    return groups;
}

mpl::SubtypeMap_t PointTypesOfGroups(const mpl::SubtypeMap_t& groups)
{
    static const mpl::MdrSearchParameters_t index;
    static const mpl::MdbSearchParameters_t points(false);
    std::set<mpl::Items_t> held;  // the entries the groups match, with their categories
    for (const auto& [group, bits] : groups) index.Root().CollectMatches(group, bits, held);
    std::vector<mpl::Items_t> ids;
    MatchedLeaves(index.Root(), groups, ids);
    mpl::SubtypeMap_t types;
    for (mpl::Items_t id : ids) {
        const mpl::ItemComponent_t* same = FindComponent(points.Root(), id);
        // A whole category's entry would offer every subcategory of it.
        if (same == nullptr || same->AsLeaf() == nullptr || id == mpl::kItemAllPoi) continue;
        // The entry's point types that stand for held entries alone: a type shared with a
        // category the index lacks would offer that one too.
        for (const mpl::ItemLeaf_t::Entry_t& e : same->AsLeaf()->GetEntries()) {
            const std::uint32_t bits = e.AnySubtype() ? mpl::kAllSubtypeBits : 1u << (e.subtype & 31);
            const std::set<mpl::Items_t> offered = points.ItemsFor(e.code, bits);
            if (std::includes(held.begin(), held.end(), offered.begin(), offered.end())) types[e.code] |= bits;
        }
    }
    return types;
}

mpl::SubtypeMap_t DirectoryPoiTypes(std::uint16_t productFamily)
{
    for (const auto& [code, product] : tdb::ProductDir_t::Instance()) {
        if (code == tdb::ProductDir_t::kBuiltInCode || tdb::ProductKeyHigh(code) != productFamily) continue;
        mpl::MapDirectory_t* directory = mpl::OpenMapDirectoryForProduct(code);
        if (directory == nullptr || !directory->HasFeatures()) continue;
        try {
            return PointTypesOfGroups(IndexTypeGroups(directory->Engine()));
        } catch (const mpl::Exception_t&) {
            // Type lists that cannot be read: every category stays offered.
            return {};
        }
    }
    return {};
}

void InstallSupportedFeatureSource()
{
    static const bool installed = [] {
        mpl::MdrSupportedFeatures_t::Instance().SetPoiTypeSource(DirectoryPoiTypes);
        return true;
    }();
    (void)installed;
}

} // namespace fnd
