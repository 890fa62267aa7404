// The find layer over a product's search index, beside SQLite's FTS5 prefix queries over the
// same names in memory: the street suggestions of every keystroke (the list of at most 5 names
// that begin with the text, the text cut back when none does) for every street name of the
// Liechtenstein product velmor-mapgen makes (Map data (c) OpenStreetMap contributors, ODbL) and
// of a generated index of 50,000 streets; the address search end to end (place filter,
// strategy, the search worker's body, conversion into find results) for house numbers of the
// extract; 2,000 results ordered by name with the results list's comparer. Also: the
// intersection search end to end for streets that meet Landstrasse; the spell-and-find list (up
// to 100 names) at every keystroke; the postal-code suggestions at every keystroke of every code,
// beside the city suggestions of every city; the results list filled with 2,000 results (rows,
// distances and bearings, widths), offscreen.
// Xapian's prefix search over the same names is the second peer when it is installed.
// Prints percentiles against the goals: a keystroke under 10 ms at the 99th percentile and no
// slower than FTS5; an address search under 30 ms median and 100 ms at the 99th; 2,000 rows
// sorted under 30 ms; each keystroke's work (suggestions, spell-and-find list, postal codes)
// under 10 ms at the 99th percentile; postal-code suggestions no slower than the cities'; the
// intersection search as the address search; the 2,000-row fill under 100 ms.

// Xapian's headers come before Qt's (its "slots" names clash with Qt's keywords).
#ifdef VELMOR_BENCH_XAPIAN
#include <xapian.h>
#endif

#include "fnd/FND_NameSearch.h"
#include "fnd/FND_ResultComparison.h"
#include "fnd/dlg/FND_FindDialogBase.h"

#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <QApplication>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

double Ms(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size())))];
}

void Report(const char* what, const std::vector<double>& t, double goalMs, double p)
{
    const double at = Percentile(t, p);
    std::printf("  %-44s n=%6zu  median %7.3f ms  p99 %7.3f ms  goal p%.0f < %.0f ms: %s\n", what, t.size(), Percentile(t, 50),
                Percentile(t, 99), p, goalMs, at < goalMs ? "met" : "NOT MET");
}

// The first n characters of a UTF-8 text.
std::string Leading(const std::string& utf8, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < utf8.size(); ++k) {
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
    }
    return utf8.substr(0, at);
}

// FTS5 in memory over the names: the first words of a name, the last one as a prefix.
class Fts5_t {
public:
    explicit Fts5_t(const std::vector<std::string>& names)
    {
        sqlite3_open(":memory:", &db_);
        sqlite3_exec(db_, "CREATE VIRTUAL TABLE n USING fts5(name, tokenize='unicode61 remove_diacritics 2', prefix='1 2 3')",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO n(name) VALUES (?)", -1, &insert, nullptr);
        for (const std::string& name : names) {
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "SELECT name FROM n WHERE n MATCH ? ORDER BY name LIMIT 5", -1, &query_, nullptr);
    }
    ~Fts5_t()
    {
        sqlite3_finalize(query_);
        sqlite3_close(db_);
    }
    std::size_t Suggest(const std::string& text)
    {
        // The typed words as one phrase at the name's start, the last word a prefix (quotes doubled).
        std::string phrase;
        for (char c : text) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        const std::string match = "name : ^ \"" + phrase + "\" *";
        sqlite3_bind_text(query_, 1, match.c_str(), -1, SQLITE_TRANSIENT);
        std::size_t rows = 0;
        while (sqlite3_step(query_) == SQLITE_ROW) ++rows;
        sqlite3_reset(query_);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* query_ = nullptr;
};

#ifdef VELMOR_BENCH_XAPIAN
// Xapian in memory over the same names: each name a document with one term, its whole text in
// lower case behind a prefix, so that a wildcard over that term gives the names that begin
// with the typed text; the first 5 terms in the term order (the names in byte order).
class Xapian_t {
public:
    explicit Xapian_t(const std::vector<std::string>& names) : db_(std::string(), Xapian::DB_BACKEND_INMEMORY)
    {
        for (const std::string& name : names) {
            Xapian::Document document;
            document.set_data(name);
            document.add_term(Term(name));
            db_.add_document(document);
        }
        db_.commit();
    }
    std::size_t Suggest(const std::string& text)
    {
        Xapian::Enquire enquire(db_);
        enquire.set_query(Xapian::Query(Xapian::Query::OP_WILDCARD, Term(text), 5, Xapian::Query::WILDCARD_LIMIT_FIRST));
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        enquire.set_weighting_scheme(Xapian::BoolWeight());
        const Xapian::MSet found = enquire.get_mset(0, 5);
        std::size_t rows = 0;
        for (Xapian::MSetIterator i = found.begin(); i != found.end(); ++i) rows += i.get_document().get_data().empty() ? 0 : 1;
        return rows;
    }

private:
    static std::string Term(const std::string& text)
    {
        std::string term = "XN";
        for (char c : text) term += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return term.substr(0, 240);  // Xapian's term length limit
    }
    Xapian::WritableDatabase db_;
};
#endif

// Every keystroke of every name (up to limit names), both ways.
void Keystrokes(const char* title, mpl::MapDirectory_t& directory, std::vector<std::string> names, std::size_t limit)
{
    std::printf("%s: %zu street names\n", title, names.size());
    Fts5_t fts(names);
    std::mt19937 rng(42);
    std::shuffle(names.begin(), names.end(), rng);
    if (names.size() > limit) names.resize(limit);
    std::vector<double> ours, peer, xapian;
#ifdef VELMOR_BENCH_XAPIAN
    Xapian_t xp(names);
#endif
    std::size_t empty = 0;
    for (const std::string& name : names) {
        const std::size_t length = pal::CharCount(65001, name);
        for (std::size_t n = 1; n <= length; ++n) {
            const std::string typed = Leading(name, n);
            auto a = Clock_t::now();
            std::vector<std::string> list = fnd::StreetNames(directory, typed, 5);
            if (list.empty()) {
                const std::string kept = fnd::RestrictText(typed, [&](const std::string& p) {
                    return !fnd::StreetNames(directory, p, 1).empty();
                });
                list = fnd::StreetNames(directory, kept, 5);
                ++empty;
            }
            auto b = Clock_t::now();
            ours.push_back(Ms(a, b));
            a = Clock_t::now();
            fts.Suggest(typed);
            b = Clock_t::now();
            peer.push_back(Ms(a, b));
#ifdef VELMOR_BENCH_XAPIAN
            a = Clock_t::now();
            xp.Suggest(typed);
            b = Clock_t::now();
            xapian.push_back(Ms(a, b));
#endif
        }
    }
    Report("keystroke: suggestion list (find layer)", ours, 10, 99);
    Report("keystroke: FTS5 prefix query, in memory", peer, 10, 99);
    if (xapian.empty()) std::printf("  Xapian: not built (libxapian-dev missing)\n");
    else {
        Report("keystroke: Xapian 1.4 prefix query, in memory", xapian, 10, 99);
        std::printf("  ratio find layer / Xapian: median %.2f, p99 %.2f\n", Percentile(ours, 50) / std::max(1e-9, Percentile(xapian, 50)),
                    Percentile(ours, 99) / std::max(1e-9, Percentile(xapian, 99)));
    }
    std::printf("  ratio find layer / FTS5: median %.2f, p99 %.2f (goal: no slower than FTS5: %s); %zu keystrokes cut back\n",
                Percentile(ours, 50) / std::max(1e-9, Percentile(peer, 50)),
                Percentile(ours, 99) / std::max(1e-9, Percentile(peer, 99)),
                Percentile(ours, 99) <= Percentile(peer, 99) ? "met" : "NOT MET", empty);
}

struct NoCancel_t : fnd::NameSearchControl_t {
    bool Cancelled() override { return false; }
    void SetPos(std::int32_t) override {}
};

// A name search over every installed map of the product, as the dialogs start one with no place
// given.
fnd::NameSearchWork_t WholeProductWork(mpl::MapDirectory_t& directory)
{
    fnd::NameSearchWork_t work;
    work.directory = &directory;
    work.candidates = mpl::MakeCscFilter(directory, "", "", "", "");
    if (!work.candidates.IsFound()) work.candidates.SelectAll(directory);
    work.candidates.Restrict(fnd::InstalledMapNumbers(directory));
    return work;
}

std::vector<fnd::FindResult_t> Addresses(mpl::MapDirectory_t& directory, const std::vector<std::pair<std::string, std::string>>& houses)
{
    std::vector<double> times, withHits, sorts;
    std::vector<fnd::FindResult_t> all;
    NoCancel_t control;
    for (const auto& [street, number] : houses) {
        const auto a = Clock_t::now();
        fnd::NameSearchWork_t work = WholeProductWork(directory);
        const std::optional<mpl::FoundStreet_t> found = fnd::FindStreet(directory, street);
        if (!found) continue;
        work.first = *found;
        work.houseNumber = number;
        work.addressStrategy = fnd::MakeAddressStrategy(work.candidates.Kind(), "", "");
        fnd::RunAddressSearch(work, control);
        times.push_back(Ms(a, Clock_t::now()));
        if (!work.results.empty()) withHits.push_back(times.back());
        all.insert(all.end(), work.results.begin(), work.results.end());
    }
    Report("address search end to end", times, 30, 50);
    Report("address search end to end (p99 goal)", times, 100, 99);
    Report("  of them the searches that found numbers", withHits, 30, 50);
    if (all.empty()) return {};
    // 2,000 rows: the results found, repeated, ordered by name as the list does.
    std::vector<fnd::FindResult_t> rows;
    while (rows.size() < 2000) rows.push_back(all[rows.size() % all.size()]);
    fnd::ResultComparison_t& compare = fnd::ResultComparison_t::Instance();
    compare.SetDirectory(directory);
    for (int round = 0; round < 20; ++round) {
        std::vector<fnd::FindResult_t> copy = rows;
        std::shuffle(copy.begin(), copy.end(), std::mt19937(static_cast<unsigned>(round)));
        const auto a = Clock_t::now();
        // What the results list does: each row's key made once, then sorted by the comparer.
        std::vector<std::string> keys;
        keys.reserve(copy.size());
        for (const fnd::FindResult_t& r : copy) keys.push_back(compare.NameKey(r.GetDisplayName()));
        std::sort(keys.begin(), keys.end(),
                  [&compare](const std::string& x, const std::string& y) { return compare.CompareNameKeys(x, y) < 0; });
        sorts.push_back(Ms(a, Clock_t::now()));
    }
    Report("2,000 results ordered by name", sorts, 30, 99);
    return rows;
}

// Every keystroke of a list of names through a suggestion function.
std::vector<double> TimeKeystrokes(const std::vector<std::string>& names,
                                   const std::function<std::vector<std::string>(const std::string&)>& suggest)
{
    std::vector<double> times;
    for (const std::string& name : names) {
        const std::size_t length = pal::CharCount(65001, name);
        for (std::size_t n = 1; n <= length; ++n) {
            const std::string typed = Leading(name, n);
            const auto a = Clock_t::now();
            const std::vector<std::string> list = suggest(typed);
            times.push_back(Ms(a, Clock_t::now()));
            if (list.empty()) break;
        }
    }
    return times;
}

// The spell-and-find list (at most 100 names, the dialog's default) at every keystroke.
void SpellAndFind(mpl::MapDirectory_t& directory, const std::vector<std::string>& streets)
{
    const std::uint32_t limit = fnd::SpellFindLimit(100);
    const std::vector<double> t =
        TimeKeystrokes(streets, [&](const std::string& text) { return fnd::StreetNames(directory, text, limit); });
    Report("keystroke: spell-and-find list (100 names)", t, 10, 99);
}

// The postal codes' suggestions at every keystroke of every code, beside the cities'.
void PostalAndCity(mpl::MapDirectory_t& directory)
{
    std::vector<std::string> codes, cities;
    for (mpl::FoundPostalCode_t& c : directory.SearchPostalCodeNames("", 100000)) codes.push_back(std::move(c.name));
    for (const mpl::FoundCity_t& c : directory.SearchCities(mpl::CityCriteria_t{"", {}, 0}))
        if (!c.name.empty() && std::find(cities.begin(), cities.end(), c.name) == cities.end()) cities.push_back(c.name);
    std::printf("  %zu postal codes, %zu cities\n", codes.size(), cities.size());
    std::vector<double> postal, city;
    for (int round = 0; round < 20; ++round) {
        const std::vector<double> p =
            TimeKeystrokes(codes, [&](const std::string& text) { return fnd::PostalCodeNames(directory, text, 5); });
        const std::vector<double> c =
            TimeKeystrokes(cities, [&](const std::string& text) { return fnd::CityNames(directory, text, 5); });
        postal.insert(postal.end(), p.begin(), p.end());
        city.insert(city.end(), c.begin(), c.end());
    }
    Report("keystroke: postal-code suggestions", postal, 10, 99);
    Report("keystroke: city suggestions", city, 10, 99);
    const double ratio = Percentile(postal, 50) / std::max(1e-9, Percentile(city, 50));
    std::printf("  ratio postal / city: median %.2f, p99 %.2f (goal: postal search as fast as city search: %s)\n", ratio,
                Percentile(postal, 99) / std::max(1e-9, Percentile(city, 99)), ratio <= 1.1 ? "met" : "NOT MET");
    // The exact lookup Find makes of a typed code, beside the city filter's.
    std::vector<double> find;
    for (int round = 0; round < 20; ++round)
        for (const std::string& code : codes) {
            const auto a = Clock_t::now();
            (void)fnd::FindPostalCode(directory, code);
            find.push_back(Ms(a, Clock_t::now()));
        }
    Report("postal code looked up for Find", find, 10, 99);
}

// The intersection search end to end (place filter, strategy, worker body, conversion) for the
// streets that meet the given one.
void Intersections(mpl::MapDirectory_t& directory, const std::string& street, const std::vector<std::string>& others)
{
    std::vector<double> times;
    std::size_t found = 0;
    NoCancel_t control;
    const std::optional<mpl::FoundStreet_t> first = fnd::FindStreet(directory, street);
    if (!first) return;
    for (const std::string& other : others) {
        const auto a = Clock_t::now();
        fnd::NameSearchWork_t work = WholeProductWork(directory);
        const std::optional<mpl::FoundStreet_t> second = fnd::FindStreet(directory, other);
        if (!second) continue;
        work.first = *first;
        work.second = *second;
        work.intersectionStrategy = fnd::MakeIntersectionStrategy(work.candidates.Kind(), "", "");
        fnd::RunIntersectionSearch(work, control);
        times.push_back(Ms(a, Clock_t::now()));
        if (!work.results.empty()) ++found;
    }
    Report("intersection search end to end", times, 30, 50);
    Report("intersection search end to end (p99 goal)", times, 100, 99);
    std::printf("  %zu of %zu streets meet %s\n", found, times.size(), street.c_str());
}

// A view for the list: distances from Vaduz, no pictures.
struct BenchView_t : fnd::FindMapView_t {
    std::optional<geo::Position_t> Reference() const override { return geo::Position_t(562400000, 113600000); }
    void Remember() override {}
    void Restore() override {}
    void Show(fnd::FindResult_t&) override {}
};

// The results list filled with 2,000 results as the dialogs fill it.
void FillList(const std::vector<fnd::FindResult_t>& rows)
{
    BenchView_t view;
    QTreeWidget widget;
    fnd::SetUpResultsList(&widget);
    fnd::ResultsList_t list(&widget, view);
    std::vector<double> fills;
    for (int round = 0; round < 20; ++round) {
        const auto a = Clock_t::now();
        list.Fill(rows);
        fills.push_back(Ms(a, Clock_t::now()));
    }
    Report("2,000 results filled into the list", fills, 100, 99);
}

// A generated index of 50,000 street names in 16 maps.
std::vector<std::string> GeneratedIndex(const std::string& image)
{
    std::mt19937 rng(7);
    const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "sch", "an", "ber", "gi", "wa", "ld", "en", "dorf", "st", "ho"};
    const char* kinds[] = {"strasse", "weg", "gasse", "platz", " Street", " Road", "allee"};
    support::SearchIndexContent_t c;
    for (std::uint32_t m = 1; m <= 16; ++m) c.mapIds.push_back(1000 + m);
    std::set<std::string> names;
    while (names.size() < 50000) {
        std::string w;
        const int parts = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < parts; ++i) w += syll[rng() % 16];
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
        names.insert(w + kinds[rng() % 7]);
    }
    std::uint32_t m = 0;
    for (const std::string& n : names) c.streets.push_back({n, 1 + (m++ % 16), -1, 0, 0});
    c.srt = support::BuildSrt({support::LatinSrtSection()});
    const support::Bytes_t mdr = support::BuildSearchIndex(c);
    support::WriteImage(image, {{"GEN.MDR", std::string(mdr.begin(), mdr.end())}, {"GEN.SRT", c.srt}});
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The results list is a widget: offscreen, no display needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    support::TempDir_t scratch;
    {
        const auto a = Clock_t::now();
        const std::vector<std::string> names = GeneratedIndex(scratch / "gen.img");
        std::printf("generated index of %zu streets made in %.0f ms\n", names.size(), Ms(a, Clock_t::now()));
        mpl::MapDirectory_t directory(mpl::ImageLocation_t(scratch / "gen.img", true, "", nullptr), "GEN");
        Keystrokes("generated index", directory, names, 2000);
    }
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) {
        std::printf("Liechtenstein: skipped, the extract is not in ../shared/data/osm\n");
        return 0;
    }
    const std::string folder = scratch / "product";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' '" + pbf + "' '" + folder + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::printf("Liechtenstein: velmor-mapgen failed\n");
        return 1;
    }
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    std::uint32_t code = 0;
    for (const auto& [c, product] : tdb::ProductDir_t::Instance())
        if (c != 0) code = c;
    mpl::MapDirectory_t* directory = mpl::OpenMapDirectoryForProduct(code);
    if (!directory) return 1;
    std::vector<std::string> streets;
    std::string last;
    for (const mpl::FoundStreet_t& s : directory->SearchStreets(mpl::StreetCriteria_t{"", {}, 0})) {
        if (!s.name.empty() && s.name != last) streets.push_back(s.name);
        last = s.name;
    }
    Keystrokes("Liechtenstein (Map data (c) OpenStreetMap contributors, ODbL)", *directory, streets, 100000);
    // House numbers 1 to 40 of a sample of streets, as a user types them.
    std::vector<std::pair<std::string, std::string>> houses;
    for (std::size_t i = 0; i < streets.size(); i += 7)
        for (int n = 1; n <= 40; n += 13) houses.emplace_back(streets[i], std::to_string(n));
    const std::vector<fnd::FindResult_t> rows = Addresses(*directory, houses);
    SpellAndFind(*directory, streets);
    PostalAndCity(*directory);
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < streets.size(); i += 3) sample.push_back(streets[i]);
    Intersections(*directory, "Landstrasse", sample);
    if (!rows.empty()) FillList(rows);
    mpl::CloseMapDirectory();
    return 0;
}
