// MAP_LabelFeatures.cpp - the named features of the last view, merged and selected by the
// search's own order and tests.

#include "map/gui/MAP_LabelFeatures.h"

#include "mapengine/network/MDB_Roads.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <iterator>

namespace map {

namespace {

// Keeps the labelled areas, lines and points found for a map at a given level, so that a moved
// view needs only its newly uncovered strips searched. Record hands search results to Merge, which
// either replaces the kept list with a whole view's or weaves a strip's features into it. Areas,
// Lines and Points go through Select, which drops what no longer meets the box and returns the
// list itself. Everything rests on the sort keys from OrderOf, which have to follow the order in
// which the search yields its features.
constexpr std::uint64_t kLabelIndexMask = 0x0FFF;

MDB_box_type LabelEngineBox(const geo::Box_t& box) { return MDB_box_type{box.North(), box.East(), box.South(), box.West()}; }

// Standard objects of every subdivision first, then the extended ones of every subdivision.
std::uint64_t LabelTwoPassOrder(std::uint16_t subdivision, std::uint16_t index)
{
    // The extended bit sits above the subdivision, so it outweighs it: index 5 of subdivision 3
    // gives 0x30005 as a standard object and 0x100030005 as an extended one, which sorts after the
    // standard objects of every subdivision.
    const std::uint64_t extended = (index & MDB_ID_EXTENDED) ? 1 : 0;
    return extended << 32 | std::uint64_t(subdivision) << 16 | (index & kLabelIndexMask);
}

bool LabelMeets(const mpl::Area_t& a, const MDB_box_type& box)
{
    const MDB_box_type own{a.area.north, a.area.east, a.area.south, a.area.west};
    // Starting from 0 makes a call that leaves the result unwritten count as no overlap.
    std::uint8_t in = 0;
    MDB_box_overlap(&own, &box, &in);
    return in != 0;
}

bool LabelMeets(const mpl::Line_t& l, const MDB_box_type& box)
{
    const MDB_box_type own{l.line.shape.north, l.line.shape.east, l.line.shape.south, l.line.shape.west};
    std::uint8_t in = 0;
    MDB_box_overlap(&own, &box, &in);
    return in != 0;
}

bool LabelMeets(const mpl::Point_t& p, const MDB_box_type& box)
{
    const MDB_position_type at{p.point.latitude, p.point.longitude};
    std::uint8_t in = 0;
    MDB_point_in_box(&box, &at, &in);
    return in != 0;
}

std::uint16_t LabelSubdivisionOf(const mpl::Area_t& a) { return a.area.subdivision; }
std::uint16_t LabelSubdivisionOf(const mpl::Line_t& l) { return l.line.shape.subdivision; }
std::uint16_t LabelSubdivisionOf(const mpl::Point_t& p) { return p.point.subdivision; }

} // namespace

std::uint64_t LabelFeatures_t::OrderOf(const mpl::Area_t& a) { return LabelTwoPassOrder(a.area.subdivision, a.area.index); }

std::uint64_t LabelFeatures_t::OrderOf(const mpl::Point_t& p) { return LabelTwoPassOrder(p.point.subdivision, p.point.index); }

std::uint64_t LabelFeatures_t::OrderOf(const mpl::Line_t& l)
{
    // Within a subdivision: the standard lines, its road references, then its extended lines.
    const std::uint16_t index = l.line.shape.index;
    // Here the phase lies below the subdivision, unlike in the two-pass order, so a subdivision's
    // lines stay together. Entry 5 of subdivision 3 gives 0x30005, 0x31005 or 0x32005 by phase;
    // the index mask leaves bits 12 and up free for it.
    const std::uint64_t phase = (index & MDB_ID_EXTENDED) ? 2 : (index & MDB_ID_ROAD_REF) ? 1 : 0;
    return std::uint64_t(l.line.shape.subdivision) << 16 | phase << 12 | (index & kLabelIndexMask);
}

LabelFeatures_t::Entry_t& LabelFeatures_t::EntryOf(mpl::Map_t& map, std::uint8_t bits)
{
    // The map's ID is part of the key beside its address, so another map at the same address does
    // not take over the old lists unless its ID matches too.
    return entries_[Key_t{&map, map.GetMapId(), bits}];
}

template <typename Feature_t>
void LabelFeatures_t::Merge(List_t<Feature_t>& list, bool wholeView, std::vector<Feature_t> found)
{
    // Keys must rise strictly: two neighbours with equal keys fail the test below just as a
    // descending pair does.
    const auto before = [](const Feature_t& a, const Feature_t& b) { return OrderOf(a) < OrderOf(b); };
    // A search that gave its features out of the order relied on: the map is searched anew.
    if (std::adjacent_find(found.begin(), found.end(), [&](const Feature_t& a, const Feature_t& b) { return !before(a, b); }) !=
        found.end()) {
        list.kept = false;
        list.features.clear();
        return;
    }
    if (wholeView) {
        // An empty result is kept as well: Select then answers an empty list, not null.
        list.kept = true;
        list.features = std::move(found);
        return;
    }
    // A strip cannot complete a list that is not kept, so it is dropped and Select goes on
    // answering null until a whole view is recorded.
    if (!list.kept || found.empty()) return;
    std::vector<Feature_t> merged;
    merged.reserve(list.features.size() + found.size());
    auto a = list.features.begin(), b = found.begin();
    while (a != list.features.end() || b != found.end()) {
        if (b == found.end() || (a != list.features.end() && before(*a, *b))) {
            merged.push_back(std::move(*a++));
        } else {
            // One object found twice (it reaches into the strip) is kept once.
            if (a != list.features.end() && !before(*b, *a)) ++a;
            // On equal keys the newly found feature replaces the kept one: kept 1, 4, 7 and found
            // 4, 5 give 1, 4 (the new one), 5, 7.
            merged.push_back(std::move(*b++));
        }
    }
    list.features = std::move(merged);
}

void LabelFeatures_t::Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Area_t> found)
{
    Merge(EntryOf(map, bits).areas, wholeView, std::move(found));
}

void LabelFeatures_t::Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Line_t> found)
{
    Merge(EntryOf(map, bits).lines, wholeView, std::move(found));
}

void LabelFeatures_t::Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Point_t> found)
{
    Merge(EntryOf(map, bits).points, wholeView, std::move(found));
}

bool LabelFeatures_t::SubdivisionMeets(mpl::Map_t& map, Entry_t& entry, std::uint16_t subdivision, const geo::Box_t& box)
{
    auto known = entry.subdivisions.find(subdivision);
    if (known == entry.subdivisions.end()) {
        MDB_box_type b{};
        // Without a box the subdivision cannot rule its features out, so they stay; the failure is
        // not remembered and the next feature asks again.
        if (MDB_subdivision_box(map.Record(), subdivision, &b) != MDB_OK) return true;
        known = entry.subdivisions.emplace(subdivision, std::make_tuple(b.north, b.east, b.south, b.west)).first;
    }
    const auto& [north, east, south, west] = known->second;
    const MDB_box_type own{north, east, south, west}, query = LabelEngineBox(box);
    std::uint8_t in = 0;
    MDB_box_overlap(&own, &query, &in);
    return in != 0;
}

template <typename Feature_t>
const std::vector<Feature_t>* LabelFeatures_t::Select(mpl::Map_t& map, Entry_t& entry, List_t<Feature_t>& list,
                                                      const geo::Box_t& box)
{
    // Null means nothing usable is kept, as opposed to an empty list, which means no feature meets
    // the box.
    if (!list.kept) return nullptr;
    const MDB_box_type query = LabelEngineBox(box);
    std::vector<Feature_t>& f = list.features;
    // Features outside the box are gone for good, so a later, larger or moved box gets them back
    // only through Record. The feature's own test runs first, which spares the subdivision lookup
    // for those that fail it.
    f.erase(std::remove_if(f.begin(), f.end(),
                           [&](const Feature_t& feature) {
                               return !LabelMeets(feature, query) || !SubdivisionMeets(map, entry, LabelSubdivisionOf(feature), box);
                           }),
            f.end());
    // This points at the kept list, so a later Record or Select for the same entry and kind
    // changes it under the caller.
    return &f;
}

const std::vector<mpl::Area_t>* LabelFeatures_t::Areas(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box)
{
    Entry_t& entry = EntryOf(map, bits);
    return Select(map, entry, entry.areas, box);
}

const std::vector<mpl::Line_t>* LabelFeatures_t::Lines(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box)
{
    Entry_t& entry = EntryOf(map, bits);
    return Select(map, entry, entry.lines, box);
}

const std::vector<mpl::Point_t>* LabelFeatures_t::Points(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box)
{
    Entry_t& entry = EntryOf(map, bits);
    return Select(map, entry, entry.points, box);
}

} // namespace map
