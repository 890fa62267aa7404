// The point-of-interest and city pages of find by name offscreen over the Liechtenstein product
// of velmor-mapgen (Map data © OpenStreetMap contributors, ODbL). The extract is read here with
// libosmium, not through velmor-mapgen's tables: every named point of interest is found by its
// name on the point page, at its place; every city, town and village on the city page, at its
// node. Then what the pages keep of the settings and of the user's typing.

#include "FND_RealProduct.h"
#include "fnd/FND_FeatureSearch.h"
#include "fnd/FND_SupportedFeatures.h"
#include "fnd/FND_Registry.h"
#include "fnd/dlg/FND_FeaturePage.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_PageLocation.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "geo/GEO_Vector.h"
#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_SearchParameters.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#if defined(VELMOR_MAPGEN_PROGRAM) && defined(FND_FEATURE_TEST_OSMIUM)

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

namespace {

// Where a name of the extract lies: a node, or a way's bounding box.
struct PoiWhere_t {
    double south = 90, west = 180, north = -90, east = -180;
    void Add(double lat, double lon)
    {
        south = std::min(south, lat);
        north = std::max(north, lat);
        west = std::min(west, lon);
        east = std::max(east, lon);
    }
    // Metres from the box (0 inside), near enough on this small a country.
    double MetresFrom(const geo::Position_t& p) const
    {
        const double lat = p.GetLatitudeDegrees(), lon = p.GetLongitudeDegrees();
        const double dlat = lat < south ? south - lat : lat > north ? lat - north : 0.0;
        const double dlon = lon < west ? west - lon : lon > east ? lon - east : 0.0;
        return std::hypot(dlat * 111195.0, dlon * 111195.0 * std::cos(lat * M_PI / 180.0));
    }
};

// The extract as a reader of OSM's tagging sees it: named points of interest (shops, food,
// lodging, sights, services, stations and stops; nodes, and ways that are not roads or places)
// and named cities, towns and villages.
class PoiExtract_t : public osmium::handler::Handler {
public:
    std::map<std::string, std::vector<PoiWhere_t>> pois;
    std::map<std::string, geo::Position_t> towns;

    void node(const osmium::Node& n)
    {
        const char* name = n.tags().get_value_by_key("name");
        if (!name || !*name || !n.location().valid()) return;
        if (const char* place = n.tags().get_value_by_key("place")) {
            const std::string kind = place;
            if (kind == "city" || kind == "town" || kind == "village")
                towns[name] = fndtest::Degrees(n.location().lat(), n.location().lon());
            return;
        }
        if (!Poi(n.tags())) return;
        PoiWhere_t w;
        w.Add(n.location().lat(), n.location().lon());
        pois[name].push_back(w);
    }
    void way(const osmium::Way& way)
    {
        const char* name = way.tags().get_value_by_key("name");
        if (!name || !*name || way.tags().has_key("highway") || way.tags().has_key("place") || !Poi(way.tags())) return;
        PoiWhere_t w;
        for (const osmium::NodeRef& r : way.nodes())
            if (r.location().valid()) w.Add(r.location().lat(), r.location().lon());
        if (w.south <= w.north) pois[name].push_back(w);
    }

private:
    static bool Poi(const osmium::TagList& tags)
    {
        for (const char* key : {"amenity", "shop", "tourism", "historic", "leisure"})
            if (tags.has_key(key)) return true;
        return tags.has_tag("railway", "station") || tags.has_tag("public_transport", "station") ||
               tags.has_tag("highway", "bus_stop");
    }
};

struct PoiView_t : fnd::FindMapView_t {
    std::vector<geo::Position_t> shown;
    std::optional<geo::Position_t> Reference() const override { return fndtest::VaduzCentre(); }
    void Remember() override {}
    void Restore() override {}
    void Show(fnd::FindResult_t& result) override { shown.push_back(result.GetPosition()); }
};

class FndFeaturePages : public fndtest::ProductTest_t {
protected:
    static void SetUpTestSuite()
    {
        if (!fndtest::MakeLiechtensteinProduct()) return;
        extract_ = new PoiExtract_t;
        using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index_t index;
        osmium::handler::NodeLocationsForWays<Index_t> locations{index};
        osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
        osmium::apply(input, locations, *extract_);
        input.close();
    }
    static void TearDownTestSuite()
    {
        mpl::CloseMapDirectory();
        delete extract_;
        extract_ = nullptr;
    }
    void SetUp() override
    {
        ProductTest_t::SetUp();
        if (Stopped()) return;
        ASSERT_NE(extract_, nullptr);
        fnd::FindNameDialog_t::Message() = [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); };
        settings.maxResults.Set(2000);
    }
    // A dialog with the index's pages, on the page asked for.
    std::unique_ptr<fnd::FindNameDialog_t> Dialog(std::uint32_t page, fnd::FeaturePagesAdded_t& added)
    {
        auto dialog = std::make_unique<fnd::FindNameDialog_t>(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
        added = fnd::AddFeaturePages(*dialog, *directory, settings, productCode, page);
        return dialog;
    }

    static PoiExtract_t* extract_;
    PoiView_t view;
    std::vector<std::string> messages;
};

PoiExtract_t* FndFeaturePages::extract_ = nullptr;

TEST_F(FndFeaturePages, EveryNamedPointOfInterestIsFoundByItsNameAtItsPlace)
{
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(6207, added);
    ASSERT_NE(added.features, nullptr);
    EXPECT_EQ(dialog->Pages()->currentWidget(), added.features);
    // All points of interest, wherever they are.
    EXPECT_EQ(added.features->SearchType(), 206);
    EXPECT_EQ(added.features->Category()->currentData().toLongLong(), 206);
    std::size_t found = 0;
    for (const auto& entry : extract_->pois) {
        const std::string& name = entry.first;
        const std::vector<PoiWhere_t>& places = entry.second;
        added.features->Name()->setText(QString::fromStdString(name));
        EXPECT_EQ(dialog->Find().toStdString(), "") << name;
        const auto at = std::find_if(dialog->Results().begin(), dialog->Results().end(), [&](const fnd::FindResult_t& r) {
            if (r.name != name) return false;
            for (const PoiWhere_t& w : places)
                if (w.MetresFrom(r.GetPosition()) < 50.0) return true;
            return false;
        });
        if (at == dialog->Results().end()) {
            ADD_FAILURE() << name << " is not found at its place (" << dialog->Results().size() << " results)";
            continue;
        }
        ++found;
        EXPECT_EQ(at->searchType, fnd::FindResult_t::PointOfInterest) << name;
        EXPECT_NE(at->locationName.find("Liechtenstein"), std::string::npos) << name << ": " << at->locationName;
        ASSERT_NE(at->map, nullptr);
    }
    std::cout << found << " of " << extract_->pois.size() << " named points of interest found\n";
    EXPECT_EQ(found, extract_->pois.size());
    EXPECT_GT(found, 300u);
    EXPECT_EQ(settings.nameType.Get(), 206);
}

TEST_F(FndFeaturePages, EveryTownIsFoundOnTheCityPageAtItsNode)
{
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(6208, added);
    ASSERT_NE(added.cities, nullptr) << "the index holds its cities as points of category 1";
    EXPECT_EQ(dialog->Pages()->currentWidget(), added.cities);
    ASSERT_GT(extract_->towns.size(), 5u);
    for (const auto& town : extract_->towns) {
        const std::string& name = town.first;
        const geo::Position_t at = town.second;
        added.cities->City()->setText(QString::fromStdString(name));
        EXPECT_EQ(dialog->Find().toStdString(), "") << name;
        const auto hit = std::find_if(dialog->Results().begin(), dialog->Results().end(),
                                      [&](const fnd::FindResult_t& r) { return geo::Distance(r.GetPosition(), at) < 30.0; });
        ASSERT_NE(hit, dialog->Results().end()) << name << " is not placed on its node";
        EXPECT_EQ(hit->name, name);
        EXPECT_EQ(hit->searchType, fnd::FindResult_t::City);
        // In its region and country, its own name not said twice.
        EXPECT_NE(hit->locationName.find("Liechtenstein"), std::string::npos) << name;
        EXPECT_EQ(hit->locationName.find(name), std::string::npos) << name << ": " << hit->locationName;
    }
    EXPECT_EQ(settings.nameType.Get(), 202);
    EXPECT_EQ(settings.featureCityName.Get(), extract_->towns.rbegin()->first);
    // Selecting a result shows it on the map, at the town.
    added.cities->City()->setText("Vaduz");
    dialog->Find();
    ASSERT_FALSE(dialog->Results().empty());
    dialog->Select(0);
    ASSERT_FALSE(view.shown.empty());
    EXPECT_LT(geo::Distance(view.shown.back(), extract_->towns.at("Vaduz")), 30.0);
    // A country the index does not know finds nothing and says so.
    added.cities->Country()->setText("Atlantis");
    EXPECT_NE(dialog->Find().toStdString(), "");
    EXPECT_TRUE(dialog->Results().empty());
}

TEST_F(FndFeaturePages, ACategoryKeepsToItsPointsAndNarrowsTheName)
{
    // Food and drink, restaurants: the extract's restaurants and none of its cafes.
    std::set<std::string> restaurants, cafes;
    {
        struct Food_t : osmium::handler::Handler {
            std::set<std::string>*restaurants, *cafes;
            void node(const osmium::Node& n)
            {
                const char* name = n.tags().get_value_by_key("name");
                if (!name || !*name) return;
                if (n.tags().has_tag("amenity", "restaurant")) restaurants->insert(name);
                if (n.tags().has_tag("amenity", "cafe")) cafes->insert(name);
            }
        } food;
        food.restaurants = &restaurants;
        food.cafes = &cafes;
        osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node};
        osmium::apply(input, food);
        input.close();
    }
    ASSERT_GT(restaurants.size(), 10u);
    settings.nameType.Set(223);
    settings.nameSubtype.Set(316);  // food and drink, the other restaurants (those of no cuisine of their own)
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(0, added);
    ASSERT_NE(added.features, nullptr);
    EXPECT_EQ(dialog->Pages()->currentWidget(), added.features) << "a first find opens on the last kind searched";
    EXPECT_EQ(added.features->Subcategory()->currentData().toLongLong(), 316);
    added.features->Name()->setText("");
    EXPECT_EQ(dialog->Find().toStdString(), "");
    std::set<std::string> listed;
    for (const fnd::FindResult_t& r : dialog->Results()) listed.insert(r.name);
    std::set<std::string> named;
    for (const std::string& r : restaurants)
        if (!cafes.count(r)) named.insert(r);
    for (const std::string& r : named) EXPECT_TRUE(listed.count(r)) << r << " is a restaurant of the extract";
    for (const std::string& c : cafes)
        if (!restaurants.count(c)) EXPECT_FALSE(listed.count(c)) << c << " is a cafe";
    // The name edit suggests only the category's names: a cafe's name typed whole is kept only
    // as far as a restaurant's name begins with it.
    const std::string cafe = *std::find_if(cafes.begin(), cafes.end(), [&](const std::string& c) {
        return !restaurants.count(c) && fnd::FeatureNames(*directory, added.features->Criteria(), c, 5).empty();
    });
    added.features->Name()->setFocus();
    added.features->Name()->setText(QString::fromStdString(cafe));
    QTest::keyClicks(added.features->Name(), " ");
    for (int i = 0; i < 100 && added.features->Name()->IsPending(); ++i) QTest::qWait(20);
    EXPECT_NE(added.features->Name()->text().toStdString(), cafe + " ") << "cut back to what a restaurant bears";
}

// The combos offer the categories the index's type lists hold: a category (and a subcategory of
// food) is listed exactly when a search of it finds points; food and lodging, which the extract
// has (its restaurants, by libosmium), are among them, and some of the catalogue's are not.
TEST_F(FndFeaturePages, TheCombosOfferTheCategoriesTheIndexHolds)
{
    settings.nameType.Set(206);
    settings.nameSubtype.Set(0);
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(6207, added);
    ASSERT_NE(added.features, nullptr);
    const auto codes = [](const QComboBox* combo) {
        std::set<std::int64_t> listed;
        for (int i = 0; i < combo->count(); ++i) listed.insert(combo->itemData(i).toLongLong());
        return listed;
    };
    const mpl::MdrSearchParameters_t tree;
    // Whether a search of the category (any name) finds a point.
    const auto found = [&](mpl::Items_t item, mpl::Items_t subItem) {
        mpl::FeatureRange_t range = directory->SearchFeatures(tree.BuildFeatureCriteria(std::string(), item, subItem, {}, 0));
        return range.begin() != range.end();
    };
    const std::set<std::int64_t> categories = codes(added.features->Category());
    EXPECT_TRUE(categories.count(206)) << "all points";
    std::size_t left = 0;
    for (const auto& [id, component] : tree.Root().GetChildren()) {
        if (id == 202 || id == 206 || !component->IsShown()) continue;
        const bool held = found(id, tree.DefaultSubItem(id));
        EXPECT_EQ(categories.count(id) != 0, held) << "category " << id;
        left += held ? 0 : 1;
    }
    EXPECT_TRUE(categories.count(223)) << "food and drink";
    EXPECT_TRUE(categories.count(222)) << "lodging";
    EXPECT_GT(left, 0u) << "the extract lacks some of the catalogue's categories";

    QComboBox* category = added.features->Category();
    category->setCurrentIndex(category->findData(QVariant(qint64(223))));
    emit category->activated(category->currentIndex());
    const std::set<std::int64_t> food = codes(added.features->Subcategory());
    const mpl::ItemComposite_t* foodTree = tree.Root().FindChild(223)->AsComposite();
    ASSERT_NE(foodTree, nullptr);
    for (const auto& [id, component] : foodTree->GetChildren()) {
        if (!component->IsShown() || id == tree.DefaultSubItem(223)) continue;
        EXPECT_EQ(food.count(id) != 0, found(223, id)) << "food subcategory " << id;
    }
}

// What the point page makes of the settings it opens with, and what Clear leaves.
TEST_F(FndFeaturePages, ThePointPageStartsFromTheSettingsItCanUse)
{
    struct Case_t {
        const char* what;
        std::int32_t type, subtype;
        std::string name;
        std::int32_t wantType, wantSubtype;
        std::string wantName, wantStored;
    };
    const std::string longName(200, 'A');
    // A name of the extract in ASCII letters that no other name begins with.
    std::string sample;
    for (const auto& [name, places] : extract_->pois) {
        if (name.size() < 10 || std::any_of(name.begin(), name.end(), [](char ch) { return !std::isalpha(static_cast<unsigned char>(ch)); }))
            continue;
        const auto next = extract_->pois.upper_bound(name);
        if (next == extract_->pois.end() || next->first.compare(0, name.size(), name) != 0) {
            sample = name;
            break;
        }
    }
    ASSERT_FALSE(sample.empty());
    std::string lower = sample;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string part = sample.substr(0, 6);
    const Case_t cases[] = {
        {"a city search left 202", 202, 0, "", 206, 0, "", ""},
        {"an address search left 203", 203, 0, "", 206, 0, "", ""},
        {"a category the tree does not hold", 299, 999, "", 206, 250, "", ""},
        {"a whole name, in any case", 206, 0, lower, 206, 0, sample, lower},
        {"a name typed in part stays as typed", 206, 0, part, 206, 0, part, part},
        {"a name no point bears is dropped, and so is its setting", 206, 0, "Qqqzz", 206, 0, "", ""},
        {"a text of more than 150 letters is cut before any search", 206, 0, longName, 206, 0, "", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        settings.nameType.Set(c.type);
        settings.nameSubtype.Set(c.subtype);
        settings.featureName.Set(c.name);
        fnd::FeaturePagesAdded_t added;
        auto dialog = Dialog(6207, added);
        ASSERT_NE(added.features, nullptr);
        EXPECT_EQ(added.features->SearchType(), c.wantType);
        EXPECT_EQ(added.features->SearchSubtype(), c.wantSubtype);
        EXPECT_EQ(added.features->Name()->text().toStdString(), c.wantName);
        EXPECT_EQ(settings.featureName.Get(), c.wantStored);
    }
    EXPECT_EQ(fnd::CutText(longName, 150).size(), 150u);
    // Another category: its first sub-category; Clear goes back to all points, storing nothing.
    settings.nameType.Set(206);
    settings.featureName.Set(sample);
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(6207, added);
    QComboBox* category = added.features->Category();
    category->setCurrentIndex(category->findData(QVariant(qint64(223))));
    emit category->activated(category->currentIndex());
    EXPECT_EQ(added.features->SearchType(), 223);
    EXPECT_EQ(added.features->Subcategory()->currentData().toLongLong(), added.features->SearchSubtype());
    added.features->RebuildCriteria();
    dialog->Location()->Edit(fnd::PageLocation_t::kCity)->setText("Vaduz");
    ASSERT_TRUE(dialog->ClearButton()->isEnabled());
    dialog->ClearButton()->click();
    EXPECT_EQ(added.features->SearchType(), 206);
    EXPECT_EQ(added.features->Name()->text().toStdString(), "");
    EXPECT_EQ(dialog->Location()->Edit(fnd::PageLocation_t::kCity)->text().toStdString(), "") << "and its place";
    EXPECT_EQ(settings.nameType.Get(), 206);
    EXPECT_EQ(settings.featureName.Get(), sample) << "Clear stores nothing";
    EXPECT_TRUE(dialog->Results().empty());
}

// What the city page takes of the settings when it first shows; what the user typed stays when
// the user goes to another page and back.
TEST_F(FndFeaturePages, TheCityPageStartsFromTheSettingsAndKeepsWhatIsTyped)
{
    struct Case_t {
        const char* what;
        std::string city, state;
        std::string wantCity, wantState, storedCity, storedState;
    };
    const Case_t cases[] = {
        {"a city and its region", "Vaduz", "Wahlkreis Oberland", "Vaduz", "Wahlkreis Oberland", "Vaduz", "Wahlkreis Oberland"},
        {"a city typed in part", "Vad", "", "Vad", "", "Vad", ""},
        {"a city and a region of another product", "Atlantis", "Qqq", "", "", "", ""},
        {"a region typed in part is no region", "", "Wahlkreis", "", "", "", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        settings.featureCityName.Set(c.city);
        settings.stateEditName.Set(c.state);
        fnd::FeaturePagesAdded_t added;
        auto dialog = Dialog(6208, added);
        ASSERT_NE(added.cities, nullptr);
        EXPECT_EQ(added.cities->City()->text().toStdString(), c.wantCity);
        EXPECT_EQ(added.cities->State()->text().toStdString(), c.wantState);
        EXPECT_EQ(settings.featureCityName.Get(), c.storedCity);
        EXPECT_EQ(settings.stateEditName.Get(), c.storedState);
    }
    fnd::FeaturePagesAdded_t added;
    auto dialog = Dialog(6208, added);
    added.cities->City()->setText("Schaan");
    dialog->Pages()->setCurrentWidget(added.features);
    dialog->Pages()->setCurrentWidget(added.cities);
    EXPECT_EQ(added.cities->City()->text().toStdString(), "Schaan");
    // Find with nothing typed still searches the cities, and stores the city page's kind.
    for (fnd::SuggestEdit_t* edit : {added.cities->City(), added.cities->State(), added.cities->Country()}) edit->clear();
    EXPECT_EQ(dialog->Find().toStdString(), "");
    EXPECT_GT(dialog->Results().size(), 5u);
    for (const fnd::FindResult_t& r : dialog->Results()) EXPECT_EQ(r.searchType, fnd::FindResult_t::City) << r.name;
    EXPECT_EQ(settings.nameType.Get(), 202);
    EXPECT_EQ(settings.nameSubtype.Get(), 0);
}

} // namespace

#endif
