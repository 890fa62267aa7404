// The find-by-name and recent-results dialogs offscreen over the Liechtenstein product: an
// address typed as a user does (the street and city suggested while typing, a text no name
// begins with cut back), found behind the progress dialog, centred on the map when selected,
// remembered on OK and listed again by the recent-results dialog; Cancel restores the view.
// With VELMOR_DIALOG_PNG_DIR set, the dialogs are saved as pictures there.

#include "FND_JapanMap.h"
#include "FND_RealProduct.h"
#include "fnd/FND_NameSearch.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/FND_ResultComparison.h"
#include "fnd/FND_Registry.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_JpnAddressPage.h"
#include "fnd/dlg/FND_SpellFindDialog.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_MapDirectory.h"
#include "tdb/TDB_ProductDir.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_ImageBuilder.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <set>

#ifdef FND_FEATURE_TEST_OSMIUM
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>
#endif

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

const std::string kStaedtle = "St\xC3\xA4" "dtle";

struct FakeView_t : fnd::FindMapView_t {
    int remembered = 0, restored = 0;
    std::vector<std::string> shown;
    std::optional<geo::Position_t> Reference() const override { return geo::Position_t(564000000, 113000000); }
    void Remember() override { ++remembered; }
    void Restore() override { ++restored; }
    void Show(fnd::FindResult_t& result) override { shown.push_back(result.GetDisplayName()); }
};

void Picture(QWidget& widget, const char* name)
{
    const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR");
    if (!folder || !*folder) return;
    widget.show();
    QTest::qWait(50);
    widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

class FndDialogs : public fndtest::ProductTest_t {
protected:
    void SetUp() override
    {
        ProductTest_t::SetUp();
        if (Stopped()) return;
        fnd::FindNameDialog_t::Message() = [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); };
    }
    FakeView_t view;
    std::vector<std::string> messages;
};

// Types into an edit and waits for its suggestions (QTest types ASCII keys only: the text up to
// its last letter is put in place, the last typed).
void Type(fnd::SuggestEdit_t* edit, const std::string& text)
{
    edit->setFocus();
    edit->setText(QString::fromStdString(text.substr(0, text.size() - 1)));
    QTest::keyClicks(edit, QString::fromStdString(text.substr(text.size() - 1)));
    for (int i = 0; i < 100 && edit->IsPending(); ++i) QTest::qWait(20);
    EXPECT_FALSE(edit->IsPending());
}

TEST_F(FndDialogs, AnAddressIsFoundCentredRememberedAndListedAgain)
{
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    dialog.show();
    EXPECT_EQ(view.remembered, 1);
    // Typing starts in the house number, not in the page tabs.
    EXPECT_EQ(dialog.focusWidget(), dialog.HouseNumber());
    dialog.HouseNumber()->setText("43");
    Type(dialog.Street(0), "St\xC3\xA4" "d");
    EXPECT_TRUE(dialog.Street(0)->Suggestions().contains(QString::fromStdString(kStaedtle)));
    // A text no street begins with is cut back to the part one does.
    Type(dialog.Street(0), kStaedtle + "qq");
    EXPECT_EQ(dialog.Street(0)->text().toStdString(), kStaedtle);
    Type(dialog.City(), "Vad");
    EXPECT_TRUE(dialog.City()->Suggestions().contains("Vaduz"));
    dialog.City()->setText("Vaduz");
    ASSERT_EQ(dialog.Find().toStdString(), "");
    ASSERT_FALSE(dialog.Results().empty());
    const fnd::FindResult_t& first = dialog.Results().front();
    EXPECT_NE(first.name.find("43"), std::string::npos) << first.name;
    EXPECT_NE(first.GetDisplayName().find("Vaduz"), std::string::npos) << first.GetDisplayName();
    // The first row is selected: the map shows it.
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown.back(), first.GetDisplayName());
    EXPECT_EQ(dialog.List()->topLevelItemCount(), static_cast<int>(dialog.Results().size()));
    Picture(dialog, "find_by_name_address");
    dialog.accept();
    ASSERT_TRUE(dialog.Chosen().has_value());
    EXPECT_EQ(view.restored, 0);
    // What the search was started with is remembered for the next time.
    EXPECT_EQ(settings.streetNumber.Get(), "43");
    EXPECT_EQ(settings.firstStreetFullName.Get(), kStaedtle);
    EXPECT_EQ(settings.addressCityName.Get(), "Vaduz");
    EXPECT_EQ(settings.nameType.Get(), 203);

    FakeView_t recentView;
    fnd::RecentDialog_t recent(recentView, settings);
    ASSERT_EQ(recent.Results().size(), 1u);
    EXPECT_EQ(recent.Results().front().name, first.name);
    EXPECT_EQ(recent.Results().front().position, first.position);
    recent.Select(0);
    EXPECT_EQ(recentView.shown.size(), 1u);
    Picture(recent, "recent_finds");
    recent.reject();
    EXPECT_EQ(recentView.restored, 1);
    EXPECT_FALSE(recent.Chosen().has_value());
}

TEST_F(FndDialogs, UnknownStreetsAndPlacesAreReportedAndCancelRestoresTheView)
{
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    dialog.HouseNumber()->setText("43");
    dialog.Street(0)->setText("Zzyzx Road");
    EXPECT_FALSE(dialog.Find().isEmpty());
    dialog.Street(0)->setText(QString::fromStdString(kStaedtle));
    // A city the index does not have is no place to search in: the edit shows what is searched
    // (no city), and the street is found wherever it is.
    dialog.City()->setText("Atlantis");
    EXPECT_EQ(dialog.Find().toStdString(), "");
    EXPECT_EQ(dialog.City()->text().toStdString(), "");
    EXPECT_FALSE(dialog.Results().empty());
    // The intersection page: two streets that meet.
    dialog.Pages()->setCurrentIndex(fnd::FindNameDialog_t::kIntersectionPage);
    dialog.City()->setText("");
    dialog.Street(1)->setText(QString::fromStdString(kStaedtle));
    dialog.Street(2)->setText("Aeulestrasse");
    EXPECT_EQ(dialog.Find().toStdString(), "");
    for (const fnd::FindResult_t& r : dialog.Results()) EXPECT_EQ(r.searchType, fnd::FindResult_t::Intersection);
    dialog.reject();
    EXPECT_EQ(view.restored, 1);
    EXPECT_FALSE(dialog.Chosen().has_value());
}

// The city page over the map's own place tables: the name suggested while typing, the city found
// where it lies, the search remembered as a per-map city search.
TEST_F(FndDialogs, ACityOfTheMapsOwnTables)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    ASSERT_FALSE(maps.empty());
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    dialog.AddMapCityPage(maps.front(), true);
    ASSERT_NE(dialog.MapCity(), nullptr);
    EXPECT_EQ(dialog.Pages()->currentWidget()->objectName(), "6212");
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.MapCity());
    Type(dialog.MapCity(), "vad");
    EXPECT_TRUE(dialog.MapCity()->Suggestions().contains("Vaduz")) << dialog.MapCity()->Suggestions().join(",").toStdString();
    dialog.MapCity()->setText("Vaduz");
    ASSERT_EQ(dialog.Find().toStdString(), "");
    ASSERT_FALSE(dialog.Results().empty());
    EXPECT_EQ(dialog.Results().front().searchType, fnd::FindResult_t::MapCity);
    EXPECT_LT(geo::Distance(dialog.Results().front().GetPosition(), fndtest::VaduzCentre()), 1500.0);
    EXPECT_EQ(settings.nameType.Get(), 205);
    EXPECT_EQ(settings.featureCityName.Get(), "Vaduz");
    // The limit holds: "MaxResults" 1, every city.
    settings.maxResults.Set(1);
    dialog.MapCity()->setText("");
    ASSERT_EQ(dialog.Find().toStdString(), "");
    EXPECT_EQ(dialog.Results().size(), 1u);
}

// Types a reading into a Japanese address field as an input method hands it over: the whole
// text at once, the caret at its end.
void TypeReading(fnd::JpnPlaceEdit_t* edit, const char* text)
{
    edit->setFocus();
    edit->setText(QString::fromUtf8(text));
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    emit edit->textEdited(edit->text());
}

// The Japanese address page, only for a map with prefectures: a reading that finds no
// prefecture is cut back, the prefecture chosen offers its cities only, the city its housing
// areas; a new prefecture text clears what was below it. Find lists the housing areas below the
// choice, at most "MaxResults", and remembers the search as type 207.
TEST_F(FndDialogs, AJapaneseAddressNarrowedFromPrefectureToHousingArea)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    ASSERT_FALSE(maps.empty());
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    dialog.AddJpnAddressPage(maps.front(), true);
    EXPECT_EQ(dialog.JpnAddressPage(), nullptr) << "the extract's maps have no prefectures";
    support::TempDir_t japan;
    dialog.AddJpnAddressPage(fndtest::OpenJapanMap(japan), true);
    fnd::JpnAddressPage_t* page = dialog.JpnAddressPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dialog.Pages()->currentWidget()->objectName(), "6215");
    dialog.show();
    EXPECT_FALSE(page->City()->isEnabled());
    EXPECT_FALSE(page->HousingArea()->isEnabled());
    TypeReading(page->Prefecture(), "アオX");
    EXPECT_EQ(page->Prefecture()->text().toStdString(), "アオ");
    EXPECT_EQ(page->Prefecture()->Chosen(), 2u);
    EXPECT_TRUE(page->City()->isEnabled());
    emit page->Prefecture()->editingFinished();
    TypeReading(page->City(), "ヒ");
    ASSERT_EQ(page->City()->Suggestions().size(), 1u);
    EXPECT_EQ(page->City()->Suggestions().front().display, "弘前市");
    EXPECT_TRUE(page->HousingArea()->isEnabled());
    emit page->City()->editingFinished();
    EXPECT_EQ(page->HousingArea()->Parent(), 5u);
    ASSERT_EQ(dialog.Find().toStdString(), "");
    ASSERT_EQ(dialog.Results().size(), 1u);
    EXPECT_EQ(dialog.Results().front().GetDisplayName(), "青森県, 弘前市, 土手町");
    EXPECT_EQ(settings.nameType.Get(), 207);
    // A prefecture text that finds none is cut to nothing and clears the fields below.
    TypeReading(page->Prefecture(), "ナ");
    EXPECT_TRUE(page->Prefecture()->text().isEmpty());
    EXPECT_TRUE(page->City()->text().isEmpty());
    EXPECT_FALSE(page->City()->isEnabled());
    EXPECT_FALSE(page->HousingArea()->isEnabled());
    settings.maxResults.Set(3);
    ASSERT_EQ(dialog.Find().toStdString(), "");
    ASSERT_EQ(dialog.Results().size(), 3u);
    EXPECT_EQ(dialog.Results().back().GetDisplayName(), "愛知県, 名古屋市, 大須");
    Picture(dialog, "find-japanese-address");
}

// A damaged table (Gifu's cities past the city table) ends Find with the map's message and no
// results; typing on is not stopped by it.
TEST_F(FndDialogs, ADamagedJapaneseTableIsReported)
{
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    support::TempDir_t japan;
    dialog.AddJpnAddressPage(fndtest::OpenJapanMap(japan, [](support::LblBuilder_t& lbl) { lbl.prefectures.bytes[20] = 9; }), true);
    fnd::JpnAddressPage_t* page = dialog.JpnAddressPage();
    ASSERT_NE(page, nullptr);
    settings.maxResults.Set(100);
    EXPECT_NE(dialog.Find().toStdString(), "");
    EXPECT_TRUE(dialog.Results().empty());
    TypeReading(page->Prefecture(), "ギ");
    EXPECT_EQ(page->Prefecture()->Chosen(), 3u);
    emit page->Prefecture()->editingFinished();
    TypeReading(page->City(), "ギ");
    EXPECT_TRUE(page->City()->Suggestions().empty());
    EXPECT_EQ(page->City()->Chosen(), 0u);
}

TEST_F(FndDialogs, AStreetSpelledLetterByLetter)
{
    fnd::SpellFindStreetDialog_t dialog(*directory, settings, "Land");
    dialog.RefreshList();
    ASSERT_GT(dialog.List()->count(), 0);
    std::set<std::string> names;
    for (int i = 0; i < dialog.List()->count(); ++i) names.insert(dialog.List()->item(i)->text().toStdString());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(dialog.List()->count())) << "each name once";
    EXPECT_TRUE(names.count("Landstrasse"));
    // Typing narrows the list after the pause; trailing blanks do not count.
    dialog.Spelling()->setText("Landstrasse  ");
    EXPECT_TRUE(dialog.IsPending());
    for (int i = 0; i < 100 && dialog.IsPending(); ++i) QTest::qWait(20);
    ASSERT_GE(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), "Landstrasse");
    dialog.Maximum()->setValue(1);
    dialog.Spelling()->setText("S");
    dialog.RefreshList();
    EXPECT_EQ(dialog.List()->count(), 1);
    dialog.accept();
    EXPECT_FALSE(dialog.Chosen().empty());
    EXPECT_EQ(settings.findMaxAddressMatches.Get(), 1u);
}

TEST_F(FndDialogs, TheUsersWaypointsOnTheirOwnPageAreNotRemembered)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Abbey")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("abbot's house")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Home")), udb::Waypoint_t());
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kWaypointPage, nullptr, &db, productCode);
    ASSERT_EQ(dialog.Pages()->count(), 3);
    EXPECT_EQ(dialog.Pages()->currentIndex(), fnd::FindNameDialog_t::kWaypointPage);
    dialog.WaypointName()->setText("abb");
    EXPECT_EQ(dialog.Find().toStdString(), "");
    ASSERT_EQ(dialog.Results().size(), 2u);
    EXPECT_EQ(settings.nameType.Get(), 201);
    dialog.accept();
    ASSERT_TRUE(dialog.Chosen().has_value());
    EXPECT_EQ(dialog.Chosen()->searchType, fnd::FindResult_t::Waypoint);
    EXPECT_EQ(settings.recentResults.CountSubKeys(), 0u);
    // Without waypoints of the user's own there is no such page.
    udb::Database_t empty(udb::Name_t("WPT"), 10);
    fnd::FindNameDialog_t plain(*directory, view, settings, fnd::FindNameDialog_t::kWaypointPage, nullptr, &empty, productCode);
    EXPECT_EQ(plain.Pages()->count(), 2);
    EXPECT_EQ(plain.Pages()->currentIndex(), fnd::FindNameDialog_t::kAddressPage);
}

// Typed as a quick typist does (30 ms a key, the suggestions arriving while the next keys come,
// the pointer resting over the list of suggestions), the intersection's streets keep every
// letter and Find finds where they meet; a suggestion is taken only when the user picks it.
TEST_F(FndDialogs, StreetsTypedQuicklyKeepWhatWasTyped)
{
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kIntersectionPage);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.City()->clear();
    dialog.Street(1)->setText("Landstrasse");
    struct Typed_t {
        const char* first;  // typed, then the pause that brings the suggestions
        const char* rest;   // typed at once after them
    } const typed[] = {{"K", "irchstrasse"}, {"Kirch", "strasse"}};
    for (const Typed_t& t : typed) {
        fnd::SuggestEdit_t* edit = dialog.Street(2);
        edit->clear();
        edit->setFocus();
        const std::string whole = std::string(t.first) + t.rest;
        QTest::keyClicks(edit, t.first, Qt::NoModifier, 30);
        for (int i = 0; i < 100 && edit->IsPending(); ++i) QTest::qWait(20);
        ASSERT_GT(edit->Suggestions().size(), 1) << t.first;
        QAbstractItemView* popup = edit->Popup();
        ASSERT_NE(popup, nullptr);
        // The pointer over the list marks a row, as hovering does.
        popup->setCurrentIndex(popup->model()->index(1, 0));
        EXPECT_EQ(edit->text().toStdString(), t.first);
        QTest::keyClicks(edit, t.rest, Qt::NoModifier, 30);
        EXPECT_EQ(edit->text().toStdString(), whole);
        for (int i = 0; i < 100 && edit->IsPending(); ++i) QTest::qWait(20);
        EXPECT_EQ(edit->text().toStdString(), whole);
        // A new list of suggestions while one is marked leaves the text alone too.
        if (popup->model()->rowCount() > 0) popup->setCurrentIndex(popup->model()->index(0, 0));
        edit->setText(QString::fromStdString(whole));
        EXPECT_EQ(edit->text().toStdString(), whole);
    }
    // A suggestion picked from the list is taken.
    fnd::SuggestEdit_t* second = dialog.Street(2);
    second->clear();
    second->setFocus();
    QTest::keyClicks(second, "Kir", Qt::NoModifier, 30);
    for (int i = 0; i < 100 && second->IsPending(); ++i) QTest::qWait(20);
    const int kirchstrasse = static_cast<int>(second->Suggestions().indexOf("Kirchstrasse"));
    ASSERT_GE(kirchstrasse, 0) << second->Suggestions().join(",").toStdString();
    QAbstractItemView* popup = second->Popup();
    ASSERT_TRUE(popup->isVisible());
    popup->setCurrentIndex(popup->model()->index(kirchstrasse, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(second->text().toStdString(), "Kirchstrasse");
    EXPECT_EQ(dialog.Find().toStdString(), "");
    bool schaan = false;
    for (const fnd::FindResult_t& r : dialog.Results())
        if (r.GetDisplayName().find("Landstrasse") != std::string::npos &&
            r.GetDisplayName().find("Kirchstrasse") != std::string::npos &&
            r.GetDisplayName().find("Schaan") != std::string::npos)
            schaan = true;
    EXPECT_TRUE(schaan);
    dialog.reject();
}

// A house number the street does not have (Städtle has 32 and 43, not 35) is not passed off as
// found: the nearest numbers are listed and the user is told that the number asked for is not
// there; a number the street has is found without a word.
TEST_F(FndDialogs, AMissingHouseNumberIsReportedWithTheNearestListed)
{
    struct Case_t {
        const char* number;
        bool exists;
    } const cases[] = {{"43", true}, {" 43 ", true}, {"35", false}, {"99999", false}, {"abc", false}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.number);
        fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
        dialog.HouseNumber()->setText(c.number);
        dialog.Street(0)->setText(QString::fromStdString(kStaedtle));
        dialog.City()->setText("Vaduz");
        const std::string message = dialog.Find().toStdString();
        ASSERT_FALSE(dialog.Results().empty());
        const std::string typed = QString(c.number).trimmed().toStdString();
        bool listed = false;
        for (const fnd::FindResult_t& r : dialog.Results())
            if ((" " + r.name + " ").find(" " + typed + " ") != std::string::npos) listed = true;
        EXPECT_EQ(listed, c.exists) << dialog.Results().front().name;
        if (c.exists) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find("The house number " + typed + " was not found on " + kStaedtle), std::string::npos)
                << message;
            EXPECT_NE(message.find("nearest"), std::string::npos) << message;
        }
        dialog.reject();
    }
}

// A product without a search index still finds by name: the user's own waypoints on their
// page, the cities of the map's own tables on theirs; no address, intersection or place box.
TEST_F(FndDialogs, WithoutASearchIndexWaypointsAndTheMapsCitiesAreFoundByName)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    ASSERT_FALSE(maps.empty());
    udb::Database_t db(udb::Name_t("WPT"), 10);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Abbey")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("abbot's house")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Home")), udb::Waypoint_t());
    udb::Database_t none(udb::Name_t("WPT"), 10);
    struct Case_t {
        const char* what;
        const udb::Database_t* waypoints;
        int page;
        QStringList tabs;
    } const cases[] = {
        {"waypoints asked for", &db, fnd::FindNameDialog_t::kWaypointPage, {"6209", "6212"}},
        {"an address asked for", &db, fnd::FindNameDialog_t::kAddressPage, {"6209", "6212"}},
        {"no waypoints of the user's", &none, fnd::FindNameDialog_t::kAddressPage, {"6212"}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::FindNameDialog_t dialog(static_cast<mpl::MapDirectory_t*>(nullptr), view, settings, c.page, nullptr, c.waypoints,
                                     productCode);
        dialog.AddMapCityPage(maps.front(), c.page != fnd::FindNameDialog_t::kWaypointPage);
        QStringList tabs;
        for (int i = 0; i < dialog.Pages()->count(); ++i) tabs << dialog.Pages()->widget(i)->objectName();
        EXPECT_EQ(tabs, c.tabs);
        if (c.page == fnd::FindNameDialog_t::kWaypointPage) EXPECT_EQ(dialog.Pages()->currentWidget()->objectName(), "6209");
        EXPECT_EQ(dialog.HouseNumber(), nullptr);
        EXPECT_EQ(dialog.Location(), nullptr);
        dialog.show();
        if (c.waypoints == &db) {
            dialog.Pages()->setCurrentIndex(0);
            EXPECT_EQ(dialog.focusWidget(), dialog.WaypointName());
            dialog.WaypointName()->setText("abb");
            EXPECT_EQ(dialog.Find().toStdString(), "");
            ASSERT_EQ(dialog.Results().size(), 2u);
            EXPECT_EQ(dialog.Results().front().searchType, fnd::FindResult_t::Waypoint);
        }
        dialog.Pages()->setCurrentIndex(dialog.Pages()->count() - 1);
        dialog.MapCity()->setText("Vaduz");
        EXPECT_EQ(dialog.Find().toStdString(), "");
        ASSERT_FALSE(dialog.Results().empty());
        EXPECT_EQ(dialog.Results().front().searchType, fnd::FindResult_t::MapCity);
        EXPECT_LT(geo::Distance(dialog.Results().front().GetPosition(), fndtest::VaduzCentre()), 1500.0);
        dialog.reject();
    }
}

#ifdef FND_FEATURE_TEST_OSMIUM
// The postal codes of the extract's addresses as libosmium reads them (addr:postcode of the
// nodes), and the code of each "street number" address.
struct ExtractPostalCodes_t : osmium::handler::Handler {
    std::set<std::string> codes;
    std::map<std::string, std::string> ofAddress;
    void node(const osmium::Node& n)
    {
        const char* code = n.tags()["addr:postcode"];
        if (code == nullptr || !*code) return;
        codes.insert(code);
        const char* street = n.tags()["addr:street"];
        const char* number = n.tags()["addr:housenumber"];
        if (street && number) ofAddress[std::string(street) + " " + number] = code;
    }
};

// The postal-code edit suggests the index's codes; every code of the extract's addresses is one
// of them; a code of the index narrows an address search to it, and a code the index does not
// hold is refused with a message instead of searching the whole product.
TEST_F(FndDialogs, PostalCodesAreSuggestedFoundAndAnUnknownOneRefused)
{
    ExtractPostalCodes_t extract;
    osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node};
    osmium::apply(input, extract);
    input.close();
    ASSERT_FALSE(extract.codes.empty());
    for (const std::string& code : extract.codes) {
        const std::optional<std::int32_t> record = fnd::FindPostalCode(*directory, code);
        EXPECT_TRUE(record.has_value()) << code;
        const std::vector<std::string> names = fnd::PostalCodeNames(*directory, code, 5);
        EXPECT_NE(std::find(names.begin(), names.end(), code), names.end()) << code;
    }

    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
    dialog.show();
    ASSERT_TRUE(dialog.PostalCode()->isEnabled());
    const std::string some = *extract.codes.begin();
    Type(dialog.PostalCode(), some.substr(0, 2));
    EXPECT_TRUE(dialog.PostalCode()->Suggestions().contains(QString::fromStdString(some)))
        << dialog.PostalCode()->Suggestions().join(",").toStdString();
    // Typed further than any code goes, the text is cut back to what a code begins with.
    Type(dialog.PostalCode(), some + "99");
    EXPECT_EQ(dialog.PostalCode()->text().toStdString(), some);

    const auto staedtle = extract.ofAddress.find(kStaedtle + " 43");
    struct Case_t {
        std::string code;
        bool known;
    };
    std::vector<Case_t> cases = {{"0000", false}, {"12345", false}};
    if (staedtle != extract.ofAddress.end()) cases.push_back({staedtle->second, true});
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.code);
        dialog.HouseNumber()->setText("43");
        dialog.Street(0)->setText(QString::fromStdString(kStaedtle));
        dialog.City()->setText("");
        dialog.PostalCode()->setText(QString::fromStdString(c.code));
        const std::string message = dialog.Find().toStdString();
        if (c.known) {
            EXPECT_EQ(message, "");
            ASSERT_FALSE(dialog.Results().empty());
            EXPECT_NE(dialog.Results().front().name.find("43"), std::string::npos);
        } else {
            EXPECT_EQ(message, "No postal code \"" + c.code + "\" was found in the map's search index.");
        }
    }
    dialog.reject();
}
#endif

// A typed street is the street of that name, or the one street that begins with it; a text that
// several streets begin with is no choice (the user is asked to pick one), not the first of them
// taken silently. The street the search took is kept as the base name.
TEST_F(FndDialogs, ATypedStreetMustNameOneStreet)
{
    struct Case_t {
        const char* typed;
        int message;  // 0 none
        const char* street;
    } const cases[] = {
        {"Landstrasse", 0, "Landstrasse"},
        {"Kirchstr", 0, "Kirchstrasse"},
        {"Kirch", 7330, ""},
        {"Zzyzx", 7209, ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kAddressPage);
        settings.firstStreetBaseName.Set("before");
        dialog.HouseNumber()->setText("");
        dialog.Street(0)->setText(c.typed);
        dialog.City()->setText("");
        dialog.PostalCode()->setText("");
        const std::string message = dialog.Find().toStdString();
        if (c.message == 0) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(settings.firstStreetBaseName.Get(), c.street);
            ASSERT_FALSE(dialog.Results().empty());
            EXPECT_NE(dialog.Results().front().name.find(c.street), std::string::npos) << dialog.Results().front().name;
        } else {
            EXPECT_EQ(message, win::LoadResourceString(c.message, __FILE__, __LINE__).GetText());
            EXPECT_EQ(settings.firstStreetBaseName.Get(), "before");
        }
        dialog.reject();
    }
}

// The waypoint name suggests the user's own waypoints; the map's city page takes only what a
// city of the map begins with.
TEST_F(FndDialogs, WaypointNamesAreSuggestedAndTheMapsCityRestrictsTyping)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Abbey")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("abbot's house")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Home")), udb::Waypoint_t());
    fnd::FindNameDialog_t dialog(*directory, view, settings, fnd::FindNameDialog_t::kWaypointPage, nullptr, &db, productCode);
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    ASSERT_FALSE(maps.empty());
    dialog.AddMapCityPage(maps.front(), false);
    dialog.show();
    Type(dialog.WaypointName(), "ab");
    EXPECT_EQ(dialog.WaypointName()->Suggestions(), QStringList({"Abbey", "abbot's house"}));
    Type(dialog.WaypointName(), "Hox");
    EXPECT_EQ(dialog.WaypointName()->text().toStdString(), "Ho");
    dialog.Pages()->setCurrentWidget(dialog.MapCity()->parentWidget());
    Type(dialog.MapCity(), "Vadqq");
    EXPECT_EQ(dialog.MapCity()->text().toStdString(), "Vad");
    dialog.reject();
}

// A range error while the spell-and-find list fills (a damaged index) keeps the names listed
// up to there, selects the first and says that no place was found; the next list is whole again.
TEST_F(FndDialogs, ARangeErrorWhileSpellingKeepsThePartialListAndSaysSo)
{
    const fnd::SpellFindStreetDialog_t::Names_t index = fnd::SpellFindStreetDialog_t::Names();
    std::vector<std::string> said;
    const auto message = fnd::SpellFindStreetDialog_t::Message();
    fnd::SpellFindStreetDialog_t::Message() = [&said](QWidget*, const QString& text) { said.push_back(text.toStdString()); };
    fnd::SpellFindStreetDialog_t::Names() = [&index](mpl::MapDirectory_t& d, const std::string& text, std::size_t max,
                                                     const std::function<void(const std::string&)>& add) {
        std::size_t n = 0;
        index(d, text, max, [&](const std::string& name) {
            if (n++ == 2) throw glo::OutOfRange_t(__FILE__, __LINE__, "a label beyond its section");
            add(name);
        });
    };
    fnd::SpellFindStreetDialog_t dialog(*directory, settings, "S");
    dialog.RefreshList();
    EXPECT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said.front(), win::LoadResourceString(7215, __FILE__, __LINE__).GetText());
    fnd::SpellFindStreetDialog_t::Names() = index;
    dialog.RefreshList();
    EXPECT_GT(dialog.List()->count(), 2);
    EXPECT_EQ(said.size(), 1u);
    fnd::SpellFindStreetDialog_t::Message() = message;
    dialog.reject();
}

// An index of cities alone has no address or intersection to find: those pages are left out,
// and a product whose index has no postal codes greys the postal-code edit out; an index with
// streets has both pages. (A small index built here.)
TEST_F(FndDialogs, AddressPagesOnlyWhereTheIndexHasStreets)
{
    struct Case_t {
        const char* what;
        bool streets, postals;
        QStringList tabs;
    } const cases[] = {
        {"cities alone", false, false, {}},
        {"streets, no postal codes", true, false, {"6210", "6211"}},
        {"streets and postal codes", true, true, {"6210", "6211"}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir_t folder;
        support::SearchIndexContent_t content;
        content.mapIds = {1701};
        content.srt = support::BuildSrt({support::LatinSrtSection()});
        content.countries = {{"USA", 1, 1}};
        content.regions = {{"OHIO", 1, 1, 1}};
        content.cities = {{"SPRINGFIELD", 1, 1, 1, 0}};
        if (c.streets) content.streets = {{"MAIN ST", 1, 0}};
        if (c.postals) content.postals = {{"45501", 1, 1}};
        const support::Bytes_t mdr = support::BuildSearchIndex(content);
        support::WriteImage(folder / "index.img", {{"FAM.MDR", std::string(mdr.begin(), mdr.end())}, {"FAM.SRT", content.srt}});
        mpl::MapDirectory_t small(mpl::ImageLocation_t(folder / "index.img", true, "", nullptr), "FAM");
        small.SetProduct(0x10001, mpl::ProductSources_t{});
        fnd::FindNameDialog_t dialog(small, view, settings, fnd::FindNameDialog_t::kAddressPage);
        QStringList tabs;
        for (int i = 0; i < dialog.Pages()->count(); ++i) tabs << dialog.Pages()->widget(i)->objectName();
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(dialog.HouseNumber() != nullptr, c.streets);
        ASSERT_NE(dialog.PostalCode(), nullptr);
        EXPECT_EQ(dialog.PostalCode()->isEnabled(), c.postals);
        if (!c.postals) EXPECT_EQ(dialog.PostalCode()->text().toStdString(), "");
        // The place box is still there for the pages that search in a place.
        EXPECT_NE(dialog.Location(), nullptr);
        if (!c.streets) EXPECT_EQ(dialog.Find().toStdString(), "") << "no page to search: nothing happens";
        // The lists' order goes back to the product's index before this one closes.
        fnd::ResultComparison_t::Instance().SetDirectory(*directory);
    }
}

} // namespace

#endif
