// The nearest and favourite dialogs offscreen over the Liechtenstein product (Map data ©
// OpenStreetMap contributors, ODbL): fuel within 5 km found behind the progress dialog, nearest
// first, the choices remembered; typed distances applied as the dialogs keep them; categories
// that change the sub-category list; a favourite's search run at once without touching the
// settings; the favourite dialog's name, category and distance rules.

#include "FND_RealProduct.h"
#include "fnd/FND_Registry.h"
#include "fnd/dlg/FND_NearestDialog.h"
#include "mat/MAT_UnitConverterTable.h"
#include "mat/MAT_UnitTypes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <GeographicLib/Geodesic.hpp>

#include <cstring>
#include <limits>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

struct NearestView_t : fnd::FindMapView_t {
    int remembered = 0, restored = 0;
    std::vector<std::string> shown;
    std::optional<geo::Position_t> Reference() const override { return Vaduz(); }
    void Remember() override { ++remembered; }
    void Restore() override { ++restored; }
    void Show(fnd::FindResult_t& result) override { shown.push_back(result.GetDisplayName()); }
    static geo::Position_t Vaduz() { return fndtest::VaduzCentre(); }
};

struct ProductSource_t : fnd::NearestSource_t {
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    int opened = 0;
    bool HasOpenMap() const override { return !maps.empty(); }
    std::vector<std::shared_ptr<mpl::Map_t>> OpenMaps(const geo::Position_t&, double, const thr::Event_t*) override
    {
        ++opened;
        return maps;
    }
    std::uint32_t ProductCode() const override { return 42; }
};

class FndNearestDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.maps = fndtest::OpenLiechtensteinMaps();
        if (source.maps.empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
    }
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{win::RegKey_t(store, "HKEY_CURRENT_USER"), "Settings", win::RegKey_t::KeyCreator_t()};
    fnd::Registry_t settings{root};
    ProductSource_t source;
    NearestView_t view;
};

void Choose(QComboBox* combo, std::int32_t code)
{
    const int index = combo->findData(QVariant(qint64(code)));
    ASSERT_GE(index, 0) << code;
    combo->setCurrentIndex(index);
}

TEST_F(FndNearestDialogs, FuelWithinFiveKilometresNearestFirst)
{
    fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
    // No distance stored yet: 10 of the unit.
    EXPECT_EQ(dialog.DistanceEdit()->text(), "10.00");
    Choose(dialog.TypeCombo(), 230);
    EXPECT_EQ(dialog.Type(), 230);
    // The type's first sub-category is chosen.
    EXPECT_EQ(dialog.Subtype(), 252);
    Choose(dialog.SubtypeCombo(), 334);
    dialog.DistanceEdit()->setText("5");
    dialog.ContainingEdit()->setText("");
    dialog.OnFind();
    EXPECT_EQ(source.opened, 1);
    const std::vector<fnd::FindResult_t>& results = dialog.Results();
    ASSERT_FALSE(results.empty());
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].type, 0x2F) << results[i].name;
        EXPECT_EQ(results[i].productId, 42u);
        if (i > 0)
            EXPECT_LE(fnd::SphereDistance(NearestView_t::Vaduz(), results[i - 1].position),
                      fnd::SphereDistance(NearestView_t::Vaduz(), results[i].position));
    }
    // The list shows them in that order, sorted by distance, the first one on the map.
    EXPECT_EQ(dialog.List()->sortColumn(), 1);
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown.front(), results.front().GetDisplayName());
    EXPECT_EQ(dialog.DistanceEdit()->text(), "5.00");
    // The choices are kept for the next dialog.
    EXPECT_EQ(settings.nearestType.Get(), 230);
    EXPECT_EQ(settings.nearestSubtype.Get(), 334);
    EXPECT_DOUBLE_EQ(settings.nearestSearchDistance.Get(), fnd::QuantiseDistance(5000.0));
    fnd::NearestDialog_t next(source, view, settings, NearestView_t::Vaduz(), {}, false);
    EXPECT_EQ(next.Type(), 230);
    EXPECT_EQ(next.SubtypeCombo()->currentData().toLongLong(), 334);
    EXPECT_EQ(next.DistanceEdit()->text(), "5.00");
    // At most "MaxResults": the nearest one alone.
    settings.maxResults.Set(1);
    next.OnFind();
    ASSERT_EQ(next.Results().size(), 1u);
    EXPECT_EQ(next.Results().front().position, results.front().position);
    dialog.accept();
    ASSERT_TRUE(dialog.Chosen().has_value());
}

// The dialog's place is kept under "Nearest" as 16 bytes (left, top, right, bottom) when it
// closes and taken by the next one; a stored place off every screen, or of another size than
// 16 bytes, leaves the window where the window system puts it.
TEST_F(FndNearestDialogs, ItsPlaceIsKeptUnderNearest)
{
    const win::RegKey_t nearest(settings.key, "Nearest", win::RegKey_t::KeyCreator_t());
    QPoint closedAt;
    {
        fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
        dialog.show();
        dialog.move(140, 120);
        closedAt = dialog.frameGeometry().topLeft();
        dialog.reject();
    }
    const std::optional<pal::RegData_t> stored = nearest.TryQueryValue("Position");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, win::kRegBinary);
    ASSERT_EQ(stored->bytes.size(), 16u);
    const auto field = [&](std::size_t i) {
        std::int32_t v = 0;
        std::memcpy(&v, stored->bytes.data() + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(QPoint(field(0), field(1)), closedAt);
    EXPECT_GT(field(2), field(0));
    EXPECT_GT(field(3), field(1));
    {
        fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
        dialog.show();
        EXPECT_EQ(dialog.frameGeometry().topLeft(), closedAt);
        dialog.reject();
    }
    struct Bad_t {
        const char* what;
        std::string bytes;
    } const bad[] = {
        {"off every screen", std::string("\x30\x75\x00\x00\x30\x75\x00\x00\x60\x75\x00\x00\x60\x75\x00\x00", 16)},
        {"too short", std::string("\x10\x00\x00\x00", 4)},
    };
    for (const Bad_t& b : bad) {
        nearest.SetValue("Position", win::kRegBinary, b.bytes.data(), static_cast<std::uint32_t>(b.bytes.size()));
        fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
        dialog.show();
        EXPECT_LT(dialog.frameGeometry().left(), 30000) << b.what;
        dialog.reject();
    }
}

TEST_F(FndNearestDialogs, TypedDistancesAreKeptAsWholeSemicircles)
{
    fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
    struct Case_t {
        const char* typed;
        double metres;
        const char* shown;
    };
    const Case_t cases[] = {
        {"0", fnd::QuantiseDistance(100.0), "0.10"},
        {"-4", fnd::QuantiseDistance(100.0), "0.10"},
        {"abc", fnd::QuantiseDistance(10000.0), "10.00"},
        {"2.5", fnd::QuantiseDistance(2500.0), "2.50"},
        {"1e30", (1u << 30) * fnd::kMetresPerSemicircle, "10018.75"},
    };
    for (const Case_t& c : cases) {
        dialog.DistanceEdit()->setText(c.typed);
        dialog.ApplyDistance();
        EXPECT_DOUBLE_EQ(dialog.Distance(), c.metres) << c.typed;
        EXPECT_EQ(dialog.DistanceEdit()->text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(FndNearestDialogs, CategoriesAndTheirSubCategories)
{
    // A stored type the tree does not offer (the user's waypoints, none here) opens as the
    // defaults.
    settings.nearestType.Set(201);
    settings.nearestSubtype.Set(250);
    fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
    EXPECT_EQ(dialog.Type(), 206);
    EXPECT_EQ(dialog.Subtype(), 250);
    EXPECT_EQ(dialog.TypeCombo()->findData(QVariant(qint64(201))), -1);
    // A type without sub-categories empties and disables the second combo.
    Choose(dialog.TypeCombo(), 227);
    EXPECT_EQ(dialog.Subtype(), 0);
    EXPECT_FALSE(dialog.SubtypeCombo()->isEnabled());
    EXPECT_EQ(dialog.SubtypeCombo()->count(), 0);
    Choose(dialog.TypeCombo(), 229);
    EXPECT_EQ(dialog.Subtype(), 229);
    EXPECT_TRUE(dialog.SubtypeCombo()->isEnabled());
    // With the waypoints offered, 201 comes first among the fixed entries.
    fnd::NearestDialog_t mine(source, view, settings, NearestView_t::Vaduz(), {}, true);
    EXPECT_EQ(mine.TypeCombo()->itemData(0).toLongLong(), 201);
    EXPECT_EQ(mine.TypeCombo()->itemData(1).toLongLong(), 202);
    EXPECT_EQ(mine.TypeCombo()->itemData(2).toLongLong(), 206);
}

TEST_F(FndNearestDialogs, AFavouriteRunsAtOnceAndLeavesTheSettings)
{
    settings.nearestType.Set(206);
    settings.nearestContaining.Set("kept");
    const fnd::Favorite_t fuel("Fuel nearby", 230, 334, 5000.0, "");
    fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, fuel, false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Fuel nearby");
    dialog.Open();
    EXPECT_EQ(source.opened, 1);
    EXPECT_FALSE(dialog.Results().empty());
    EXPECT_EQ(settings.nearestType.Get(), 206);
    EXPECT_EQ(settings.nearestContaining.Get(), "kept");
    EXPECT_FALSE(settings.nearestSearchDistance.GetKey().HasValue("NearestSearchDistance"));
    EXPECT_EQ(dialog.CurrentSearch(), fnd::Favorite_t("Fuel nearby", 230, 334, fnd::QuantiseDistance(5000.0), ""));
}

TEST_F(FndNearestDialogs, TheFavouriteDialogNeedsANameAndKeepsItsRules)
{
    fnd::FavoriteDialog_t fresh({});
    EXPECT_FALSE(fresh.OkButton()->isEnabled());
    EXPECT_EQ(fresh.DistanceEdit()->text(), "5.00");
    QTest::keyClicks(fresh.NameEdit(), "F");
    EXPECT_TRUE(fresh.OkButton()->isEnabled());
    fresh.NameEdit()->clear();
    EXPECT_FALSE(fresh.OkButton()->isEnabled());
    fresh.DistanceEdit()->setText("0");
    fresh.ApplyDistance();
    EXPECT_DOUBLE_EQ(fresh.GetFavorite().distance, fnd::QuantiseDistance(100.0));
    fresh.DistanceEdit()->setText("abc");
    fresh.ApplyDistance();
    EXPECT_DOUBLE_EQ(fresh.GetFavorite().distance, fnd::QuantiseDistance(5000.0));
    Choose(fresh.TypeCombo(), 231);
    EXPECT_EQ(fresh.GetFavorite().subtype, 0);
    EXPECT_FALSE(fresh.SubtypeCombo()->isEnabled());

    // A category the tree does not hold opens as the defaults; the rest as stored.
    fnd::FavoriteDialog_t stored(fnd::Favorite_t("Mine", 201, 250, 1234.0, "ab"), {});
    EXPECT_EQ(stored.GetFavorite(), fnd::Favorite_t("Mine", 206, 250, 1234.0, "ab"));
    EXPECT_TRUE(stored.OkButton()->isEnabled());
    EXPECT_EQ(stored.TextEdit()->text(), "ab");
}

// Metres on the sphere the searches measure on, by GeographicLib (flattening 0: the great circle).
double GreatCircleMetres(const geo::Position_t& a, const geo::Position_t& b)
{
    static const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    double metres = 0;
    sphere.Inverse(a.GetLatitudeDegrees(), a.GetLongitudeDegrees(), b.GetLatitudeDegrees(), b.GetLongitudeDegrees(), metres);
    return metres;
}

// The map's centre stays in Vaduz while the search runs around another point (Find Near Here on
// a clicked place, a stop of a route, a favourite's search there): each row's distance is that
// from the point searched around, the rows nearest first by it, none beyond the radius.
TEST_F(FndNearestDialogs, DistancesAreMeasuredFromThePointSearchedAround)
{
    struct MetresView_t : NearestView_t {
        QString DistanceText(double metres) const override { return QString::number(metres, 'f', 1); }
    } metresView;
    struct Case_t {
        const char* what;
        geo::Position_t around;
        double radius;
        bool favourite;
    } const cases[] = {
        {"Schaan, a new search", fndtest::Degrees(47.1660, 9.5100), 2000.0, false},
        {"Triesen, a favourite's search", fndtest::Degrees(47.1070, 9.5260), 3000.0, true},
        {"Balzers, a new search", fndtest::Degrees(47.0665, 9.5030), 10000.0, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // The centre of the map is kilometres away from where the search runs.
        ASSERT_GT(GreatCircleMetres(c.around, NearestView_t::Vaduz()), 2000.0);
        const fnd::Favorite_t favourite("Near there", 206, 250, c.radius, "");
        std::unique_ptr<fnd::NearestDialog_t> dialog =
            c.favourite ? std::make_unique<fnd::NearestDialog_t>(source, metresView, settings, c.around, fnd::DistanceUnit_t{},
                                                                 favourite, false)
                        : std::make_unique<fnd::NearestDialog_t>(source, metresView, settings, c.around, fnd::DistanceUnit_t{},
                                                                 false);
        if (c.favourite) {
            dialog->Open();
        } else {
            Choose(dialog->TypeCombo(), 206);
            dialog->DistanceEdit()->setText(QString::number(c.radius / 1000.0));
            dialog->ContainingEdit()->setText("");
            dialog->OnFind();
        }
        const std::vector<fnd::FindResult_t>& results = dialog->Results();
        ASSERT_GE(results.size(), 3u);
        QTreeWidget* list = dialog->List();
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(results.size()));
        EXPECT_FALSE(list->isColumnHidden(1));
        double previous = 0;
        bool farFromCentre = false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const fnd::FindResult_t& result = results.at(static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
            const double expected = GreatCircleMetres(c.around, result.position);
            const double shown = item->text(1).toDouble();
            EXPECT_NEAR(shown, expected, 0.11) << result.name;
            EXPECT_LT(expected, c.radius) << result.name;
            EXPECT_GE(shown, previous) << result.name;
            previous = shown;
            if (std::abs(GreatCircleMetres(NearestView_t::Vaduz(), result.position) - expected) > 1000.0) farFromCentre = true;
        }
        // Measured from the map's centre the rows would read otherwise.
        EXPECT_TRUE(farFromCentre);
        dialog->reject();
    }
}

// The preferences change the user's unit: the distance edit and its unit follow (the distance
// kept is the same), and so do the rows.
TEST_F(FndNearestDialogs, ThePreferencesChangeTheUnitTheDialogShows)
{
    const mat::UnitEntry_t& miles = mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Statute);
    fnd::NearestDialog_t dialog(source, view, settings, NearestView_t::Vaduz(), {}, false);
    dialog.DistanceEdit()->setText("16.09344");
    dialog.ApplyDistance();
    const double metres = dialog.Distance();
    fnd::DistanceUnit_t unit;
    dialog.SetUnitSource([&unit] { return unit; });
    int ran = 0;
    dialog.SetPreferencesAction([&] {
        ++ran;
        unit.units = &miles;
    });
    ASSERT_TRUE(dialog.PreferencesButton()->isEnabled());
    dialog.PreferencesButton()->click();
    EXPECT_EQ(ran, 1);
    EXPECT_DOUBLE_EQ(dialog.Distance(), metres);
    // 16.09344 km is 10 statute miles (1609.344 m each).
    EXPECT_EQ(dialog.DistanceEdit()->text().toStdString(), "10.00");
    EXPECT_EQ(dialog.findChild<QLabel*>("6257")->text(), fnd::DistanceUnit_t{&miles}.Name());
}

} // namespace

#endif
