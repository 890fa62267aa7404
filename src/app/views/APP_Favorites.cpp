// APP_Favorites.cpp - the program's favourites.

#include "APP_Favorites.h"

#include "app/shell/APP_Text.h"
#include "fnd/FND_NearestSearch.h"
#include "fnd/FND_Registry.h"

namespace app {

fnd::FavoritesKey_t& Favorites()
{
    return fnd::Registry_t::Instance().favorites;
}

std::vector<Favorite_t> DefaultFavorites()
{
    const double fiveKm = fnd::QuantiseDistance(5000.0);
    // The categories' own names (fuel stations, food and drink, lodging) name the defaults.
    return {
        Favorite_t(Text(6723), 230, 334, fiveKm, std::string()),
        Favorite_t(Text(6667), 223, 259, fiveKm, std::string()),
        Favorite_t(Text(6668), 225, 261, fiveKm, std::string()),
    };
}

} // namespace app
