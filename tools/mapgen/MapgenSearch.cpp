// MapgenSearch.cpp - the search content of an extract and the product's search index.

#include "MapgenSearch.h"

#include "DemoTown.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_ProductRegistry.h"
#include "pal/PAL_CodePage.h"

// gcc's flow analysis misreads a tag copy deep in libosmium's area assembler
// (-Wstringop-overread); the warning is the library's, not this file's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace mapgen {

const std::vector<PoiCategory_t>& PoiCategories()
{
    // Groups: 2 food and drink, 3 shops, 4 lodging, 5 sights and leisure, 6 services,
    // 7 transport, 8 health, 9 education.
    static const std::vector<PoiCategory_t> table = {
        {"amenity", "restaurant", 2, 0}, {"amenity", "cafe", 2, 1},        {"amenity", "fast_food", 2, 2},
        {"amenity", "bar", 2, 3},        {"amenity", "pub", 2, 4},         {"shop", "supermarket", 3, 0},
        {"shop", "bakery", 3, 1},        {"shop", nullptr, 3, 2},          {"tourism", "hotel", 4, 0},
        {"tourism", "guest_house", 4, 1}, {"tourism", "hostel", 4, 2},     {"tourism", "camp_site", 4, 3},
        {"tourism", "museum", 5, 0},     {"tourism", "attraction", 5, 1},  {"tourism", "viewpoint", 5, 2},
        {"historic", nullptr, 5, 3},     {"leisure", nullptr, 5, 4},       {"amenity", "bank", 6, 0},
        {"amenity", "post_office", 6, 1}, {"amenity", "police", 6, 2},     {"amenity", "townhall", 6, 3},
        {"amenity", "place_of_worship", 6, 4}, {"amenity", "fuel", 7, 0},  {"amenity", "parking", 7, 1},
        {"railway", "station", 7, 2},    {"public_transport", "station", 7, 3}, {"highway", "bus_stop", 7, 4},
        {"amenity", "pharmacy", 8, 0},   {"amenity", "hospital", 8, 1},    {"amenity", "doctors", 8, 2},
        {"amenity", "school", 9, 0},     {"amenity", "kindergarten", 9, 1}, {"amenity", "university", 9, 2},
        {"amenity", nullptr, 6, 5},      {"tourism", nullptr, 5, 5},
    };
    return table;
}

namespace {

support::RnPos_t MsPos(const osmium::Location& l) { return {ToUnits(l.lat()), ToUnits(l.lon())}; }

const PoiCategory_t* MsCategory(const osmium::TagList& tags)
{
    for (const PoiCategory_t& c : PoiCategories()) {
        const char* v = tags.get_value_by_key(c.key);
        if (v && (!c.value || !std::strcmp(v, c.value))) return &c;
    }
    return nullptr;
}

// Ways people walk or cycle on that the maps draw as lines, not roads: found by their names
// as streets are.
bool MsNamedWay(const char* highway)
{
    for (const char* kind : {"footway", "path", "cycleway", "steps", "pedestrian", "bridleway"})
        if (!std::strcmp(highway, kind)) return true;
    return false;
}

// An interpolation way (addr:interpolation): its kind and street, its nodes in order.
struct MsInterpolation_t {
    std::string kind, street;
    std::vector<std::pair<osmium::object_id_type, support::RnPos_t>> nodes;
};

// Number steps of the interpolation kinds: "odd" and "even" every second number, "all" every
// number, a plain number that step ("alphabetic" and others: none).
std::int32_t MsInterpolationStep(const std::string& kind)
{
    if (kind == "odd" || kind == "even") return 2;
    if (kind == "all") return 1;
    if (kind.empty() || kind.size() > 2 || !std::all_of(kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int step = std::stoi(kind);
    return step >= 1 && step <= 20 ? step : 0;
}

// The numbers between each two numbered nodes of an interpolation way, spread along the way
// between them by their values ("2" and "10" even: 4, 6, 8 at a quarter, a half and three
// quarters of the way's length between the two). Both ends must be plain numbers that the kind
// allows (odd ends for "odd", even ends for "even"), at most 1000 apart. A numbered node without
// a street of its own is an address of the way's street (once: named).
void MsInterpolate(const MsInterpolation_t& way, const std::map<osmium::object_id_type, SearchAddress_t>& numbered,
                   std::set<osmium::object_id_type>& named, std::vector<SearchAddress_t>& out)
{
    const std::int32_t step = MsInterpolationStep(way.kind);
    if (!step || way.nodes.size() < 2) return;
    if (!way.street.empty())
        for (const auto& [id, pos] : way.nodes) {
            const auto it = numbered.find(id);
            if (it != numbered.end() && it->second.street.empty() && named.insert(id).second)
                out.push_back({way.street, it->second.number, it->second.postcode, pos});
        }
    // Distances along the way (map units, longitudes scaled to the latitude).
    std::vector<double> along(way.nodes.size(), 0.0);
    const double c = std::cos(way.nodes[0].second.lat * M_PI / (1 << 23));
    for (std::size_t i = 1; i < way.nodes.size(); ++i) {
        const support::RnPos_t a = way.nodes[i - 1].second, b = way.nodes[i].second;
        along[i] = along[i - 1] + std::hypot(double(b.lat - a.lat), double(b.lon - a.lon) * c);
    }
    const auto pointAt = [&](double d) {
        std::size_t i = 1;
        while (i + 1 < way.nodes.size() && along[i] < d) ++i;
        const support::RnPos_t a = way.nodes[i - 1].second, b = way.nodes[i].second;
        const double len = along[i] - along[i - 1], t = len > 0 ? std::clamp((d - along[i - 1]) / len, 0.0, 1.0) : 0;
        return support::RnPos_t{static_cast<std::int32_t>(std::lround(a.lat + t * (b.lat - a.lat))),
                                static_cast<std::int32_t>(std::lround(a.lon + t * (b.lon - a.lon)))};
    };
    const auto plain = [](const std::string& text, std::int32_t* n) {
        if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return false;
        *n = std::stoi(text);
        return true;
    };
    std::size_t last = SIZE_MAX;
    std::int32_t lastNumber = 0;
    for (std::size_t i = 0; i < way.nodes.size(); ++i) {
        const auto it = numbered.find(way.nodes[i].first);
        std::int32_t n = 0;
        if (it == numbered.end() || !plain(it->second.number, &n)) continue;
        if (last != SIZE_MAX) {
            const SearchAddress_t& from = numbered.at(way.nodes[last].first);
            const std::string street = !way.street.empty() ? way.street : !from.street.empty() ? from.street : it->second.street;
            const bool parityOk = (way.kind != "odd" || (lastNumber % 2 && n % 2)) && (way.kind != "even" || (lastNumber % 2 == 0 && n % 2 == 0));
            const std::int32_t gap = n - lastNumber;
            if (!street.empty() && parityOk && gap != 0 && std::abs(gap) <= 1000 && std::abs(gap) % step == 0) {
                const std::int32_t dir = gap > 0 ? step : -step;
                for (std::int32_t k = lastNumber + dir; k != n; k += dir) {
                    const double f = double(k - lastNumber) / gap;
                    out.push_back({street, std::to_string(k), from.postcode, pointAt(along[last] + f * (along[i] - along[last]))});
                }
            }
        }
        last = i;
        lastNumber = n;
    }
}

class MsReader_t : public osmium::handler::Handler {
public:
    explicit MsReader_t(SearchData_t& out) : out_(out) {}

    void node(const osmium::Node& n)
    {
        if (!n.location().valid()) return;
        Tagged(n.tags(), MsPos(n.location()), true);
        // Numbered nodes, for the interpolation ways that run between them: by the address
        // just taken when it has a street (no copy of every address while the file is read),
        // else kept aside.
        const osmium::TagList& tags = n.tags();
        if (const char* number = tags.get_value_by_key("addr:housenumber")) {
            const char* street = tags.get_value_by_key("addr:street");
            const char* postcode = tags.get_value_by_key("addr:postcode");
            if (street) {
                numbered_.push_back({n.id(), static_cast<std::uint64_t>(out_.addresses.size() - 1)});
            } else {
                numbered_.push_back({n.id(), kMsAside | loose_.size()});
                loose_.push_back({"", number, postcode ? postcode : "", MsPos(n.location())});
            }
        }
    }

    void way(const osmium::Way& w)
    {
        const auto& nodes = w.nodes();
        if (nodes.empty()) return;
        if (const char* kind = w.tags().get_value_by_key("addr:interpolation")) {
            MsInterpolation_t way;
            way.kind = kind;
            const char* street = w.tags().get_value_by_key("addr:street");
            way.street = street ? street : "";
            for (const osmium::NodeRef& r : nodes)
                if (r.location().valid()) way.nodes.push_back({r.ref(), MsPos(r.location())});
            interpolations_.push_back(std::move(way));
            return;
        }
        const osmium::NodeRef& mid = nodes[nodes.size() / 2];
        if (!mid.location().valid()) return;
        const osmium::TagList& tags = w.tags();
        const char* highway = tags.get_value_by_key("highway");
        const char* name = tags.get_value_by_key("name");
        if (highway && name && *name && (RoadKind(highway) || MsNamedWay(highway))) {
            SearchStreet_t street{name, MsPos(mid.location())};
            for (const osmium::NodeRef& r : nodes) {
                if (!r.location().valid()) continue;
                const support::RnPos_t p = MsPos(r.location());
                street.low = {std::min(street.low.lat, p.lat), std::min(street.low.lon, p.lon)};
                street.high = {std::max(street.high.lat, p.lat), std::max(street.high.lon, p.lon)};
            }
            out_.streets.push_back(std::move(street));
        }
        // A closed way (a building) stands at the middle of its outline's nodes.
        support::RnPos_t at = MsPos(mid.location());
        if (nodes.size() > 3 && nodes.front().ref() == nodes.back().ref()) {
            double lat = 0, lon = 0;
            std::size_t n = 0;
            for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
                if (nodes[i].location().valid()) {
                    lat += nodes[i].location().lat();
                    lon += nodes[i].location().lon();
                    ++n;
                }
            if (n) at = MsPos(osmium::Location(lon / double(n), lat / double(n)));
        }
        Tagged(tags, at, false);
    }

    void relation(const osmium::Relation& r)
    {
        const osmium::TagList& tags = r.tags();
        const char* boundary = tags.get_value_by_key("boundary");
        const char* level = tags.get_value_by_key("admin_level");
        const char* name = tags.get_value_by_key("name");
        if (boundary && level && name && !std::strcmp(boundary, "administrative") && !std::strcmp(level, "2")) {
            const char* code = tags.get_value_by_key("ISO3166-1");
            if (!code) code = tags.get_value_by_key("ISO3166-1:alpha2");
            countries_.push_back({code ? code : "", name});
        }
    }

    // The country of the extract: the one its places say they are in, else the boundary whose
    // code the addresses name most often, or the only boundary there is. Then the numbers of
    // the interpolation ways.
    void Finish()
    {
        if (!interpolations_.empty()) {
            // The numbered nodes that the ways run through (the last of a node given twice).
            std::set<osmium::object_id_type> used;
            for (const MsInterpolation_t& way : interpolations_)
                for (const auto& node : way.nodes) used.insert(node.first);
            std::map<osmium::object_id_type, SearchAddress_t> numbered;
            for (const auto& [id, at] : numbered_)
                if (used.count(id)) numbered[id] = at & kMsAside ? loose_[at & ~kMsAside] : out_.addresses[at];
            for (const MsInterpolation_t& way : interpolations_) MsInterpolate(way, numbered, named_, out_.addresses);
        }
        numbered_ = decltype(numbered_)();
        loose_ = decltype(loose_)();
        interpolations_ = decltype(interpolations_)();
        named_ = decltype(named_)();
        std::size_t most = 0;
        for (const auto& [name, n] : placeCountries_)
            if (n > most) {
                most = n;
                out_.country = name;
            }
        if (most) return;
        std::size_t best = 0;
        for (const auto& [code, name] : countries_) {
            const auto it = addrCountries_.find(code);
            const std::size_t n = it == addrCountries_.end() ? 0 : it->second;
            if (n > best || (countries_.size() == 1 && out_.country.empty())) {
                best = n;
                out_.country = name;
            }
        }
    }

private:
    void Tagged(const osmium::TagList& tags, support::RnPos_t pos, bool isNode)
    {
        const char* name = tags.get_value_by_key("name");
        if (isNode) {
            if (const char* place = tags.get_value_by_key("place"); place && name && *name) {
                // The region its tags name (an administrative area that holds it comes first).
                const char* region = nullptr;
                for (const char* key : {"is_in:state", "is_in:province", "is_in:region", "is_in:county"})
                    if (!region) region = tags.get_value_by_key(key);
                out_.places.push_back({name, place, pos, region ? region : ""});
                if (const char* in = tags.get_value_by_key("is_in:country")) ++placeCountries_[in];
            }
        }
        // Points of interest: named nodes and areas of a category (ways that are roads are not).
        if (name && *name && !tags.get_value_by_key("place") && (isNode || !tags.get_value_by_key("highway"))) {
            if (const PoiCategory_t* c = MsCategory(tags)) out_.pois.push_back({name, c->group, c->subtype, pos});
        }
        const char* number = tags.get_value_by_key("addr:housenumber");
        const char* street = tags.get_value_by_key("addr:street");
        const char* postcode = tags.get_value_by_key("addr:postcode");
        if (const char* c = tags.get_value_by_key("addr:country")) ++addrCountries_[c];
        if (number && street) out_.addresses.push_back({street, number, postcode ? postcode : "", pos});
        else if (postcode) out_.addresses.push_back({"", "", postcode, pos});
    }

    SearchData_t& out_;
    // Per numbered node: its address in out_.addresses, or with kMsAside in loose_.
    static constexpr std::uint64_t kMsAside = std::uint64_t{1} << 63;
    std::vector<std::pair<osmium::object_id_type, std::uint64_t>> numbered_;
    std::vector<SearchAddress_t> loose_;
    std::vector<MsInterpolation_t> interpolations_;
    std::set<osmium::object_id_type> named_;  // numbered nodes given their way's street
    std::vector<std::pair<std::string, std::string>> countries_;  // code, name
    std::map<std::string, std::size_t> addrCountries_, placeCountries_;
};

std::uint32_t MsMapOf(const std::vector<support::RnMap_t>& plans, const support::RnPos_t& p)
{
    std::uint32_t best = 0;
    std::int64_t bestDist = INT64_MAX;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const support::RnMap_t& m = plans[i];
        const std::int64_t dy = p.lat < m.south ? m.south - p.lat : p.lat > m.north ? p.lat - m.north : 0;
        const std::int64_t dx = p.lon < m.west ? m.west - p.lon : p.lon > m.east ? p.lon - m.east : 0;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

std::string MsLatin(const std::string& utf8) { return pal::FromUtf8(1252, utf8); }

// The administrative areas of admin_level 3 to 6 of an extract (assembled from their boundary
// relations and closed ways), each with its rings in map units.
struct MsRegion_t {
    std::string name;
    int level = 0;
    std::vector<std::vector<support::RnPos_t>> rings;  // outer and inner
    std::int32_t north = INT32_MIN, south = INT32_MAX, east = INT32_MIN, west = INT32_MAX;

    // Even-odd over every ring: inner rings cut holes.
    bool Holds(const support::RnPos_t& p) const
    {
        if (p.lat > north || p.lat < south || p.lon > east || p.lon < west) return false;
        bool in = false;
        for (const auto& ring : rings)
            for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                const support::RnPos_t &a = ring[i], &b = ring[j];
                if ((a.lat > p.lat) != (b.lat > p.lat) &&
                    p.lon < a.lon + double(b.lon - a.lon) * double(p.lat - a.lat) / double(b.lat - a.lat))
                    in = !in;
            }
        return in;
    }
};

class MsRegionReader_t : public osmium::handler::Handler {
public:
    std::vector<MsRegion_t> regions;

    void area(const osmium::Area& a)
    {
        const char* boundary = a.tags().get_value_by_key("boundary");
        const char* level = a.tags().get_value_by_key("admin_level");
        const char* name = a.tags().get_value_by_key("name");
        if (!boundary || std::strcmp(boundary, "administrative") || !level || !name || !*name) return;
        const int l = std::atoi(level);
        if (l < 2 || l > 6) return;
        MsRegion_t r;
        r.name = name;
        r.level = l;
        const auto addRing = [&r](const auto& ring) {
            std::vector<support::RnPos_t> pts;
            for (const osmium::NodeRef& n : ring)
                if (n.location().valid()) {
                    pts.push_back(MsPos(n.location()));
                    r.north = std::max(r.north, pts.back().lat);
                    r.south = std::min(r.south, pts.back().lat);
                    r.east = std::max(r.east, pts.back().lon);
                    r.west = std::min(r.west, pts.back().lon);
                }
            if (pts.size() >= 3) r.rings.push_back(std::move(pts));
        };
        for (const osmium::OuterRing& outer : a.outer_rings()) {
            addRing(outer);
            for (const osmium::InnerRing& inner : a.inner_rings(outer)) addRing(inner);
        }
        if (!r.rings.empty()) regions.push_back(std::move(r));
    }
};

// Gives each place its region, from the extract's administrative areas.
void MsAssignRegions(const std::vector<MsRegion_t>& regions, SearchData_t& data)
{
    std::map<std::string, std::size_t> countries;  // level-2 areas: places they hold
    for (SearchPlace_t& p : data.places) {
        int best = 99;
        // An administrative area that holds the place comes before what its tags say.
        for (const MsRegion_t& r : regions) {
            if (!r.Holds(p.pos)) continue;
            if (r.level == 2) ++countries[r.name];
            else if (r.level < best) {
                best = r.level;
                p.region = r.name;
            }
        }
    }
    // Without a country from the places' or the addresses' tags: the one that holds most places.
    if (data.country.empty()) {
        std::size_t most = 0;
        for (const auto& [name, n] : countries)
            if (n > most) {
                most = n;
                data.country = name;
            }
    }
}

osmium::TagsFilter MsRegionFilter()
{
    osmium::TagsFilter filter{false};
    filter.add_rule(true, "boundary", "administrative");
    return filter;
}

// The search content read in the passes over an extract that read its roads (ReadOsm): the
// content's objects, and the administrative areas assembled from their relations and ways.
class MsPass_t : public OsmPass_t {
public:
    explicit MsPass_t(SearchData_t& data) : data_(data), reader_(data), manager_{config_, MsRegionFilter()} {}
    void Relation(osmium::memory::Item& item) override { osmium::apply_item(item, manager_); }
    void RelationsRead() override
    {
        osmium::apply_flush(manager_);
        manager_.prepare_for_lookup();
        handler_ = &manager_.handler([this](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, regions_); });
    }
    void Object(osmium::memory::Item& item) override { osmium::apply_item(item, reader_, *handler_); }
    void Done() override
    {
        osmium::apply_flush(reader_, *handler_);
        reader_.Finish();
        MsAssignRegions(regions_.regions, data_);
        // Kept to the end: no room left over from the lists' growth.
        data_.addresses.shrink_to_fit();
        data_.streets.shrink_to_fit();
    }

private:
    using Manager_t = osmium::area::MultipolygonManager<osmium::area::Assembler>;
    using Handler_t = std::remove_reference_t<decltype(std::declval<Manager_t&>().handler())>;
    SearchData_t& data_;
    MsReader_t reader_;
    osmium::area::Assembler::config_type config_;
    Manager_t manager_;
    MsRegionReader_t regions_;
    Handler_t* handler_ = nullptr;  // the manager's, once the relations are read
};

} // namespace

Extract_t ReadOsmAndSearchData(const std::string& path, SearchData_t* data)
{
    MsPass_t pass(*data);
    return ReadOsm(path, &pass);
}

SearchData_t ReadSearchData(const std::string& path)
{
    SearchData_t data;
    try {
        MsPass_t pass(data);
        const osmium::io::File input{path};
        osmium::io::Reader relations{input, osmium::osm_entity_bits::relation};
        while (osmium::memory::Buffer buffer = relations.read())
            for (osmium::memory::Item& item : buffer.select<osmium::memory::Item>()) pass.Relation(item);
        relations.close();
        pass.RelationsRead();
        using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index_t index;
        osmium::handler::NodeLocationsForWays<Index_t> locations{index};
        locations.ignore_errors();
        osmium::io::Reader file{input};
        while (osmium::memory::Buffer buffer = file.read())
            for (osmium::memory::Item& item : buffer.select<osmium::memory::Item>()) {
                osmium::apply_item(item, locations);
                pass.Object(item);
            }
        file.close();
        pass.Done();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot read the extract's search content: ") + e.what());
    }
    return data;
}

// The label offset of a text in map i (by the plans' order), 0 when the map has none: the
// records of cities and points name their labels too, so that an index without its names
// (a device's, trimmed to some maps) still finds them.
// Per map (by the plans' order): its label offset of each text.
using MsLabels_t = std::vector<const std::map<std::string, std::uint32_t>*>;

static std::uint32_t MsLabelIn(const MsLabels_t* labels, std::size_t i, const std::string& text)
{
    if (!labels || i >= labels->size()) return 0;
    const auto it = (*labels)[i]->find(text);
    return it == (*labels)[i]->end() ? 0 : it->second;
}

static support::SearchIndexContent_t MsSearchContent(const SearchData_t& data, const std::vector<support::RnMap_t>& plans,
                                                     const std::string& fallbackCountry, const MsLabels_t* labels,
                                                     const std::vector<const MapSummary_t*>* maps, const SearchInputs_t* inputs)
{
    if (plans.empty()) throw std::runtime_error("search index: the product has no maps");
    support::SearchIndexContent_t indexContent;
    for (const support::RnMap_t& m : plans) indexContent.mapIds.push_back(m.number);
    std::vector<std::uint32_t> order(plans.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    // Map numbers are positions in the ascending list of map ids.
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return plans[a].number < plans[b].number; });
    std::vector<std::uint32_t> mapNumber(plans.size());
    for (std::size_t k = 0; k < order.size(); ++k) mapNumber[order[k]] = static_cast<std::uint32_t>(k + 1);
    std::sort(indexContent.mapIds.begin(), indexContent.mapIds.end());
    auto mapOf = [&](const support::RnPos_t& p) { return mapNumber[MsMapOf(plans, p)]; };

    const std::string country = MsLatin(data.country.empty() ? fallbackCountry : data.country);
    for (std::uint32_t m = 1; m <= plans.size(); ++m) indexContent.countries.push_back({country, m, 1});

    // Cities: every named place, numbered per map as the maps' city tables number them; postal
    // codes likewise (each code once per map).
    std::vector<HousePlace_t> ownPlaces;
    std::vector<HousePostal_t> ownPostals;
    std::vector<HouseAddress_t> ownHouses;
    if (!inputs || !inputs->places || !inputs->postals) HousePlaceInputs(data, &ownPlaces, &ownPostals);
    if (!inputs || !inputs->houses) ownHouses = HouseAddresses(data);
    const std::vector<HousePlace_t>& places = inputs && inputs->places && inputs->postals ? *inputs->places : ownPlaces;
    const std::vector<HousePostal_t>& postals = inputs && inputs->places && inputs->postals ? *inputs->postals : ownPostals;
    const std::vector<HouseAddress_t>& houses = inputs && inputs->houses ? *inputs->houses : ownHouses;
    const HouseNumbering_t numbering = HouseNumbers(places, postals, plans, &houses);
    // A place's own record (in its own map) is the one its streets and points refer to.
    std::vector<std::int32_t> ownRecord(data.places.size(), -1);
    for (std::uint32_t m = 0; m < plans.size(); ++m) {
        // The map's regions (in its country) and its cities in them, or in the country.
        const std::vector<std::string> regions = HouseMapRegions(numbering, places, m);
        for (std::size_t r = 0; r < regions.size(); ++r)
            indexContent.regions.push_back({MsLatin(regions[r]), mapNumber[m], static_cast<std::uint16_t>(r + 1), 1});
        for (std::size_t k = 0; k < numbering.cities[m].size(); ++k) {
            const std::uint32_t place = numbering.cities[m][k];
            if (numbering.placeMap[place] == m) ownRecord[place] = static_cast<std::int32_t>(indexContent.cities.size());
            const auto r = std::find(regions.begin(), regions.end(), places[place].region);
            const auto region = static_cast<std::uint16_t>(r == regions.end() ? 0 : r - regions.begin() + 1);
            indexContent.cities.push_back({MsLatin(data.places[place].name), mapNumber[m], static_cast<std::uint16_t>(k + 1), region,
                                           static_cast<std::uint16_t>(region ? 0 : 1), MsLabelIn(labels, m, data.places[place].name)});
        }
    }
    // The nearest place of a position (settlements first: cities, towns, villages, hamlets).
    auto nearest = [&](const support::RnPos_t& p) {
        const std::int32_t place = HouseNearestPlace(numbering, places, p);
        return place < 0 ? -1 : ownRecord[static_cast<std::size_t>(place)];
    };
    // Streets: each name once per nearest place (ways of one street are often split), in the
    // map of its first way and in each other map that one of its ways lies in and whose roads
    // carry its name (the address search looks for its numbers in the maps of its records). Only
    // those maps: a name that many towns give a street (Main Street) stands in every map's
    // label table, but each town's street is indexed in the maps of that town.
    struct MsStreetGroup_t {
        const SearchStreet_t* first;
        std::int32_t city;
        support::RnPos_t low, high;
        bool boxed;  // every way's box known (else every map whose roads carry the name)
    };
    std::vector<MsStreetGroup_t> groups;
    {
        std::map<std::pair<std::string, std::int32_t>, std::size_t> groupOf;
        for (const SearchStreet_t& s : data.streets) {
            const std::int32_t city = nearest(s.pos);
            const bool boxed = s.low.lat <= s.high.lat;
            const support::RnPos_t low = boxed ? s.low : s.pos, high = boxed ? s.high : s.pos;
            const auto [it, added] = groupOf.emplace(std::make_pair(s.name, city), groups.size());
            if (added) {
                groups.push_back({&s, city, low, high, boxed});
                continue;
            }
            MsStreetGroup_t& g = groups[it->second];
            g.boxed = g.boxed && boxed;
            g.low = {std::min(g.low.lat, low.lat), std::min(g.low.lon, low.lon)};
            g.high = {std::max(g.high.lat, high.lat), std::max(g.high.lon, high.lon)};
        }
    }
    std::set<std::pair<std::string, std::int32_t>> seen;
    for (const MsStreetGroup_t& g : groups) {
        const SearchStreet_t& s = *g.first;
        const std::int32_t city = g.city;
        seen.insert({s.name, city});
        std::uint32_t map = mapOf(s.pos), label = 0;
        if (labels) {
            const std::size_t home = MsMapOf(plans, s.pos);
            for (std::size_t k = 0; k <= labels->size() && !label; ++k) {
                const std::size_t i = k == 0 ? home : k - 1;
                if (i >= labels->size()) continue;
                const auto it = (*labels)[i]->find(s.name);
                if (it == (*labels)[i]->end()) continue;
                map = mapNumber[i];
                label = it->second;
            }
        }
        indexContent.streets.push_back({MsLatin(s.name), map, city, label, 0});
        if (labels && label)
            for (std::size_t i = 0; i < labels->size() && i < plans.size(); ++i) {
                const support::RnMap_t& m = plans[i];
                if (mapNumber[i] == map) continue;
                if (g.boxed && (g.high.lat < m.south || g.low.lat > m.north || g.high.lon < m.west || g.low.lon > m.east)) continue;
                const auto it = (*labels)[i]->find(s.name);
                if (it != (*labels)[i]->end()) indexContent.streets.push_back({MsLatin(s.name), mapNumber[i], city, it->second, 0});
            }
    }
    // The streets of addresses that no road is named after (a spelling of their own, a street
    // whose road is missing): found where a road carries their numbers under that name.
    if (labels) {
        std::set<std::string> roadNames;
        for (const SearchStreet_t& s : data.streets) roadNames.insert(s.name);
        // The houses are the addresses with a street and a number, in their order.
        for (const HouseAddress_t& a : houses) {
            if (roadNames.count(a.street)) continue;
            const std::int32_t city = nearest(a.pos);
            if (!seen.insert({a.street, city}).second) continue;
            for (std::size_t i = 0; i < labels->size(); ++i) {
                const auto it = (*labels)[i]->find(a.street);
                if (it == (*labels)[i]->end()) continue;
                indexContent.streets.push_back({MsLatin(a.street), mapNumber[i], city, it->second, 0});
            }
        }
    }
    // Each point names its object: in the map of its cell, else in the first map that holds it.
    const auto addPoint = [&](const std::string& name, const support::RnPos_t& pos, std::uint8_t group, std::uint8_t subtype,
                              std::int32_t city) {
        std::uint32_t map = mapOf(pos), object = 0;
        if (maps) {
            const auto key = std::make_tuple(name, pos.lat, pos.lon);
            const std::size_t home = MsMapOf(plans, pos);
            for (std::size_t k = 0; k <= maps->size() && !object; ++k) {
                const std::size_t i = k == 0 ? home : k - 1;
                if (i >= maps->size() || !(*maps)[i]) continue;
                const auto it = (*maps)[i]->pointObjects.find(key);
                if (it == (*maps)[i]->pointObjects.end()) continue;
                map = mapNumber[i];
                object = it->second;
            }
        }
        const auto at = std::find(mapNumber.begin(), mapNumber.end(), map);
        const std::uint32_t label = at == mapNumber.end() ? 0 : MsLabelIn(labels, static_cast<std::size_t>(at - mapNumber.begin()), name);
        indexContent.pois.push_back({MsLatin(name), map, group, subtype, city, object, label});
    };
    // Points in the categories the find dialogs offer; the places as points of category 1, so
    // that the city search of the find dialog finds them by name like any point.
    for (const SearchPoi_t& p : data.pois) {
        const auto [group, subtype] = PoiIndexCategory(p.group, p.subtype);
        addPoint(p.name, p.pos, group, subtype, nearest(p.pos));
    }
    for (std::size_t i = 0; i < data.places.size(); ++i)
        addPoint(data.places[i].name, data.places[i].pos, 1, PlaceIndexSubtype(data.places[i].place), ownRecord[i]);
    for (std::uint32_t m = 0; m < plans.size(); ++m)
        for (std::size_t k = 0; k < numbering.postals[m].size(); ++k) {
            indexContent.postals.push_back({MsLatin(numbering.postals[m][k]), mapNumber[m], static_cast<std::uint32_t>(k + 1)});
            if (maps && m < maps->size() && (*maps)[m] && k < (*maps)[m]->postalGroups.size())
                indexContent.addressData.push_back({mapNumber[m], (*maps)[m]->postalGroups[k], 0, MsLatin(numbering.postals[m][k])});
        }
    indexContent.srt = ProductSortTable();
    return indexContent;
}

support::SearchIndexContent_t SearchContent(const SearchData_t& data, const std::vector<support::RnMap_t>& plans,
                                      const std::string& fallbackCountry,
                                      const std::vector<std::map<std::string, std::uint32_t>>* labels,
                                      const std::vector<const MapSummary_t*>* maps, const SearchInputs_t* inputs)
{
    MsLabels_t byMap;
    if (labels)
        for (const auto& l : *labels) byMap.push_back(&l);
    return MsSearchContent(data, plans, fallbackCountry, labels ? &byMap : nullptr, maps, inputs);
}

namespace {

// The family's map index ("Midx", 2 bytes, record size 12, count, then per map its index map id,
// product and image number) beside the index image, and both in the family's key, so that a
// device image of some of the maps carries the index trimmed to them.
void RegisterFamilyIndex(const Summary_t& product, const Options_t& options, const demo::DemoLayout_t& layout,
                         const std::string& indexImage)
{
    std::string idx = "Midx";
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) idx.push_back(static_cast<char>(v >> (8 * i)));
    };
    idx.append(2, '\0');
    put32(12);
    put32(static_cast<std::uint32_t>(product.plans.size()));
    for (const support::RnMap_t& m : product.plans) {
        put32(m.number);
        put32(options.productCode);
        put32(m.number);
    }
    const std::string idxPath = layout.folder + "/product/maps/SEARCH.idx";
    demo::WriteFileAtomically(idxPath, idx);
    support::ProductInstallation_t install(layout.folder, demo::MachineHive(layout), demo::UserHive(layout));
    support::FamilyKeyValues_t family;
    family.keyName = options.familyName;
    family.id = static_cast<std::uint16_t>(options.productCode >> 16);
    family.mdr = indexImage;
    family.idx = idxPath;
    support::WriteFamilyKey(install.FamiliesKey(), family);
}

} // namespace

SearchSummary_t WriteSearchIndex(const SearchData_t& data, const Summary_t& product, const Options_t& options,
                                 const SearchInputs_t* inputs)
{
    // The maps' labels are looked up where the summaries hold them, not copied.
    MsLabels_t labels;
    std::vector<const MapSummary_t*> maps;
    for (const MapSummary_t& m : product.maps) {
        labels.push_back(&m.labels);
        maps.push_back(&m);
    }
    support::SearchIndexContent_t indexContent = MsSearchContent(data, product.plans, options.productName, &labels, &maps, inputs);
    // Blocks per map, so that a device image can carry the index trimmed to its maps.
    indexContent.perMapBlocks = true;
    const support::Bytes_t mdr = support::BuildSearchIndex(indexContent);
    SearchSummary_t s;
    const demo::DemoLayout_t layout(options.folder);
    s.image = layout.folder + "/product/maps/SEARCH.img";
    const std::string image = support::BuildImage(
        {{"SEARCH.MDR", std::string(mdr.begin(), mdr.end())}, {"SEARCH.SRT", indexContent.srt}}, support::ImageOptions_t{});
    demo::WriteFileAtomically(s.image, image);
    RegisterFamilyIndex(product, options, layout, s.image);
    s.bytes = image.size();
    s.cities = static_cast<std::uint32_t>(indexContent.cities.size());
    s.streets = static_cast<std::uint32_t>(indexContent.streets.size());
    s.pois = static_cast<std::uint32_t>(indexContent.pois.size());
    s.postals = static_cast<std::uint32_t>(indexContent.postals.size());
    return s;
}

std::pair<std::uint8_t, std::uint8_t> PoiMapType(std::uint8_t group, std::uint8_t index)
{
    // The map point type and subtype of each category (group, index in the group), as the
    // drawn points of those kinds have: the map display's symbol of a point follows from them.
    static const std::map<std::pair<int, int>, std::pair<std::uint8_t, std::uint8_t>> kinds = {
        {{2, 0}, {0x2A, 0}},  {{2, 1}, {0x2A, 14}}, {{2, 2}, {0x2A, 7}},  {{2, 3}, {0x2D, 2}},  {{2, 4}, {0x2D, 2}},
        {{4, 0}, {0x2B, 1}},  {{4, 1}, {0x2B, 2}},  {{4, 2}, {0x2B, 2}},  {{4, 3}, {0x2B, 3}},  {{5, 0}, {0x2C, 2}},
        {{5, 1}, {0x2C, 4}},  {{5, 2}, {0x2C, 4}},  {{5, 3}, {0x2C, 2}},  {{6, 0}, {0x2F, 6}},  {{6, 1}, {0x2F, 5}},
        {{6, 2}, {0x30, 1}},  {{6, 3}, {0x30, 3}},  {{6, 4}, {0x2C, 11}}, {{7, 0}, {0x2F, 1}},  {{7, 1}, {0x2F, 11}},
        {{7, 2}, {0x2F, 8}},  {{7, 3}, {0x2F, 8}},  {{7, 4}, {0x2F, 8}},  {{8, 0}, {0x2E, 5}},  {{8, 1}, {0x30, 2}},
        {{8, 2}, {0x30, 2}},  {{9, 0}, {0x2C, 5}},  {{9, 1}, {0x2C, 5}},  {{9, 2}, {0x2C, 5}},
    };
    if (const auto it = kinds.find({group, index}); it != kinds.end()) return it->second;
    // Shops, and the other points of a group: its type with the subtype of no kind of its own.
    switch (group) {
    case 3: return {0x2E, 0};
    case 5: return {0x2C, 0};
    default: return {0x2F, 0};
    }
}

std::pair<std::uint8_t, std::uint8_t> PoiIndexCategory(std::uint8_t group, std::uint8_t index)
{
    // The index's categories are the point types 0x2A to 0x30 less 0x28, with the point's subtype.
    const auto [type, subtype] = PoiMapType(group, index);
    return {static_cast<std::uint8_t>(type - 0x28), subtype};
}

std::uint8_t PlaceIndexSubtype(const std::string& place)
{
    // The place's kind as the maps draw it (cities, towns, villages, the rest).
    if (place == "city") return 0x05;
    if (place == "town") return 0x08;
    if (place == "village") return 0x0B;
    return 0x0E;
}

void AddSearchPoints(const SearchData_t& data, Extract_t* extract)
{
    std::set<std::tuple<std::string, std::int32_t, std::int32_t>> drawn;
    for (const Feature_t& f : extract->points)
        if (!f.points.empty()) drawn.insert({f.name, f.points[0].lat, f.points[0].lon});
    for (const SearchPlace_t& p : data.places) {
        if (!drawn.insert({p.name, p.pos.lat, p.pos.lon}).second) continue;
        Feature_t f;
        f.type = kSmallPlaceType;  // a small place, as hamlets are drawn
        f.subtype = -1;
        f.name = p.name;
        f.points = {p.pos};
        f.levels = kDetailed;
        extract->points.push_back(std::move(f));
    }
    for (const SearchPoi_t& p : data.pois) {
        if (!drawn.insert({p.name, p.pos.lat, p.pos.lon}).second) continue;
        Feature_t f;
        const auto [type, subtype] = PoiMapType(p.group, p.subtype);
        f.type = type;
        f.subtype = subtype;
        f.name = p.name;
        f.points = {p.pos};
        f.levels = kDetailed;
        extract->points.push_back(std::move(f));
    }
}

const std::string& ProductSortTable()
{
    static const std::string srt = support::BuildSrt({SearchSrtSection()});
    return srt;
}

support::SrtSection_t SearchSrtSection()
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> ascii(
        icu::Transliterator::createInstance("de-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !ascii) throw std::runtime_error("search index: ICU has no de-ASCII transliteration");
    // Per character: its letters in ASCII (lower case), whether it is upper case.
    struct Letter_t {
        std::string ascii;
        bool upper = false;
        char32_t lower = 0;
    };
    std::map<unsigned char, Letter_t> letters;
    support::SrtSection_t s;
    s.flags = 2 | 0x200;  // three levels, 8-bit codes on each
    for (unsigned b = 1; b <= 255; ++b) {
        const std::string utf8 = pal::ToUtf8(1252, std::string(1, static_cast<char>(b)));
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
        if (text.length() != 1) continue;
        const UChar32 c = text.char32At(0);
        if (b >= '0' && b <= '9') {
            s.Set(static_cast<unsigned char>(b), {static_cast<std::uint16_t>(2 + (b - '0')), 1, 1});
            continue;
        }
        if (!u_isalpha(c)) continue;  // ignorable
        icu::UnicodeString folded(text);
        ascii->transliterate(folded);
        folded.toLower(icu::Locale::getRoot());
        std::string out;
        folded.toUTF8String(out);
        Letter_t l;
        for (char ch : out)
            if (ch >= 'a' && ch <= 'z') l.ascii += ch;
        if (l.ascii.empty()) continue;
        l.upper = u_isupper(c) || u_istitle(c);
        l.lower = static_cast<char32_t>(u_tolower(c));
        letters[static_cast<unsigned char>(b)] = l;
    }
    // Level 1: the plain letters first, then the other letters of the same ASCII spelling by
    // their lower-case code point (upper and lower case share it).
    std::map<std::string, std::set<char32_t>> accents;
    for (const auto& [b, l] : letters)
        if (l.lower >= 0x80) accents[l.ascii].insert(l.lower);
    for (const auto& [b, l] : letters) {
        std::uint16_t accent = 1;
        if (l.lower >= 0x80) {
            const std::set<char32_t>& same = accents[l.ascii];
            accent = static_cast<std::uint16_t>(2 + std::distance(same.begin(), same.find(l.lower)));
        }
        std::vector<support::SrtCodes_t> codes;
        for (char ch : l.ascii)
            codes.push_back({static_cast<std::uint16_t>(20 + (ch - 'a')), accent, static_cast<std::uint16_t>(l.upper ? 2 : 1)});
        s.chars[b] = std::move(codes);
    }
    return s;
}

std::vector<HouseAddress_t> HouseAddresses(const SearchData_t& data)
{
    std::vector<HouseAddress_t> out;
    out.reserve(static_cast<std::size_t>(std::count_if(data.addresses.begin(), data.addresses.end(), [](const SearchAddress_t& a) {
        return !a.street.empty() && !a.number.empty();
    })));
    for (const SearchAddress_t& a : data.addresses)
        if (!a.street.empty() && !a.number.empty()) out.push_back({a.street, a.number, a.pos, a.postcode});
    return out;
}

std::vector<HouseAddress_t> TakeHouseAddresses(SearchData_t* data)
{
    std::vector<HouseAddress_t> out;
    out.reserve(static_cast<std::size_t>(std::count_if(data->addresses.begin(), data->addresses.end(), [](const SearchAddress_t& a) {
        return !a.street.empty() && !a.number.empty();
    })));
    for (SearchAddress_t& a : data->addresses)
        if (!a.street.empty() && !a.number.empty()) out.push_back({std::move(a.street), std::move(a.number), a.pos, std::move(a.postcode)});
    std::vector<SearchAddress_t>().swap(data->addresses);
    return out;
}

void HousePlaceInputs(const SearchData_t& data, std::vector<HousePlace_t>* places, std::vector<HousePostal_t>* postals)
{
    places->clear();
    postals->clear();
    places->reserve(data.places.size());
    for (const SearchPlace_t& p : data.places) places->push_back({p.name, p.place, p.pos, p.region});
    postals->reserve(static_cast<std::size_t>(
        std::count_if(data.addresses.begin(), data.addresses.end(), [](const SearchAddress_t& a) { return !a.postcode.empty(); })));
    for (const SearchAddress_t& a : data.addresses)
        if (!a.postcode.empty()) postals->push_back({a.postcode, a.pos});
}

Summary_t MakeIndexedProduct(const std::string& extractPath, Options_t options)
{
    SearchData_t data;
    Extract_t extract = ReadOsmAndSearchData(extractPath, &data);
    const std::vector<HouseAddress_t> houses = HouseAddresses(data);
    std::vector<HousePlace_t> places;
    std::vector<HousePostal_t> postals;
    HousePlaceInputs(data, &places, &postals);
    AddSearchPoints(data, &extract);
    options.houses = &houses;
    options.places = &places;
    options.postals = &postals;
    options.country = data.country.empty() ? options.productName : data.country;
    const Summary_t product = MakeProduct(extract, options);
    const SearchInputs_t inputs{&houses, &places, &postals};
    WriteSearchIndex(data, product, options, &inputs);
    return product;
}

} // namespace mapgen
