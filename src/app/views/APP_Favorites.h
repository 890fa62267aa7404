#ifndef APP_FAVORITES_H
#define APP_FAVORITES_H
// APP_Favorites.h - the program's favourites: the saved nearest searches of the find settings
// (FND_Favorite.h), with the defaults the program offers once.

#include "fnd/FND_Favorite.h"

#include <string>
#include <vector>

class QWidget;

namespace mat {
class UnitEntry_t;
}

namespace app {

using fnd::BadFavoriteName_t;
using fnd::Favorite_t;
using fnd::IsValidFavoriteName;

// The favourites of the program's find settings (created when missing).
fnd::FavoritesKey_t& Favorites();

// The favourites the program offers before the user made any, their distances in the larger
// unit of the distance unit given (every point within 5, food and drink within 5, fuel stations
// within 5, hospitals within 25, transportation within 20), named after their categories.
std::vector<Favorite_t> DefaultFavorites(const mat::UnitEntry_t& units);
// Stores the defaults unless that was done once (the favourites page, when it first opens).
void AddDefaultFavoritesOnce();

// The texts of a favourite's row on the favourites page: name, category, sub-category, distance
// in the unit given, search text.
std::vector<std::string> FavoriteRowTexts(const Favorite_t& favorite, const mat::UnitEntry_t& units);

// Runs a favourite's search around the last map-matched position (the nearest dialog of the main
// map); without a position the user is told (string 462) and nothing else happens. True when a
// place was chosen.
bool RunFavorite(const Favorite_t& favorite);

// The favourites page's commands, through the favourite dialog (a name that is taken, or a
// rename onto one, is asked about first). True when the store changed.
bool AddFavoriteByDialog(QWidget* parent);
bool EditFavoriteByDialog(const Favorite_t& favorite, QWidget* parent);
// Deletes the favourites of the names after the user said yes (string 7234).
bool DeleteFavoritesAsked(const std::vector<std::string>& names);

} // namespace app

#endif
