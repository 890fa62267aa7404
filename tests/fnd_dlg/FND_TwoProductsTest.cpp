// Two map products installed side by side (two generated countries of velmor-mapgen, registered
// as its --install does): a result of the other product shown from a find dialog switches the
// map window to that product, another of the same product leaves it, and Cancel puts the
// product and view back as the dialog found them.

#include "DemoView.h"
#include "app/views/APP_FindNameDialog.h"
#include "app/views/APP_MapWindow.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/FND_Registry.h"
#include "geo/GEO_Vector.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

// The codes of the two products, made once per run; empty when velmor-mapgen failed.
const std::vector<std::uint32_t>& TwoProducts()
{
    static support::TempDir_t scratch;
    static const std::vector<std::uint32_t> codes = [] {
        std::vector<std::uint32_t> made;
        // Both are registered in the scratch settings the process-wide catalogue reads.
        ::setenv("VELMOR_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
        std::filesystem::create_directories(scratch / "registry");
        for (const char* name : {"First", "Second"}) {
            const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --install --user --name " + name +
                                        " --country 2x2x4 '" + (scratch / name) + "' >>'" + (scratch / "out.txt") + "' 2>&1";
            if (std::system(command.c_str()) != 0) return made;
        }
        for (const auto& [code, product] : tdb::ProductDir_t::Instance())
            if (code != tdb::ProductDir_t::kBuiltInCode) made.push_back(code);
        return made;
    }();
    return codes;
}

std::uint32_t ShownProduct(const app::MapWindow_t& window)
{
    return window.HasProduct() ? window.GetProduct().GetCode() : 0;
}

TEST(FndTwoProducts, AResultOfTheOtherProductSwitchesAndCancelSwitchesBack)
{
    const std::vector<std::uint32_t>& codes = TwoProducts();
    ASSERT_EQ(codes.size(), 2u) << "velmor-mapgen made and registered two products";
    ASSERT_NE(codes[0], codes[1]);
    auto window = std::make_unique<app::MapWindow_t>();
    window->showProductNotice = [](const tdb::Product_t&) {};
    window->Create(nullptr, 1);
    window->PreSubclassWindow();
    window->MoveWindow({0, 0, 800, 600});
    window->UpdateScreenSize();
    window->SetFollowFlags({false, false});
    const tdb::Product_t& first = tdb::ProductDir_t::Instance().GetProduct(codes[0]);
    window->OnProductChanged(first, first.GetName(), "");
    ASSERT_EQ(ShownProduct(*window), codes[0]);
    const geo::Position_t centre = window->GetProjector().GetCenter();

    // One remembered place in each product, a little apart: the newer (the second's) first.
    fnd::Registry_t& settings = fnd::Registry_t::Instance();
    for (int i = 0; i < 2; ++i) {
        fnd::FindResult_t r;
        r.searchType = fnd::FindResult_t::Address;
        r.name = i == 0 ? "Here" : "There";
        r.productId = codes[static_cast<std::size_t>(i)];
        r.position = geo::Position_t(centre.GetLatitude() + 2000 * (i + 1), centre.GetLongitude());
        fnd::AddRecentResult(settings.recentResults, r, settings.RecentLimit(), 1000 + i);
    }
    app::MapFindView_t view(*window);
    app::FindRecentDialog_t dialog(view, *window, nullptr, app::FindMode_t::kMapWindow);
    ASSERT_EQ(dialog.Results().size(), 2u);
    struct Step_t {
        const char* name;
        std::uint32_t product;
    };
    const Step_t steps[] = {{"There", codes[1]}, {"Here", codes[0]}, {"There", codes[1]}};
    for (const Step_t& step : steps) {
        for (std::size_t i = 0; i < dialog.Results().size(); ++i)
            if (dialog.Results()[i].name == step.name) dialog.Select(static_cast<int>(i));
        EXPECT_EQ(ShownProduct(*window), step.product) << step.name;
        const geo::Vector_t off(geo::PositionPair_t(window->GetProjector().GetCenter(),
                                                    dialog.Results()[static_cast<std::size_t>(dialog.SelectedIndex())].position));
        EXPECT_LT(off.GetDistance(), 5.0) << step.name << ": centred";
    }
    dialog.reject();
    EXPECT_EQ(ShownProduct(*window), codes[0]) << "Cancel: the product the dialog opened on";
    const geo::Vector_t back(geo::PositionPair_t(window->GetProjector().GetCenter(), centre));
    EXPECT_LT(back.GetDistance(), 5.0) << "and its view";
}

} // namespace

#endif
