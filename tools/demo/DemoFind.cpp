// DemoFind.cpp - name searches over a product's search index from the command line.

#include "DemoFind.h"

#include "DemoImage.h"
#include "DemoTown.h"
#include "mapengine/search/MDB_MdrSearch.h"
#include "pal/PAL_CodePage.h"

#include <cstring>
#include <memory>
#include <ostream>

namespace demo {

namespace {

constexpr int kDemoFindMax = 50;

std::string DemoFindUtf8(const char* latin) { return pal::ToUtf8(1252, latin); }

} // namespace

int RunFind(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    if (argc < 3) {
        err << "usage: velmor-demo find DIR KIND TEXT...\n"
               "  KIND: city, street, point, postal (postal code); TEXT: the start of a name\n";
        return 2;
    }
    const DemoLayout_t layout(argv[0]);
    std::string kind = argv[1];
    int first = 2;
    if (kind == "postal" && argc > 3 && std::string(argv[2]) == "code") ++first;
    std::string text;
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
    if (MDB_mdr_open(&mdr, "SEARCH", "SEARCH", location) != MDB_OK) {
        err << "velmor-demo find: the search index at " << path << " does not open\n";
        return 1;
    }
    char name[256], region[128], country[128];
    MDB_mdr_search_type ws;
    ws.name = name;
    ws.name_length = sizeof name;
    ws.region_name = region;
    ws.region_name_length = sizeof region;
    ws.country_name = country;
    ws.country_name_length = sizeof country;
    ws.flags = MDB_MDR_MODE_PREFIX;
    int st = MDB_BAD_DATA;
    int (*next)(MDB_mdr_type*, MDB_mdr_search_type*) = nullptr;
    if (kind == "city") {
        st = MDB_mdr_city_first(&mdr, latin.c_str(), &ws, 0);
        next = MDB_mdr_city_next;
    } else if (kind == "street") {
        st = MDB_mdr_street_first(&mdr, latin.c_str(), &ws, 0);
        next = MDB_mdr_street_next;
    } else if (kind == "point") {
        st = MDB_mdr_poi_first(&mdr, latin.c_str(), &ws, 0);
        next = MDB_mdr_poi_next;
    } else if (kind == "postal") {
        st = MDB_mdr_postal_first(&mdr, latin.c_str(), &ws);
        next = MDB_mdr_postal_next;
    } else if (kind == "address" || kind == "intersection") {
        err << "velmor-demo find: " << kind
            << " searches are not available: the maps velmor-mapgen makes carry no road-name tables or house numbers yet\n";
        MDB_mdr_close(&mdr);
        return 1;
    } else {
        err << "velmor-demo find: unknown kind \"" << kind << "\" (city, street, point, postal)\n";
        MDB_mdr_close(&mdr);
        return 2;
    }
    int hits = 0;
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
    if (st == MDB_OK) out << "(first " << kDemoFindMax << " shown)\n";
    return 0;
}

} // namespace demo
