#ifndef FND_NAMESEARCH_H
#define FND_NAMESEARCH_H
// FND_NameSearch.h - the address and intersection searches of the find-by-name dialog as a
// worker runs them: each place candidate in turn with the strategy until the hits reach the
// limit, the hits in the engine's match order when several candidates were searched, then
// converted into find results up to the limit. The engine's progress reports and cancel polls
// go through the control; a cancel ends the run with glo::Terminate_t.

#include "fnd/FND_FindResult.h"
#include "fnd/FND_Strategy.h"
#include "mpl/MPL_MapDirectory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

class NameSearchControl_t {
public:
    virtual ~NameSearchControl_t() = default;
    virtual bool Cancelled() = 0;
    // The whole search's progress, 0 to 100.
    virtual void SetPos(std::int32_t percent) = 0;
};

// Everything a worker reads and the results it writes: the caller shares it with the worker,
// so a worker that outlives its dialog touches nothing the dialog has released.
struct NameSearchWork_t {
    mpl::MapDirectory_t* directory = nullptr;  // open for the whole run; nothing else uses it meanwhile
    mpl::CscFilter_t candidates;
    std::string houseNumber;                   // addresses
    mpl::FoundStreet_t first, second;          // the street (addresses), the two streets (intersections)
    std::int32_t postal = -1;
    std::shared_ptr<const AddressStrategy_t> addressStrategy;
    std::shared_ptr<const IntersectionStrategy_t> intersectionStrategy;
    std::uint16_t limit = 50;
    std::vector<FindResult_t> results;
    // Addresses: whether a result has the typed house number itself (the engine gives the
    // nearest numbers of the street when it has not).
    bool numberFound = false;
};

// Whether a house number the engine found is the one typed (blanks around it and leading
// zeros aside); a typed text that is no number is never found.
bool IsTypedHouseNumber(const std::string& typed, std::int32_t found);

// The street names of the index that begin with the text (in the index's order, each name
// once), at most max of them: what the street edits suggest while the user types.
std::vector<std::string> StreetNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max);
// The street of exactly that name (the index's sort order, case and accents aside), else the
// first whose name begins with it; none when no name does.
std::optional<mpl::FoundStreet_t> FindStreet(mpl::MapDirectory_t& directory, const std::string& name);
// The street a typed text names for a search: the street of exactly that name, else the one
// street whose name begins with it; none with several (names holds two of them: the user must
// choose) or none (names empty).
struct StreetChoice_t {
    std::optional<mpl::FoundStreet_t> street;
    std::vector<std::string> names;
};
StreetChoice_t ChooseStreet(mpl::MapDirectory_t& directory, const std::string& text);

// The postal codes of the index that begin with the text, each once, in the index's order, at
// most max: what the postal-code edit suggests.
std::vector<std::string> PostalCodeNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max);
// The postal code of exactly that text (the index's sort order, case aside): its record, which
// the address and intersection searches take; none when the index has no such code.
std::optional<std::int32_t> FindPostalCode(mpl::MapDirectory_t& directory, const std::string& code);
// The city names that begin with the text, each once, at most max.
std::vector<std::string> CityNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max);

// The country (or, states, state) names and alternate names of the index that begin with the
// text, each once, in name order, at most max.
std::vector<std::string> PlaceNames(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max, bool states);

// The longest leading part of a typed text (whole UTF-8 characters, at most 150 of them) that
// some entry begins with, as hasEntries tells; the text itself when entries begin with it.
std::string RestrictText(const std::string& text, const std::function<bool(const std::string&)>& hasEntries);

// The most names the spell-and-find list shows, as the user typed it: 1 to 5000.
std::uint32_t SpellFindLimit(std::int64_t typed);

// The map numbers of the directory whose maps are installed (a partly installed product lacks
// some): the searches keep to them.
mpl::MapNumberSet_t InstalledMapNumbers(mpl::MapDirectory_t& directory);

void RunAddressSearch(NameSearchWork_t& work, NameSearchControl_t& control);
void RunIntersectionSearch(NameSearchWork_t& work, NameSearchControl_t& control);

// The bar of candidate n (from 0) of count at the engine's percent: the whole run from 0 to
// 100, each candidate an equal share, rounded half away from zero.
std::int32_t CandidateProgress(std::uint32_t candidate, std::uint32_t count, std::int32_t percent);

// Installs a progress callback on the directory's engine for its life; removes it however the
// scope ends.
class SmartMdrProgressCallback_t {
public:
    SmartMdrProgressCallback_t(mpl::MapDirectory_t& directory, MDB_mdr_progress_fn callback, void* user);
    ~SmartMdrProgressCallback_t();
    SmartMdrProgressCallback_t(const SmartMdrProgressCallback_t&) = delete;
    SmartMdrProgressCallback_t& operator=(const SmartMdrProgressCallback_t&) = delete;

private:
    mpl::MapDirectory_t& directory_;
};

} // namespace fnd

#endif
