#ifndef TESTS_MDR_MDRTRIMCHECK_H
#define TESTS_MDR_MDRTRIMCHECK_H
// The checks of a trimmed search index against its source: the engine's searches over both,
// the postal-code records, and the trimmed index's structure.

#include "mapengine/queries/MDB_MdrSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace mdrtest {

struct Found_t {
    std::string name;
    std::uint32_t mapId;
    bool operator==(const Found_t& o) const { return name == o.name && mapId == o.mapId; }
};

inline std::ostream& operator<<(std::ostream& os, const Found_t& f) { return os << f.name << "@" << f.mapId; }

enum class Kind_t { City, Street, Poi };

inline std::vector<Found_t> Search(MDB_mdr_type* mdr, Kind_t kind, const std::string& text, std::uint32_t mode,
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


// Records fill their sections, the dropped sections are empty, and every reference of the
// trimmed index points at a record that is there.
inline void CheckStructure(MDB_mdr_type* t, std::uint32_t maps)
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


// Every search of the texts finds over the trimmed index what it finds over the source limited
// to the kept maps (their numbers in the source, and the ids of the source's and the trimmed
// index's maps); postal codes are compared record by record, as their names are not in a
// trimmed index (the engine reads them from the map's own table there).
inline void CompareWithSource(MDB_mdr_type* source, MDB_mdr_type* trimmed, const std::vector<std::uint32_t>& keep,
                              const std::vector<std::uint32_t>& sourceIds, const std::vector<std::uint32_t>& ids,
                              const std::vector<std::string>& texts)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> wantPostal, gotPostal;
    for (std::uint32_t n = 1; n <= source->sec[6].count; ++n) {
        MDB_mdr_postal_type p;
        ASSERT_EQ(MDB_mdr_get_postal_code(source, &p, n), MDB_OK);
        if (std::find(keep.begin(), keep.end(), p.map) != keep.end()) wantPostal.emplace_back(sourceIds.at(p.map - 1), p.id);
    }
    for (std::uint32_t n = 1; n <= trimmed->sec[6].count; ++n) {
        MDB_mdr_postal_type p;
        ASSERT_EQ(MDB_mdr_get_postal_code(trimmed, &p, n), MDB_OK);
        gotPostal.emplace_back(ids.at(p.map - 1), p.id);
    }
    EXPECT_EQ(gotPostal, wantPostal);
    for (const Kind_t kind : {Kind_t::City, Kind_t::Street, Kind_t::Poi}) {
        for (const std::string& text : texts) {
            for (std::uint32_t mode : {std::uint32_t(MDB_MDR_MODE_PREFIX), std::uint32_t(MDB_MDR_MODE_AT)}) {
                SCOPED_TRACE("kind " + std::to_string(int(kind)) + " text '" + text + "' mode " + std::to_string(mode));
                int s1 = 0, s2 = 0;
                const auto want = Search(source, kind, text, mode, keep, sourceIds, &s1);
                const auto got = Search(trimmed, kind, text, mode, {}, ids, &s2);
                EXPECT_EQ(s2, s1);
                if (kind == Kind_t::Poi) {
                    EXPECT_EQ(got, want);
                    continue;
                }
                // A run of equal names reports its first record's map, in the source also when
                // that map is not searched: the names, and a kept map.
                std::vector<std::string> g, w;
                for (const Found_t& f : got) {
                    g.push_back(f.name);
                    EXPECT_NE(std::find(ids.begin(), ids.end(), f.mapId), ids.end()) << f;
                }
                for (const Found_t& f : want) w.push_back(f.name);
                if (kind == Kind_t::Street) {
                    // Without stored names the engine runs streets together whose names are
                    // equal at the first level ("Churerstrasse", "Churer Strasse"), whatever
                    // the records' new-name marks say: one name per such run on both sides.
                    auto collapse = [&](std::vector<std::string>& v) {
                        std::vector<std::string> out;
                        for (const std::string& n : v) {
                            const int len = std::max(MDB_mdr_bytelen(source, n.c_str()),
                                                     out.empty() ? 0 : MDB_mdr_bytelen(source, out.back().c_str())) + 1;
                            if (out.empty() || MDB_mdr_strncmp(source, out.back().c_str(), n.c_str(), len) != 0) out.push_back(n);
                        }
                        v = out;
                    };
                    collapse(g);
                    collapse(w);
                }
                if (g == w) continue;
                // Where the lists part, not the whole lists.
                std::size_t at = 0;
                while (at < g.size() && at < w.size() && g[at] == w[at]) ++at;
                ADD_FAILURE() << "found " << g.size() << " names, want " << w.size() << "; from " << at << ": "
                              << (at < g.size() ? g[at] : "(end)") << " | want " << (at < w.size() ? w[at] : "(end)")
                              << (at + 1 < g.size() ? ", then " + g[at + 1] : "") << (at + 1 < w.size() ? " | " + w[at + 1] : "");
            }
        }
    }
}

// The streets of section 7 (their names read through the label source): a record starts its
// name exactly when its name is not the one of the record before (a street in several maps
// starts it once).
inline void CheckNameStarts(MDB_mdr_type* t)
{
    std::string previous;
    for (std::uint32_t r = 1; r <= t->sec[7].count; ++r) {
        MDB_mdr_street_type s;
        ASSERT_EQ(MDB_mdr_get_street(t, &s, r), MDB_OK) << "street " << r;
        char name[160] = {};
        ASSERT_EQ(MDB_mdr_get_name(t, &s, MDB_MDR_NAME_STREET, name, sizeof name, 0), MDB_OK) << "street " << r;
        EXPECT_EQ(s.trail_flag != 0, r == 1 || previous != name) << "street " << r << " " << name;
        previous = name;
    }
}

} // namespace mdrtest

#endif
