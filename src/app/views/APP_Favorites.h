#ifndef APP_FAVORITES_H
#define APP_FAVORITES_H
// APP_Favorites.h - favourites: stored nearest searches, kept below the find settings' key
// "Favorites" with one sub-key per favourite, named after it. The name is the user's text: it is
// stored as data (never spliced into a key path) and a name holding the key separator "\" is
// refused, so that no favourite can name another key.

#include "glo/GLO_Exception.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct Favorite_t {
    std::string name;
    std::int32_t category = 0;   // the search's category
    std::string searchText;      // the text searched for (empty: every name)
};

// A favourite name that cannot be a key name: empty, longer than 255 bytes, or holding "\" or a
// control character.
class BadFavoriteName_t : public glo::Exception_t {
public:
    BadFavoriteName_t(const char* sourceFile, unsigned line, const std::string& name);
};

bool IsValidFavoriteName(const std::string& name);

class FavoriteStore_t {
public:
    // The key that holds one sub-key per favourite ("Favorites" of the find settings).
    explicit FavoriteStore_t(win::RegKey_t favorites) : key_(std::move(favorites)) {}

    bool Has(const std::string& name) const;
    std::optional<Favorite_t> Read(const std::string& name) const;
    // Writes the favourite under its name, replacing one of that name; throws BadFavoriteName_t
    // (nothing written) for a name that cannot be a key name.
    void Store(const Favorite_t& favorite) const;

    enum class AddResult_t { kStored, kKept };
    // Stores a new favourite; when one of that name exists, askReplace decides (false keeps the
    // stored one unchanged).
    AddResult_t Add(const Favorite_t& favorite, const std::function<bool()>& askReplace) const;
    // Stores an edited favourite that was stored as oldName; when its new name is another
    // favourite's, askReplace decides first (false keeps both unchanged).
    AddResult_t Replace(const std::string& oldName, const Favorite_t& favorite, const std::function<bool()>& askReplace) const;

private:
    win::RegKey_t key_;
};

// The favourites key of the program's settings (created when missing).
win::RegKey_t FavoritesKey();

} // namespace app

#endif
