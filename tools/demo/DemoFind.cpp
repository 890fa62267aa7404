// DemoFind.cpp - name searches over a product's search index from the command line.

#include "DemoFind.h"

#include "DemoImage.h"
#include "DemoTown.h"
#include "mapengine/queries/MDB_AddrPos.h"
#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/queries/MDB_MdrPlace.h"
#include "mapengine/queries/MDB_Isect.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Section.h"
#include "pal/PAL_CodePage.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <memory>
#include <ostream>

namespace demo {

namespace {

// FindStreets and FindPlaces are asked for one hit more than this, so a 51st hit tells the printer
// that the list was cut without ever being shown.
constexpr int kDemoFindMax = 50;

// Texts stay in code page 1252 from the index through the hit structs and turn into UTF-8 only
// here, at the point of printing.
std::string DemoFindUtf8(const char* latin) { return pal::ToUtf8(1252, latin); }

// A prefix search of the index, with room for the name, region and country of each hit.
using DemoSearch_t = MDB_mdr_prefix_search_type;

} // namespace

// Owns the open index and every open map for the life of a finder. The maps sit behind unique_ptr
// so that their addresses hold while the vector grows, since OpenMap hands out raw pointers to
// them.
struct AddressFinder_t::Impl_t {
    MDB_mdr_type mdr;
    bool open = false;
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    ~Impl_t()
    {
        // Also runs when the constructor throws half way, because impl_ is complete by then. The
        // vector holds only maps that did open, and the flag keeps an index that never opened from
        // being closed.
        for (auto& m : maps) MDB_close_map(m.get());
        if (open) MDB_mdr_close(&mdr);
    }
    // The callback the index uses to reach a map, static so that it fits a plain function pointer;
    // user carries the Impl_t. It translates the index's own map number into a map id and looks
    // among the maps already open. It opens nothing, and the caller must not close or delete what
    // it receives.
    static int OpenMap(void* user, std::uint32_t number, MDB_map_type** out)
    {
        auto* self = static_cast<Impl_t*>(user);
        std::uint32_t id = 0;
        *out = nullptr;
        if (int st = MDB_mdr_get_map_id(&self->mdr, number, &id)) return st;
        // The walk does not stop at a match, so with two maps of the same id the one opened last
        // is returned.
        for (auto& m : self->maps)
            if (m->map_id == id) *out = m.get();
        return *out ? MDB_OK : MDB_NOT_FOUND;
    }
};

// Opens the index first, then each map of every other image in the product's maps folder, and
// connects the two last. Everything is opened up front, so even a search that touches one map
// needs all of them to open.
AddressFinder_t::AddressFinder_t(const std::string& folder) : impl_(std::make_unique<Impl_t>())
{
    const DemoLayout_t layout(folder);
    const std::string dir = layout.folder + "/product/maps";
    MDB_map_location index;
    index.image = std::make_shared<ImageFiles_t>(dir + "/SEARCH.img");
    if (MDB_mdr_open(&impl_->mdr, "SEARCH", "SEARCH", index) != MDB_OK)
        throw std::runtime_error("the search index in " + dir + " does not open");
    // Set only after the open succeeded; the destructor relies on it.
    impl_->open = true;
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".img" && entry.path().filename() != "SEARCH.img") images.push_back(entry.path());
    for (const std::string& path : images) {
        auto image = std::make_shared<ImageFiles_t>(path);
        // One image can hold several maps. Each name with a .NET part is opened as a map of its
        // own, and all of them share the one image object.
        for (const std::string& name : image->NamesWith(".NET")) {
            auto map = std::make_unique<MDB_map_type>();
            MDB_map_location location;
            location.image = image;
            if (MDB_open_map(map.get(), name.c_str(), name.c_str(), location) != MDB_OK)
                throw std::runtime_error("map " + name + " of " + path + " does not open");
            // The map joins the list only once it is open, which keeps the destructor's rule that
            // each listed map needs closing.
            impl_->maps.push_back(std::move(map));
        }
    }
    // The index keeps a raw pointer to the Impl_t. That object lives on the heap and the finder
    // cannot be copied, so the pointer stays good until the destructor closes the index.
    MDB_mdr_set_map_source(&impl_->mdr, &Impl_t::OpenMap, nullptr, impl_.get());
}

// Defined here, where Impl_t is complete; unique_ptr could not delete the type from the header,
// which only declares it.
AddressFinder_t::~AddressFinder_t() = default;

// Works from names to numbers: the city and postal code become index records, the street becomes
// candidates per map, and the engine then places the number on their roads. Any step that fails
// ends the search with that step's status, hits left empty.
int AddressFinder_t::Find(const std::string& street, const std::string& number, std::vector<AddressHit_t>* hits,
                          const std::string& city, const std::string& postal)
{
    hits->clear();
    // The city's and the postal code's records: the first whose name is the text.
    const auto recordOf = [this](const std::string& text, bool isCity, std::int32_t* record) -> int {
        char found[256];
        MDB_mdr_search_type ws;
        ws.name = found;
        ws.name_length = sizeof found;
        ws.flags = MDB_MDR_MODE_PREFIX;
        int st = isCity ? MDB_mdr_city_first(&impl_->mdr, text.c_str(), &ws, 0) : MDB_mdr_postal_first(&impl_->mdr, text.c_str(), &ws);
        // At most 256 names that begin with the text are compared. A name further down the list
        // counts as not known.
        for (int k = 0; st == MDB_OK && k < 256; ++k) {
            if (text == found) {
                *record = static_cast<std::int32_t>(ws.current);
                return MDB_OK;
            }
            st = isCity ? MDB_mdr_city_next(&impl_->mdr, &ws) : MDB_mdr_postal_next(&impl_->mdr, &ws);
        }
        // Leaving the loop with MDB_OK means the 256 names ran out, which is reported as not found
        // like the end of the list. Other statuses are real failures and pass through.
        return st == MDB_OK || st == MDB_NOT_FOUND ? static_cast<int>(MDB_NOT_FOUND) : st;
    };
    std::int32_t place = -1, code = -1;
    if (!city.empty()) {
        // An unknown city ends the search here. Going on with place at -1 would search without the
        // city and return numbers from elsewhere.
        if (int st = recordOf(city, true, &place)) return st;
    }
    if (!postal.empty()) {
        if (int st = recordOf(postal, false, &code)) return st;
    }
    char name[256];
    MDB_mdr_search_type ws;
    ws.name = name;
    ws.name_length = sizeof name;
    ws.flags = MDB_MDR_MODE_PREFIX;
    if (int st = MDB_mdr_street_first(&impl_->mdr, street.c_str(), &ws, 0)) return st;
    // The street whose name is the text itself when the names it begins include it, as a user
    // picks it from the list ("Schaaner Strasse" after "Schaanerstrasse").
    int steps = 0;
    // The engine writes each name it steps to into the buffer, so the comparison sees the current
    // record. For "Haupt" with only "Hauptplatz" and "Hauptstrasse" in the index, nothing is
    // equal, the list ends and steps becomes -1.
    for (int k = 0; k < 256 && std::strcmp(name, street.c_str()) != 0; ++k) {
        if (MDB_mdr_street_next(&impl_->mdr, &ws) != 0) {
            steps = -1;
            break;
        }
        steps = k + 1;
    }
    // By now ws has moved past the first match, so the search starts again to put both ws and name
    // back on it. In the example above the street used is "Hauptplatz".
    if (std::strcmp(name, street.c_str()) != 0 || steps < 0) {
        if (int st = MDB_mdr_street_first(&impl_->mdr, street.c_str(), &ws, 0)) return st;
    }
    MDB_mdr_cand_street_type candidates[16];
    std::uint32_t count = 0;
    int st = MDB_mdr_find_streets(&impl_->mdr, &ws, nullptr, 0, false, true, candidates, 16, &count);
    // Status 2 does not end the search; the candidates counted so far are used, as in the other
    // methods that call MDB_mdr_find_streets.
    if (st && st != 2) return st;
    MDB_mdr_ainfo_type results[16];
    MDB_addr_hit_type work[16];
    MDB_line_type line;
    // The city record goes with a count of 1, or 0 when no city was given. The postal record has
    // no count and stays at -1 without a postal code.
    st = MDB_mdr_addr_search(&impl_->mdr, candidates, count, number.c_str(), place, place < 0 ? 0 : 1, code, results, 16,
                             &line, 2, work, 16, false);
    if (st) return st;
    for (const MDB_mdr_ainfo_type& r : results) {
        // A map number of 0 marks the first unused entry; when all 16 are filled the array's end
        // stops the loop.
        if (!r.map) break;
        AddressHit_t h;
        h.street = name;
        MDB_mdr_get_map_id(&impl_->mdr, r.map, &h.mapId);
        h.lat = r.hit.lat;
        h.lon = r.hit.lon;
        // Both tests are needed: the inexact flag must be clear and the low 24 bits must be zero.
        // A score of 0 is exact and a score of 5 is not, whatever its flag says.
        h.exact = !(r.hit.score & MDB_ADDR_INEXACT) && (r.hit.score & 0xFFFFFF) == 0;
        h.atHouse = r.hit.at_house != 0;
        MDB_map_type* map = nullptr;
        // The road position is an extra. If the map is not found or the position cannot be worked
        // out, roadLat and roadLon stay 0 and the hit is kept.
        if (Impl_t::OpenMap(impl_.get(), r.map, &map) == MDB_OK) {
            MDB_nrst_adr_type at;
            // The hit's road number is scaled by the map's own shift before the position lookup:
            // with a shift of 1, road 300 is passed as 600.
            at.road = static_cast<std::int32_t>(r.hit.road << map->net.roads.shift);
            at.distance = r.hit.distance;
            at.node = r.hit.node;
            at.label_index = r.hit.label_index;
            at.range_index = r.hit.range_index;
            MDB_addr_pos_type pos;
            if (MDB_addr_to_road_pos(map, &line, 2, MDB_ADDR_MODE_ADDRESS, &at, &pos) == MDB_OK) {
                h.roadLat = pos.lat;
                h.roadLon = pos.lon;
            }
        }
        hits->push_back(h);
    }
    return hits->empty() ? MDB_NOT_FOUND : MDB_OK;
}
// Walks the names that begin with the text and, for each, tries its candidate maps and their roads
// in order until one road gives a point. A street that no road places is still returned, with
// placed false.
int AddressFinder_t::FindStreets(const std::string& text, std::vector<StreetHit_t>* hits, std::size_t max)
{
    hits->clear();
    char name[256];
    MDB_mdr_search_type ws;
    ws.name = name;
    ws.name_length = sizeof name;
    ws.flags = MDB_MDR_MODE_PREFIX;
    int st = MDB_mdr_street_first(&impl_->mdr, text.c_str(), &ws, 0);
    for (; st == MDB_OK && hits->size() < max; st = MDB_mdr_street_next(&impl_->mdr, &ws)) {
        StreetHit_t h;
        h.name = name;
        // A run count of 0 is taken as one record, so records is at least 1.
        h.records = ws.run_count ? ws.run_count : 1;
        // The index record's map is only the fallback; the map whose road places the street
        // replaces it below.
        MDB_mdr_get_map_id(&impl_->mdr, ws.map, &h.mapId);
        // The street's records per map; the first road of one that carries the name places it.
        MDB_mdr_cand_street_type candidates[16];
        std::uint32_t count = 0;
        const int found = MDB_mdr_find_streets(&impl_->mdr, &ws, nullptr, 0, false, false, candidates, 16, &count);
        if (found && found != 2) return found;
        for (std::uint32_t k = 0; k < count && !h.placed; ++k) {
            MDB_map_type* map = nullptr;
            // A map that cannot be had is passed over and the next candidate tried, while a failed
            // read inside an open map ends the whole search.
            if (Impl_t::OpenMap(impl_.get(), candidates[k].map, &map) != MDB_OK || !map) continue;
            std::int32_t first = 0, roads = 0;
            const int range = MDB_addr_road_range(map, candidates[k].label, candidates[k].full_compare != 0, &first, &roads);
            if (range == MDB_NOT_FOUND) continue;
            if (range) return range;
            // The roads with this label form a run of entries beginning at first. Roads without a
            // line or without points are skipped.
            for (std::int32_t r = 0; r < roads && !h.placed; ++r) {
                MDB_ulnk_hdr_type rec;
                std::uint32_t label = 0;
                std::uint8_t index = 0;
                if (int e = MDB_addr_road_of_entry(map, static_cast<std::uint32_t>(first + r), &rec, &label, &index)) return e;
                MDB_line_type line;
                const int piece = MDB_uline_first(map, &rec, &line, 2);
                if (piece == MDB_NOT_FOUND) continue;
                if (piece) return piece;
                if (line.shape.points.empty()) continue;
                // The middle is taken by point count, not by length: of 5 points it is the third,
                // of 2 points the second.
                const MDB_position_type at = line.shape.points[line.shape.points.size() / 2];
                h.placed = true;
                h.lat = at.lat;
                h.lon = at.lon;
                h.mapId = map->map_id;
            }
        }
        hits->push_back(h);
    }
    // An error part way is returned even though hits already holds the streets found before it.
    // Reaching max leaves st at MDB_OK and is no error.
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    return hits->empty() ? MDB_NOT_FOUND : MDB_OK;
}

int AddressFinder_t::FindPlaces(const std::string& text, bool cities, std::vector<PlaceHit_t>* hits, std::size_t max)
{
    hits->clear();
    DemoSearch_t search;
    MDB_mdr_search_type& ws = search.ws;
    // These point into buffers that each search step fills again, so every hit must copy its texts
    // before the next step.
    const char *name = search.name, *region = search.region, *country = search.country;
    MDB_mdr_type* mdr = &impl_->mdr;
    int st = cities ? MDB_mdr_city_first(mdr, text.c_str(), &ws, 0) : MDB_mdr_poi_first(mdr, text.c_str(), &ws, 0);
    for (; st == MDB_OK && hits->size() < max; st = cities ? MDB_mdr_city_next(mdr, &ws) : MDB_mdr_poi_next(mdr, &ws)) {
        PlaceHit_t h;
        h.name = name;
        if (cities) {
            h.region = region;
            h.country = country;
        }
        h.records = ws.run_count ? ws.run_count : 1;
        MDB_mdr_get_map_id(mdr, ws.map, &h.mapId);
        // The records of one name follow each other in the index. With current 40 and 3 records,
        // 40, 41 and 42 are tried until one has a position.
        for (std::uint32_t k = 0; k < h.records && !h.placed; ++k) {
            MDB_mdr_place_pos_type at;
            const int found = cities ? MDB_mdr_city_position(mdr, ws.current + k, &at) : MDB_mdr_poi_position(mdr, ws.current + k, &at);
            if (found == MDB_NOT_FOUND) continue;
            if (found) return found;
            h.placed = true;
            h.lat = at.latitude;
            h.lon = at.longitude;
            MDB_mdr_get_map_id(mdr, at.map, &h.mapId);
        }
        hits->push_back(h);
    }
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    return hits->empty() ? MDB_NOT_FOUND : MDB_OK;
}

namespace {

// The street record of a text: the one of exactly that name among those it begins, else the
// first; *name receives its name. The candidate streets of it, up to capacity.
int DemoFindStreetCandidates(MDB_mdr_type* mdr, const std::string& text, std::string* name, MDB_mdr_cand_street_type* out,
                             std::uint32_t capacity, std::uint32_t* count)
{
    *count = 0;
    char found[256];
    MDB_mdr_search_type ws;
    ws.name = found;
    ws.name_length = sizeof found;
    ws.flags = MDB_MDR_MODE_PREFIX;
    if (int st = MDB_mdr_street_first(mdr, text.c_str(), &ws, 0)) return st;
    // The first match is kept as a copy of the search state, which saves a second search. Its name
    // has to be copied apart, because the state only points to the buffer, and later steps
    // overwrite that.
    const MDB_mdr_search_type first = ws;
    const std::string firstName = found;
    bool exact = text == found;
    // Whatever stops the walk, the end of the list, the limit of 256 or a failed step, the first
    // match is used.
    for (int k = 0; k < 256 && !exact; ++k) {
        if (MDB_mdr_street_next(mdr, &ws) != MDB_OK) break;
        exact = text == found;
    }
    if (!exact) ws = first;
    *name = exact ? text : firstName;
    const int st = MDB_mdr_find_streets(mdr, &ws, nullptr, 0, false, true, out, capacity, count);
    // Status 2 becomes MDB_OK, so callers can treat any other value than 0 as a failure.
    return st == 2 ? static_cast<int>(MDB_OK) : st;
}

} // namespace

int AddressFinder_t::FindIntersections(const std::string& first, const std::string& second, std::vector<IntersectionHit_t>* hits)
{
    hits->clear();
    MDB_mdr_cand_street_type a[16], b[16];
    std::uint32_t na = 0, nb = 0;
    std::string nameA, nameB;
    if (int st = DemoFindStreetCandidates(&impl_->mdr, first, &nameA, a, 16, &na)) return st;
    if (int st = DemoFindStreetCandidates(&impl_->mdr, second, &nameB, b, 16, &nb)) return st;
    MDB_line_type line;
    MDB_isect_hit_type work[16];
    MDB_mdr_iinfo_type results[16];
    // The -1, 0, -1 are the values Find passes when neither city nor postal code is given.
    if (int st = MDB_mdr_isect_search(&impl_->mdr, a, na, b, nb, -1, 0, -1, &line, 2, results, 16, work, 16)) return st;
    for (const MDB_mdr_iinfo_type& r : results) {
        if (!r.map) break;
        IntersectionHit_t h;
        h.first = nameA;
        h.second = nameB;
        MDB_mdr_get_map_id(&impl_->mdr, r.map, &h.mapId);
        h.lat = r.hit.lat;
        h.lon = r.hit.lon;
        // Only the two lowest bits count: a score of 4 is exact, 1 or 5 is not.
        h.exact = (r.hit.score & 0x3) == 0;
        hits->push_back(h);
    }
    return hits->empty() ? MDB_NOT_FOUND : MDB_OK;
}

int AddressFinder_t::AddressDataTexts(std::vector<std::pair<std::uint32_t, std::string>>* texts)
{
    texts->clear();
    const MDB_mdr_sec_type& sec = impl_->mdr.sec[35];
    // Each record is read as four 32-bit words, so a shorter record is bad data. An empty section
    // with such a size just has nothing to find.
    if (sec.rec_size < 16) return sec.count ? static_cast<int>(MDB_BAD_DATA) : static_cast<int>(MDB_NOT_FOUND);
    for (std::uint32_t n = 1; n <= sec.count; ++n) {
        std::uint8_t b[16];
        // Records are numbered from 1. With a record size of 20, record 3 begins 40 bytes into the
        // section and only its first 16 bytes are read. The product is made in 64 bits so that it
        // cannot wrap in a large section.
        if (int st = MDB_record_at(impl_->mdr.file, sec.offset + std::uint64_t(n - 1) * sec.rec_size, b, sizeof b, "MDR address data"))
            return st;
        std::uint32_t words[4];
        for (int k = 0; k < 4; ++k) words[k] = MDB_le32(b + 4 * k);
        char text[64];
        if (int st = MDB_mdr_get_name(&impl_->mdr, words, MDB_MDR_NAME_ADDRESS, text, sizeof text, 0)) return st;
        std::uint32_t id = 0;
        // The first word is the record's map number in the index, turned here into the map id the
        // caller sees.
        MDB_mdr_get_map_id(&impl_->mdr, words[0], &id);
        texts->push_back({id, text});
    }
    return texts->empty() ? MDB_NOT_FOUND : MDB_OK;
}

namespace {

// "lat lon" of a position in semicircles, in degrees.
std::string DemoFindDegrees(std::int32_t lat, std::int32_t lon)
{
    char where[64];
    // 2147483648 semicircles make 180 degrees, so 1073741824 prints as 90.000000.
    std::snprintf(where, sizeof where, "%.6f %.6f", lat * (180.0 / 2147483648.0), lon * (180.0 / 2147483648.0));
    return where;
}

// Runs a search of the finder of the folder and shows what it found; a failed search or none
// found is said. Returns the command's exit status.
template <typename Hit_t, typename Search_t, typename Show_t>
int ShowHits(const char* folder, const std::string& text, std::ostream& out, std::ostream& err, Search_t search, Show_t show)
{
    std::vector<Hit_t> found;
    int status = MDB_BAD_DATA;
    // The finder lives only inside this block, so index and maps are closed before anything is
    // shown. That works because the hits hold copies, not pointers into the engine.
    try {
        AddressFinder_t finder(folder);
        status = search(finder, &found);
    } catch (const std::exception& e) {
        err << "velmor-demo find: " << e.what() << "\n";
        return 1;
    }
    // Opening problems arrive as exceptions, search problems as a status. MDB_NOT_FOUND is no
    // failure here and falls through to the empty check.
    if (status != MDB_OK && status != MDB_NOT_FOUND) {
        err << "velmor-demo find: the search failed (status " << status << ")\n";
        return 1;
    }
    if (found.empty()) {
        out << "nothing found for \"" << text << "\"\n";
        return 1;
    }
    show(found);
    return 0;
}

// The hits of a city, point or street search, one a line: the name, where it is when a map
// places it, and its map; the first kDemoFindMax only.
template <typename Hit_t, typename Search_t, typename Name_t>
int ShowPlacedHits(const char* folder, const std::string& text, std::ostream& out, std::ostream& err, Search_t search, Name_t name)
{
    return ShowHits<Hit_t>(folder, text, out, err, search, [&](const std::vector<Hit_t>& found) {
        for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(kDemoFindMax); ++i) {
            const Hit_t& h = found[i];
            out << name(h);
            if (h.placed) out << "  at " << DemoFindDegrees(h.lat, h.lon);
            out << "  (map " << h.mapId;
            if (h.records > 1) out << ", " << h.records << " records";
            out << ")\n";
        }
        // True only when the search returned the one extra hit that was asked for beyond the
        // limit.
        if (found.size() > static_cast<std::size_t>(kDemoFindMax)) out << "(first " << kDemoFindMax << " shown)\n";
    });
}

} // namespace

int RunFind(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    if (argc < 3) {
        err << "usage: velmor-demo find DIR KIND TEXT...\n"
               "  KIND: city, street, point, postal (postal code); TEXT: the start of a name\n"
               "  address STREET NUMBER: a house number on a street\n"
               "  intersection STREET / STREET: where two streets meet\n";
        return 2;
    }
    const DemoLayout_t layout(argv[0]);
    std::string kind = argv[1];
    int first = 2;
    // Lets "postal code 9494" work like "postal 9494". The check for a further word keeps "postal
    // code" alone a search for the text "code".
    if (kind == "postal" && argc > 3 && std::string(argv[2]) == "code") ++first;
    std::string text;
    // The words are joined with single spaces, so a name of several words needs no quotes on the
    // command line.
    for (int i = first; i < argc; ++i) text += (text.empty() ? "" : " ") + std::string(argv[i]);
    const std::string latin = pal::FromUtf8(1252, text);

    const std::string path = layout.folder + "/product/maps/SEARCH.img";
    MDB_map_location location;
    try {
        location.image = std::make_shared<ImageFiles_t>(path);
    } catch (const std::exception& e) {
        err << "velmor-demo find: no search index at " << path << " (" << e.what() << ")\n";
        return 1;
    }
    MDB_mdr_type mdr;
    // The index is opened here for every kind, which gives a missing one its own message. Only the
    // postal search goes on with this handle; the other kinds close it and search through an
    // AddressFinder_t, which opens the index again.
    if (MDB_mdr_open(&mdr, "SEARCH", "SEARCH", location) != MDB_OK) {
        err << "velmor-demo find: the search index at " << path << " does not open\n";
        return 1;
    }
    DemoSearch_t search;
    MDB_mdr_search_type& ws = search.ws;
    const char *name = search.name, *region = search.region, *country = search.country;
    int st = MDB_BAD_DATA;
    // Set only by the postal branch. Every other branch returns, so the loop below never calls a
    // null pointer.
    int (*next)(MDB_mdr_type*, MDB_mdr_search_type*) = nullptr;
    if (kind == "city" || kind == "point") {
        // Cities and points at the points that stand for them in the maps.
        MDB_mdr_close(&mdr);
        const bool cities = kind == "city";
        return ShowPlacedHits<PlaceHit_t>(
            argv[0], text, out, err,
            [&](AddressFinder_t& finder, std::vector<PlaceHit_t>* found) {
                return finder.FindPlaces(latin, cities, found, kDemoFindMax + 1);
            },
            [](const PlaceHit_t& h) {
                std::string line = DemoFindUtf8(h.name.c_str());
                if (!h.region.empty() || !h.country.empty())
                    line += ", " + (h.region.empty() ? std::string() : DemoFindUtf8(h.region.c_str()) + ", ") + DemoFindUtf8(h.country.c_str());
                return line;
            });
    } else if (kind == "street") {
        // Streets with the position of a road that carries the name.
        MDB_mdr_close(&mdr);
        return ShowPlacedHits<StreetHit_t>(
            argv[0], text, out, err,
            [&](AddressFinder_t& finder, std::vector<StreetHit_t>* found) {
                return finder.FindStreets(latin, found, kDemoFindMax + 1);
            },
            [](const StreetHit_t& h) { return DemoFindUtf8(h.name.c_str()); });
    } else if (kind == "postal") {
        st = MDB_mdr_postal_first(&mdr, latin.c_str(), &ws);
        next = MDB_mdr_postal_next;
    } else if (kind == "address") {
        // The house number begins at the last word that begins with a digit ("12", "3 d"),
        // else it is the last word; the words before it are the street.
        MDB_mdr_close(&mdr);
        std::size_t cut = std::string::npos;
        // In "Landstrasse 3 d" the spaces are at 11 and 13. Only the first has a digit after it,
        // so cut is 11 and the number is "3 d". A later word that begins with a digit wins over an
        // earlier one, so digits inside a street name do no harm when the number follows.
        for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1))
            if (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') cut = at;
        if (cut == std::string::npos) cut = text.find_last_of(' ');
        // A single word has no space to cut at, so there is no street or no number and the usage
        // is shown.
        if (cut == std::string::npos) {
            err << "velmor-demo find: address STREET NUMBER\n";
            return 2;
        }
        const std::string street = pal::FromUtf8(1252, text.substr(0, cut)), number = text.substr(cut + 1);
        return ShowHits<AddressHit_t>(
            argv[0], text, out, err,
            [&](AddressFinder_t& finder, std::vector<AddressHit_t>* found) { return finder.Find(street, number, found); },
            [&](const std::vector<AddressHit_t>& found) {
                for (const AddressHit_t& h : found)
                    out << DemoFindUtf8(h.street.c_str()) << " " << number << (h.exact ? "" : " (nearest number)")
                        << "  at " << DemoFindDegrees(h.lat, h.lon) << "  (map " << h.mapId << ")\n";
            });
    } else if (kind == "intersection") {
        // STREET / STREET: where the two streets meet.
        MDB_mdr_close(&mdr);
        const std::size_t cut = text.find(" / ");
        // Both sides must have text. "A / B" has cut 1 and length 5 and passes; "A / " has length
        // 4, and 1 + 3 reaches it, so it is refused.
        if (cut == std::string::npos || cut == 0 || cut + 3 >= text.size()) {
            err << "velmor-demo find: intersection STREET / STREET\n";
            return 2;
        }
        const std::string first = pal::FromUtf8(1252, text.substr(0, cut)), second = pal::FromUtf8(1252, text.substr(cut + 3));
        return ShowHits<IntersectionHit_t>(
            argv[0], text, out, err,
            [&](AddressFinder_t& finder, std::vector<IntersectionHit_t>* found) {
                return finder.FindIntersections(first, second, found);
            },
            [&](const std::vector<IntersectionHit_t>& found) {
                for (const IntersectionHit_t& h : found)
                    out << DemoFindUtf8(h.first.c_str()) << " / " << DemoFindUtf8(h.second.c_str())
                        << (h.exact ? "" : " (by another name)") << "  at " << DemoFindDegrees(h.lat, h.lon) << "  (map "
                        << h.mapId << ")\n";
            });
    } else {
        err << "velmor-demo find: unknown kind \"" << kind << "\" (city, street, point, postal)\n";
        // This handle has no destructor to close it, so each way out after the open must do so
        // itself.
        MDB_mdr_close(&mdr);
        return 2;
    }
    int hits = 0;
    // The record is printed before the step to the next one, which overwrites ws and the name
    // buffer.
    for (; st == MDB_OK && hits < kDemoFindMax; st = next(&mdr, &ws), ++hits) {
        std::uint32_t id = 0;
        MDB_mdr_get_map_id(&mdr, ws.map, &id);
        out << DemoFindUtf8(name);
        if (kind == "city" && (region[0] || country[0]))
            out << ", " << (region[0] ? DemoFindUtf8(region) + ", " : std::string()) << DemoFindUtf8(country);
        out << "  (map " << id;
        if (ws.run_count > 1) out << ", " << ws.run_count << " records";
        out << ")\n";
    }
    MDB_mdr_close(&mdr);
    if (st != MDB_OK && st != MDB_NOT_FOUND) {
        err << "velmor-demo find: the search failed (status " << st << ")\n";
        return 1;
    }
    if (hits == 0) {
        out << "nothing found for \"" << text << "\"\n";
        return 1;
    }
    // The step after the 50th hit has already been made, so MDB_OK here means a 51st exists. With
    // exactly 50 matches st is MDB_NOT_FOUND and the note is left out.
    if (st == MDB_OK) out << "(first " << kDemoFindMax << " shown)\n";
    return 0;
}

} // namespace demo
