// Overview record of TRE (one per type present, record size from the header): type byte,
// maximum level (the coarsest level at which the type occurs), then a subtype byte and a class
// byte where the kind has them.
#include "mapengine/objects/MDB_Levels.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

#include <utility>

namespace {

// A level can be chosen when it owns at least one subdivision and its bit in hidden_mask is clear;
// with hidden_mask 0x4, level 2 is never chosen. The level indexes first_subdiv unchecked, so
// callers keep it in range.
bool Visible(const MDB_tre_info_type& tre, int level)
{
    return tre.first_subdiv[level] != 0 && !((tre.hidden_mask >> level) & 1);
}

// Subdivision numbers of a level: first .. end - 1.
std::uint32_t LevelEnd(const MDB_tre_info_type& tre, int level)
{
    // Numbers run from the coarsest level to the finest, so a level ends where the next finer
    // level that has subdivisions starts. With first_subdiv 1 at level 3, 0 at level 2 and 5 at
    // level 1, level 3 holds 1 to 4.
    for (int finer = level - 1; finer >= 0; --finer)
        if (tre.first_subdiv[finer] != 0) return tre.first_subdiv[finer];
    // Numbers start at 1, so the finest level present ends after total_subdivs itself.
    return tre.total_subdivs + 1u;
}

bool OnLevel(const MDB_tre_info_type& tre, int level, std::uint32_t n)
{
    return n >= tre.first_subdiv[level] && n < LevelEnd(tre, level);
}

// Declared ahead because the two functions call each other: a level gets its next run of siblings
// from the level above, which is walked by the same code.
int Advance(MDB_map_type* map, int level);

// The first child of the next parent that has children.
int NextParentChild(MDB_map_type* map, int level, std::uint32_t* s)
{
    // Parents come from Advance, so they have already passed the query tests. A parent that fails
    // them is never seen here, and its whole subtree is skipped with it.
    for (;;) {
        const int status = Advance(map, level + 1);
        if (status != MDB_OK) return status;
        const std::uint16_t child = map->tre.subdiv.first_child;
        if (child == 0) continue;
        // The child number comes from the file; one outside this level's range would send the walk
        // into another level's records.
        if (!OnLevel(map->tre, level, child)) return MDB_BAD_DATA;
        *s = child;
        return MDB_OK;
    }
}

// Steps the walk of one level to its next matching subdivision and leaves that record in
// tre.subdiv. The position is kept in q.cursor, one entry per level, where 0 means not started.
// The coarser levels' cursors move along as their children run out, so a walk depends on all of
// them and starts with MDB_reset_walk.
int Advance(MDB_map_type* map, int level)
{
    MDB_tre_info_type& tre = map->tre;
    MDB_query_type& q = map->query;
    while (level <= tre.highest_level && level < MDB_LEVELS && tre.first_subdiv[level] == 0) ++level;
    if (level > tre.highest_level || level >= MDB_LEVELS) return MDB_NOT_FOUND;
    // The coarsest level has no parents: it starts at its first subdivision and ends at its last,
    // which also ends the recursion.
    const bool top = level == tre.highest_level;
    for (;;) {
        std::uint32_t s = q.cursor[level];
        int status;
        if (s == 0) {
            if (top) s = tre.first_subdiv[level];
            else if ((status = NextParentChild(map, level, &s)) != MDB_OK) return status;
        } else {
            // tre.subdiv is one buffer shared by all levels and by other loads. It may hold a
            // different record by now, so the cursor's own record is loaded again before
            // last_child is read.
            if (tre.subdiv.number != s && (status = MDB_load_subdivision(map, static_cast<std::uint16_t>(s), false)) != MDB_OK)
                return status;
            // Siblings are numbered consecutively, and last_child closes the run. The cursor is
            // not moved when the parents are exhausted, so a further call comes back here and
            // reports MDB_NOT_FOUND again.
            if (tre.subdiv.last_child) {
                if (top) return MDB_NOT_FOUND;
                if ((status = NextParentChild(map, level, &s)) != MDB_OK) return status;
            } else {
                ++s;
                // A level whose last subdivision is not marked as a last child is bad data.
                if (!OnLevel(tre, level, s)) return MDB_BAD_DATA;
            }
        }
        // The cursor moves before the tests below, so that a rejected subdivision is stepped over
        // by the next turn of the loop instead of being tried again.
        q.cursor[level] = static_cast<std::uint16_t>(s);
        status = MDB_load_subdivision(map, static_cast<std::uint16_t>(s), false);
        if (status == MDB_NOT_FOUND) continue;
        if (status != MDB_OK) return status;
        std::uint8_t hit = 0;
        MDB_box_overlap(&tre.subdiv.box, &q.box, &hit);
        if (!hit) continue;
        MDB_box_inside(&q.secondary, &tre.subdiv.box, &hit);
        if (hit) continue;
        // A class set of 0 means no restriction. The extended offsets, which the class mask test
        // relies on, are loaded only when a restriction is set.
        if (q.classes != 0) {
            if (!tre.subdiv.ext_loaded && (status = MDB_load_ext_offsets(map, static_cast<std::uint16_t>(s))) != MDB_OK)
                return status;
            if ((tre.subdiv.class_mask & q.classes) == 0) continue;
        }
        return MDB_OK;
    }
}

// What differs between the kinds when their overviews are read: the criteria and overview indexes
// (numbered in different orders), the bits of the type byte that count, the number where extended
// types begin, whether standard records have a subtype byte, and the ext_flags bit that says they
// have a class byte.
struct KindTable_t {
    int criteria;
    int overview;
    std::uint8_t stdMask;
    std::uint16_t extBase;
    bool stdSubtype;
    std::uint32_t stdClassBit;
};

// Each extBase lies above the largest value stdMask lets through, so standard and extended types
// cannot collide. For lines, standard types are 0 to 63 and extended type byte 5 becomes 64 + 5 =
// 69.
constexpr KindTable_t kAreas{MDB_KIND_AREAS, MDB_OVERVIEW_AREAS, 0x7F, 128, false, 1u << 7};
constexpr KindTable_t kLines{MDB_KIND_LINES, MDB_OVERVIEW_LINES, 0x3F, 64, false, 1u << 6};
constexpr KindTable_t kPoints{MDB_KIND_POINTS, MDB_OVERVIEW_POINTS, 0x7F, 256, true, 1u << 8};

// Fills one list from two sections, standard types first and extended ones appended behind them.
// As extended numbers are the larger, the joined list is ascending if each section is, which the
// binary search in MDB_find_type needs.
int ListKind(MDB_map_type* map, const KindTable_t& kind, std::uint16_t* types, std::uint16_t capacity,
             std::uint16_t* count, std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
             std::uint16_t* class_count)
{
    const MDB_tre_info_type& tre = map->tre;
    const MDB_criteria_type* criteria = &map->query.kind_criteria[kind.criteria];
    std::uint16_t n = 0, c = 0;
    const bool wantClasses = classes != nullptr;
    int status = MDB_list_types(tre.file, map->query.level, types, capacity, &n, masks, classes, class_capacity,
                                wantClasses ? &c : nullptr, &tre.overview[kind.overview], criteria, kind.stdMask, 0,
                                kind.stdSubtype, (tre.ext_flags & kind.stdClassBit) != 0);
    *count = n;
    if (class_count) *class_count = c;
    if (status != MDB_OK) return status;
    std::uint16_t n2 = 0, c2 = 0;
    // The second listing gets the unused tails of the arrays and its own counters. Extended
    // records always have a subtype byte.
    status = MDB_list_types(tre.file, map->query.level, types + n, static_cast<std::uint16_t>(capacity - n), &n2,
                            masks ? masks + n : nullptr, wantClasses ? classes + c : nullptr,
                            static_cast<std::uint16_t>(class_capacity - c), wantClasses ? &c2 : nullptr,
                            &tre.ext_overview[kind.overview], criteria, 0xFF, kind.extBase, true,
                            (tre.ext_flags & (1u << 9)) != 0);
    *count = static_cast<std::uint16_t>(n + n2);
    if (class_count) *class_count = static_cast<std::uint16_t>(c + c2);
    // A map without an extended section still has a complete list of standard types, so its
    // absence is not an error.
    return status == MDB_NOT_FOUND ? MDB_OK : status;
}

// Three-way result for MDB_bsearch: 0 for equal, 1 when the wanted type is below the entry, 2 when
// it is above.
int CompareTypes(void* context, std::int32_t index)
{
    auto* c = static_cast<std::pair<const std::uint16_t*, std::uint16_t>*>(context);
    const std::uint16_t v = c->first[index];
    return c->second == v ? 0 : (c->second < v ? 1 : 2);
}

} // namespace

std::uint8_t MDB_select_level(MDB_map_type* map, std::uint8_t bits, std::int16_t offset)
{
    const MDB_tre_info_type& tre = map->tre;
    int level = tre.lowest_level;
    const int highest = tre.highest_level < MDB_LEVELS ? tre.highest_level : MDB_LEVELS - 1;
    // Goes from fine to coarse and stops at the first visible level whose select_bits do not
    // exceed the request. With 24, 22 and 20 at levels 0 to 2 and a request of 21, level 2 is
    // taken. If none fits, the last visible level passed stays chosen. The highest level is not a
    // candidate here; only a positive offset can reach it.
    for (int l = tre.lowest_level; l < highest; ++l) {
        if (!Visible(tre, l)) continue;
        level = l;
        if (bits >= tre.select_bits[l]) break;
    }
    // A positive offset moves to coarser levels and a negative one to finer levels. Each step
    // counts visible levels only, and steps beyond either end are dropped.
    for (; offset > 0; --offset) {
        int up = level + 1;
        while (up <= highest && !Visible(tre, up)) ++up;
        if (up > highest) break;
        level = up;
    }
    for (; offset < 0; ++offset) {
        int down = level - 1;
        while (down >= tre.lowest_level && !Visible(tre, down)) --down;
        if (down < tre.lowest_level) break;
        level = down;
    }
    map->query.level = static_cast<std::uint8_t>(level);
    return level < MDB_LEVELS ? tre.select_bits[level] : 0;
}

// Call this before a new walk: cursors left by an earlier query would make MDB_next_subdivision
// continue from the old place.
int MDB_reset_walk(MDB_map_type* map)
{
    for (std::uint16_t& c : map->query.cursor) c = 0;
    for (std::uint32_t& o : map->query.object) o = 0;
    return MDB_OK;
}

int MDB_next_subdivision(MDB_map_type* map, std::uint8_t level)
{
    return Advance(map, level);
}

// Lists the types of one overview section that occur at the given level or coarser. Records of the
// same type are merged only when adjacent, so types must be grouped in the section. With
// subtype_flag, each mask gathers the subtypes found, one bit each.
int MDB_list_types(const MDB_file_ptr& tre, std::uint8_t level, std::uint16_t* types, std::uint16_t capacity,
                   std::uint16_t* count, std::uint32_t* masks, MDB_class_entry_type* classes,
                   std::uint16_t class_capacity, std::uint16_t* class_count, const MDB_overview_type* section,
                   const MDB_criteria_type* criteria, std::uint8_t type_mask, std::uint16_t type_base,
                   bool subtype_flag, bool class_flag)
{
    *count = 0;
    if (class_count) *class_count = 0;
    // An absent section gives MDB_NOT_FOUND, while a present but empty one gives MDB_OK with a
    // count of 0.
    if (section->offset == 0) return MDB_NOT_FOUND;
    const unsigned fields = 2u + (subtype_flag ? 1 : 0) + (class_flag ? 1 : 0);
    if (section->count == 0) return MDB_OK;
    // Records may be longer than the fields known here, since each is sought by rec_size; shorter
    // ones would make the reads run into the next record.
    if (section->rec_size < fields) return MDB_BAD_DATA;
    MDB_section_type records;
    int status = MDB_section_open(&records, tre, section->offset, std::uint64_t{section->count} * section->rec_size,
                                  "TRE overview");
    if (status != MDB_OK) return status;
    std::uint16_t n = 0;
    for (std::uint32_t i = 0; i < section->count; ++i) {
        // Tested before the record is read, so a full array fails even if the remaining records
        // would be filtered out. One slot per record is always enough.
        if (n >= capacity) return MDB_NO_ROOM;
        std::uint8_t r[4] = {};
        if ((status = MDB_section_seek(&records, std::uint64_t{i} * section->rec_size, "TRE overview: record")) != MDB_OK ||
            (status = MDB_section_bytes(&records, r, fields, "TRE overview: record")) != MDB_OK)
            return status;
        const std::uint16_t type = static_cast<std::uint16_t>(type_base + (r[0] & type_mask));
        if (r[1] < level) continue;
        const std::uint8_t subtype = subtype_flag ? r[2] : 0;
        // The class byte follows the subtype byte if there is one, so it is at index 3 or 2. Zero
        // means no class; other values are stored less one.
        const std::uint8_t cls = class_flag ? r[subtype_flag ? 3 : 2] : 0;
        if (criteria && !MDB_criteria_test(criteria, type, subtype)) continue;
        if (n == 0 || types[n - 1] != type) {
            types[n] = type;
            // Without subtypes the mask is all ones, so that any nonzero wanted mask matches the
            // type.
            if (masks) masks[n] = subtype_flag ? 0 : 0xFFFFFFFFu;
            ++n;
            *count = n;
        }
        const std::uint32_t bit = subtype_flag ? 1u << (subtype & 31) : 0xFFFFFFFFu;
        if (masks && subtype_flag) masks[n - 1] |= bit;
        // One entry is kept per pair of type and class, and its mask collects the subtypes:
        // subtypes 1 and 3 in the same class give 0x0A.
        if (classes && class_count && cls != 0) {
            std::uint16_t e = 0;
            while (e < *class_count && !(classes[e].type == type && classes[e].cls == cls - 1)) ++e;
            if (e == *class_count) {
                if (e >= class_capacity) return MDB_NO_ROOM;
                classes[e] = {type, static_cast<std::uint8_t>(cls - 1), 0};
                ++*class_count;
            }
            classes[e].mask |= bit;
        }
    }
    return MDB_OK;
}

int MDB_list_area_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                        std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                        std::uint16_t* class_count)
{
    return ListKind(map, kAreas, types, capacity, count, masks, classes, class_capacity, class_count);
}

int MDB_list_line_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                        std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                        std::uint16_t* class_count)
{
    return ListKind(map, kLines, types, capacity, count, masks, classes, class_capacity, class_count);
}

int MDB_list_point_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                         std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                         std::uint16_t* class_count)
{
    return ListKind(map, kPoints, types, capacity, count, masks, classes, class_capacity, class_count);
}

// The types must be ascending. Without masks only the type has to match; with them, at least one
// wanted subtype must be present too. The index is stored before the mask test, so it may be set
// although the result is MDB_NOT_FOUND.
int MDB_find_type(std::uint16_t type, std::uint32_t wanted, const std::uint16_t* types, const std::uint32_t* masks,
                  std::uint16_t count, std::uint16_t* found)
{
    if (!types) return MDB_BAD_DATA;
    std::pair<const std::uint16_t*, std::uint16_t> context{types, type};
    std::int32_t index = 0;
    if (MDB_bsearch(CompareTypes, &context, 0, static_cast<std::int32_t>(count) - 1, &index) == 0) return MDB_NOT_FOUND;
    if (found) *found = static_cast<std::uint16_t>(index);
    if (masks && (masks[index] & wanted) == 0) return MDB_NOT_FOUND;
    return MDB_OK;
}

// Tells whether a search of this kind is worth making at the query's level: false when no listed
// type can meet the criteria, true also when that cannot be decided. The type list is kept in the
// filter for later calls. Only the level is compared on reuse, so a filter belongs to one map and
// one kind.
bool MDB_build_type_filter(MDB_map_type* map, MDB_criteria_type* criteria, const MDB_overview_type* std_section,
                           const MDB_overview_type* ext_section, std::uint16_t max_classes,
                           MDB_type_filter_type* filter)
{
    MDB_tre_info_type& tre = map->tre;
    if (map->map_id == 0 || !MDB_file_is_open(tre.file)) return false;
    const KindTable_t* kind = nullptr;
    // The kind is recognised by address, so the caller must pass a pointer into map->tre.overview;
    // a copy of the section would match no kind and nothing would be filtered.
    if (std_section == &tre.overview[MDB_OVERVIEW_AREAS]) kind = &kAreas;
    else if (std_section == &tre.overview[MDB_OVERVIEW_LINES]) kind = &kLines;
    else if (std_section == &tre.overview[MDB_OVERVIEW_POINTS]) kind = &kPoints;
    if (!kind || !criteria || criteria->types.empty()) return true;
    if (std_section->offset == 0 && ext_section->offset == 0) return true;

    if (filter->count == 0 || filter->level != map->query.level) {
        const std::uint32_t total = std::uint32_t{std_section->count} + ext_section->count;
        if (total == 0) return false;
        const std::uint16_t room = static_cast<std::uint16_t>(total > 0xFFFF ? 0xFFFF : total);
        if (filter->types.size() < room) {
            filter->types.assign(room, 0);
            filter->masks.assign(room, 0);
        }
        if (filter->classes.size() < max_classes) filter->classes.assign(max_classes, MDB_class_entry_type{});
        filter->capacity = room;
        filter->class_capacity = max_classes;
        // The types present, whatever the criteria want: they are set aside for the listing.
        MDB_criteria_type& own = map->query.kind_criteria[kind->criteria];
        MDB_criteria_type saved = std::move(own);
        own = MDB_criteria_type{};
        // Puts the criteria back on every way out of this block, including the early return and an
        // exception. They must be back before the tests below, as the criteria argument may be the
        // very object that was emptied.
        struct Restore_t {
            MDB_criteria_type& own;
            MDB_criteria_type& saved;
            ~Restore_t() { own = std::move(saved); }
        } restore{own, saved};
        const int status = ListKind(map, *kind, filter->types.data(), room, &filter->count, filter->masks.data(),
                                    max_classes ? filter->classes.data() : nullptr, max_classes, &filter->class_count);
        filter->level = map->query.level;
        if (status != MDB_OK) return true;
    }

    // With a nonzero mode, one listed type that is present is enough. Otherwise the present types
    // are put to MDB_criteria_check until one passes.
    if (criteria->mode != 0) {
        for (const auto& [type, mask] : criteria->types)
            if (MDB_find_type(type, mask, filter->types.data(), filter->masks.data(), filter->count, nullptr) == MDB_OK)
                return true;
        return false;
    }
    // Standard lines and areas have no subtypes and carry an all-ones mask, so they are checked
    // once with subtype 0 instead of 32 times. Standard points do have subtypes, hence their limit
    // of 0.
    const std::uint16_t stdLimit = kind == &kLines ? 64 : (kind == &kAreas ? 128 : 0);
    for (std::uint16_t i = 0; i < filter->count; ++i) {
        const std::uint16_t type = filter->types[i];
        if (type < stdLimit) {
            if (MDB_criteria_check(criteria, type, 0)) return true;
            continue;
        }
        const std::uint32_t mask = filter->masks.empty() ? 1u : filter->masks[i];
        for (int bit = 0; bit < 32; ++bit)
            if (((mask >> bit) & 1) && MDB_criteria_check(criteria, type, static_cast<std::uint8_t>(bit))) return true;
    }
    return false;
}

// Turns the wanted types into a set of class bits, by which the walk can skip subdivisions. The
// result 0 means no restriction, so it is also the answer whenever the classes cannot be relied
// on. The filter must have been filled by MDB_build_type_filter with room for classes.
std::uint32_t MDB_wanted_classes(MDB_map_type* map, const MDB_type_filter_type* filter,
                                 const MDB_criteria_type* criteria)
{
    if (!criteria || criteria->mode == 0 || criteria->types.empty()) return 0;
    if (!(map->tre.ext_flags & (1u << 10)) || filter->count == 0 || filter->class_count == 0) return 0;
    std::uint32_t result = 0;
    for (const auto& [type, wantedMask] : criteria->types) {
        // A mask of 0 stands for all subtypes here; passed on as it is, it would match nothing in
        // MDB_find_type.
        std::uint32_t w = wantedMask ? wantedMask : 0xFFFFFFFFu;
        std::uint16_t at = 0;
        if (MDB_find_type(type, w, filter->types.data(), filter->masks.data(), filter->count, &at) != MDB_OK) continue;
        const std::uint32_t present = filter->masks[at];
        bool covered = false;
        for (std::uint16_t e = 0; e < filter->class_count; ++e) {
            const MDB_class_entry_type& entry = filter->classes[e];
            if (entry.type != type) continue;
            if (entry.mask & w) result |= 1u << (entry.cls & 31);
            w &= ~entry.mask;
            // Only subtypes that are really present need a class. With w 0x06, present 0x02 and an
            // entry mask of 0x02, w becomes 0x04, which does not occur, so the type is covered.
            if (w == 0 || (w & present) == 0) {
                covered = true;
                break;
            }
        }
        // Some wanted subtype is present without a class entry. Restricting by class could then
        // skip subdivisions that hold it, so the whole restriction is given up.
        if (!covered) return 0;
    }
    return result;
}
