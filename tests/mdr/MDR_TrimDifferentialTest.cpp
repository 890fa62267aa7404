// The trimmed index against its source: every search over an index trimmed to some maps finds
// what the same search over the source finds when it is limited to those maps (names and
// maps, in order), on the sample index in byte order and in a Latin sort table; and the trimmed
// index's structure: records that fill their sections, references that stay in range.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/queries/MDB_MdrSearch.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

using support::Bytes_t;
using support::MemImage_t;

namespace {

// The names of the maps' labels, as a map product would give them.
struct Labels_t {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> byIdAndLabel;
    std::vector<std::uint32_t> idOfNumber;  // 1-based map number -> id
};

int LabelOf(void* user, std::uint32_t map, std::uint32_t label, char* buffer, int length, std::uint32_t)
{
    const auto* l = static_cast<const Labels_t*>(user);
    if (map == 0 || map > l->idOfNumber.size()) return 1;
    auto it = l->byIdAndLabel.find({l->idOfNumber[map - 1], label & 0x3FFFFF});
    if (it == l->byIdAndLabel.end()) return 1;
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", it->second.c_str());
    return 0;
}

struct Found_t {
    std::string name;
    std::uint32_t mapId;
    bool operator==(const Found_t& o) const { return name == o.name && mapId == o.mapId; }
};

std::ostream& operator<<(std::ostream& os, const Found_t& f) { return os << f.name << "@" << f.mapId; }

enum class Kind_t { City, Street, Poi };

std::vector<Found_t> Search(MDB_mdr_type* mdr, Kind_t kind, const std::string& text, std::uint32_t mode,
                            const std::vector<std::uint32_t>& maps, const std::vector<std::uint32_t>& idOfNumber, int* status)
{
    char name[160];
    MDB_mdr_search_type ws;
    ws.name = name;
    ws.name_length = sizeof name;
    ws.flags = mode;
    if (!maps.empty()) {
        ws.maps = maps.data();
        ws.map_count = static_cast<std::uint32_t>(maps.size());
    }
    std::vector<Found_t> out;
    int st = 0;
    switch (kind) {
    case Kind_t::City: st = MDB_mdr_city_first(mdr, text.c_str(), &ws, 0); break;
    case Kind_t::Street: st = MDB_mdr_street_first(mdr, text.c_str(), &ws, 0); break;
    case Kind_t::Poi: st = MDB_mdr_poi_first(mdr, text.c_str(), &ws, 0); break;
    }
    while (st == MDB_OK && out.size() < 5000) {
        const std::uint32_t id = ws.map && ws.map <= idOfNumber.size() ? idOfNumber[ws.map - 1] : 0;
        out.push_back({name, id});
        switch (kind) {
        case Kind_t::City: st = MDB_mdr_city_next(mdr, &ws); break;
        case Kind_t::Street: st = MDB_mdr_street_next(mdr, &ws); break;
        case Kind_t::Poi: st = MDB_mdr_poi_next(mdr, &ws); break;
        }
    }
    *status = st;
    return out;
}

struct Trimmed_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    Labels_t labels;
    ~Trimmed_t() { MDB_mdr_close(&mdr); }
};

// Records fill their sections, the dropped sections are empty, and every reference of the
// trimmed index points at a record that is there.
void CheckStructure(MDB_mdr_type* t, std::uint32_t maps)
{
    EXPECT_EQ(t->hdr_length, 426);
    EXPECT_EQ(t->sec[1].count, maps);
    for (int s = 1; s <= 29; ++s) {
        const MDB_mdr_sec_type& sec = t->sec[s];
        if (s >= 13 && s <= 16) {
            EXPECT_EQ(sec.offset | sec.length, 0u) << s;
        } else if (s != 10 && s != 15 && s != 17 && sec.length) {
            ASSERT_NE(sec.rec_size, 0) << s;
            EXPECT_EQ(sec.length % sec.rec_size, 0u) << s;
        }
    }
    auto inRange = [](std::uint32_t v, std::uint32_t count) { return v >= 1 && v <= count; };
    for (std::uint32_t n = 1; n <= t->sec[5].count; ++n) {
        MDB_mdr_city_type c;
        ASSERT_EQ(MDB_mdr_get_city(t, &c, n), MDB_OK) << n;
        EXPECT_TRUE(inRange(c.map, maps)) << n;
        if (c.first_street) EXPECT_TRUE(inRange(c.first_street, t->sec[20].count)) << n;
    }
    for (int s : {7, 20, 21, 22})
        for (std::uint32_t n = 1; n <= t->sec[s].count; ++n) {
            MDB_mdr_street_type st;
            ASSERT_EQ(MDB_mdr_list_street(t, s, n, &st), MDB_OK) << s << " " << n;
            EXPECT_TRUE(inRange(st.map, maps)) << s << " " << n;
        }
    for (std::uint32_t n = 1; n <= t->sec[11].count; ++n) {
        MDB_mdr_poi_type p;
        ASSERT_EQ(MDB_mdr_get_poi(t, &p, n), MDB_OK) << n;
        EXPECT_TRUE(inRange(p.map, maps)) << n;
        if (p.place & 0x8000) EXPECT_TRUE(inRange(p.place & 0x7FFF, t->sec[5].count)) << n;
    }
    for (int s : {23, 24})
        for (std::uint32_t n = 1; n <= t->sec[s].count; ++n) {
            MDB_mdr_place_rec_type r;
            ASSERT_EQ(s == 23 ? MDB_mdr_get_region_ref(t, &r, n) : MDB_mdr_get_country_ref(t, &r, n), MDB_OK);
            EXPECT_TRUE(inRange(r.map, maps)) << s << " " << n;
        }
    for (int s : {28, 29})
        for (std::uint32_t n = 1; n <= t->sec[s].count; ++n) {
            MDB_mdr_area_entry_type e;
            ASSERT_EQ(s == 28 ? MDB_mdr_get_region_entry(t, &e, n) : MDB_mdr_get_country_entry(t, &e, n), MDB_OK);
            EXPECT_TRUE(inRange(e.ref, t->sec[s - 5].count)) << s << " " << n;
            if (e.first_street) EXPECT_TRUE(inRange(e.first_street, t->sec[s - 7].count)) << s << " " << n;
            if (e.first_city) EXPECT_TRUE(inRange(e.first_city, t->sec[s == 28 ? 27 : 25].count)) << s << " " << n;
        }
    for (int s : {25, 27})
        for (std::uint32_t n = 1; n <= t->sec[s].count; ++n) {
            std::uint32_t v = 0;
            ASSERT_EQ(s == 25 ? MDB_mdr_get_country_city(t, n, &v) : MDB_mdr_get_region_city(t, n, &v), MDB_OK);
            EXPECT_TRUE(inRange(v, t->sec[5].count)) << s << " " << n;
        }
    for (std::uint32_t n = 1; n <= t->sec[26].count; ++n) {
        std::uint32_t v = 0;
        ASSERT_EQ(MDB_mdr_get_country_region(t, n, &v), MDB_OK);
        EXPECT_TRUE(inRange(v, t->sec[28].count)) << n;
    }
    for (std::uint32_t n = 1; n <= t->sec[18].count; ++n) {
        std::uint16_t key = 0;
        std::uint32_t first = 0;
        ASSERT_EQ(MDB_mdr_get_subtype_key(t, n, &key, &first), MDB_OK);
        EXPECT_TRUE(inRange(first, t->sec[19].count + 1)) << n;
        if (n == t->sec[18].count) EXPECT_EQ(key, 0xFFFF);
    }
}

} // namespace

TEST(MdrTrimDifferential, SearchesOverTheKeptMapsOfTheSample)
{
    for (bool latin : {false, true}) {
        SCOPED_TRACE(latin ? "Latin" : "bytes");
        support::SearchIndexContent_t content = support::SampleSearchContent();
        content.perMapBlocks = true;
        if (latin) content.srt = support::BuildSrt({support::LatinSrtSection()});
        auto image = std::make_shared<MemImage_t>();
        image->Put("INDEX.MDR", support::BuildSearchIndex(content));
        if (latin) image->Put("INDEX.SRT", Bytes_t(content.srt.begin(), content.srt.end()));
        MDB_mdr_type source;
        ASSERT_EQ(MDB_mdr_open(&source, "INDEX", latin ? "INDEX" : nullptr, MemImage_t::Location(image)), MDB_OK);
        Labels_t labels;
        for (const auto& c : content.cities) labels.byIdAndLabel[{content.mapIds[c.map - 1], c.label}] = c.name;
        for (const auto& s : content.streets) labels.byIdAndLabel[{content.mapIds[s.map - 1], s.label}] = s.name;
        for (const auto& p : content.pois) labels.byIdAndLabel[{content.mapIds[p.map - 1], p.label}] = p.name;

        for (const std::vector<std::uint32_t>& keep : {std::vector<std::uint32_t>{1}, {2}, {3}, {1, 3}, {2, 3}, {1, 2, 3}}) {
            std::vector<std::uint32_t> ids, keptIds;
            for (std::uint32_t m : keep) ids.push_back(content.mapIds[m - 1]);
            char path[] = "/tmp/mdr-diff-XXXXXX";
            const int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            close(fd);
            {
                mdr::Trimmer_t t(source);
                try {
                    t.Trim(path, ids, nullptr, nullptr);
                } catch (const mdr::Exception_t& e) {
                    FAIL() << "trim: " << e.GetModule() << " line " << e.GetLine() << " " << e.what();
                }
            }
            std::ifstream in(path, std::ios::binary);
            Trimmed_t trimmed;
            trimmed.image->Put("TRIM.MDR", Bytes_t(std::istreambuf_iterator<char>(in), {}));
            std::remove(path);
            if (latin) trimmed.image->Put("TRIM.SRT", Bytes_t(content.srt.begin(), content.srt.end()));
            ASSERT_EQ(MDB_mdr_open(&trimmed.mdr, "TRIM", latin ? "TRIM" : nullptr, MemImage_t::Location(trimmed.image)), MDB_OK);
            CheckStructure(&trimmed.mdr, static_cast<std::uint32_t>(keep.size()));
            trimmed.labels = labels;
            trimmed.labels.idOfNumber = ids;
            MDB_mdr_set_label_source(&trimmed.mdr, LabelOf, &trimmed.labels);
            // Postal codes: their names are not in a trimmed index (the engine reads them from the
            // map's own table there), so the records are compared: the kept ones, in order.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> wantPostal, gotPostal;
            for (std::uint32_t n = 1; n <= source.sec[6].count; ++n) {
                MDB_mdr_postal_type p;
                ASSERT_EQ(MDB_mdr_get_postal_code(&source, &p, n), MDB_OK);
                if (std::find(keep.begin(), keep.end(), p.map) != keep.end()) wantPostal.emplace_back(content.mapIds[p.map - 1], p.id);
            }
            for (std::uint32_t n = 1; n <= trimmed.mdr.sec[6].count; ++n) {
                MDB_mdr_postal_type p;
                ASSERT_EQ(MDB_mdr_get_postal_code(&trimmed.mdr, &p, n), MDB_OK);
                gotPostal.emplace_back(ids.at(p.map - 1), p.id);
            }
            EXPECT_EQ(gotPostal, wantPostal);
            for (const Kind_t kind : {Kind_t::City, Kind_t::Street, Kind_t::Poi}) {
                for (const char* text : {"", "A", "B", "Ma", "Mi", "R", "C", "H", "Q"}) {
                    for (std::uint32_t mode : {std::uint32_t(MDB_MDR_MODE_PREFIX), std::uint32_t(MDB_MDR_MODE_AT)}) {
                        SCOPED_TRACE(std::string("kind ") + std::to_string(int(kind)) + " text '" + text + "' mode " +
                                     std::to_string(mode) + " maps " + std::to_string(keep.size()) + " first " + std::to_string(keep[0]));
                        int s1 = 0, s2 = 0;
                        const auto want = Search(&source, kind, text, mode, keep, content.mapIds, &s1);
                        const auto got = Search(&trimmed.mdr, kind, text, mode, {}, ids, &s2);
                        if (kind == Kind_t::Poi) {
                            EXPECT_EQ(got, want);
                        } else {
                            // A run of equal names reports its first record's map, in the source
                            // also when that map is not searched: the names, and a kept map.
                            std::vector<std::string> g, w;
                            for (const Found_t& f : got) {
                                g.push_back(f.name);
                                EXPECT_NE(std::find(ids.begin(), ids.end(), f.mapId), ids.end()) << f;
                            }
                            for (const Found_t& f : want) w.push_back(f.name);
                            EXPECT_EQ(g, w);
                        }
                        EXPECT_EQ(s2, s1);
                    }
                }
            }
        }
        MDB_mdr_close(&source);
    }
}
