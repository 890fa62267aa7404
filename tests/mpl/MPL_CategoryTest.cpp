// The point-of-interest category tree, the search parameters over its two catalogues and the
// supported features of a product's map directory. Names come from Tarvik_LANG.res.

#include "mpl/MPL_Category.h"
#include "mpl/MPL_MdrSupportedFeatures.h"
#include "mpl/MPL_SearchParameters.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <locale>
#include <set>
#include <string>

namespace {

using CatSet_t = std::set<mpl::Items_t>;

// Loads the text through the same resource lookup each time, so expectations are written as string
// ids and hold whatever wording the resource file carries.
std::string CatText(std::uint32_t id)
{
    return win::LoadResourceString(id, __FILE__, __LINE__).GetText();
}

// The subtype must stay below 32, because shifting a 32-bit one by 32 or more is undefined.
// Callers with a larger value mask it first, as with 40 & 31, which gives bit 8.
std::uint32_t CatBit(unsigned subtype)
{
    return 1u << subtype;
}

class CatRejectAll_t : public mpl::ItemFilterFunctorIntf_t {
public:
    // Turns down every id, so a check that still succeeds with this filter shows that the filter's
    // answer did not matter.
    bool operator()(mpl::Items_t) const override { return false; }
};

// Records what it is asked and rejects a chosen item.
class CatRecording_t : public mpl::ItemFilterFunctorIntf_t {
public:
    // The default id is one the tests never use as an item, so a recorder built without an
    // argument accepts whatever it is asked.
    explicit CatRecording_t(mpl::Items_t rejected = 0xFFFFFFFFu) : rejected_(rejected) {}
    // Records before deciding, so a rejected id also appears in the list, and the list keeps the
    // order of the questions.
    bool operator()(mpl::Items_t item) const override
    {
        asked.push_back(item);
        return item != rejected_;
    }
    // Mutable because the filter interface calls a const operator, which still has to append here.
    mutable std::vector<mpl::Items_t> asked;

private:
    mpl::Items_t rejected_;
};

TEST(MplCategoryTree, LeafTypesAndMatches)
{
    // Subtype bits accumulate; an every-subtype entry makes the value all bits.
    const mpl::ItemLeaf_t leaf(900, 0, std::vector<mpl::ItemLeaf_t::Entry_t>{{0x2C, 6}, {0x2C, 0}, {0x30, 40}}, true,
                               true);
    mpl::SubtypeMap_t types;
    leaf.CollectTypes(types);
    // Both 0x2C entries fold into one key: bit 0 and bit 6 give 0x41. Subtype 40 wraps to bit 8 of
    // 0x30.
    EXPECT_EQ(types, (mpl::SubtypeMap_t{{0x2C, CatBit(0) | CatBit(6)}, {0x30, CatBit(40 & 31)}}));
    const mpl::ItemLeaf_t any(901, 0, std::vector<mpl::ItemLeaf_t::Entry_t>{{0x2C, 0xFF}}, true, true);
    // The map is reused on purpose: collecting adds to what is already there, so bits 0 and 6 of
    // 0x2C widen to all bits.
    any.CollectTypes(types);
    EXPECT_EQ(types.at(0x2C), mpl::kAllSubtypeBits);
    leaf.CollectTypes(types);
    EXPECT_EQ(types.at(0x2C), mpl::kAllSubtypeBits) << "a later single subtype does not narrow 'every'";
    // Directory codes are keyed by the low byte.
    const mpl::ItemLeaf_t wide(902, 0, mpl::ItemLeaf_t::Entry_t{0x10D, 3}, true, true);
    mpl::SubtypeMap_t codes;
    // 0x10D keeps only 0x0D as its key, while subtype 3 still becomes bit 3.
    wide.CollectMdrTypes(codes);
    EXPECT_EQ(codes, (mpl::SubtypeMap_t{{0x0D, CatBit(3)}}));

    // Match takes a mask of subtypes, not a number, and returns an unset result when no listed bit
    // is in it. Bit 5 is not among the leaf's bits 0 and 6.
    EXPECT_FALSE(leaf.Match(0x2C, CatBit(5)).IsSet());
    EXPECT_EQ(leaf.Match(0x2C, CatBit(6)).Get(), 900u);
    EXPECT_EQ(any.Match(0x2C, 0).Get(), 901u) << "every subtype matches an empty mask";
    EXPECT_THROW(mpl::ItemLeaf_t::Entry_t({1, 0xFF}).GetSubtype(), glo::Assert_t);
    // Add needs a non-const object, hence the copy. A leaf cannot hold children and refuses with
    // an assertion.
    mpl::ItemLeaf_t target = leaf;
    EXPECT_THROW(target.Add(&target), glo::Assert_t);
}

TEST(MplCategoryTree, CatalogueWalks)
{
    const mpl::MdbSearchParameters_t params;
    const mpl::ItemComposite_t& root = params.Root();
    // Leaf 343 lists 0x2F/9 without its 0x110 partner.
    const mpl::ItemComponent_t* leaf343 = params.GetComponent(234, 343);
    ASSERT_NE(leaf343->AsLeaf(), nullptr);
    EXPECT_FALSE(leaf343->Match(0x110, CatBit(9)).IsSet());
    EXPECT_EQ(leaf343->Match(0x2F, CatBit(9)).Get(), 343u);

    // A category and its whole-category entry reach the same leaves.
    mpl::SubtypeMap_t category, whole;
    root.FindChild(221)->CollectTypes(category);
    params.GetComponent(221, 250)->CollectTypes(whole);
    EXPECT_EQ(category, whole);
    // Subtypes from several leaves merge under the one type key, so the nine bits are the union
    // over the whole category.
    EXPECT_EQ(category.at(0x2F), CatBit(13) | CatBit(2) | CatBit(3) | CatBit(14) | CatBit(7) | CatBit(11) | CatBit(12) | CatBit(22) | CatBit(10));
    EXPECT_EQ(category.at(0x4C), mpl::kAllSubtypeBits);

    std::string name;
    ASSERT_TRUE(root.FindName(229, name));
    EXPECT_EQ(name, CatText(6768)) << "the category, not its whole-category entry of the same id";
    EXPECT_FALSE(root.FindName(999, name));

    CatSet_t matches;
    root.CollectMatches(0x2F, CatBit(22), matches);
    // The walk reports matching categories as well as the leaves below them. Leaf 352 hangs under
    // both 221 and 230, yet appears once because the result is a set.
    EXPECT_EQ(matches, (CatSet_t{221, 250, 352, 230, 252}));

    // Display lists: a shown category lists its children, fixed before sorted.
    mpl::DisplayList_t fixed, sorted;
    root.FindChild(229)->AppendChildrenTo(fixed, sorted);
    ASSERT_EQ(fixed.size(), 1u);
    // Category 229 and its fixed entry share an id but not a name: the list shows text 6675, while
    // looking up the id yields the category's 6768.
    EXPECT_EQ(fixed[0], (std::pair<mpl::Items_t, std::string>{229, CatText(6675)}));
    EXPECT_EQ(sorted.size(), 12u);
    // The third argument makes this category not shown. It has a child, so the empty lists below
    // come from that flag and not from a lack of children.
    mpl::ItemComposite_t hidden(700, 0, false, true);
    hidden.Add(const_cast<mpl::ItemComponent_t*>(leaf343));
    fixed.clear();
    sorted.clear();
    hidden.AppendChildrenTo(fixed, sorted);
    EXPECT_TRUE(fixed.empty() && sorted.empty());
    // 221 is a category and not one of its own children, and a failed lookup asserts instead of
    // returning null.
    EXPECT_THROW(params.GetComponent(221, 221), glo::Assert_t);
}

TEST(MplSearchParameters, Validity)
{
    const mpl::MdbSearchParameters_t mdb;
    const mpl::MdrSearchParameters_t mdr;
    const mpl::NearestFilterFunctor_t all;
    const CatRejectAll_t none;
    // These three ids exist for the directory kind only, and there they stay valid even though the
    // filter rejects everything.
    for (mpl::Items_t item : {203u, 204u, 205u}) {
        EXPECT_FALSE(mdb.IsValid(item, 0, all)) << item;
        EXPECT_TRUE(mdr.IsValid(item, 0, none)) << item;
    }
    EXPECT_TRUE(mdr.IsValid(206, 0, none));
    EXPECT_FALSE(mdb.IsValid(200, 0, all));
    EXPECT_FALSE(mdb.IsValid(201, 0, all)) << "no custom entry attached";
    EXPECT_TRUE(mdb.IsValid(221, 333, all));
    EXPECT_FALSE(mdb.IsValid(221, 290, all)) << "a sub-item of another category";
    EXPECT_FALSE(mdb.IsValid(250, 0, all)) << "not a top-level entry";

    CatRecording_t recording;
    EXPECT_TRUE(mdb.IsValid(202, 0, recording));
    // The filter is asked about the item first and then the sub-item, even when the sub-item is 0.
    // A filter must therefore accept 0 for such a choice to be valid.
    EXPECT_EQ(recording.asked, (std::vector<mpl::Items_t>{202, 0}));
    // Rejecting either half of the pair is enough: here the sub-item fails, on the next line the
    // category does.
    EXPECT_FALSE(mdb.IsValid(221, 333, CatRecording_t(333)));
    EXPECT_FALSE(mdr.IsValid(221, 333, CatRecording_t(221)));
}

TEST(MplSearchParameters, DefaultsLinesAndNames)
{
    // The argument attaches the custom entry from the start, which makes 201 the first line. A
    // default-constructed object has none.
    mpl::MdbSearchParameters_t mdb(true);
    const mpl::MdrSearchParameters_t mdr;
    const mpl::NearestFilterFunctor_t all;
    const std::locale locale = std::locale::classic();

    EXPECT_EQ(mdb.DefaultSubItem(221), 250u);
    // The whole-category entry of 229 carries the category's own id, so the default equals the
    // argument. An item without sub-items, such as 202, yields 0.
    EXPECT_EQ(mdb.DefaultSubItem(229), 229u);
    EXPECT_EQ(mdb.DefaultSubItem(202), 0u);
    EXPECT_THROW(mdb.DefaultSubItem(250), glo::Assert_t);

    // Fixed entries first in id order: 201, 202, 206.
    EXPECT_EQ(mdb.IndexOfItem(201, all, locale), 0u);
    EXPECT_EQ(mdb.IndexOfItem(202, all, locale), 1u);
    EXPECT_EQ(mdb.IndexOfItem(206, all, locale), 2u);
    mdb.RemoveCustomItem();
    EXPECT_EQ(mdb.IndexOfItem(202, all, locale), 0u);
    mdb.AddCustomItem();
    mdb.AddCustomItem();
    EXPECT_EQ(mdb.IndexOfItem(202, all, locale), 1u);
    // On the directory kind 202 is not shown: 206 is the only fixed entry.
    EXPECT_EQ(mdr.IndexOfItem(206, all, locale), 0u);

    // The sorted entries follow by name, case ignored: check against the sorted names.
    std::vector<std::pair<std::string, mpl::Items_t>> names;
    for (const auto& [id, c] : mdb.Root().GetChildren())
        if (c->IsShown() && c->IsSorted()) names.emplace_back(c->GetName(), id);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        std::string x = a.first, y = b.first;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which accented letters give where char is signed.
        for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return x < y;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(mdb.IndexOfItem(names[i].second, all, locale), 3 + i) << names[i].first;

    // Sub-items: the whole-category entry is the fixed line 0.
    EXPECT_EQ(mdb.IndexOfSubItem(221, 250, all, locale), 0u);
    EXPECT_EQ(mdb.IndexOfSubItem(202, 0, all, locale), 0u);
    const unsigned line = mdb.IndexOfSubItem(221, 333, all, locale);
    EXPECT_GE(line, 1u);
    // A rejected entry named before it ("Auto Repair" < "Car Parks") moves it up; one after does not.
    EXPECT_EQ(mdb.IndexOfSubItem(221, 333, CatRecording_t(336), locale), line - 1);
    EXPECT_EQ(mdb.IndexOfSubItem(221, 333, CatRecording_t(335), locale), line);
    EXPECT_THROW(mdb.IndexOfSubItem(221, 333, CatRecording_t(333), locale), glo::Assert_t)
        << "a rejected sub-item has no line";
    EXPECT_THROW(mdb.IndexOfSubItem(221, 290, all, locale), glo::Assert_t);

    EXPECT_EQ(mdb.NameOf(229), CatText(6768));
    EXPECT_EQ(mdb.NameOf(352), CatText(6741));
    // An unknown id gives an empty text here, whereas DefaultSubItem asserts on an id it cannot
    // find at the top level.
    EXPECT_EQ(mdb.NameOf(999), "");
}

TEST(MplSearchParameters, CategoryOfAPoint)
{
    const mpl::MdbSearchParameters_t mdb;
    struct Case_t {
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint32_t category, sub;  // 0: empty
    };
    const Case_t cases[] = {
        {0x2F, 22, 6767, 6741},  // under 221 and 230: the first in id order
        {0x2C, 1, 6669, 6694},   // 280 under 220 (and 232)
        {0x2F, 6, 6726, 0},      // the top-level leaf 227
        {0x64, 0xFF, 6756, 6759},
        {0x5C, 0xFF, 6757, 6742},  // 226 before 232 in id order
    };
    for (const Case_t& c : cases) {
        // The seeds make every write visible: a match on a top-level leaf must clear the sub text
        // to empty, while no match must leave both seeds in place.
        std::string category = "x", sub = "y";
        mdb.GetCategoryNames(c.type, c.subtype, category, sub);
        EXPECT_EQ(category, CatText(c.category)) << c.type << "/" << int(c.subtype);
        EXPECT_EQ(sub, c.sub ? CatText(c.sub) : "") << c.type << "/" << int(c.subtype);
    }
    // An every-subtype entry matches only subtype 0xFF; nothing found leaves the texts alone.
    std::string category = "x", sub = "y";
    mdb.GetCategoryNames(0x64, 3, category, sub);
    EXPECT_EQ(category + sub, "xy");
    mdb.GetCategoryNames(0x2F, 0xFF, category, sub);
    EXPECT_EQ(category + sub, "xy");
}

TEST(MplSearchParameters, FiltersOfAChoice)
{
    const mpl::MdbSearchParameters_t mdb;
    const mpl::MdrSearchParameters_t mdr;
    mpl::TypeFilter_t all = mdb.BuildTypeFilter(206, 0);
    EXPECT_EQ(all.mode, 1u);
    // With 276 distinct keys, the lowest being 1 and the highest 276, there can be no gap in the
    // range.
    ASSERT_EQ(all.types.size(), 276u);
    EXPECT_EQ(all.types.begin()->first, 1u);
    EXPECT_EQ(all.types.rbegin()->first, 276u);

    mpl::SubtypeMap_t cities;
    for (std::uint16_t t = 1; t <= 13; ++t) cities[t] = mpl::kAllSubtypeBits;
    cities[276] = mpl::kAllSubtypeBits;
    EXPECT_EQ(mdb.BuildTypeFilter(202, 0).types, cities);
    // The same four subtypes, mask 0x17, are expected under both type codes, so a point stored
    // under either one is found.
    EXPECT_EQ(mdb.BuildTypeFilter(225, 324).types,
              (mpl::SubtypeMap_t{{0x2B, CatBit(0) | CatBit(1) | CatBit(2) | CatBit(4)}, {0x10C, CatBit(0) | CatBit(1) | CatBit(2) | CatBit(4)}}));

    mpl::SubtypeMap_t codes = mdr.BuildCategoryMap(206, 0);
    std::set<std::uint16_t> keys;
    for (const auto& [code, bits] : codes) {
        keys.insert(code);
        EXPECT_EQ(bits, mpl::kAllSubtypeBits) << code;
    }
    // Twenty codes are expected in all: 0 to 15 from the loop and 64 to 67 listed here.
    std::set<std::uint16_t> expected{64, 65, 66, 67};
    for (std::uint16_t c = 0; c <= 15; ++c) expected.insert(c);
    EXPECT_EQ(keys, expected);
    // The directory's whole-category leaf of 220, and a category map of two codes.
    EXPECT_EQ(mdr.BuildCategoryMap(220, 256), (mpl::SubtypeMap_t{{4, mpl::kAllSubtypeBits}}));
    EXPECT_EQ(mdr.BuildCategoryMap(220, 280), (mpl::SubtypeMap_t{{4, CatBit(1)}, {5, CatBit(8)}}));
    EXPECT_EQ(mdr.BuildCategoryMap(226, 0), (mpl::SubtypeMap_t{{14, mpl::kAllSubtypeBits}}));
}

class MplSupportedFeatures : public ::testing::Test {
protected:
    // The features object is a single shared instance, so results cached by an earlier test have
    // to go before each test starts.
    void SetUp() override { features.Clear(); }
    void TearDown() override
    {
        // The installed source refers to local variables of the test body, which no longer exist
        // here. Replacing it keeps a later test from calling into them.
        features.SetPoiTypeSource({});
        features.Clear();
    }
    mpl::MdrSupportedFeatures_t& features = mpl::MdrSupportedFeatures_t::Instance();
};

TEST_F(MplSupportedFeatures, ItemsOfADirectory)
{
    std::vector<std::uint16_t> asked;
    bool fail = false;
    // The explicit return type is required, since a lambda cannot deduce one from braced lists.
    features.SetPoiTypeSource([&](std::uint16_t product) -> mpl::SubtypeMap_t {
        asked.push_back(product);
        if (fail) throw glo::Assert_t(__FILE__, __LINE__);
        if (product == 1) return {{0x2F, CatBit(13)}};
        if (product == 2) return {{0x7FF, mpl::kAllSubtypeBits}};  // nothing the catalogue covers
        return {};
    });
    // Type 0x2F with bit 13 reaches leaf 333, its category 221 and the whole-category entry 250.
    // Item 206 joins them once something matches; product 2 gets no items at all.
    EXPECT_EQ(features.Get(1), (CatSet_t{221, 250, 333, 206}));
    EXPECT_EQ(features.Get(1), (CatSet_t{221, 250, 333, 206}));
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{1})) << "computed once";
    EXPECT_FALSE(features.HasFeatures(2));
    EXPECT_FALSE(features.HasFeatures(0));
    EXPECT_EQ(asked.size(), 2u) << "product 0 never asks the directory";

    const mpl::NameFilterFunctor_t one(1), two(2);
    EXPECT_TRUE(one(333));
    EXPECT_FALSE(one(290));
    // 201 is accepted although it is not in the set of product 1, so the filter does more than
    // look an id up in that set.
    EXPECT_TRUE(one(201));
    EXPECT_TRUE(two(290)) << "a product without features accepts every item";

    fail = true;
    // The source's exception passes through Get to the caller, and the next request for product 3
    // completes normally.
    EXPECT_THROW(features.Get(3), glo::Assert_t);
    fail = false;
    EXPECT_TRUE(features.Get(3).empty()) << "a failure caches nothing";
}

} // namespace
