// The Japanese address scheme over tables of real places in code page 932: the places each
// field suggests (checked against Python's own CP932 codec and bisect), the cut of a typed
// reading, and the housing areas below a choice, at their places, up to the result limit.

#include "FND_JapanMap.h"

#include "fnd/FND_JpnAddressSearch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using fnd::JpnLevel_t;
using support::JapanPlace_t;

// The table of a level (prefectures, cities, housing areas).
const std::vector<JapanPlace_t>& Table(JpnLevel_t level)
{
    const support::JapanTables_t& t = support::JapanPlaces();
    return level == JpnLevel_t::Prefecture ? t.prefectures : level == JpnLevel_t::City ? t.cities : t.areas;
}

// The record numbers a search may list: every prefecture, or the parent's children.
std::vector<std::uint32_t> Candidates(JpnLevel_t level, std::uint32_t parent)
{
    std::vector<std::uint32_t> numbers;
    const std::vector<JapanPlace_t>& table = Table(level);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (level == JpnLevel_t::Prefecture || table[i].parent == parent) numbers.push_back(static_cast<std::uint32_t>(i + 1));
    return numbers;
}

struct SearchCase_t {
    JpnLevel_t level;
    std::uint32_t parent;
    const char* key;
};

// What Python lists for each case (record numbers), or nothing when it cannot run.
std::optional<std::vector<std::vector<std::uint32_t>>> PythonLists(const std::vector<SearchCase_t>& cases,
                                                                    const support::TempDir_t& dir)
{
    if (::access("/usr/bin/python3", X_OK) != 0) return std::nullopt;
    const std::string input = dir / "cases.txt";
    {
        std::ofstream out(input);
        for (const SearchCase_t& c : cases) {
            out << (c.level == JpnLevel_t::Prefecture ? "prefix" : "range") << '\t' << c.key;
            for (std::uint32_t n : Candidates(c.level, c.parent)) out << '\t' << Table(c.level)[n - 1].search;
            out << '\n';
        }
    }
    const std::string command = "/usr/bin/python3 " FND_TEST_SOURCE_DIR "/jpn_ranges.py " + input;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::vector<std::vector<std::uint32_t>> lists;
    std::istringstream lines(output);
    std::string line;
    for (std::size_t i = 0; std::getline(lines, line) && i < cases.size(); ++i) {
        const std::vector<std::uint32_t> numbers = Candidates(cases[i].level, cases[i].parent);
        std::istringstream fields(line);
        std::vector<std::uint32_t> list;
        for (std::size_t index = 0; fields >> index;) list.push_back(numbers.at(index));
        lists.push_back(list);
    }
    EXPECT_EQ(lists.size(), cases.size()) << output;
    return lists;
}

class FndJpnAddress : public ::testing::Test {
protected:
    support::TempDir_t dir;
    std::shared_ptr<mpl::Map_t> map = fndtest::OpenJapanMap(dir);
};

// Prefectures whose reading begins with the text; the cities and housing areas of a parent from
// the first whose reading does not sort before the text, or the parent's last alone; none of a
// parent 0 or one past the table. Each with its reading and written name.
TEST_F(FndJpnAddress, SuggestionsFollowPythonsBisectInCp932ByteOrder)
{
    const std::vector<SearchCase_t> cases = {
        {JpnLevel_t::Prefecture, 0, ""},          {JpnLevel_t::Prefecture, 0, "ア"},
        {JpnLevel_t::Prefecture, 0, "アオ"},      {JpnLevel_t::Prefecture, 0, "ギフケン"},
        {JpnLevel_t::Prefecture, 0, "ナ"},        {JpnLevel_t::Prefecture, 0, "アイチケンX"},
        {JpnLevel_t::City, 1, ""},                {JpnLevel_t::City, 1, "ト"},
        {JpnLevel_t::City, 1, "トヨタシ"},        {JpnLevel_t::City, 1, "ナゴヤ"},
        {JpnLevel_t::City, 1, "ン"},              {JpnLevel_t::City, 1, "A"},
        {JpnLevel_t::City, 2, "ヒ"},              {JpnLevel_t::City, 3, "ア"},
        {JpnLevel_t::HousingArea, 3, "サ"},       {JpnLevel_t::HousingArea, 3, "オオスX"},
        {JpnLevel_t::HousingArea, 3, "メイエキ"}, {JpnLevel_t::HousingArea, 3, "ヤ"},
        {JpnLevel_t::HousingArea, 6, ""},
    };
    const auto expected = PythonLists(cases, dir);
    if (!expected) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(expected->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SearchCase_t& c = cases[i];
        const std::vector<fnd::JpnPlace_t> got = fnd::JpnSuggestions(*map, c.level, c.parent, c.key, 50);
        std::vector<std::uint32_t> numbers;
        for (const fnd::JpnPlace_t& p : got) {
            numbers.push_back(p.number);
            const JapanPlace_t& place = Table(c.level).at(p.number - 1);
            EXPECT_EQ(p.value, place.search) << c.key;
            EXPECT_EQ(p.display, place.display) << c.key;
        }
        EXPECT_EQ(numbers, (*expected)[i]) << "level " << int(c.level) << " parent " << c.parent << " key " << c.key;
    }
    for (const auto& [level, parent] : {std::pair{JpnLevel_t::City, 0u}, std::pair{JpnLevel_t::HousingArea, 0u},
                                        std::pair{JpnLevel_t::City, 9u}})
        EXPECT_TRUE(fnd::JpnSuggestions(*map, level, parent, "", 50).empty()) << int(level) << " " << parent;
    // At most the asked number.
    EXPECT_EQ(fnd::JpnSuggestions(*map, JpnLevel_t::HousingArea, 3, "", 2).size(), 2u);
    EXPECT_TRUE(fnd::JpnSuggestions(*map, JpnLevel_t::Prefecture, 0, "", 0).empty());
}

// A typed reading keeps, from the caret on, as much as still finds a place; up to the caret a
// text that finds none beeps and falls back to its longest part that does. Cities and housing
// areas keep every text of a parent that has children, and none without a parent.
TEST_F(FndJpnAddress, TypedReadingIsCutToWhatFindsAPlace)
{
    struct Case_t {
        JpnLevel_t level;
        std::uint32_t parent;
        const char* typed;
        std::size_t caret;
        const char* kept;
        bool beep;
    } const cases[] = {
        {JpnLevel_t::Prefecture, 0, "アイチ", 3, "アイチ", false},
        {JpnLevel_t::Prefecture, 0, "アイX", 3, "アイ", true},
        {JpnLevel_t::Prefecture, 0, "アイオ", 1, "アイ", false},
        {JpnLevel_t::Prefecture, 0, "アオモリケンX", 1, "アオモリケン", false},
        {JpnLevel_t::Prefecture, 0, "ナゴヤ", 3, "", true},
        {JpnLevel_t::Prefecture, 0, "", 0, "", false},
        {JpnLevel_t::Prefecture, 0, "アイ", 9, "アイ", false},
        {JpnLevel_t::City, 1, "ZZZ", 3, "ZZZ", false},
        {JpnLevel_t::City, 0, "ト", 1, "", true},
        {JpnLevel_t::HousingArea, 3, "サカエ", 2, "サカエ", false},
    };
    for (const Case_t& c : cases) {
        bool beep = !c.beep;
        EXPECT_EQ(fnd::JpnRestrictText(*map, c.level, c.parent, c.typed, c.caret, beep), c.kept) << c.typed;
        EXPECT_EQ(beep, c.beep) << c.typed;
    }
}

// Find lists the housing areas below the choice in number order, named by their written names
// after "prefecture, city, ", at their places; the numbers of a full address are taken as they
// are; the enumeration stops at the limit.
TEST_F(FndJpnAddress, HousingAreasBelowTheChoiceUpToTheLimit)
{
    const support::JapanTables_t& t = support::JapanPlaces();
    struct Case_t {
        fnd::JpnAddress_t criteria;
        std::size_t limit;
        std::vector<std::uint32_t> areas;
    } const cases[] = {
        {{0, 0, 0}, 50, {1, 2, 3, 4, 5, 6, 7, 8}}, {{0, 0, 0}, 3, {1, 2, 3}}, {{0, 5, 2}, 50, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{1, 0, 0}, 50, {1, 2, 3, 4, 5}},          {{1, 0, 7}, 2, {1, 2}},    {{1, 3, 0}, 50, {3, 4, 5}},
        {{1, 3, 4}, 50, {4}},                      {{2, 3, 4}, 50, {4}},      {{0, 0, 0}, 0, {}},
    };
    for (const Case_t& c : cases) {
        const std::vector<fnd::FindResult_t> found = fnd::FindJpnAddresses(map, c.criteria, c.limit);
        std::vector<std::uint32_t> areas;
        for (const fnd::FindResult_t& r : found) {
            const auto it = std::find_if(t.areas.begin(), t.areas.end(), [&](const JapanPlace_t& a) { return a.display == r.name; });
            ASSERT_NE(it, t.areas.end()) << r.name;
            const JapanPlace_t& area = *it;
            areas.push_back(static_cast<std::uint32_t>(it - t.areas.begin() + 1));
            EXPECT_EQ(r.searchType, fnd::FindResult_t::JapaneseAddress);
            EXPECT_NEAR(r.GetPosition().GetLatitudeDegrees(), area.lat, 3e-5) << r.name;
            EXPECT_NEAR(r.GetPosition().GetLongitudeDegrees(), area.lon, 3e-5) << r.name;
            // A full address names its prefecture and city as given, else the area's own.
            const bool full = c.criteria.prefecture && c.criteria.city && c.criteria.area;
            const std::uint32_t city = full ? c.criteria.city : area.parent;
            const std::uint32_t prefecture = full ? c.criteria.prefecture : t.cities[city - 1].parent;
            EXPECT_EQ(r.GetDisplayName(), t.prefectures[prefecture - 1].display + ", " + t.cities[city - 1].display + ", " +
                                              area.display);
        }
        EXPECT_EQ(areas, c.areas) << c.criteria.prefecture << "," << c.criteria.city << "," << c.criteria.area;
    }
    EXPECT_TRUE(fnd::HasJpnAddresses(*map));
}

} // namespace
