// FND_Favorite.cpp - the stored favourites and the conversion of older category codes.

#include "fnd/FND_Favorite.h"

#include "mpl/MPL_SearchParameters.h"

#include <algorithm>
#include <map>

namespace fnd {

namespace {

// Stores favourites as registry sub-keys and brings older entries up to the current category codes
// while reading them. ReadSubKey is the one reading path: it takes over the values of the first
// version, passes type and subtype through ConvertFavoriteCategory and writes back what changed.
// SaveFavorite is the writing path that Add, Replace, LoadFavorites and AddDefaultsOnce share.
// Names are checked before a sub-key is opened, because opening one also creates it. The code
// table and the category tree are built on first use and then shared by all calls.
constexpr const char* kFavoriteType = "Type";
constexpr const char* kFavoriteSubtype = "Subtype";
constexpr const char* kFavoriteDistance = "Distance";
constexpr const char* kFavoriteText = "SearchString";
// What the first version of favourites stored: one category number and the text.
constexpr const char* kFavoriteOldCategory = "Category";
constexpr const char* kFavoriteOldText = "Text";

constexpr std::int32_t kDefaultType = 206;
constexpr std::int32_t kDefaultSubtype = 250;

const std::map<std::int32_t, std::int32_t>& OldCodeTable()
{
    static const std::map<std::int32_t, std::int32_t> table = [] {
        std::map<std::int32_t, std::int32_t> t;
        // Ranges map element by element: (first old, last old, first new).
        const std::int32_t ranges[][3] = {
            {0, 0, 200},    {1, 1, 201},    {2, 7, 202},    {10, 10, 220},  {12, 16, 222},  {18, 18, 228},
            {25, 25, 250},  {26, 35, 280},  {40, 40, 257},  {41, 45, 290},  {46, 46, 231},  {47, 47, 295},
            {50, 50, 258},  {51, 58, 296},  {60, 60, 259},  {61, 76, 304},  {80, 80, 261},  {81, 81, 323},
            {82, 82, 324},  {90, 90, 262},  {91, 97, 325},  {100, 100, 263}, {101, 105, 332}, {106, 106, 227},
            {107, 124, 337}, {130, 130, 264}, {131, 141, 355},
        };
        // Each range keeps its order: for {2, 7, 202} the old code 5 becomes 202 + (5 - 2) = 205.
        // Codes in the gaps, such as 11 and 17, get no entry.
        for (const auto& r : ranges)
            for (std::int32_t c = r[0]; c <= r[1]; ++c) t.emplace(c, r[2] + (c - r[0]));
        return t;
    }();
    return table;
}

bool In(std::int32_t v, std::initializer_list<std::int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The category tree with the user's waypoints, as every dialog that reads favourites offers it.
const mpl::MdbSearchParameters_t& FavoriteTree()
{
    static const mpl::MdbSearchParameters_t tree(true);
    return tree;
}

// The special cases of the version before the category tree: types 10, 11, 12 and 17 were
// split by subtype.
void ConvertSplitTypes(std::int32_t& t, std::int32_t& s)
{
    // Only the type is settled here in most cases; the subtype keeps its old code for the table to
    // convert later. Subtype 46 is different: it became a type of its own, 231, so the subtype
    // turns into the default 250.
    if (t == 11) {
        if (s == 46) {
            t = 231;
            s = 250;
        } else {
            t = 229;
        }
    } else if (t == 17) {
        // Type 17 always leaves this branch with a new code, 234 when no listed subtype matches.
        // It has no entry in the code table that could convert it afterwards.
        if (In(s, {102, 104, 105, 108, 110, 115, 122, 124})) t = 221;
        else if (s == 103) t = 230;
        else if (s == 106) {
            t = 227;
            s = 250;
        } else if (In(s, {117, 123})) t = 229;
        else t = 234;
    } else if (t == 12) {
        // Other subtypes leave type 12 as it is, and the table then makes it 222. Type 10 below
        // works alike and becomes 220.
        if (In(s, {52, 54, 57, 58})) t = 232;
    } else if (t == 10) {
        if (In(s, {30, 33, 34})) t = 229;
    }
}

void WriteInt32(const win::RegKey_t& key, const char* name, std::int32_t value)
{
    // The value serves as default and as the value set, so the result is the same whether or not
    // the entry existed.
    win::RegValue_t<std::int32_t>(key, name, value).Set(value);
}

} // namespace

BadFavoriteName_t::BadFavoriteName_t(const char* sourceFile, unsigned line, const std::string& name)
    : glo::Exception_t(sourceFile, line, "A favourite cannot be named \"" + name + "\"", {})
{
}

bool IsValidFavoriteName(const std::string& name)
{
    // A key name holds at most 255 bytes.
    if (name.empty() || name.size() > 255) return false;
    // The cast matters where char is signed: bytes of UTF-8 letters beyond ASCII would be negative
    // there, count as below 0x20 and get the name refused.
    for (const char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// New codes start at 200 and the table ends at 141, so converting an already converted code
// returns it unchanged.
std::int32_t ConvertOldCategoryCode(std::int32_t code)
{
    const auto& table = OldCodeTable();
    const auto found = table.find(code);
    return found == table.end() ? code : found->second;
}

std::pair<std::int32_t, std::int32_t> ConvertFavoriteCategory(std::int32_t type, std::int32_t subtype)
{
    std::int32_t t = type, s = subtype;
    // Has to run before the table, since it tests old codes: afterwards type 10 would already be
    // 220. For example, 17 with 104 becomes 221 with 104 here, and the table then turns 104 into
    // 332 + (104 - 101) = 335.
    ConvertSplitTypes(t, s);
    if (t < 200) t = ConvertOldCategoryCode(t);
    if (s < 200) s = ConvertOldCategoryCode(s);
    // Old type 0 is such a case: the table gives 200, which becomes 201 here.
    if (t < 201 || t > 234) t = 201;
    // The tree is asked with the corrected type, and only for subtypes outside the range; one
    // inside 250 to 374 is kept without checking that it belongs to the type.
    if ((s < 250 || s > 374) && !CategoryHoldsSubtype(t, s)) s = kDefaultSubtype;
    return {t, s};
}

bool CategoryHoldsSubtype(std::int32_t type, std::int32_t subtype)
{
    // Searches only the direct children of the root. An unknown type and a type without
    // sub-categories both give false.
    const mpl::ItemComponent_t* node = FavoriteTree().Root().FindChild(static_cast<mpl::Items_t>(type));
    const mpl::ItemComposite_t* category = node != nullptr ? node->AsComposite() : nullptr;
    return category != nullptr && category->FindChild(static_cast<mpl::Items_t>(subtype)) != nullptr;
}

std::pair<std::string, std::string> FavoriteCategoryNames(const Favorite_t& favorite)
{
    const mpl::ItemComponent_t* type = FavoriteTree().Root().FindChild(static_cast<mpl::Items_t>(favorite.type));
    if (type == nullptr) return {};
    const mpl::ItemComposite_t* category = type->AsComposite();
    const mpl::ItemComponent_t* sub = category ? category->FindChild(static_cast<mpl::Items_t>(favorite.subtype)) : nullptr;
    // A known type with an unknown subtype still gives its own name, with an empty second one.
    return {type->GetName(), sub ? sub->GetName() : std::string()};
}

// Both values are built from key_, not from the moved parameter, so key_ must stay declared before
// them in the class.
FavoritesKey_t::FavoritesKey_t(win::RegKey_t key)
    : key_(std::move(key)), defaultsAdded_(key_, "DefaultsAdded", false), valuesVersion_(key_, "ValuesVersion", 1)
{
}

Favorite_t FavoritesKey_t::ReadSubKey(const std::string& name) const
{
    // Creates the sub-key when it is missing, so callers make sure beforehand that the name
    // exists.
    const win::RegKey_t sub(key_, name, win::RegKey_t::KeyCreator_t());
    // The first version's one category number stands for the type; its text is the search text.
    const bool old = !sub.HasValue(kFavoriteType) && sub.HasValue(kFavoriteOldCategory);
    std::int32_t oldCategory = kDefaultType;
    std::string oldText;
    if (old) {
        // Data of any size but 4 bytes is not decoded; the category then stays 206.
        if (const auto data = sub.TryQueryValue(kFavoriteOldCategory); data && data->bytes.size() == 4)
            oldCategory = win::RegCodec_t<std::int32_t>::Decode(reinterpret_cast<const std::uint8_t*>(data->bytes.data()));
        if (sub.HasValue(kFavoriteOldText)) oldText = sub.QueryString(kFavoriteOldText);
    }
    // The test for an old entry has to come before this line, because constructing a value writes
    // its default when it is missing, and "Type" would then always be found.
    win::RegValue_t<std::int32_t> type(sub, kFavoriteType, old ? oldCategory : kDefaultType);
    // The one category number stood for the whole category: its first entry.
    std::int32_t oldSubtype = kDefaultSubtype;
    // Subtype 250 stays if the category offers it, and also if the tree has no such category or no
    // entries below it.
    if (old && CategoryHoldsSubtype(oldCategory, oldSubtype) == false) {
        const mpl::ItemComponent_t* node = FavoriteTree().Root().FindChild(static_cast<mpl::Items_t>(oldCategory));
        if (node != nullptr && node->AsComposite() != nullptr && !node->AsComposite()->GetChildren().empty())
            oldSubtype = static_cast<std::int32_t>(node->AsComposite()->GetChildren().begin()->first);
    }
    win::RegValue_t<std::int32_t> subtype(sub, kFavoriteSubtype, oldSubtype);
    win::RegValue_t<double> distance(sub, kFavoriteDistance, 0.0);
    win::RegValue_t<std::string> text(sub, kFavoriteText, oldText);
    // The old values go only after their contents have moved into the new ones. The text is
    // optional in an old entry, hence the separate check.
    if (old) {
        sub.DeleteValue(kFavoriteOldCategory);
        if (sub.HasValue(kFavoriteOldText)) sub.DeleteValue(kFavoriteOldText);
    }
    const auto [t, s] = ConvertFavoriteCategory(type.Get(), subtype.Get());
    // Only a changed code is written back, so reading a converted favourite leaves its codes
    // untouched.
    if (t != type.Get()) type.Set(t);
    if (s != subtype.Get()) subtype.Set(s);
    return Favorite_t(name, t, s, distance.Get(), text.Get());
}

std::vector<Favorite_t> FavoritesKey_t::LoadFavorites() const
{
    std::vector<Favorite_t> favorites;
    // Walking by index works because the loop changes values inside existing sub-keys and neither
    // adds nor removes a sub-key.
    for (std::uint32_t i = 0; i < key_.CountSubKeys(); ++i) {
        const std::string name = key_.GetSubKeyName(i);
        // A sub-key no favourite can have been saved under (written by hand) is passed over.
        if (!IsValidFavoriteName(name)) continue;
        Favorite_t favorite = ReadSubKey(name);
        SaveFavorite(favorite);
        favorites.push_back(std::move(favorite));
    }
    return favorites;
}

std::optional<Favorite_t> FavoritesKey_t::Read(const std::string& name) const
{
    // Without this check, asking for an unknown name would create an empty favourite. An invalid
    // name counts as missing and gives no exception.
    if (IsMissing(name)) return std::nullopt;
    return ReadSubKey(name);
}

void FavoritesKey_t::SaveFavorite(const Favorite_t& favorite) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    const win::RegKey_t sub(key_, favorite.name, win::RegKey_t::KeyCreator_t());
    WriteInt32(sub, kFavoriteType, favorite.type);
    WriteInt32(sub, kFavoriteSubtype, favorite.subtype);
    win::RegValue_t<double>(sub, kFavoriteDistance, 0.0).Set(favorite.distance);
    win::RegValue_t<std::string>(sub, kFavoriteText, std::string()).Set(favorite.searchText);
}

void FavoritesKey_t::DeleteFavorite(const std::string& name) const
{
    // An invalid name is ignored here, whereas SaveFavorite throws for it.
    if (!IsValidFavoriteName(name)) return;
    key_.DeleteSubKeysNamed(name);
}

bool FavoritesKey_t::IsMissing(const std::string& name) const
{
    // An invalid name is reported as missing, so true does not mean that the name can be used; Add
    // and Replace check validity first for that reason.
    return !IsValidFavoriteName(name) || key_.IsSubKeyMissing(name);
}

FavoritesKey_t::AddResult_t FavoritesKey_t::Add(const Favorite_t& favorite, const std::function<bool()>& askReplace) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    // The question is put only when the name is taken, and an empty askReplace counts as a
    // refusal.
    if (!IsMissing(favorite.name) && !(askReplace && askReplace())) return AddResult_t::kKept;
    SaveFavorite(favorite);
    return AddResult_t::kStored;
}

FavoritesKey_t::AddResult_t FavoritesKey_t::Replace(const std::string& oldName, const Favorite_t& favorite,
                                                    const std::function<bool()>& askReplace) const
{
    if (!IsValidFavoriteName(favorite.name)) throw BadFavoriteName_t(__FILE__, __LINE__, favorite.name);
    const bool renamed = favorite.name != oldName;
    // Another favourite is never overwritten unasked.
    if (renamed && !IsMissing(favorite.name) && !(askReplace && askReplace())) return AddResult_t::kKept;
    // Saving comes before deleting: if it throws, the favourite is still stored under its old
    // name.
    SaveFavorite(favorite);
    if (renamed) DeleteFavorite(oldName);
    return AddResult_t::kStored;
}

void FavoritesKey_t::AddDefaultsOnce(const std::vector<Favorite_t>& defaults)
{
    if (DefaultsAdded()) return;
    for (const Favorite_t& f : defaults)
        if (IsMissing(f.name)) SaveFavorite(f);
    // Set only after the loop, so a run broken off by an exception is repeated next time and fills
    // in what is missing. Once set, a default the user deleted does not come back.
    SetDefaultsAdded();
}

} // namespace fnd
