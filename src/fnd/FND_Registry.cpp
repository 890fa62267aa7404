#include "fnd/FND_Registry.h"

namespace fnd {

namespace {

win::RegKey_t FindSubKey(const win::RegKey_t& parent, const char* name)
{
    return win::RegKey_t(parent, name, win::RegKey_t::KeyCreator_t());
}

// A setting with no default whose stored form cannot be read: dropped, so that the program
// starts as if none had been stored (it is written again on the next search).
win::RegValue_t<double> OptionalDistance(const win::RegKey_t& key, const char* name)
{
    try {
        return win::RegValue_t<double>(key, name, glo::Optional_t<double>());
    } catch (const win::RegError_t&) {
        key.DeleteValue(name);
        return win::RegValue_t<double>(key, name, glo::Optional_t<double>());
    }
}

template <class T>
void ResetOutside(win::RegValue_t<T>& value, T low, T high, glo::Optional_t<T> also = {})
{
    if (!value.GetKey().HasValue(value.GetName())) return;
    const T v = value.Get();
    if (v < low || v > high || (also.IsSet() && v == also.Get())) value.Set(value.GetDefault().Get());
}

// A subtype outside 250 to 374 goes back to its default, unless the category tree offers it with
// the type (the whole-category entry of a type such as 229 has the type's own code): a search
// for "all of a category" is remembered as the user chose it.
void ResetSubtypeOutside(win::RegValue_t<std::int32_t>& subtype, const win::RegValue_t<std::int32_t>& type)
{
    if (!subtype.GetKey().HasValue(subtype.GetName())) return;
    const std::int32_t v = subtype.Get();
    if (v >= 250 && v <= 374) return;
    if (!CategoryHoldsSubtype(type.Get(), v)) subtype.Set(subtype.GetDefault().Get());
}

} // namespace

Registry_t::Registry_t(const win::RegKey_t& settingsKey)
    : key(FindSubKey(settingsKey, "Find")),
      findMaxAddressMatches(key, "FindMaxAddressMatches", 100u),
      findMaxNameMatches(key, "FindMaxNameMatches", 50u),
      maxAutoComplete(key, "MaxAutoComplete", std::uint16_t(5)),
      nearestType(key, "NearestType", 206),
      nearestSubtype(key, "NearestSubtype", 250),
      nearestSearchDistance(OptionalDistance(key, "NearestSearchDistance")),
      maxResults(key, "MaxResults", std::uint16_t(50)),
      nearestContaining(key, "NearestContaining", std::string()),
      maxRecent(key, "MaxRecent", std::uint16_t(10)),
      recentResults(FindSubKey(key, "RecentResults")),
      featureCityName(key, "FeatureCityName", std::string()),
      addressCityName(key, "AddressCityName", std::string()),
      stateEditName(key, "StateEditName", std::string()),
      countryEditName(key, "CountryEditName", std::string()),
      featureName(key, "FeatureName", std::string()),
      streetNumber(key, "StreetNumber", std::string()),
      firstStreetFullName(key, "FirstStreetFullName", std::string()),
      firstStreetBaseName(key, "FirstStreetBaseName", std::string()),
      secondStreetFullName(key, "SecondStreetFullName", std::string()),
      secondStreetBaseName(key, "SecondStreetBaseName", std::string()),
      postalCode(key, "PostalCode", std::string()),
      nameType(key, "NameType", 206),
      nameSubtype(key, "NameSubtype", 250),
      favorites(FindSubKey(key, "Favorites"))
{
    ResetOutside(nearestType, 201, 234, glo::Optional_t<std::int32_t>(203));
    ResetSubtypeOutside(nearestSubtype, nearestType);
    ResetOutside(nameType, 201, 234);
    ResetSubtypeOutside(nameSubtype, nameType);
    // A limit of 0 would make every search empty until the preferences are edited.
    if (maxResults.Get() == 0) maxResults.Set(1);
}

Registry_t& Registry_t::Instance()
{
    static Registry_t registry(win::AppSettingsKey());
    return registry;
}

std::uint16_t Registry_t::ResultLimit() const
{
    return std::max<std::uint16_t>(maxResults.Get(), 1);
}

std::uint16_t Registry_t::RecentLimit() const
{
    return std::max<std::uint16_t>(maxRecent.Get(), 1);
}

const FindLimit_t kFindLimits[3] = {{"MaxResults", 1, 2000}, {"MaxRecent", 1, 25}, {"MaxAutoComplete", 1, 50}};

std::optional<std::uint16_t> ParseFindLimit(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t\r\n\f\v");
    if (i == std::string::npos || (text[i] == '+' && ++i >= text.size())) return std::nullopt;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::uint32_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + static_cast<std::uint32_t>(text[i] - '0');
        if (n > 0xffff) return std::nullopt;
    }
    return static_cast<std::uint16_t>(n);
}

} // namespace fnd
