/*
 * Builds two trees of category entries from one static table, one keyed by point types and
 * subtypes, the other by map-directory codes. The MplCatalogue_t constructor turns each table row
 * into leaves, groups them under a composite together with a whole-category entry, and finally
 * lists the top-level entries in a fixed order. CatalogueTopLevel keeps one finished catalogue per
 * kind and hands out its list, whose pointers lead into the catalogue's own containers, so those
 * must not change once built. The custom entry stands apart from both trees.
 */
#include "mpl/MPL_Category.h"

#include <deque>
#include <memory>

namespace mpl {

namespace {

using MplCatEntries_t = std::vector<ItemLeaf_t::Entry_t>;
// A short name for the wildcard subtype: {0x31, kMplCatAny} stands for type 0x31 whatever its
// subtype.
constexpr std::uint8_t kMplCatAny = ItemLeaf_t::kAnySubtype;

// One leaf row, with the keys of both catalogues side by side so that one id and one name serve
// both. An id may occur in several categories, as 282 does under 220 and 222; each row then
// becomes an object of its own.
struct MplCatLeafDef_t {
    Items_t id;
    std::uint32_t text;
    // One leaf may gather several types: 340 takes subtype 7 of 0x2F and of 0x110, and every
    // subtype of 0x31.
    MplCatEntries_t types;  // point types and subtypes
    // Empty for the leaves of 226, which the directory catalogue does not build from this table.
    MplCatEntries_t codes;  // map-directory category codes and subtypes
};

// One category row. Its leaves become children of a composite, and whole names one more child that
// stands for the category in full.
struct MplCatCategoryDef_t {
    Items_t id;
    std::uint32_t text;
    // In the 229 row this equals the category's own id, so there an id alone does not tell the two
    // entries apart.
    Items_t whole;              // the whole-category entry
    // Set for 220, 222, 223, 225 and 228. Without it the whole entry is a composite over the
    // leaves, as for 229, whose leaves spread over codes 4, 7, 8 and 11.
    bool wholeLeafInDirectory;  // the directory catalogue has a single-entry leaf there
    // Read only for the directory catalogue and only with the flag above; rows without the flag
    // hold 0.
    std::uint16_t wholeCode;    // its code (every subtype)
    std::vector<MplCatLeafDef_t> leaves;
};

// Whole-category entries share this one text and differ from each other by id.
constexpr std::uint32_t kMplCatWholeText = 6675;

// Both points and the 0x100-based extended types, as the tables list them.
const std::vector<MplCatCategoryDef_t>& MplCatCategories()
{
    // Apart from the row noted below, subtypes are listed in pairs: 0x2A with 0x10B, 0x2B with
    // 0x10C, 0x2C with 0x10D, 0x2D with 0x10E, 0x2E with 0x10F, 0x2F with 0x110 and 0x30 with
    // 0x111. A subtype added to one side needs its partner too. The order of the categories here
    // does not decide their order in the tree, which the constructor's id list sets.
    static const std::vector<MplCatCategoryDef_t> categories = {
        {221, 6767, 250, false, 0, {
            {333, 6732, {{0x2F, 13}, {0x110, 13}}, {{7, 13}}},
            {335, 6743, {{0x2F, 2}, {0x110, 2}}, {{7, 2}}},
            {336, 6724, {{0x2F, 3}, {0x110, 3}}, {{7, 3}}},
            {338, 6733, {{0x2F, 14}, {0x110, 14}}, {{7, 14}}},
            {340, 6727, {{0x2F, 7}, {0x110, 7}, {0x31, kMplCatAny}}, {{7, 7}}},
            {345, 6730, {{0x2F, 11}, {0x110, 11}, {0x4D, kMplCatAny}}, {{7, 11}}},
            {349, 6731, {{0x2F, 12}, {0x110, 12}, {0x4C, kMplCatAny}, {0x4E, kMplCatAny}, {0x4F, kMplCatAny},
                         {0x50, kMplCatAny}, {0x51, kMplCatAny}}, {{7, 12}}},
            {352, 6741, {{0x2F, 22}, {0x110, 22}}, {{7, 22}}},
            {354, 6729, {{0x2F, 10}, {0x110, 10}}, {{7, 10}}},
        }},
        {220, 6669, 256, true, 4, {
            {280, 6694, {{0x2C, 1}, {0x10D, 1}, {0x2D, 8}, {0x10E, 8}}, {{4, 1}, {5, 8}}},
            {281, 6700, {{0x2C, 8}, {0x10D, 8}}, {{4, 8}}},
            {282, 6701, {{0x2C, 9}, {0x10D, 9}}, {{4, 9}}},
            {283, 6697, {{0x2C, 4}, {0x10D, 4}, {0x2C, 7}, {0x10D, 7}, {0x52, kMplCatAny}}, {{4, 4}, {4, 7}}},
            {285, 6695, {{0x2C, 2}, {0x10D, 2}}, {{4, 2}}},
            {286, 6699, {{0x2C, 6}, {0x10D, 6}, {0x2C, 0}, {0x10D, 0}, {0x49, kMplCatAny}, {0x4A, kMplCatAny},
                         {0x64, 14}}, {{4, 6}, {11, 14}}},
            {289, 6702, {{0x2C, 10}, {0x10D, 10}}, {{4, 10}}},
        }},
        {229, 6768, 229, false, 0, {
            {368, 6772, {{0x30, 6}, {0x111, 6}}, {{8, 6}}},
            {290, 6749, {{0x30, 3}, {0x111, 3}}, {{8, 3}}},
            {291, 6751, {{0x30, 5}, {0x111, 5}}, {{8, 5}}},
            {292, 6750, {{0x30, 4}, {0x111, 4}}, {{8, 4}}},
            {293, 6753, {{0x30, 8}, {0x111, 8}}, {{8, 8}}},
            {294, 6752, {{0x30, 7}, {0x111, 7}, {0x30, 0}, {0x111, 0}}, {{8, 7}}},
            {284, 6696, {{0x2C, 3}, {0x10D, 3}}, {{4, 3}}},
            {287, 6703, {{0x2C, 11}, {0x10D, 11}, {0x64, 4}}, {{4, 11}, {11, 4}}},
            {347, 6725, {{0x2F, 5}, {0x110, 5}, {0x64, 15}}, {{7, 5}, {11, 15}}},
            {295, 6747, {{0x30, 1}, {0x111, 1}}, {{8, 1}}},
            {288, 6698, {{0x2C, 5}, {0x10D, 5}, {0x64, 16}}, {{4, 5}, {11, 16}}},
            {353, 6740, {{0x2F, 21}, {0x110, 21}}, {{7, 21}}},
        }},
        {222, 6670, 258, true, 5, {
            {296, 6705, {{0x2D, 2}, {0x10E, 2}, {0x46, kMplCatAny}}, {{5, 2}}},
            {298, 6707, {{0x2D, 4}, {0x10E, 4}}, {{5, 4}}},
            {282, 6701, {{0x2C, 9}, {0x10D, 9}}, {{4, 9}}},
            {300, 6704, {{0x2D, 1}, {0x10E, 1}, {0x2D, 0}, {0x10E, 0}}, {{5, 1}}},
            {301, 6706, {{0x2D, 3}, {0x10E, 3}}, {{5, 3}}},
        }},
        {223, 6667, 259, true, 2, {
            {304, 6676, {{0x2A, 1}, {0x10B, 1}, {0x2A, 14}, {0x10B, 14}}, {{2, 1}, {2, 14}}},
            {305, 6677, {{0x2A, 2}, {0x10B, 2}}, {{2, 2}}},
            {306, 6678, {{0x2A, 3}, {0x10B, 3}}, {{2, 3}}},
            {307, 6689, {{0x2A, 17}, {0x10B, 17}}, {{2, 17}}},
            {308, 6679, {{0x2A, 4}, {0x10B, 4}}, {{2, 4}}},
            {309, 6680, {{0x2A, 5}, {0x10B, 5}, {0x2A, 13}, {0x10B, 13}}, {{2, 5}, {2, 13}}},
            {310, 6682, {{0x2A, 7}, {0x10B, 7}}, {{2, 7}}},
            {311, 6687, {{0x2A, 15}, {0x10B, 15}}, {{2, 15}}},
            {312, 6688, {{0x2A, 16}, {0x10B, 16}}, {{2, 16}}},
            {313, 6681, {{0x2A, 6}, {0x10B, 6}}, {{2, 6}}},
            {314, 6683, {{0x2A, 8}, {0x10B, 8}, {0x2A, 10}, {0x10B, 10}}, {{2, 8}, {2, 10}}},
            {315, 6684, {{0x2A, 9}, {0x10B, 9}}, {{2, 9}}},
            {316, 6691, {{0x2A, 0}, {0x10B, 0}, {0x45, kMplCatAny}}, {{2, 0}}},
            {317, 6685, {{0x2A, 11}, {0x10B, 11}}, {{2, 11}}},
            {318, 6690, {{0x2A, 18}, {0x10B, 18}}, {{2, 18}}},
            {319, 6686, {{0x2A, 12}, {0x10B, 12}}, {{2, 12}}},
        }},
        {230, 6769, 252, false, 0, {
            {334, 6723, {{0x2F, 1}, {0x110, 1}, {0x44, kMplCatAny}}, {{7, 1}}},
            {357, 6717, {{0x2E, 6}, {0x10F, 6}}, {{6, 6}}},
            {352, 6741, {{0x2F, 22}, {0x110, 22}}, {{7, 22}}},
        }},
        {224, 6756, 260, false, 0, {
            {320, 6758, {{0x66, kMplCatAny}}, {{13, kMplCatAny}}},
            {321, 6759, {{0x64, kMplCatAny}}, {{11, kMplCatAny}}},
            {322, 6760, {{0x65, kMplCatAny}}, {{12, kMplCatAny}}},
        }},
        {225, 6668, 261, true, 3, {
            {323, 6693, {{0x2B, 3}, {0x10C, 3}, {0x48, kMplCatAny}}, {{3, 3}}},
            {324, 6692, {{0x2B, 1}, {0x10C, 1}, {0x2B, 2}, {0x10C, 2}, {0x2B, 4}, {0x10C, 4}, {0x2B, 0}, {0x10C, 0}},
             {{3, 1}, {3, 2}, {3, 4}}},
        }},
        // Not in the directory catalogue, where 226 is a top-level leaf of its own.
        {226, 6757, 262, false, 0, {
            {325, 6761, {{0x105, kMplCatAny}, {0x106, kMplCatAny}, {0x107, kMplCatAny}, {0x108, kMplCatAny}}, {}},
            {326, 6762, {{0x62, kMplCatAny}, {0x103, 1}, {0x103, 2}}, {}},
            {327, 6763, {{0x41, kMplCatAny}, {0x47, kMplCatAny}, {0x109, kMplCatAny}}, {}},
            {328, 6764, {{0x16, kMplCatAny}, {0x17, kMplCatAny}, {0x18, kMplCatAny}, {0x19, kMplCatAny},
                         {0x1A, kMplCatAny}, {0x1B, kMplCatAny}, {0x5B, kMplCatAny}, {0x5D, kMplCatAny},
                         {0x5E, kMplCatAny}, {0x6E, kMplCatAny}, {0x6F, kMplCatAny}, {0x101, kMplCatAny},
                         {0x102, kMplCatAny}}, {}},
            {329, 6765, {{0x1C, kMplCatAny}, {0x70, kMplCatAny}, {0x104, kMplCatAny}, {0x42, kMplCatAny}}, {}},
            {330, 6742, {{0x12, kMplCatAny}, {0x13, kMplCatAny}, {0x5C, kMplCatAny}, {0x71, kMplCatAny}}, {}},
            {331, 6766, {{0x1D, kMplCatAny}}, {}},
        }},
        {232, 6770, 253, false, 0, {
            {280, 6694, {{0x2C, 1}, {0x10D, 1}}, {{4, 1}}},
            {281, 6700, {{0x2C, 8}, {0x10D, 8}}, {{4, 8}}},
            {297, 6710, {{0x2D, 7}, {0x10E, 7}}, {{5, 7}}},
            {299, 6708, {{0x2D, 5}, {0x10E, 5}, {0x40, kMplCatAny}}, {{5, 5}}},
            {286, 6699, {{0x2C, 6}, {0x10D, 6}, {0x49, kMplCatAny}, {0x4A, kMplCatAny}, {0x64, 14}}, {{4, 6}, {11, 14}}},
            {366, 6771, {{0x2D, 11}, {0x10E, 11}}, {{5, 11}}},
            {302, 6709, {{0x2D, 6}, {0x10E, 6}, {0x53, kMplCatAny}}, {{5, 6}}},
            {303, 6711, {{0x2D, 10}, {0x10E, 10}, {0x2D, 9}, {0x10E, 9}, {0x5C, kMplCatAny}, {0x54, kMplCatAny}},
             {{5, 10}, {5, 9}}},
        }},
        {228, 6671, 264, true, 6, {
            {355, 6718, {{0x2E, 7}, {0x10F, 7}}, {{6, 7}}},
            {356, 6722, {{0x2E, 11}, {0x10F, 11}}, {{6, 11}}},
            {357, 6717, {{0x2E, 6}, {0x10F, 6}}, {{6, 6}}},
            {358, 6712, {{0x2E, 1}, {0x10F, 1}}, {{6, 1}}},
            {359, 6714, {{0x2E, 3}, {0x10F, 3}, {0x2E, 0}, {0x10F, 0}}, {{6, 3}}},
            {360, 6713, {{0x2E, 2}, {0x10F, 2}}, {{6, 2}}},
            {361, 6720, {{0x2E, 9}, {0x10F, 9}}, {{6, 9}}},
            {362, 6719, {{0x2E, 8}, {0x10F, 8}}, {{6, 8}}},
            {363, 6716, {{0x2E, 5}, {0x10F, 5}}, {{6, 5}}},
            {364, 6715, {{0x2E, 4}, {0x10F, 4}}, {{6, 4}}},
            {365, 6721, {{0x2E, 10}, {0x10F, 10}}, {{6, 10}}},
        }},
        {233, 6673, 254, false, 0, {
            {335, 6743, {{0x2F, 2}, {0x110, 2}}, {{7, 2}}},
            {332, 6744, {{0x2F, 4}, {0x110, 4}, {0x59, kMplCatAny}}, {{7, 4}, {10, kMplCatAny}}},
            {342, 6745, {{0x2F, 8}, {0x110, 8}}, {{7, 8}}},
            {351, 6746, {{0x2F, 23}, {0x110, 23}}, {{7, 23}}},
        }},
        {234, 6691, 255, false, 0, {
            {337, 6736, {{0x2F, 17}, {0x110, 17}}, {{7, 17}}},
            {339, 6737, {{0x2F, 18}, {0x110, 18}}, {{7, 18}}},
            {341, 6734, {{0x2F, 15}, {0x110, 15}}, {{7, 15}}},
            // Lists 0x2F/9 without its 0x110 partner.
            {343, 6728, {{0x2F, 9}, {0x43, kMplCatAny}}, {{7, 9}}},
            {346, 6735, {{0x2F, 16}, {0x110, 16}}, {{7, 16}}},
            {348, 6738, {{0x2F, 19}, {0x110, 19}}, {{7, 19}}},
            {350, 6739, {{0x2F, 20}, {0x110, 20}}, {{7, 20}}},
            {344, 6742, {{0x2F, 0}, {0x110, 0}}, {{7, 0}}},
        }},
    };
    return categories;
}

// One catalogue's objects. Deques keep every object where it was built; composites point at
// the leaves of their category's vector.
class MplCatalogue_t {
public:
    // Works in three stages: the single top-level leaves, the categories of the table, then the
    // ordered list. Objects go straight into the member containers, and byId only points at them.
    explicit MplCatalogue_t(CatalogueKind_t kind)
    {
        const bool types = kind == CatalogueKind_t::kPointTypes;
        // Stores a leaf and returns its address, which remains valid because appending to a deque
        // does not move the elements already in it.
        auto leaf = [&](Items_t id, std::uint32_t text, MplCatEntries_t entries, bool shown, bool sorted) {
            singles_.emplace_back(id, text, std::move(entries), shown, sorted);
            return &singles_.back();
        };
        // Holds just the entries meant for the top level. Whole-category entries stay out, so the
        // one of 229 cannot overwrite the category that has the same id.
        std::map<Items_t, ItemComponent_t*> byId;
        if (types) {
            MplCatEntries_t cities;
            // Gives thirteen entries, types 0x1 to 0xD with every subtype; 0x114 then joins them
            // in the same leaf.
            for (std::uint16_t t = 0x1; t <= 0xD; ++t) cities.push_back({t, kMplCatAny});
            cities.push_back({0x114, kMplCatAny});
            byId[202] = leaf(202, 6754, cities, true, false);
            byId[206] = leaf(206, 6755, {{0, kMplCatAny}}, true, false);
            byId[227] = leaf(227, 6726, {{0x2F, 6}, {0x110, 6}}, true, true);
            byId[231] = leaf(231, 6748, {{0x30, 2}, {0x111, 2}, {0x4B, kMplCatAny}, {0x64, 8}}, true, true);
        } else {
            // Passes false for shown, unlike the point-type catalogue, but the entry still takes
            // its place in top_, so both lists hold the same 17 ids at the same positions.
            byId[202] = leaf(202, 6754, {{1, kMplCatAny}}, false, false);
            byId[206] = leaf(206, 6755, {{0, kMplCatAny}}, true, false);
            byId[227] = leaf(227, 6726, {{7, 6}}, true, true);
            byId[231] = leaf(231, 6748, {{8, 2}, {11, 8}}, true, true);
        }
        for (const MplCatCategoryDef_t& c : MplCatCategories()) {
            // The directory has the single code 14 for this category, so one leaf replaces the
            // composite and the seven leaves of the row are left out.
            if (!types && c.id == 226) {
                byId[226] = leaf(226, 6757, {{14, kMplCatAny}}, true, true);
                continue;
            }
            // The vector is placed in the deque first and filled there, so the leaves are built
            // where they will stay.
            std::vector<ItemLeaf_t>& leaves = leafSets_.emplace_back();
            leaves.reserve(c.leaves.size());
            // Here the catalogue's kind selects the keys: leaf 280 of category 220 gets types
            // 0x2C/1, 0x10D/1, 0x2D/8 and 0x10E/8, or codes 4/1 and 5/8. The vector must be
            // complete before the composites below take it, since a later append could reallocate
            // it and leave their pointers dangling.
            for (const MplCatLeafDef_t& l : c.leaves) leaves.emplace_back(l.id, l.text, types ? l.types : l.codes, true, true);
            // This reference is still used after another composite is appended to the same deque
            // below; a vector would not guarantee that.
            ItemComposite_t& category = composites_.emplace_back(c.id, c.text, leaves, true, true);
            // In the directory, 220 gets leaf 256 with code 4 and any subtype. That is not the
            // exact union of its sibling leaves: it also takes in 4/3, which the table lists under
            // 229. Category 221 has no such code, so its entry 250 is a composite over the same
            // leaves as the category, as in the point-type catalogue.
            if (!types && c.wholeLeafInDirectory)
                category.Add(leaf(c.whole, kMplCatWholeText, {{c.wholeCode, kMplCatAny}}, true, false));
            else
                category.Add(&composites_.emplace_back(c.whole, kMplCatWholeText, leaves, true, false));
            byId[c.id] = &category;
        }
        // This list alone fixes the top-level order. An id that no stage above has entered makes
        // at() throw std::out_of_range, while a category added only to the table is built but
        // never listed.
        for (Items_t id : {202, 206, 221, 220, 227, 229, 222, 223, 230, 224, 231, 225, 226, 232, 228, 233, 234})
            top_.push_back(byId.at(id));
    }

    const std::vector<ItemComponent_t*>& Top() const { return top_; }

private:
    // Leaves outside a category's vector: the top-level ones and the directory's whole-category
    // leaves.
    std::deque<ItemLeaf_t> singles_;
    // One vector per category built from the table, 13 for point types and 12 for the directory,
    // which skips 226.
    std::deque<std::vector<ItemLeaf_t>> leafSets_;
    // Each category, plus its whole entry where that is a composite: 26 objects for point types,
    // 19 for the directory.
    std::deque<ItemComposite_t> composites_;
    std::vector<ItemComponent_t*> top_;
};

} // namespace

// Each kind has its own static, so asking for one catalogue does not build the other. A kind other
// than kPointTypes gets the directory catalogue.
const std::vector<ItemComponent_t*>& CatalogueTopLevel(CatalogueKind_t kind)
{
    // A string missing from the table throws out of the constructor; the static is then built
    // again on the next call.
    if (kind == CatalogueKind_t::kPointTypes) {
        static const MplCatalogue_t types(CatalogueKind_t::kPointTypes);
        return types.Top();
    }
    static const MplCatalogue_t codes(CatalogueKind_t::kMapDirectory);
    return codes.Top();
}

ItemComponent_t* CatalogueCustomItem()
{
    // Uses the same entry as leaf 206, type 0 with any subtype, so only id and text tell the two
    // apart. Not const, because callers receive a mutable pointer.
    static ItemLeaf_t custom(kItemCustom, 6666, ItemLeaf_t::Entry_t{0, kMplCatAny}, true, false);
    return &custom;
}

} // namespace mpl
