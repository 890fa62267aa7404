#ifndef MAP_LABELFEATURES_H
#define MAP_LABELFEATURES_H
// MAP_LabelFeatures.h - the named features the map window's searches of a view found, kept per
// map and kind so that a pan step collects the labels of the whole view without reading it
// again. A search walks the subdivisions of a level in number order and each subdivision's
// objects in index order (standard, road references, extended), taking an object when its
// subdivision's box and its own box (a point: its position) meet the search box. The kept
// features of the last view, merged with those found in the strips a pan step drew, are then
// a superset of what a search of the new view finds, in the same order: the new view's
// features are those that pass the same two tests against the new box. Every search is checked
// to give its features in that order; a map whose searches do not is searched anew.

#include "geo/GEO_Box.h"
#include "mpl/MPL_Map.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace map {

class LabelFeatures_t {
public:
    // Forgets every map (a view that is not a pan step of the last one).
    void Clear() { entries_.clear(); }

    // What one search of the box found of a map at a level (the features the labels need, in
    // the search's order). A search of a whole view replaces the map's features; a search of a
    // strip a pan step uncovered adds to those of a view kept, and is ignored otherwise.
    void Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Area_t> found);
    void Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Line_t> found);
    void Record(mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<mpl::Point_t> found);

    // The features a search of the box would find of those kept for the map, in the search's
    // order; the map keeps just these. Null when the map has no view kept (it is then searched
    // and recorded as a whole view).
    const std::vector<mpl::Area_t>* Areas(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box);
    const std::vector<mpl::Line_t>* Lines(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box);
    const std::vector<mpl::Point_t>* Points(mpl::Map_t& map, std::uint8_t bits, const geo::Box_t& box);

    // The position of a feature in the order of the searches.
    static std::uint64_t OrderOf(const mpl::Area_t& a);
    static std::uint64_t OrderOf(const mpl::Line_t& l);
    static std::uint64_t OrderOf(const mpl::Point_t& p);

private:
    template <typename Feature_t>
    struct List_t {
        bool kept = false;  // holds a whole view's features
        std::vector<Feature_t> features;
    };
    struct Entry_t {
        List_t<mpl::Area_t> areas;
        List_t<mpl::Line_t> lines;
        List_t<mpl::Point_t> points;
        std::map<std::uint16_t, std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> subdivisions;
    };
    using Key_t = std::tuple<const mpl::Map_t*, std::uint32_t, std::uint8_t>;

    Entry_t& EntryOf(mpl::Map_t& map, std::uint8_t bits);
    template <typename Feature_t>
    void Merge(List_t<Feature_t>& list, bool wholeView, std::vector<Feature_t> found);
    template <typename Feature_t>
    const std::vector<Feature_t>* Select(mpl::Map_t& map, Entry_t& entry, List_t<Feature_t>& list, const geo::Box_t& box);
    bool SubdivisionMeets(mpl::Map_t& map, Entry_t& entry, std::uint16_t subdivision, const geo::Box_t& box);

    std::map<Key_t, Entry_t> entries_;
};

} // namespace map

#endif
