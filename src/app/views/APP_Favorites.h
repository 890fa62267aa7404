#ifndef APP_FAVORITES_H
#define APP_FAVORITES_H
// APP_Favorites.h - the program's favourites: the saved nearest searches of the find settings
// (FND_Favorite.h), with the defaults the program offers once.

#include "fnd/FND_Favorite.h"

#include <vector>

namespace app {

using fnd::BadFavoriteName_t;
using fnd::Favorite_t;
using fnd::IsValidFavoriteName;

// The favourites of the program's find settings (created when missing).
fnd::FavoritesKey_t& Favorites();

// The favourites the program offers before the user made any: fuel, food and lodging within
// 5 km (in metres).
std::vector<Favorite_t> DefaultFavorites();

} // namespace app

#endif
