// A route over the Liechtenstein product that velmor-mapgen makes from the shared data (Map data
// © OpenStreetMap contributors, ODbL) whose map folder is taken away, as a pulled medium takes it
// away, while the program's media prompter is installed: the route's worker asks once, in the
// program's box, and goes on with the maps put back or without them; a thread with no way to the
// user and the user-interface thread inside a modal fence fail as before, without a box.
//
// Each test runs in a process of its own: the router keeps the maps it opened for the rest of
// the process.

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteAvoidDialog.h"

#include "dsk/dlg/DSK_MediaPrompter.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "support/SUP_MediumOut.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include "APP_RouteTestProduct.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

namespace fs = std::filesystem;
namespace gui = pal::gui;

constexpr double kSemicircles = 11930464.711111112;
constexpr const char* kOwnProcess = "APP_ROUTE_MEDIA_PROCESS";
const win::RegKey_t::KeyCreator_t kCreate;

geo::Position_t Deg(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kSemicircles), static_cast<std::int32_t>(lon * kSemicircles));
}

// Every box while alive: the medium's answered with answer (after onMedium), any other with OK.
class Boxes_t {
public:
    explicit Boxes_t(std::int32_t answer)
        : answer_(answer), previous_(gui::SetMessageBoxHandler([this](const gui::MessageBoxRequest_t& r) -> std::int32_t {
              (r.caption == "Insert Medium" ? medium : others).push_back(r);
              if (r.caption != "Insert Medium") return gui::kIdOk;
              if (onMedium) onMedium();
              return answer_;
          }))
    {
    }
    ~Boxes_t() { gui::SetMessageBoxHandler(previous_); }
    std::function<void()> onMedium;
    std::vector<gui::MessageBoxRequest_t> medium, others;

private:
    std::int32_t answer_;
    gui::MessageBoxHandler_t previous_;
};

class AppRouteMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv(kOwnProcess) == nullptr) return;  // the test body runs it in a process of its own
        if (routetest::MakeLiechtensteinProduct(scratch_.Path(), "--grid 2x2").empty())
            GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        if (!secondProduct.empty()) {
            // A second product of another family beside it, registered in the same registry.
            const std::string registry = scratch_ / "liechtenstein/registry";
            fs::create_directories(scratch_ / "second");
            const std::string made =
                routetest::MakeLiechtensteinProduct(scratch_ / "second", "--grid 2x2 --family 121 --name " + secondProduct);
            ASSERT_FALSE(made.empty());
            ::setenv("VELMOR_REGISTRY_DIR", registry.c_str(), 1);
            const std::string install = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --install '" + made + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(install.c_str()), 0);
        }
        for (const auto& [code, product] : tdb::ProductDir_t::Instance())
            if (code != 0 && productCode == 0) productCode = code;
        ASSERT_NE(productCode, 0u);
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
        folder = product.GetMapImageFolder();
        productName = product.GetName();
        // The default map: the product's map that holds Vaduz, open before the medium goes.
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
            mpl::Map_t map = mpl::OpenMapAt(productCode, entry.path().stem().string(),
                                            MDB_position_type{vaduz.GetLatitude(), vaduz.GetLongitude()}, "", 24);
            const geo::Box_t box = map.GetBoundingBox();
            if (vaduz.GetLatitude() >= box.South() && vaduz.GetLatitude() <= box.North() &&
                box.ContainsLongitude(vaduz.GetLongitude()))
                defaultMap = map;
            else
                otherImage = static_cast<std::uint32_t>(std::stoul(entry.path().stem().string()));
        }
        ASSERT_TRUE(defaultMap.IsOpen());
        ASSERT_NE(otherImage, 0u);
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
        for (const auto& [name, at] : towns)
            db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Waypoint_t(at, 0.0, "", {}, -1));
    }

    // Runs the current test alone in a child process; false in that child.
    static bool RunInOwnProcess()
    {
        if (std::getenv(kOwnProcess) != nullptr) return false;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const support::TempDir_t logs;
        const std::string log = logs / "own-process.txt";
        const std::string command = std::string(kOwnProcess) + "=1 '" + fs::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_filter='" + info->test_suite_name() + "." + info->name() + "' >'" + log +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << support::ReadFile(log);
        return true;
    }

    // Eschen to Balzers by Vaduz, across all four maps: the generated points, and the stops as
    // the route holds them afterwards.
    std::size_t RouteGenerated(std::vector<std::string>* stops = nullptr)
    {
        udb::Route_t route;
        for (const char* n : {"Eschen", "Vaduz", "Balzers"})
            route.AppendWaypoint(udb::WaypointId_t(udb::Name_t(n)), udb::Path_t());
        app::AutoRouter_t router(app::AutoRouteRequest_t{*prefs, route, defaultMap, db, false, {}, 0, false});
        router.CalcRoute();
        std::size_t n = 0;
        for (const auto& p : route.points) n += p.id.IsRouteNode() ? 1 : 0;
        if (stops)
            for (auto v = route.via_begin(); v != route.via_end(); ++v) stops->push_back(v->id.name.GetText());
        return n;
    }

    // Cancel of the route's dialog (or the program closing) while the box is up (answer
    // Cancel: pressed before the box answers), or while the worker waits for the medium after
    // OK: the worker stops at once, without the user's answer, and declines nothing.
    void CancelWhileAsked(std::int32_t answer)
    {
        support::MediumOut_t away(folder, folder);
        std::chrono::steady_clock::duration cancelling{};  // the dialog waits for its worker
        const auto pressCancel = [&cancelling] {
            const auto start = std::chrono::steady_clock::now();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                        if (b->text().contains("Cancel")) b->click();
            cancelling = std::chrono::steady_clock::now() - start;
        };
        Boxes_t boxes(answer);
        boxes.onMedium = [&] {
            if (answer == gui::kIdCancel)
                pressCancel();
            else
                QTimer::singleShot(100, qApp, pressCancel);
        };
        EXPECT_THROW(RouteGenerated(), app::RouteAborted_t);
        ASSERT_EQ(boxes.medium.size(), 1u);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(cancelling).count(), 1000);
        // The next calculation asks for the medium again.
        Boxes_t again(gui::kIdOk);
        again.onMedium = [&] { away.PutBack(); };
        EXPECT_GT(RouteGenerated(), 10u);
        EXPECT_EQ(again.medium.size(), 1u);
    }

    std::string RoutePrompt() const
    {
        return "Please insert the medium with the maps of " + productName + ". The map is needed to calculate the route.";
    }

    support::TempDir_t scratch_;
    std::string secondProduct;  // the name of a second product to install (none when empty)
    std::uint32_t productCode = 0;
    std::string folder, productName;
    std::uint32_t otherImage = 0;  // an image other than the default map's
    const geo::Position_t vaduz = Deg(47.1405, 9.5205);
    const std::vector<std::pair<std::string, geo::Position_t>> towns{
        {"Eschen", Deg(47.2110, 9.5225)}, {"Vaduz", vaduz}, {"Balzers", Deg(47.0665, 9.5030)}};
    mpl::Map_t defaultMap;
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
    // As the program installs it.
    dsk::MediaPrompter_t prompter;
    mpl::MediaPrompterScope_t installed{prompter};
};

TEST_F(AppRouteMedia, TheRouteAsksOnceAndFindsTheMapsPutBack)
{
    if (RunInOwnProcess()) return;
    support::MediumOut_t away(folder, folder);
    Boxes_t boxes(gui::kIdOk);
    boxes.onMedium = [&] { away.PutBack(); };
    EXPECT_GT(RouteGenerated(), 10u);
    ASSERT_EQ(boxes.medium.size(), 1u);
    EXPECT_EQ(boxes.medium[0].text, RoutePrompt());
    EXPECT_EQ(boxes.medium[0].flags & gui::kMbTypeMask, gui::kMbOkCancel);
    EXPECT_EQ(boxes.medium[0].flags & gui::kMbIconMask, gui::kMbIconWarning);
    EXPECT_TRUE(boxes.others.empty());
}

TEST_F(AppRouteMedia, TheRouteAsksOnceAndGoesStraightWithoutTheMedium)
{
    if (RunInOwnProcess()) return;
    support::MediumOut_t away(folder, folder);
    Boxes_t boxes(gui::kIdCancel);
    // One question for all the maps of the medium; no message after it. The legs follow the
    // roads of the default map (open before the medium went) and go straight to their ends.
    std::vector<std::string> stops;
    const std::size_t generated = RouteGenerated(&stops);
    ASSERT_EQ(boxes.medium.size(), 1u);
    EXPECT_EQ(boxes.medium[0].text, RoutePrompt());
    EXPECT_TRUE(boxes.others.empty()) << boxes.others[0].text;
    EXPECT_EQ(stops, (std::vector<std::string>{"Eschen", "Vaduz", "Balzers"}));
    EXPECT_GT(generated, 0u);
}

TEST_F(AppRouteMedia, AfterCancelTheNextRouteFindsTheMediumPutBack)
{
    if (RunInOwnProcess()) return;
    support::MediumOut_t away(folder, folder);
    Boxes_t boxes(gui::kIdCancel);
    const std::size_t straight = RouteGenerated();
    ASSERT_EQ(boxes.medium.size(), 1u);
    // The maps the first calculation could not open are opened by the next one, without a
    // question: the medium is back.
    away.PutBack();
    const std::size_t alongRoads = RouteGenerated();
    EXPECT_GT(alongRoads, straight + 10);
    EXPECT_EQ(boxes.medium.size(), 1u);
}

TEST_F(AppRouteMedia, CancelOfTheDialogWhileTheBoxIsUpEndsTheQuestion)
{
    if (RunInOwnProcess()) return;
    CancelWhileAsked(gui::kIdCancel);
}

TEST_F(AppRouteMedia, CancelOfTheDialogWhileTheMediumIsAwaitedAfterOkEndsTheWait)
{
    if (RunInOwnProcess()) return;
    CancelWhileAsked(gui::kIdOk);
}

TEST_F(AppRouteMedia, AThreadWithoutAWayToTheUserFailsAsBeforeWithoutABox)
{
    if (RunInOwnProcess()) return;
    support::MediumOut_t away(folder, folder);
    Boxes_t boxes(gui::kIdOk);
    const auto open = [&] { return mpl::OpenProductMaps(productCode, otherImage, ""); };
    bool failed = false;
    std::thread plain([&] {
        try {
            open();
        } catch (const mpl::MapException_t&) {
            failed = true;
        }
    });
    plain.join();
    EXPECT_TRUE(failed);
    {
        const gui::ModalFence_t fence;  // a map drawn from inside an input probe, say
        EXPECT_THROW(open(), mpl::MapException_t);
    }
    EXPECT_TRUE(boxes.medium.empty());
    // Outside the fence the user-interface thread asks, and the map opens once it is back.
    boxes.onMedium = [&] { away.PutBack(); };
    EXPECT_TRUE(open().IsOpen());
    EXPECT_EQ(boxes.medium.size(), 1u);
}

// The avoidances dialog's product switch to a product whose maps' medium is out: the user is
// asked once; Cancel there ends the switch as a cancel of it (the map and the product choice
// stay on the product shown); with the medium back the switch goes through.
class AppRouteMediaAvoidances : public AppRouteMedia {
protected:
    AppRouteMediaAvoidances() { secondProduct = "Second"; }
};

TEST_F(AppRouteMediaAvoidances, AProductSwitchWithTheMediumOutEndsAsACancel)
{
    if (RunInOwnProcess()) return;
    const std::vector<const tdb::Product_t*> products = app::AvoidanceProducts();
    ASSERT_EQ(products.size(), 2u);
    const tdb::Product_t& second = *products[products[0]->GetCode() == productCode ? 1 : 0];
    app::RouteAvoidancesDialog_t dialog;
    dialog.onShown = [&](app::RouteAvoidancesWindow_t& window) {
        ASSERT_EQ(window.Map().ShownProduct(), productCode);
        ASSERT_EQ(window.Products().count(), 2);
        const int at = window.Products().findData(QVariant::fromValue(second.GetCode()));
        ASSERT_GE(at, 0);
        {
            support::MediumOut_t away(second.GetMapImageFolder(), second.GetMapImageFolder());
            Boxes_t boxes(gui::kIdCancel);
            window.Products().setCurrentIndex(at);
            emit window.Products().activated(at);
            EXPECT_EQ(boxes.medium.size(), 1u);
            EXPECT_TRUE(boxes.others.empty()) << boxes.others[0].text;
            EXPECT_EQ(window.Map().ShownProduct(), productCode) << "the map stays as it was";
            EXPECT_EQ(window.Products().currentData().toUInt(), productCode) << "and so does the product choice";
        }
        Boxes_t boxes(gui::kIdOk);
        window.Products().setCurrentIndex(at);
        emit window.Products().activated(at);
        EXPECT_TRUE(boxes.medium.empty());
        EXPECT_EQ(window.Map().ShownProduct(), second.GetCode());
        window.accept();
    };
    EXPECT_TRUE(dialog.Run(nullptr, nullptr));
}

} // namespace

#endif
