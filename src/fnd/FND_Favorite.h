#ifndef FND_FAVORITE_H
#define FND_FAVORITE_H
// FND_Favorite.h - favourites: saved nearest searches (a name, a point-of-interest category as
// type and subtype, a search distance in metres and a text the names must contain), kept below
// the find settings' key "Favorites" with one sub-key per favourite, named after it. The name
// is the user's text: it is stored as data (never spliced into a key path) and a name holding
// the key separator "\" or a control character is refused, so that no favourite can name
// another key. Favourites written by older versions (other category codes, or one category
// number with a text) are converted when they are read and written back converted.

#include "glo/GLO_Exception.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

class Favorite_t {
public:
    Favorite_t() = default;
    Favorite_t(std::string name_, std::int32_t type_, std::int32_t subtype_, double distance_, std::string searchText_)
        : name(std::move(name_)), type(type_), subtype(subtype_), distance(distance_), searchText(std::move(searchText_))
    {
    }
    std::string name;
    std::int32_t type = 206;
    std::int32_t subtype = 250;
    double distance = 0.0;   // metres
    std::string searchText;  // empty: every name
    bool operator==(const Favorite_t& o) const
    {
        return name == o.name && type == o.type && subtype == o.subtype && distance == o.distance && searchText == o.searchText;
    }
};

// A favourite name that cannot be a key name: empty, longer than 255 bytes, or holding "\" or a
// control character.
class BadFavoriteName_t : public glo::Exception_t {
public:
    BadFavoriteName_t(const char* sourceFile, unsigned line, const std::string& name);
};
bool IsValidFavoriteName(const std::string& name);

// The category codes of older versions: a code of the old table becomes its new code, any other
// is kept.
std::int32_t ConvertOldCategoryCode(std::int32_t code);
// A stored type and subtype as this version reads them: the old codes converted, then a type
// outside 201 to 234 made 201 and a subtype outside 250 to 374 made 250 - unless the category
// tree offers the pair as it is (the whole-category entry of a type such as 229 has the type's
// own code), so that a saved "all of a category" stays what the user chose.
std::pair<std::int32_t, std::int32_t> ConvertFavoriteCategory(std::int32_t type, std::int32_t subtype);
// Whether the category tree has the subtype as an entry of the type (a type with sub-categories).
bool CategoryHoldsSubtype(std::int32_t type, std::int32_t subtype);

// The names of a favourite's category and sub-category in the category tree (empty for codes
// the tree does not hold, and the second for a category without sub-categories).
std::pair<std::string, std::string> FavoriteCategoryNames(const Favorite_t& favorite);

class FavoritesKey_t {
public:
    // The key that holds one sub-key per favourite ("Favorites" of the find settings); its
    // "DefaultsAdded" and "ValuesVersion" are written with their defaults when missing.
    explicit FavoritesKey_t(win::RegKey_t key);

    // Every favourite in the key's order, converted and written back.
    std::vector<Favorite_t> LoadFavorites() const;
    // One favourite by name, converted and written back; none when there is no such one.
    std::optional<Favorite_t> Read(const std::string& name) const;
    // Writes the favourite under its name (its other values kept); throws BadFavoriteName_t
    // (nothing written) for a name that cannot be a key name.
    void SaveFavorite(const Favorite_t& favorite) const;
    void DeleteFavorite(const std::string& name) const;
    bool IsMissing(const std::string& name) const;

    enum class AddResult_t { kStored, kKept };
    // Stores a new favourite; when one of that name exists, askReplace decides (false keeps the
    // stored one unchanged).
    AddResult_t Add(const Favorite_t& favorite, const std::function<bool()>& askReplace) const;
    // Stores an edited favourite that was stored as oldName; when its new name is another
    // favourite's, askReplace decides first (false keeps both unchanged).
    AddResult_t Replace(const std::string& oldName, const Favorite_t& favorite, const std::function<bool()>& askReplace) const;

    // Whether the application added its default favourites once.
    bool DefaultsAdded() const { return defaultsAdded_.Get(); }
    void SetDefaultsAdded() { defaultsAdded_.Set(true); }
    // Adds the defaults unless that was done once (a favourite of a default's name is kept).
    void AddDefaultsOnce(const std::vector<Favorite_t>& defaults);

    const win::RegKey_t& Key() const noexcept { return key_; }

private:
    Favorite_t ReadSubKey(const std::string& name) const;

    win::RegKey_t key_;
    win::RegValue_t<bool> defaultsAdded_;
    win::RegValue_t<std::int32_t> valuesVersion_;
};

} // namespace fnd

#endif
