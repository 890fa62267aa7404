/*
 * Answers the dialogs' questions from one tree of catalogue entries, filled at construction for
 * the chosen kind and at most two levels deep where it is searched here. Validity checks answer
 * false for an unknown choice, while the other lookups by item go through TopLevel and assert, so
 * a remembered choice should pass IsValid first. The two derived classes differ in which ids they
 * accept and in turning a choice into point types or map-directory codes.
 */
#include "mpl/MPL_SearchParameters.h"

#include "glo/GLO_Exception.h"
#include "mpl/MPL_Category.h"
#include "mpl/MPL_MdrSupportedFeatures.h"

namespace mpl {

bool NameFilterFunctor_t::operator()(Items_t item) const
{
    if (item == kItemCustom) return true;
    MdrSupportedFeatures_t& features = MdrSupportedFeatures_t::Instance();
    // A product without known features is offered everything; IsSupported is asked only once
    // HasFeatures has answered true.
    return !features.HasFeatures(productId_) || features.IsSupported(productId_, item);
}

SearchParameters_t::SearchParameters_t(CatalogueKind_t kind) : root_(kItemRoot, 0, true, true)
{
    for (ItemComponent_t* c : CatalogueTopLevel(kind)) root_.Add(c);
}

// The caller passes its own line, so a failed assertion points at the lookup that was given the
// bad id rather than at this helper.
const ItemComponent_t& SearchParameters_t::TopLevel(Items_t item, unsigned line) const
{
    const ItemComponent_t* c = root_.FindChild(item);
    glo::Assert(c != nullptr, __FILE__, line);
    return *c;
}

bool SearchParameters_t::IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const
{
    return BaseIsValid(item, subItem, filter);
}

bool SearchParameters_t::BaseIsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const
{
    const ItemComponent_t* c = root_.FindChild(item);
    if (c == nullptr) return false;
    if (const ItemComposite_t* category = c->AsComposite())
        if (category->FindChild(subItem) == nullptr) return false;
    // For a leaf the sub-item is not looked up, yet it still has to pass the filter: with the 0
    // that DefaultSubItem gives for a leaf, the filter is asked about 0.
    return filter(item) && filter(subItem);
}

Items_t SearchParameters_t::DefaultSubItem(Items_t item) const
{
    const ItemComposite_t* category = TopLevel(item, __LINE__).AsComposite();
    if (category == nullptr || category->GetChildren().empty()) return 0;
    return category->GetChildren().begin()->first;
}

unsigned SearchParameters_t::IndexOfItem(Items_t item, const ItemFilterFunctorIntf_t& filter,
                                         const std::locale& locale) const
{
    // Called only for its assertion; the result is dropped because the index is counted among the
    // root's children.
    TopLevel(item, __LINE__);
    return root_.IndexOf(item, filter, locale);
}

unsigned SearchParameters_t::IndexOfSubItem(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter,
                                            const std::locale& locale) const
{
    const ItemComposite_t* category = TopLevel(item, __LINE__).AsComposite();
    // A leaf has no list of sub-items, so this returns before the sub-item is checked; under a
    // category an unknown sub-item asserts.
    if (category == nullptr) return 0;
    glo::Assert(category->FindChild(subItem) != nullptr, __FILE__, __LINE__);
    return category->IndexOf(subItem, filter, locale);
}

const ItemComponent_t* SearchParameters_t::GetComponent(Items_t item, Items_t subItem) const
{
    const ItemComponent_t& top = TopLevel(item, __LINE__);
    const ItemComposite_t* category = top.AsComposite();
    if (category == nullptr) return top.AsLeaf();
    const ItemComponent_t* child = category->FindChild(subItem);
    glo::Assert(child != nullptr, __FILE__, __LINE__);
    return child;
}

std::string SearchParameters_t::NameOf(Items_t item) const
{
    std::string name;
    root_.FindName(item, name);
    return name;
}

void SearchParameters_t::AddCustomItem()
{
    // The look-up first makes repeated calls harmless: the root gets the custom entry once.
    if (root_.FindChild(kItemCustom) == nullptr) root_.Add(CatalogueCustomItem());
}

void SearchParameters_t::RemoveCustomItem()
{
    root_.Remove(kItemCustom);
}

MdbSearchParameters_t::MdbSearchParameters_t(bool withCustomItem) : SearchParameters_t(CatalogueKind_t::kPointTypes)
{
    if (withCustomItem) AddCustomItem();
}

bool MdbSearchParameters_t::IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const
{
    // An id below kItemAllPoi passes only if it is the custom or the cities entry; other low ids
    // are refused even when the tree holds them. Those let through must still be in the tree and
    // pass the filter.
    if (item == kItemCustom || item == kItemCities || item >= kItemAllPoi) return BaseIsValid(item, subItem, filter);
    return false;
}

namespace {

// The first entry of the leaf with exactly this type and subtype (every-subtype entries only
// answer subtype 0xFF).
bool SearchParametersLeafHas(const ItemLeaf_t& leaf, std::uint16_t type, std::uint8_t subtype)
{
    for (const ItemLeaf_t::Entry_t& e : leaf.GetEntries())
        if (e.code == type && e.subtype == subtype) return true;
    return false;
}

} // namespace

void MdbSearchParameters_t::GetCategoryNames(std::uint16_t type, std::uint8_t subtype, std::string& category,
                                             std::string& subCategory) const
{
    // The first match returns, so a type listed under two categories is named after the one with
    // the smaller id. Composites below the second level are not entered.
    for (const auto& [id, child] : root_.GetChildren()) {
        if (const ItemComposite_t* composite = child->AsComposite()) {
            for (const auto& [subId, sub] : composite->GetChildren()) {
                const ItemLeaf_t* leaf = sub->AsLeaf();
                if (leaf == nullptr || !SearchParametersLeafHas(*leaf, type, subtype)) continue;
                category = composite->GetName();
                subCategory = leaf->GetName();
                return;
            }
        } else if (const ItemLeaf_t* leaf = child->AsLeaf()) {
            if (!SearchParametersLeafHas(*leaf, type, subtype)) continue;
            category = leaf->GetName();
            subCategory.clear();
            return;
        }
    }
}

std::set<Items_t> MdbSearchParameters_t::ItemsFor(std::uint16_t type, std::uint32_t subtypeBits) const
{
    std::set<Items_t> items;
    root_.CollectMatches(type, subtypeBits, items);
    return items;
}

TypeFilter_t MdbSearchParameters_t::BuildTypeFilter(Items_t item, Items_t subItem) const
{
    TypeFilter_t filter;
    filter.mode = 1;
    // Returns before GetComponent, so the sub-item is ignored for this choice and can't trigger an
    // assertion.
    if (item == kItemAllPoi) {
        for (std::uint16_t t = 1; t <= 276; ++t) filter.types.emplace(t, kAllSubtypeBits);
        return filter;
    }
    GetComponent(item, subItem)->CollectTypes(filter.types);
    return filter;
}

MdrSearchParameters_t::MdrSearchParameters_t() : SearchParameters_t(CatalogueKind_t::kMapDirectory) {}

bool MdrSearchParameters_t::IsValid(Items_t item, Items_t subItem, const ItemFilterFunctorIntf_t& filter) const
{
    // Ids in this range are accepted without asking the tree or the filter, whatever the sub-item;
    // only ids outside it go through the common check.
    if (item >= kItemCustom && item <= kItemAllPoi) return true;
    return BaseIsValid(item, subItem, filter);
}

SubtypeMap_t MdrSearchParameters_t::BuildCategoryMap(Items_t item, Items_t subItem) const
{
    SubtypeMap_t codes;
    if (item == kItemAllPoi) {
        for (std::uint16_t c = 1; c <= 15; ++c) codes.emplace(c, kAllSubtypeBits);
        for (std::uint16_t c = 64; c <= 67; ++c) codes.emplace(c, kAllSubtypeBits);
    }
    // Unlike in BuildTypeFilter, the all-points choice goes on to here: the loops have put in 15 +
    // 4 = 19 codes and the chosen entry adds its own. Item and sub-item must therefore exist in
    // the tree for this choice too.
    GetComponent(item, subItem)->CollectMdrTypes(codes);
    return codes;
}

} // namespace mpl
