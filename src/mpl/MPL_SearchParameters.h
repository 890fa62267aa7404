#ifndef MPL_SEARCHPARAMETERS_H
#define MPL_SEARCHPARAMETERS_H
// MPL_SearchParameters.h - the point-of-interest catalogue the find dialogs offer, and what the
// dialogs and the map display ask of it: whether a remembered choice is still offered, at which
// line of a list an entry stands, the default sub-category, names, the category of a point, and
// which point types or map-directory categories a choice stands for. The point-type kind serves
// find-nearest, favourites, the map display and the supported features; the map-directory kind
// the find-by-name dialogs. Built and used on the user-interface thread.

#include "mpl/MPL_Category.h"
#include "mpl/MPL_ItemComponent.h"
#include "mpl/MPL_Map.h"

#include <cstdint>
#include <locale>
#include <set>
#include <string>
#include <vector>

namespace mpl {

struct FeatureCriteria_t;

// Whether a dialog offers an item.
class ItemFilterFunctorIntf_t {
public:
    virtual ~ItemFilterFunctorIntf_t() = default;
    virtual bool operator()(Items_t item) const = 0;
};

// Find nearest: every item.
class NearestFilterFunctor_t : public ItemFilterFunctorIntf_t {
public:
    bool operator()(Items_t) const override { return true; }
};

// Find by name: the custom entry always; any other item unless the product's map directory is
// known to index points of interest and none of that item (MPL_MdrSupportedFeatures.h).
class NameFilterFunctor_t : public ItemFilterFunctorIntf_t {
public:
    explicit NameFilterFunctor_t(std::uint16_t productId) : productId_(productId) {}
    bool operator()(Items_t item) const override;

private:
    std::uint16_t productId_;
};

class SearchParameters_t {
public:
    virtual ~SearchParameters_t() = default;
    SearchParameters_t(const SearchParameters_t&) = delete;
    SearchParameters_t& operator=(const SearchParameters_t&) = delete;

    // A remembered choice of item and sub-item is still offered.
    virtual bool IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const;

    // The smallest child id of a category (its whole-category entry); 0 for a leaf. The item
    // must be a top-level entry (glo::Assert_t otherwise), as for every lookup below.
    Items_t DefaultSubItem(Items_t item) const;
    // Lines in the dialogs' lists: fixed entries first in id order, then the rest by name.
    unsigned IndexOfItem(Items_t item, const ItemFilterFunctorIntf_t& filter, const std::locale& locale) const;
    unsigned IndexOfSubItem(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter,
                            const std::locale& locale) const;
    // The category's child sub-item, or the leaf item itself.
    const ItemComponent_t* GetComponent(Items_t item, Items_t subItem) const;
    // The name of the first entry with the id, depth first in id order; "" when there is none.
    std::string NameOf(Items_t item) const;

    const ItemComposite_t& Root() const noexcept { return root_; }

    void AddCustomItem();
    void RemoveCustomItem();

protected:
    explicit SearchParameters_t(CatalogueKind_t kind);
    bool BaseIsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const;
    const ItemComponent_t& TopLevel(Items_t item, unsigned line) const;

    ItemComposite_t root_;
};

class MdbSearchParameters_t : public SearchParameters_t {
public:
    explicit MdbSearchParameters_t(bool withCustomItem = false);

    bool IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const override;

    // The catalogue entry of a point: the category and sub-category names of the first leaf
    // (in id order) with an entry of exactly that type and subtype; a top-level leaf names the
    // category alone and empties the sub-category. Nothing found leaves both unchanged.
    void GetCategoryNames(std::uint16_t type, std::uint8_t subtype, std::string& category,
                          std::string& subCategory) const;
    // Every leaf matching the type and subtype bits, with the categories holding it.
    std::set<Items_t> ItemsFor(std::uint16_t type, std::uint32_t subtypeBits) const;
    // The point types of a choice, for a point search (206: every type 1 to 276).
    TypeFilter_t BuildTypeFilter(Items_t item, Items_t subItem) const;
};

class MdrSearchParameters_t : public SearchParameters_t {
public:
    MdrSearchParameters_t();

    bool IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const override;

    // The map-directory category codes of a choice with their subtype bits (206: the codes 1 to
    // 15 and 64 to 67, and its own code 0, each with every subtype) - the category part of a
    // map-directory point search.
    SubtypeMap_t BuildCategoryMap(Items_t item, Items_t subItem) const;
    // The criteria of a map-directory point search for a name (UTF-8) in the category of a
    // choice, over the maps (none: all) with the engine's match mode (MPL_MapDirectory.h).
    FeatureCriteria_t BuildFeatureCriteria(const std::string& name, Items_t item, Items_t subItem,
                                           const std::vector<std::uint32_t>& maps, std::uint32_t mode) const;
};

} // namespace mpl

#endif
