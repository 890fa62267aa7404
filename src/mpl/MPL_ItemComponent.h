#ifndef MPL_ITEMCOMPONENT_H
#define MPL_ITEMCOMPONENT_H
// MPL_ItemComponent.h - the point-of-interest category tree the find dialogs offer: entries
// (categories, sub-categories, whole-category entries) with a name from the string table and two
// display flags; leaves list the map codes they stand for. Composites do not own their children:
// they are the catalogues' static objects (MPL_Category.h).

#include "glo/GLO_Optional.h"

#include <cstdint>
#include <locale>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mpl {

// Catalogue entry ids: 200 the root, 201 the custom entry, 202 cities, 206 all points of
// interest, 220-234 the categories, 250-264 the whole-category entries, 280-368 the rest.
using Items_t = std::uint32_t;
constexpr Items_t kItemRoot = 200;
constexpr Items_t kItemCustom = 201;
constexpr Items_t kItemCities = 202;
constexpr Items_t kItemAllPoi = 206;

// Bit n: subtype n; every bit: every subtype.
constexpr std::uint32_t kAllSubtypeBits = 0xFFFFFFFFu;
using SubtypeMap_t = std::map<std::uint16_t, std::uint32_t>;
using DisplayList_t = std::vector<std::pair<Items_t, std::string>>;

class ItemComposite_t;
class ItemLeaf_t;

class ItemComponent_t {
public:
    // A text id of 0 leaves the name empty; any other is loaded from the string table
    // (win::EnvironmentError_t when it has no such string).
    ItemComponent_t(Items_t id, std::uint32_t textId, bool shown, bool sorted);
    virtual ~ItemComponent_t() = default;

    Items_t GetId() const noexcept { return id_; }
    const std::string& GetName() const noexcept { return name_; }
    bool IsShown() const noexcept { return shown_; }
    bool IsSorted() const noexcept { return sorted_; }

    // Only composites take children; anywhere else glo::Assert_t.
    virtual void Add(ItemComponent_t* component);
    // (id, name) to the sorted list when the sorted flag is set, else to the fixed list; nothing
    // when not shown.
    virtual void AppendTo(DisplayList_t& fixed, DisplayList_t& sorted) const;
    virtual void AppendChildrenTo(DisplayList_t& fixed, DisplayList_t& sorted) const = 0;
    // Map point type (or map-directory category code) -> subtype bits of every entry below.
    virtual void CollectTypes(SubtypeMap_t& types) const = 0;
    virtual void CollectMdrTypes(SubtypeMap_t& codes) const = 0;
    virtual bool FindName(Items_t id, std::string& name) const = 0;
    virtual const ItemComposite_t* AsComposite() const { return nullptr; }
    virtual const ItemLeaf_t* AsLeaf() const { return nullptr; }
    // The leaf's id when one of its entries has the type and a subtype in the bits.
    virtual glo::Optional_t<Items_t> Match(std::uint16_t type, std::uint32_t subtypeBits) const = 0;
    // Every matching leaf below, with every composite on the way down (the root excepted).
    virtual void CollectMatches(std::uint16_t type, std::uint32_t subtypeBits, std::set<Items_t>& items) const = 0;

protected:
    ItemComponent_t(const ItemComponent_t&) = default;

private:
    Items_t id_;
    std::string name_;
    bool shown_;
    bool sorted_;
};

class ItemLeaf_t : public ItemComponent_t {
public:
    static constexpr std::uint8_t kAnySubtype = 0xFF;
    struct Entry_t {
        std::uint16_t code;
        std::uint8_t subtype;
        bool AnySubtype() const noexcept { return subtype == kAnySubtype; }
        // glo::Assert_t for the every-subtype entry.
        std::uint8_t GetSubtype() const;
        bool operator==(const Entry_t& o) const noexcept { return code == o.code && subtype == o.subtype; }
    };

    ItemLeaf_t(Items_t id, std::uint32_t textId, Entry_t entry, bool shown, bool sorted);
    ItemLeaf_t(Items_t id, std::uint32_t textId, std::vector<Entry_t> entries, bool shown, bool sorted);
    ItemLeaf_t(const ItemLeaf_t&) = default;

    const std::vector<Entry_t>& GetEntries() const noexcept { return entries_; }

    void AppendChildrenTo(DisplayList_t&, DisplayList_t&) const override {}
    void CollectTypes(SubtypeMap_t& types) const override;
    void CollectMdrTypes(SubtypeMap_t& codes) const override;
    bool FindName(Items_t id, std::string& name) const override;
    const ItemLeaf_t* AsLeaf() const override { return this; }
    glo::Optional_t<Items_t> Match(std::uint16_t type, std::uint32_t subtypeBits) const override;
    void CollectMatches(std::uint16_t, std::uint32_t, std::set<Items_t>&) const override {}

private:
    std::vector<Entry_t> entries_;
};

class ItemComposite_t : public ItemComponent_t {
public:
    ItemComposite_t(Items_t id, std::uint32_t textId, bool shown, bool sorted);
    // Inserts every leaf of the range under its id.
    ItemComposite_t(Items_t id, std::uint32_t textId, const std::vector<ItemLeaf_t>& leaves, bool shown,
                    bool sorted);

    // Children by id, in id order; an id already present keeps its child.
    void Add(ItemComponent_t* component) override;
    void Remove(Items_t id) { children_.erase(id); }
    const std::map<Items_t, ItemComponent_t*>& GetChildren() const noexcept { return children_; }
    const ItemComponent_t* FindChild(Items_t id) const;

    void AppendChildrenTo(DisplayList_t& fixed, DisplayList_t& sorted) const override;
    void CollectTypes(SubtypeMap_t& types) const override;
    void CollectMdrTypes(SubtypeMap_t& codes) const override;
    bool FindName(Items_t id, std::string& name) const override;
    const ItemComposite_t* AsComposite() const override { return this; }
    glo::Optional_t<Items_t> Match(std::uint16_t, std::uint32_t) const override { return {}; }
    void CollectMatches(std::uint16_t type, std::uint32_t subtypeBits, std::set<Items_t>& items) const override;

    // The display line of a child: fixed entries (shown, not sorted) first in id order, then
    // the shown, sorted entries the filter accepts by name (case ignored under the locale).
    // glo::Assert_t when the child has no line.
    template <typename Accept_t>
    unsigned IndexOf(Items_t child, const Accept_t& accept, const std::locale& locale) const;

private:
    unsigned IndexOfImpl(Items_t child, const std::vector<std::pair<Items_t, std::string>>& accepted,
                         const std::locale& locale) const;
    std::map<Items_t, ItemComponent_t*> children_;
};

template <typename Accept_t>
unsigned ItemComposite_t::IndexOf(Items_t child, const Accept_t& accept, const std::locale& locale) const
{
    std::vector<std::pair<Items_t, std::string>> accepted;
    for (const auto& [id, c] : children_)
        if (c->IsShown() && c->IsSorted() && accept(id)) accepted.emplace_back(id, c->GetName());
    return IndexOfImpl(child, accepted, locale);
}

// Case-insensitive ordering of two names under the locale.
bool LessNoCase(const std::string& a, const std::string& b, const std::locale& locale);

} // namespace mpl

#endif
