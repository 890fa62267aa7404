/*
 * Turns typed text into the streets, postal codes, cities and places of a map directory's index,
 * and runs the address and intersection searches built from them. The lookups are stateless and
 * return nothing for empty text. Both searches go through one template that takes the place
 * candidates in turn, collects raw engine hits, orders them and converts them into results; the
 * two differ in the strategy that searches and the function that converts. Progress and cancel
 * polls reach the caller's control through a callback installed on the directory's engine while
 * the template runs.
 */
#include "fnd/FND_NameSearch.h"

#include "glo/GLO_Exception.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace fnd {

namespace {

// What the engine's callback gets as its user pointer. RunNameSearch keeps it on its stack and
// advances candidate between searches, so a percent that covers one candidate can be placed within
// the whole run.
struct ProgressState_t {
    NameSearchControl_t* control = nullptr;
    std::uint32_t candidate = 0, count = 0;
};

// The cancel is polled on every report, whatever its kind, while only kind 1 moves the bar.
// Returning 0 tells the engine to stop; RunNameSearch then asks the control again, so Cancelled()
// must go on answering true once it has.
std::uint8_t OnNameSearchProgress(int kind, int percent, void* user)
{
    glo::Assert(user != nullptr, __FILE__, __LINE__);
    auto* state = static_cast<ProgressState_t*>(user);
    if (state->control->Cancelled()) return 0;
    if (kind == 1) state->control->SetPos(CandidateProgress(state->candidate, state->count, percent));
    return 1;
}

// Search appends a candidate's raw hits and Convert makes a result from one hit and its map. Hit
// must have hit.score, where lower comes first, and map.
template <class Hit, class Search, class Convert>
void RunNameSearch(NameSearchWork_t& work, NameSearchControl_t& control, Search search, Convert convert)
{
    glo::Assert(work.directory != nullptr, __FILE__, __LINE__);
    mpl::MapDirectory_t& directory = *work.directory;
    ProgressState_t progress{&control, 0, static_cast<std::uint32_t>(work.candidates.Size())};
    // Declared after progress on purpose: locals are destroyed in reverse order, so the callback
    // is gone before the state it points to, also when a cancel throws.
    const SmartMdrProgressCallback_t installed(directory, &OnNameSearchProgress, &progress);
    const CancelCheck_t cancelled = [&control] { return control.Cancelled(); };
    std::vector<Hit> hits;
    for (const mpl::CscFilterInfo_t& candidate : work.candidates) {
        // The limit is tested between candidates, so later ones may not be searched at all, and
        // the last one searched may leave more hits than the limit. The loop over the hits drops
        // the excess after the sort.
        if (hits.size() >= work.limit) break;
        CheckCancel(cancelled, __FILE__, __LINE__);
        search(candidate, hits, cancelled);
        ++progress.candidate;
    }
    // A cancel that only the engine saw (it then ends its search with nothing) ends the run too.
    CheckCancel(cancelled, __FILE__, __LINE__);
    // The hits of a single candidate keep the order in which the search gave them. Those of
    // several are merely joined end to end, so they need sorting before the limit cuts them.
    if (work.candidates.Size() > 1)
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.hit.score < b.hit.score; });
    HitMaps_t maps(directory);
    for (const Hit& hit : hits) {
        if (work.results.size() >= work.limit) break;
        CheckCancel(cancelled, __FILE__, __LINE__);
        work.results.push_back(convert(hit, maps.Get(hit.map)));
    }
}

} // namespace

// Works in units of one percent of one candidate. Candidate 1 of 8 at 0 percent is at 100 of 800,
// which is 12.5 and gives 13. The clamp keeps an odd percent within 0 to 100, and a count of 0
// gives 0 instead of a division by zero.
std::int32_t CandidateProgress(std::uint32_t candidate, std::uint32_t count, std::int32_t percent)
{
    const double total = 100.0 * count;
    if (total <= 0) return 0;
    const double position = std::min(total, std::max(0.0, percent + 100.0 * candidate));
    return static_cast<std::int32_t>(std::lround(position * 100.0 / total));
}

SmartMdrProgressCallback_t::SmartMdrProgressCallback_t(mpl::MapDirectory_t& directory, MDB_mdr_progress_fn callback,
                                                       void* user)
    : directory_(directory)
{
    MDB_mdr_set_progress(directory_.Engine(), callback, user);
}

// Leaves the engine with no callback rather than the one it had before, so two of these must not
// overlap on one directory.
SmartMdrProgressCallback_t::~SmartMdrProgressCallback_t()
{
    MDB_mdr_set_progress(directory_.Engine(), nullptr, nullptr);
}

std::vector<std::string> StreetNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0) return names;
    mpl::StreetCriteria_t criteria;
    criteria.name = text;
    for (const mpl::FoundStreet_t& street : directory.SearchStreets(criteria)) {
        if (street.name.empty()) continue;  // a record without a name suggests nothing
        // Comparing with the last name alone is enough for equal names that follow one another in
        // the index's order.
        if (!names.empty() && names.back() == street.name) continue;
        names.push_back(street.name);
        if (names.size() >= max) break;
    }
    return names;
}

// Keeps two fallbacks while it looks for a byte-for-byte match: the first street equal under
// SameName, then the first street of all. An equal under SameName does not end the loop, since the
// exact spelling may still follow.
std::optional<mpl::FoundStreet_t> FindStreet(mpl::MapDirectory_t& directory, const std::string& name)
{
    std::optional<mpl::FoundStreet_t> first, same;
    if (name.empty()) return first;
    mpl::StreetCriteria_t criteria;
    criteria.name = name;
    std::size_t steps = 0;
    for (const mpl::FoundStreet_t& street : directory.SearchStreets(criteria)) {
        if (street.name == name) return street;
        if (!first) first = street;
        if (!same && directory.SameName(street.name, name)) same = street;
        // The names that begin with a long name are few; a short text stops at some point.
        if (++steps > 20000) break;
    }
    return same ? same : first;
}

StreetChoice_t ChooseStreet(mpl::MapDirectory_t& directory, const std::string& text)
{
    StreetChoice_t choice;
    if (text.empty()) return choice;
    std::optional<mpl::FoundStreet_t> first = FindStreet(directory, text);
    if (!first) return choice;
    if (first->name == text || directory.SameName(first->name, text)) {
        choice.street = std::move(first);
        return choice;
    }
    // Two names are enough to show that the text is ambiguous. If "Ma" begins both "Main St" and
    // "Maple Ave", both come back without a street; if it begins "Main St" alone, that street is
    // taken and names is emptied.
    choice.names = StreetNames(directory, text, 2);
    if (choice.names.size() <= 1) {
        choice.street = std::move(first);
        choice.names.clear();
    }
    return choice;
}

std::vector<std::string> PostalCodeNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0) return names;
    for (mpl::FoundPostalCode_t& code : directory.SearchPostalCodeNames(text, max)) names.push_back(std::move(code.name));
    return names;
}

// Looks at no more than the first 16 codes that begin with the text. An empty optional stands for
// no match, so a record number of 0 stays a valid answer.
std::optional<std::int32_t> FindPostalCode(mpl::MapDirectory_t& directory, const std::string& code)
{
    if (code.empty()) return std::nullopt;
    // The codes that begin with the text come in the index's order: the one equal to it first.
    for (const mpl::FoundPostalCode_t& found : directory.SearchPostalCodeNames(code, 16))
        if (directory.SameName(found.name, code)) return static_cast<std::int32_t>(found.record);
    return std::nullopt;
}

std::vector<std::string> CityNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0) return names;
    mpl::CityCriteria_t criteria;
    criteria.name = text;
    for (const mpl::FoundCity_t& city : directory.SearchCities(criteria)) {
        // Checked against the whole list, not just the last name, so equal names that lie apart in
        // the search order still appear once.
        if (city.name.empty() || std::find(names.begin(), names.end(), city.name) != names.end()) continue;
        names.push_back(city.name);
        if (names.size() >= max) break;
    }
    return names;
}

std::vector<std::string> PlaceNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max, bool states)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0) return names;
    const mpl::CountryCriteria_t criteria{text, 16, 0};
    const std::vector<mpl::FoundCountry_t> found = states ? directory.SearchStates(criteria) : directory.SearchCountries(criteria);
    // Text and names are compared in the directory's code page because the prefix is cut by byte
    // count. In UTF-8 an accented letter takes two bytes or more, so cutting at the length of a
    // typed "E" could split it. The names returned stay as the index search gave them.
    const std::string typed = pal::FromUtf8(directory.GetCodePage(), text);
    for (const mpl::FoundCountry_t& f : found) {
        const std::string name = pal::FromUtf8(directory.GetCodePage(), f.name);
        // The list goes on past the names that begin with the text.
        if (!mpl::LabelEqual(directory.GetSortTable(), name.substr(0, typed.size()), typed)) break;
        if (std::find(names.begin(), names.end(), f.name) == names.end()) names.push_back(f.name);
        if (names.size() >= max) break;
    }
    return names;
}

// Tries the longest part first and shortens it by one character at a time, so hasEntries may be
// called up to 150 times. Empty text returns empty without a call.
std::string RestrictText(const std::string& text, const std::function<bool(const std::string&)>& hasEntries)
{
    // Character boundaries of the text, at most 150 characters.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size() && ends.size() < 150;) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        // Each entry is the byte offset just past a character: "Aé" is three bytes and gives 1 and
        // 3, so no part ends inside a character.
        ends.push_back(at);
    }
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::string part = text.substr(0, *it);
        if (hasEntries(part)) return part;
    }
    return std::string();
}

std::uint32_t SpellFindLimit(std::int64_t typed)
{
    // Clamped while still 64 bits wide: 4294967297 gives 5000, where narrowing first would wrap it
    // to 1.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(typed, 1, 5000));
}

mpl::MapNumberSet_t InstalledMapNumbers(mpl::MapDirectory_t& directory)
{
    mpl::MapNumberSet_t installed;
    // Map numbers count from 1 to MapCount() inclusive. A number whose id cannot be read or is 0
    // is left out without an error.
    for (std::uint32_t n = 1; n <= directory.MapCount(); ++n) {
        std::uint32_t id = 0;
        if (MDB_mdr_get_map_id(directory.Engine(), n, &id) == MDB_OK && id != 0 && directory.IsMapInstalled(id))
            installed.insert(n);
    }
    return installed;
}

bool IsTypedHouseNumber(const std::string& typed, std::int32_t found)
{
    std::size_t begin = typed.find_first_not_of(" \t");
    const std::size_t end = typed.find_last_not_of(" \t");
    if (begin == std::string::npos || found <= 0) return false;
    while (begin < end && typed[begin] == '0') ++begin;
    // The digits are compared as text, so a very long number cannot overflow. " 007 " becomes "7"
    // and matches 7, "12A" matches nothing, and "000" keeps its last zero, which equals no
    // positive number.
    const std::string digits = typed.substr(begin, end + 1 - begin);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return digits == std::to_string(found);
}

void RunAddressSearch(NameSearchWork_t& work, NameSearchControl_t& control)
{
    glo::Assert(work.addressStrategy != nullptr, __FILE__, __LINE__);
    const AddressStrategy_t& strategy = *work.addressStrategy;
    const std::uint32_t product = work.directory->GetProductCode();
    RunNameSearch<MDB_mdr_ainfo_type>(
        work, control,
        [&](const mpl::CscFilterInfo_t& candidate, std::vector<MDB_mdr_ainfo_type>& hits, const CancelCheck_t& cancelled) {
            const mpl::AddressCriteria_t criteria = strategy.BuildCriteria(work.houseNumber, work.first, candidate, work.postal);
            strategy.RunSearch(*work.directory, work.directory->SearchAddresses(criteria), hits, cancelled);
        },
        [product, &work](const MDB_mdr_ainfo_type& hit, std::shared_ptr<mpl::Map_t> map) {
            // Set during conversion, so a matching hit cut off by the limit does not count. The
            // flag is only ever raised here; the caller must hand in work with it false.
            if (IsTypedHouseNumber(work.houseNumber, hit.hit.nearest)) work.numberFound = true;
            return MakeAddressResult(hit, product, std::move(map));
        });
}

// Takes the same path as the address search, but with both streets of the work and no house
// number, so numberFound is left untouched.
void RunIntersectionSearch(NameSearchWork_t& work, NameSearchControl_t& control)
{
    glo::Assert(work.intersectionStrategy != nullptr, __FILE__, __LINE__);
    const IntersectionStrategy_t& strategy = *work.intersectionStrategy;
    const std::uint32_t product = work.directory->GetProductCode();
    RunNameSearch<MDB_mdr_iinfo_type>(
        work, control,
        [&](const mpl::CscFilterInfo_t& candidate, std::vector<MDB_mdr_iinfo_type>& hits, const CancelCheck_t& cancelled) {
            const mpl::IntersectionCriteria_t criteria = strategy.BuildCriteria(work.first, work.second, candidate, work.postal);
            strategy.RunSearch(*work.directory, work.directory->SearchIntersections(criteria), hits, cancelled);
        },
        [product](const MDB_mdr_iinfo_type& hit, std::shared_ptr<mpl::Map_t> map) {
            return MakeIntersectionResult(hit, product, std::move(map));
        });
}

} // namespace fnd
