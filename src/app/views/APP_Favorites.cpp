// APP_Favorites.cpp - the stored favourites.

#include "APP_Favorites.h"

#include "app/shell/APP_Registry.h"

namespace app {

namespace {

constexpr const char* kFavoritesCategoryValue = "Category";
constexpr const char* kFavoritesTextValue = "Text";

} // namespace

BadFavoriteName_t::BadFavoriteName_t(const char* sourceFile, unsigned line, const std::string& name)
    : glo::Exception_t(sourceFile, line, "A favourite cannot be named \"" + name + "\"", {})
{
}

bool IsValidFavoriteName(const std::string& name)
{
    // A key name holds at most 255 bytes.
    if (name.empty() || name.size() > 255) return false;
    for (const char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool FavoriteStore_t::Has(const std::string& name) const
{
    if (!IsValidFavoriteName(name)) return false;
    return key_.HasSubKey(name);
}

std::optional<Favorite_t> FavoriteStore_t::Read(const std::string& name) const
{
    if (!Has(name)) return std::nullopt;
    const win::RegKey_t sub(key_, name, win::RegKey_t::KeyReader_t());
    Favorite_t favorite;
    favorite.name = name;
    if (const std::optional<pal::RegData_t> data = sub.TryQueryValue(kFavoritesCategoryValue);
        data && data->type == win::kRegDword && data->bytes.size() == 4) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(data->bytes[static_cast<std::size_t>(i)]);
        favorite.category = static_cast<std::int32_t>(v);
    }
    if (sub.HasValue(kFavoritesTextValue)) favorite.searchText = sub.QueryString(kFavoritesTextValue);
    return favorite;
}

void FavoriteStore_t::Store(const Favorite_t& favorite) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    key_.DeleteSubKeyTree(favorite.name);
    const win::RegKey_t sub(key_, favorite.name, win::RegKey_t::KeyCreator_t());
    const std::uint32_t v = static_cast<std::uint32_t>(favorite.category);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    sub.SetValue(kFavoritesCategoryValue, win::kRegDword, bytes, 4);
    sub.SetString(kFavoritesTextValue, favorite.searchText);
}

FavoriteStore_t::AddResult_t FavoriteStore_t::Add(const Favorite_t& favorite, const std::function<bool()>& askReplace) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    if (Has(favorite.name) && !(askReplace && askReplace())) return AddResult_t::kKept;
    Store(favorite);
    return AddResult_t::kStored;
}

FavoriteStore_t::AddResult_t FavoriteStore_t::Replace(const std::string& oldName, const Favorite_t& favorite,
                                                      const std::function<bool()>& askReplace) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    const bool renamed = favorite.name != oldName;
    // Another favourite is never overwritten unasked.
    if (renamed && Has(favorite.name) && !(askReplace && askReplace())) return AddResult_t::kKept;
    Store(favorite);
    if (renamed && Has(oldName)) key_.DeleteSubKeyTree(oldName);
    return AddResult_t::kStored;
}

win::RegKey_t FavoritesKey()
{
    return win::RegKey_t(Registry_t::Instance().find, "Favorites", win::RegKey_t::KeyCreator_t());
}

} // namespace app
