// The buttons and columns of the find dialogs' base, offscreen, over recent results of the
// Liechtenstein product: Properties follows what the selected result has, the caller's button
// and OK follow the selection, Preferences writes the rows again in the units it chose, the
// column widths and order come back the next time, and the distance is the view's text. The
// place of the address page holds only entries of the index.

#include "FND_RealProduct.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/FND_Registry.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_PageLocation.h"
#include "geo/GEO_Settings.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "map/draw/MAP_FeatureImages.h"
#include "mpl/MPL_MapDirectory.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

struct UnitView_t : fnd::FindMapView_t {
    QString unit = "km";
    std::vector<std::string> shown;
    std::optional<geo::Position_t> Reference() const override { return fndtest::VaduzCentre(); }
    void Remember() override {}
    void Restore() override {}
    void Show(fnd::FindResult_t& result) override { shown.push_back(result.name); }
    QString DistanceText(double metres) const override { return QString::number(int(metres)) + " " + unit; }
};

class FndDialogBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fndtest::MakeLiechtensteinProduct()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
        productCode = fndtest::LiechtensteinProductCode();
        // Two remembered places: the newer first in the list.
        const char* names[] = {"Rathaus", "Schloss"};
        for (int i = 0; i < 2; ++i) {
            fnd::FindResult_t r;
            r.searchType = fnd::FindResult_t::Address;
            r.name = names[i];
            r.productId = productCode;
            r.position = fndtest::Degrees(47.14 + 0.01 * i, 9.52);
            fnd::AddRecentResult(settings.recentResults, r, settings.RecentLimit(), 1000 + i);
        }
    }
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", win::RegKey_t::KeyCreator_t()};
    fnd::Registry_t settings{root};
    std::uint32_t productCode = 0;
    UnitView_t view;
};

TEST_F(FndDialogBase, ButtonsFollowTheSelectionAndWhatTheResultHas)
{
    fnd::RecentDialog_t dialog(view, settings);
    ASSERT_EQ(dialog.Results().size(), 2u);
    EXPECT_FALSE(dialog.PropertiesButton()->isVisibleTo(&dialog)) << "no properties without the caller's action";
    EXPECT_FALSE(dialog.PreferencesButton()->isVisibleTo(&dialog));
    std::vector<std::string> shownProperties, extra;
    dialog.SetPropertiesAction([](fnd::FindResult_t& r) { return r.name == "Schloss"; },
                               [&](fnd::FindResult_t& r) { shownProperties.push_back(r.name); });
    QPushButton* go = dialog.AddExtraButton("Go", [&](fnd::FindResult_t& r) { extra.push_back(r.name); });
    EXPECT_EQ(go->objectName(), "8876");
    EXPECT_EQ(dialog.AddExtraButton("Again", [](fnd::FindResult_t&) {}), go) << "one extra button";
    struct Case_t {
        int select;
        bool properties;
        bool ok;
    };
    const Case_t cases[] = {{-1, false, false}, {0, true, true}, {1, false, true}, {0, true, true}};
    for (const Case_t& c : cases) {
        dialog.Select(c.select);
        EXPECT_EQ(dialog.PropertiesButton()->isEnabled(), c.properties) << c.select;
        EXPECT_EQ(go->isEnabled(), c.ok) << c.select;
        EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled(), c.ok) << c.select;
    }
    dialog.PropertiesButton()->click();
    go->click();
    EXPECT_EQ(shownProperties, std::vector<std::string>{"Schloss"});
    EXPECT_EQ(extra, std::vector<std::string>{"Schloss"});
    EXPECT_EQ(view.shown.back(), "Schloss") << "the selected result is shown on the map";
}

TEST_F(FndDialogBase, PreferencesWriteTheRowsAgainInTheChosenUnit)
{
    fnd::RecentDialog_t dialog(view, settings);
    dialog.SetPreferencesAction([this] { view.unit = "mi"; });
    EXPECT_TRUE(dialog.PreferencesButton()->isEnabled());
    dialog.Select(1);
    ASSERT_TRUE(dialog.List()->topLevelItem(0)->text(1).endsWith(" km"));
    const std::size_t shown = view.shown.size();
    dialog.PreferencesButton()->click();
    for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
        EXPECT_TRUE(dialog.List()->topLevelItem(row)->text(1).endsWith(" mi")) << row;
    EXPECT_EQ(dialog.SelectedIndex(), 1) << "the selection stays";
    ASSERT_EQ(view.shown.size(), shown + 1) << "and is shown on the map again";
    EXPECT_EQ(view.shown.back(), dialog.Results()[1].name);
}

TEST_F(FndDialogBase, ColumnWidthsAndOrderComeBackTheNextTime)
{
    {
        fnd::RecentDialog_t dialog(view, settings);
        dialog.KeepPosition("Recent");
        dialog.show();
        QHeaderView* header = dialog.List()->header();
        header->setSectionResizeMode(1, QHeaderView::Interactive);
        header->resizeSection(1, 123);
        header->moveSection(header->visualIndex(2), 0);  // bearing dragged to the front
        dialog.reject();
    }
    fnd::RecentDialog_t again(view, settings);
    again.KeepPosition("Recent");
    again.show();
    QHeaderView* header = again.List()->header();
    EXPECT_EQ(header->sectionSize(1), 123);
    EXPECT_EQ(header->visualIndex(2), 0);
    EXPECT_EQ(header->visualIndex(0), 1);
    again.reject();
    // Stored where the dialog's settings are.
    const win::RegKey_t column(win::RegKey_t(win::RegKey_t(settings.key, "Recent", win::RegKey_t::KeyCreator_t()), "Header",
                                             win::RegKey_t::KeyCreator_t()),
                               "1", win::RegKey_t::KeyCreator_t());
    EXPECT_EQ(win::RegValue_t<std::int32_t>(column, "Width", 0).Get(), 123);
    // A stored width is what the column had for the texts of then ("180°"): a longer text of now
    // ("816.04 m", "140° True") widens it again instead of being cut.
    const win::RegKey_t bearing(win::RegKey_t(win::RegKey_t(settings.key, "Recent", win::RegKey_t::KeyCreator_t()), "Header",
                                              win::RegKey_t::KeyCreator_t()),
                                "2", win::RegKey_t::KeyCreator_t());
    win::RegValue_t<std::int32_t>(bearing, "Width", 0).Set(9);
    fnd::RecentDialog_t narrow(view, settings);
    narrow.KeepPosition("Recent");
    narrow.show();
    QTreeWidget* list = narrow.List();
    ASSERT_GT(list->topLevelItemCount(), 0);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_GT(list->header()->sectionSize(2), list->fontMetrics().horizontalAdvance(row->text(2))) << row->text(2).toStdString();
    EXPECT_EQ(list->header()->sectionSize(1), 123);
    narrow.reject();
}

// A dialog without a reference position lists names alone: no distance or bearing columns, rows
// without vectors that still select and sort by name. With no results at all, the one row that
// says so carries the plain marker picture and cannot be chosen.
TEST_F(FndDialogBase, WithoutReferencePositionOnlyNamesAreListed)
{
    struct NoReferenceView_t : UnitView_t {
        std::optional<geo::Position_t> Reference() const override { return std::nullopt; }
    } noReference;
    struct Case_t {
        UnitView_t* view;
        bool distances;
    };
    for (const Case_t& c : {Case_t{&view, true}, Case_t{&noReference, false}}) {
        fnd::RecentDialog_t dialog(*c.view, settings);
        dialog.show();
        QTreeWidget* list = dialog.List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->isColumnHidden(1), !c.distances);
        EXPECT_EQ(list->isColumnHidden(2), !c.distances);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(list->topLevelItem(row)->text(1).isEmpty(), !c.distances) << row;
            EXPECT_EQ(list->topLevelItem(row)->text(2).isEmpty(), !c.distances) << row;
        }
        list->sortByColumn(0, Qt::DescendingOrder);
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString().rfind("Schloss", 0), 0u) << c.distances;
        list->sortByColumn(0, Qt::AscendingOrder);
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString().rfind("Rathaus", 0), 0u) << c.distances;
        const std::size_t shown = c.view->shown.size();
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_EQ(dialog.Results()[static_cast<std::size_t>(dialog.SelectedIndex())].name, "Schloss");
        ASSERT_EQ(c.view->shown.size(), shown + 1);
        dialog.RefreshRows();
        EXPECT_EQ(list->isColumnHidden(1), !c.distances);
        dialog.reject();
    }
    fnd::Registry_t empty{win::RegKey_t(root, "Empty", win::RegKey_t::KeyCreator_t())};
    fnd::RecentDialog_t none(noReference, empty);
    ASSERT_TRUE(none.Results().empty());
    ASSERT_EQ(none.List()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = none.List()->topLevelItem(0);
    EXPECT_EQ(row->text(0), fnd::ResourceText(7203));
    EXPECT_EQ(row->flags(), Qt::NoItemFlags) << "the row cannot be selected";
    // The plain marker of the feature pictures, wherever the pictures can be made.
    EXPECT_EQ(row->icon(0).isNull(), map::GetFeatureImages().Images() == nullptr);
    EXPECT_EQ(none.SelectedIndex(), -1);
}

// The rows stand in the order the search gave them (the best match first) until the user sorts:
// "43 Städtle" came after the bare street, the rows sorted by name at once. A click on the name
// column sorts addresses by how well they match, other results by name; the bearing is written
// in the user's heading kind with its name. The engine's match order is unsigned; in a list of
// both kinds the rows with a match order come first.
TEST_F(FndDialogBase, RowsKeepTheSearchOrderAndAddressesSortByHowWellTheyMatch)
{
    struct Row_t {
        const char* name;
        std::optional<std::uint32_t> matchOrder;
    };
    const auto result = [](const Row_t& row, double north) {
        fnd::FindResult_t r;
        r.searchType = fnd::FindResult_t::Address;
        r.name = row.name;
        r.position = fndtest::Degrees(47.141 + north, 9.5215);
        if (row.matchOrder) r.matchOrder.Assign(static_cast<std::int32_t>(*row.matchOrder));
        return r;
    };
    struct Case_t {
        std::vector<Row_t> found;               // in the search's order
        std::vector<std::string> byNameColumn;  // after a click on the name column
    };
    const Case_t cases[] = {
        {{{"43 Städtle, Vaduz", 0}, {"Städtle 43, Schaan", 4}, {"Städtle, Liechtenstein", 2}},
         {"43 Städtle, Vaduz", "Städtle, Liechtenstein", "Städtle 43, Schaan"}},
        {{{"Schloss", std::nullopt}, {"Rathaus", std::nullopt}}, {"Rathaus", "Schloss"}},
        {{{"Städtle 1, Vaduz", 0x80000001u}, {"Städtle 2, Vaduz", 5}}, {"Städtle 2, Vaduz", "Städtle 1, Vaduz"}},
        {{{"Schloss", std::nullopt}, {"Städtle 9, Vaduz", 3}, {"Aeule", std::nullopt}, {"Städtle 1, Vaduz", 7},
          {"Rathaus", std::nullopt}},
         {"Städtle 9, Vaduz", "Städtle 1, Vaduz", "Aeule", "Rathaus", "Schloss"}},
    };
    geo::GetSettings().SetHeadingType(geo::kTrueHeading);
    for (const Case_t& c : cases) {
        std::vector<fnd::FindResult_t> results;
        for (std::size_t i = 0; i < c.found.size(); ++i) results.push_back(result(c.found[i], 0.01 * double(i + 1)));
        QTreeWidget list;
        fnd::SetUpResultsList(&list);
        fnd::ResultsList_t rows(&list, view);
        rows.Fill(results);
        const auto names = [&list] {
            std::vector<std::string> out;
            for (int row = 0; row < list.topLevelItemCount(); ++row) out.push_back(list.topLevelItem(row)->text(0).toStdString());
            return out;
        };
        std::vector<std::string> found;
        for (const Row_t& row : c.found) found.push_back(row.name);
        EXPECT_EQ(names(), found);
        list.sortByColumn(0, Qt::AscendingOrder);
        EXPECT_EQ(names(), c.byNameColumn);
        list.sortByColumn(0, Qt::DescendingOrder);
        EXPECT_EQ(names(), std::vector<std::string>(c.byNameColumn.rbegin(), c.byNameColumn.rend()));
        // The bearing's number, a blank and the heading kind's name.
        const std::string reference = " " + geo::GetSettings().GetHeading().GetReference();
        const std::string bearing = list.topLevelItem(0)->text(2).toStdString();
        ASSERT_GT(reference.size(), 1u);
        EXPECT_EQ(bearing.substr(bearing.size() - std::min(bearing.size(), reference.size())), reference) << bearing;
    }
}

// The place of the address page: what the user leaves in an edit becomes its value only when it
// names an entry of the index (in any case); Find writes the values, Clear empties them without
// writing; a stored value the index no longer has is dropped when the page shows, in the
// settings too.
TEST_F(FndDialogBase, ThePlaceHoldsOnlyEntriesOfTheIndex)
{
    mpl::MapDirectory_t* directory = mpl::OpenMapDirectoryForProduct(productCode);
    ASSERT_NE(directory, nullptr);
    struct Case_t {
        const char* typed;
        const char* value;  // after leaving the edit (the one before stays for a non-entry)
    };
    {
        fnd::PageLocation_t location(*directory, settings, 5);
        fnd::SuggestEdit_t* city = location.Edit(fnd::PageLocation_t::kCity);
        ASSERT_TRUE(city->isEnabled()) << "the index has cities";
        const Case_t cases[] = {{"Vaduz", "Vaduz"}, {"vaduz", "Vaduz"}, {"Vadu", "Vaduz"}, {"Atlantis", "Vaduz"},
                                {"", ""},           {"Schaan", "Schaan"}, {"Triesen", "Triesen"}};
        for (const Case_t& c : cases) {
            city->setText(c.typed);
            location.Leave();
            EXPECT_EQ(location.Value(fnd::PageLocation_t::kCity), c.value) << c.typed;
            EXPECT_EQ(city->text().toStdString(), c.value) << "the edit shows what is searched: " << c.typed;
        }
        EXPECT_EQ(settings.addressCityName.Get(), "") << "nothing written before Find";
        location.Store();
        EXPECT_EQ(settings.addressCityName.Get(), "Triesen");
        location.Clear();
        EXPECT_EQ(location.Value(fnd::PageLocation_t::kCity), "");
        EXPECT_EQ(win::RegValue_t<std::string>(settings.key, "AddressCityName", std::string()).Get(), "Triesen");
    }
    // Shown again from the settings; a city of another product's index is dropped and emptied.
    {
        fnd::PageLocation_t location(*directory, settings, 5);
        EXPECT_EQ(location.Edit(fnd::PageLocation_t::kCity)->text().toStdString(), "Triesen");
    }
    settings.addressCityName.Set("Springfield");
    fnd::PageLocation_t location(*directory, settings, 5);
    EXPECT_EQ(location.Edit(fnd::PageLocation_t::kCity)->text().toStdString(), "");
    EXPECT_EQ(win::RegValue_t<std::string>(settings.key, "AddressCityName", std::string()).Get(), "");
}

// An index of streets only: the city, state and country edits are disabled and hold no value,
// so a place stored for another product does not narrow the search; its stored copy stays.
// An index of one street in one map: no cities, states or countries.
struct StreetsOnly_t {
    support::TempDir_t dir;
    std::unique_ptr<mpl::MapDirectory_t> directory;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", win::RegKey_t::KeyCreator_t()};
    fnd::Registry_t settings{root};

    StreetsOnly_t()
    {
        support::SearchIndexContent_t content;
        content.mapIds = {1001};
        content.streets.push_back({"Hauptstrasse", 1, -1, 0, 0});
        content.srt = support::BuildSrt({support::LatinSrtSection()});
        const support::Bytes_t mdr = support::BuildSearchIndex(content);
        support::WriteImage(dir / "streets.img", {{"S.MDR", std::string(mdr.begin(), mdr.end())}, {"S.SRT", content.srt}});
        directory = std::make_unique<mpl::MapDirectory_t>(mpl::ImageLocation_t(dir / "streets.img", true, "", nullptr), "S");
    }
};

TEST(FndPageLocation, KindsOfPlaceTheIndexLacksAreDisabled)
{
    StreetsOnly_t index;
    fnd::Registry_t& settings = index.settings;
    settings.addressCityName.Set("Vaduz");
    settings.countryEditName.Set("Liechtenstein");
    fnd::PageLocation_t location(*index.directory, settings, 5);
    for (fnd::PageLocation_t::Field_e field : {fnd::PageLocation_t::kCity, fnd::PageLocation_t::kState, fnd::PageLocation_t::kCountry}) {
        EXPECT_FALSE(location.Edit(field)->isEnabled()) << field;
        EXPECT_EQ(location.Value(field), "") << field;
    }
    location.Restore();
    EXPECT_EQ(location.Edit(fnd::PageLocation_t::kCity)->text().toStdString(), "");
    EXPECT_EQ(win::RegValue_t<std::string>(settings.key, "AddressCityName", std::string()).Get(), "Vaduz");
}

// The edits a form took stay with the form; those no form took go with the location.
TEST(FndPageLocation, EditsNoFormTookGoWithTheLocation)
{
    StreetsOnly_t index;
    QWidget form;
    auto* location = new fnd::PageLocation_t(*index.directory, index.settings, 5);
    const QPointer<fnd::SuggestEdit_t> taken = location->Edit(fnd::PageLocation_t::kCity);
    const QPointer<fnd::SuggestEdit_t> left = location->Edit(fnd::PageLocation_t::kState);
    taken->setParent(&form);
    delete location;
    ASSERT_FALSE(taken.isNull());
    EXPECT_EQ(taken->parent(), &form);
    EXPECT_TRUE(left.isNull());
}

} // namespace

#endif
