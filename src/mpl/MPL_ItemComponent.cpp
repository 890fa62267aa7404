#include "mpl/MPL_ItemComponent.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <locale>

namespace mpl {

namespace {

std::string ItemComponentName(std::uint32_t textId)
{
    if (textId == 0) return std::string();
    return win::LoadResourceString(textId, __FILE__, __LINE__).GetText();
}

void ItemComponentAddBits(SubtypeMap_t& map, std::uint16_t key, const ItemLeaf_t::Entry_t& entry)
{
    const std::uint32_t bits = entry.AnySubtype() ? kAllSubtypeBits : 1u << (entry.subtype & 31u);
    auto [it, inserted] = map.emplace(key, bits);
    if (!inserted) it->second = entry.AnySubtype() ? kAllSubtypeBits : (it->second | bits);
}

} // namespace

bool LessNoCase(const std::string& a, const std::string& b, const std::locale& locale)
{
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return static_cast<unsigned char>(ctype.tolower(x)) < static_cast<unsigned char>(ctype.tolower(y));
    });
}

ItemComponent_t::ItemComponent_t(Items_t id, std::uint32_t textId, bool shown, bool sorted)
    : id_(id), name_(ItemComponentName(textId)), shown_(shown), sorted_(sorted)
{
}

void ItemComponent_t::Add(ItemComponent_t*)
{
    throw glo::Assert_t(__FILE__, __LINE__);
}

void ItemComponent_t::AppendTo(DisplayList_t& fixed, DisplayList_t& sorted) const
{
    if (!shown_) return;
    (sorted_ ? sorted : fixed).emplace_back(id_, name_);
}

std::uint8_t ItemLeaf_t::Entry_t::GetSubtype() const
{
    glo::Assert(!AnySubtype(), __FILE__, __LINE__);
    return subtype;
}

ItemLeaf_t::ItemLeaf_t(Items_t id, std::uint32_t textId, Entry_t entry, bool shown, bool sorted)
    : ItemComponent_t(id, textId, shown, sorted), entries_{entry}
{
}

ItemLeaf_t::ItemLeaf_t(Items_t id, std::uint32_t textId, std::vector<Entry_t> entries, bool shown, bool sorted)
    : ItemComponent_t(id, textId, shown, sorted), entries_(std::move(entries))
{
}

void ItemLeaf_t::CollectTypes(SubtypeMap_t& types) const
{
    for (const Entry_t& e : entries_) ItemComponentAddBits(types, e.code, e);
}

void ItemLeaf_t::CollectMdrTypes(SubtypeMap_t& codes) const
{
    for (const Entry_t& e : entries_) ItemComponentAddBits(codes, static_cast<std::uint16_t>(e.code & 0xFFu), e);
}

bool ItemLeaf_t::FindName(Items_t id, std::string& name) const
{
    if (id != GetId()) return false;
    name = GetName();
    return true;
}

glo::Optional_t<Items_t> ItemLeaf_t::Match(std::uint16_t type, std::uint32_t subtypeBits) const
{
    for (const Entry_t& e : entries_) {
        if (e.code != type) continue;
        if (e.AnySubtype() || (subtypeBits & (1u << (e.subtype & 31u))) != 0) return GetId();
    }
    return {};
}

ItemComposite_t::ItemComposite_t(Items_t id, std::uint32_t textId, bool shown, bool sorted)
    : ItemComponent_t(id, textId, shown, sorted)
{
}

ItemComposite_t::ItemComposite_t(Items_t id, std::uint32_t textId, const std::vector<ItemLeaf_t>& leaves,
                                 bool shown, bool sorted)
    : ItemComponent_t(id, textId, shown, sorted)
{
    // The children are the catalogue's own leaves, which outlive every composite over them.
    for (const ItemLeaf_t& leaf : leaves) children_.emplace(leaf.GetId(), const_cast<ItemLeaf_t*>(&leaf));
}

void ItemComposite_t::Add(ItemComponent_t* component)
{
    children_.emplace(component->GetId(), component);
}

const ItemComponent_t* ItemComposite_t::FindChild(Items_t id) const
{
    auto it = children_.find(id);
    return it == children_.end() ? nullptr : it->second;
}

void ItemComposite_t::AppendChildrenTo(DisplayList_t& fixed, DisplayList_t& sorted) const
{
    if (!IsShown()) return;
    for (const auto& child : children_) child.second->AppendTo(fixed, sorted);
}

void ItemComposite_t::CollectTypes(SubtypeMap_t& types) const
{
    for (const auto& child : children_) child.second->CollectTypes(types);
}

void ItemComposite_t::CollectMdrTypes(SubtypeMap_t& codes) const
{
    for (const auto& child : children_) child.second->CollectMdrTypes(codes);
}

bool ItemComposite_t::FindName(Items_t id, std::string& name) const
{
    if (id == GetId()) {
        name = GetName();
        return true;
    }
    for (const auto& child : children_)
        if (child.second->FindName(id, name)) return true;
    return false;
}

void ItemComposite_t::CollectMatches(std::uint16_t type, std::uint32_t subtypeBits, std::set<Items_t>& items) const
{
    for (const auto& child : children_) {
        if (const ItemComposite_t* composite = child.second->AsComposite()) {
            composite->CollectMatches(type, subtypeBits, items);
            continue;
        }
        const ItemLeaf_t* leaf = child.second->AsLeaf();
        glo::Assert(leaf != nullptr, __FILE__, __LINE__);
        glo::Optional_t<Items_t> id = leaf->Match(type, subtypeBits);
        if (!id.IsSet()) continue;
        if (GetId() != kItemRoot) items.insert(GetId());
        items.insert(id.Get());
    }
}

unsigned ItemComposite_t::IndexOfImpl(Items_t child, const std::vector<std::pair<Items_t, std::string>>& accepted,
                                      const std::locale& locale) const
{
    const ItemComponent_t* target = FindChild(child);
    glo::Assert(target != nullptr, __FILE__, __LINE__);
    unsigned fixedBefore = 0, fixedAll = 0;
    for (const auto& [id, c] : children_) {
        if (!c->IsShown() || c->IsSorted()) continue;
        ++fixedAll;
        if (id < child) ++fixedBefore;
    }
    if (!target->IsSorted()) return fixedBefore;
    std::vector<std::pair<Items_t, std::string>> names = accepted;
    std::stable_sort(names.begin(), names.end(),
                     [&](const auto& a, const auto& b) { return LessNoCase(a.second, b.second, locale); });
    auto it = std::find_if(names.begin(), names.end(), [&](const auto& p) { return p.first == child; });
    glo::Assert(it != names.end(), __FILE__, __LINE__);
    return fixedAll + static_cast<unsigned>(it - names.begin());
}

} // namespace mpl
