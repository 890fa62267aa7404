// APP_Favorites.cpp - the program's favourites.

#include "APP_Favorites.h"

#include "APP_FindNearestDialog.h"
#include "APP_MapPrompts.h"
#include "APP_NavigationEntry.h"
#include "APP_NavigationLinks.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "fnd/FND_NearestSearch.h"
#include "fnd/FND_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <optional>

namespace app {

namespace {

// Lets the user keep nearest searches as favourites, run them again and change them through
// dialogs. The store is the favourites key of the find settings, reached through Favorites().
// Adding and editing both take their input from FavoritesFromDialog, then give the store a
// callback that asks before a name already taken is replaced. Questions go through the message
// function of MapPrompts_t; while that is not set, they count as answered with no.
constexpr std::uint32_t kFavoritesNoPosition = 462;

} // namespace

fnd::FavoritesKey_t& Favorites()
{
    return fnd::Registry_t::Instance().favorites;
}

std::vector<Favorite_t> DefaultFavorites(const mat::UnitEntry_t& units)
{
    struct Default_t {
        std::int32_t type, subtype;
        double distance;  // in the larger unit
    };
    const Default_t defaults[] = {{206, 250, 5}, {223, 310, 5}, {230, 334, 5}, {231, 250, 25}, {234, 341, 20}};
    std::vector<Favorite_t> favorites;
    // Each favourite is built without a name first, because the category names are looked up from
    // its type and subtype. The distance is turned into the base unit and quantised: with
    // kilometres as the larger unit, 5 goes in as 5000 metres.
    for (const Default_t& d : defaults) {
        Favorite_t f(std::string(), d.type, d.subtype, fnd::QuantiseDistance(units.LargeToBase(d.distance)), std::string());
        const auto [category, sub] = fnd::FavoriteCategoryNames(f);
        // Subtype 250 takes the category's name even when a sub-category name exists; the others
        // take it only when they have no sub-category name.
        f.name = sub.empty() || d.subtype == 250 ? category : sub;
        favorites.push_back(f);
    }
    return favorites;
}

void AddDefaultFavoritesOnce()
{
    fnd::FavoritesKey_t& favorites = Favorites();
    // Leaves before the unit is looked up and the list is built, as this runs again on later
    // visits.
    if (favorites.DefaultsAdded()) return;
    favorites.AddDefaultsOnce(
        DefaultFavorites(mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get())));
}

std::vector<std::string> FavoriteRowTexts(const Favorite_t& favorite, const mat::UnitEntry_t& units)
{
    const auto [category, sub] = fnd::FavoriteCategoryNames(favorite);
    return {favorite.name, category, sub, units.FormatWithUnit(favorite.distance, true), favorite.searchText};
}

bool RunFavorite(const Favorite_t& favorite)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findNearFavorite) return false;
    // The position is read once and handed on, so the search runs around the same place that was
    // checked here.
    const glo::Optional_t<geo::Position_t> matched = MatchedPosition();
    if (!matched.IsSet()) {
        if (MapPrompts_t::Instance().message) MapPrompts_t::Instance().message(Text(kFavoritesNoPosition), pal::gui::kMbOkCancel);
        return false;
    }
    return entry.findNearFavorite(matched, std::string(), favorite);
}

namespace {

bool FavoritesAskReplace(const std::string& name)
{
    const MapPrompts_t& prompts = MapPrompts_t::Instance();
    return prompts.message &&
           prompts.message(Text(476, {name}), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) == pal::gui::kIdYes;
}

// The dialog's favourite when it ended with OK and has a name a favourite can have (the user is
// told when not).
std::optional<Favorite_t> FavoritesFromDialog(fnd::FavoriteDialog_t& dialog)
{
    // The runner is a replaceable function, so the dialog's outcome is judged by the value it
    // returns. An invalid name ends the attempt: the dialog is not opened again.
    if (fnd::FavoriteDialog_t::Runner()(dialog) != QDialog::Accepted) return std::nullopt;
    Favorite_t favorite = dialog.GetFavorite();
    if (IsValidFavoriteName(favorite.name)) return favorite;
    if (MapPrompts_t::Instance().message) MapPrompts_t::Instance().message(Text(9269), pal::gui::kMbOk | pal::gui::kMbIconWarning);
    return std::nullopt;
}

} // namespace

bool AddFavoriteByDialog(QWidget* parent)
{
    fnd::FavoriteDialog_t dialog(UserDistanceUnit(), parent);
    const std::optional<Favorite_t> favorite = FavoritesFromDialog(dialog);
    // The callback holds the favourite by reference, which is enough because it is used during
    // Add. Refusing the replacement gives a result other than kStored, and so false.
    return favorite && Favorites().Add(*favorite, [&] { return FavoritesAskReplace(favorite->name); }) ==
                           fnd::FavoritesKey_t::AddResult_t::kStored;
}

bool EditFavoriteByDialog(const Favorite_t& old, QWidget* parent)
{
    fnd::FavoriteDialog_t dialog(old, UserDistanceUnit(), parent);
    const std::optional<Favorite_t> favorite = FavoritesFromDialog(dialog);
    // OK without a change counts as no change, so the store is not written and no question about
    // the name can come up.
    if (!favorite || *favorite == old) return false;
    // The old name tells the store which entry to replace, since the name itself may have been
    // edited.
    return Favorites().Replace(old.name, *favorite, [&] { return FavoritesAskReplace(favorite->name); }) ==
           fnd::FavoritesKey_t::AddResult_t::kStored;
}

bool DeleteFavoritesAsked(const std::vector<std::string>& names)
{
    const MapPrompts_t& prompts = MapPrompts_t::Instance();
    // One question covers the whole list, and an empty list returns false without asking.
    if (names.empty() || !prompts.message ||
        prompts.message(Text(7234), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) != pal::gui::kIdYes)
        return false;
    for (const std::string& name : names) Favorites().DeleteFavorite(name);
    return true;
}

} // namespace app
