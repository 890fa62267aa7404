// The right click over a product with a detailed map beside its base map: the detailed map is
// searched only where it is drawn (its region of the product file on the screen), and the base
// map there only with the layers the product draws over detailed maps.

#include "DemoTown.h"
#include "DemoView.h"

#include "dsk/DSK_Exceptions.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"
#include "pal/gui/PAL_Menu.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_ProductFile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int32_t kDetailCentreLat = 2449008;  // the demo town's centre, map units
constexpr std::int32_t kDetailCentreLon = 435742;
constexpr std::uint32_t kDetailMapNumber = 77000002;

// The detailed map covers the block of the town hall (x 100 to 250, y 0 to 100 from the town's
// centre, in map units). It holds a cafe beside the town hall and, 40 units south-west of its
// region (about 100 m), a kiosk: data a map may carry beyond the region it is drawn in.
struct DetailProduct_t {
    support::TempDir_t dir;
    std::string folder;

    DetailProduct_t(std::uint8_t baseAreas, std::uint8_t baseLines, std::uint8_t basePoints)
    {
        folder = dir.Path() + "/demo";
        demo::MakeDemoProduct(folder);
        const demo::DemoLayout_t layout(folder);

        support::LblBuilder_t lbl;
        const std::uint32_t cafe = lbl.AddLabel("Harbour Cafe");
        const std::uint32_t kiosk = lbl.AddLabel("Quay Kiosk");
        support::MapDesc_t desc;
        desc.name = std::to_string(kDetailMapNumber);
        desc.mapId = kDetailMapNumber;
        desc.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kDetailCentreLat + 40;
        s.lon = kDetailCentreLon + 150;
        s.halfWidth = 0x300;
        s.halfHeight = 0x200;
        s.points.push_back({0x30, 6, 0, cafe, false, 3});
        s.points.push_back({0x30, -90, -70, kiosk, false, 3});
        desc.subdivs = {s};
        desc.north = s.lat + s.halfHeight;
        desc.south = s.lat - s.halfHeight;
        desc.east = s.lon + s.halfWidth;
        desc.west = s.lon - s.halfWidth;
        const std::string lblBytes = lbl.Build();
        desc.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        std::vector<support::ImageFile_t> files;
        for (const auto& [name, bytes] : support::BuildMap(desc).files) files.push_back({name, std::string(bytes.begin(), bytes.end())});
        support::WriteImage(layout.maps + "/" + desc.name + ".img", files);

        // The demo's product file with the detailed map as a second region.
        const demo::DemoBox_t town = demo::TownBox();
        support::ProductHeader_t header;
        header.code = demo::kProductCode;
        header.name = demo::kProductName;
        header.familyVersion = 100;
        header.familyName = demo::kFamilyName;
        header.north = town.north;
        header.east = town.east;
        header.south = town.south;
        header.west = town.west;
        header.routingFlag = 0;
        header.detailThreshold = 0;  // detailed maps at every scale
        header.baseMapFlag1 = baseAreas;
        header.baseMapFlag2 = baseLines;
        header.baseMapFlag3 = basePoints;
        support::ProductFile_t product(header);
        const support::Box_t all{town.north, town.east, town.south, town.west};
        product.Composite(1, 0, all, "Demo County");
        support::LeafRecord_t base;
        base.id = demo::kMapNumber;
        base.parent = 1;
        base.box = all;
        base.description = "Demo Town";
        base.optionalGroups = 2;
        for (const demo::DemoFile_t& f : demo::BuildMapFiles()) {
            base.sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
            base.names.push_back(f.name);
        }
        product.Leaf(base);
        support::LeafRecord_t detail;
        detail.id = kDetailMapNumber;
        detail.parent = 1;
        detail.box = {(kDetailCentreLat + 100) * 256, (kDetailCentreLon + 250) * 256, kDetailCentreLat * 256,
                      (kDetailCentreLon + 100) * 256};
        detail.description = "Town Hall Block";
        detail.optionalGroups = 2;
        for (const support::ImageFile_t& f : files) {
            detail.sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
            detail.names.push_back(f.name);
        }
        product.Leaf(detail);
        product.Copyrights({"Velmor Demo Map: an invented town, made for demonstration"});
        demo::WriteFileAtomically(layout.tdb, product.Signed());
    }
};

class DetailWindow_t : public map::Window_t {
public:
    DetailWindow_t() : map::Window_t(false) {}
    std::vector<std::string> filledFor;  // "<kind> <first name>" of each context menu
    void FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point) override
    {
        const map::NrstFeature_t& f = GetFeatureUnderCursor();
        filledFor.push_back(std::to_string(int(f.kind)) + " " + (f.names.empty() ? std::string() : f.names.front()));
        map::Window_t::FillContextMenu(menu, point);
    }
};

class DetailTool_t : public map::AbstTool_t {
public:
    DetailTool_t() : map::AbstTool_t(7) {}
};

// The window centred on a place of the town (map units from its centre), at 2 m a pixel.
struct DetailWin_t {
    DetailWindow_t window;
    DetailTool_t tool;
    DetailWin_t(const std::string& folder, int x, int y)
    {
        EXPECT_TRUE(window.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
        window.PreSubclassWindow();
        demo::OpenFolderProduct(window, folder);
        window.SetCenter(geo::Position_t((kDetailCentreLat + y) * 256, (kDetailCentreLon + x) * 256));
        window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
        window.RenderImage();
        window.SetTool(&tool);
    }
    // The features a right click at the centre offers: the choice menu's entries when there
    // are several, else the one the context menu is filled for.
    std::vector<std::string> RightClickOffers()
    {
        std::vector<std::vector<pal::MenuItem_t>> shown;
        const auto previous = pal::gui::SetPopupMenuHandler([&shown](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
            shown.push_back(items);
            return 0u;
        });
        window.filledFor.clear();
        const map::IntPoint_t at = window.GetProjector().GetCenterPoint();
        QWidget* widget = window.GetWidget();
        for (const auto& [type, buttons] : {std::pair<QEvent::Type, Qt::MouseButtons>{QEvent::MouseButtonPress, Qt::RightButton},
                                            {QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, QPointF(at.x, at.y), widget->mapToGlobal(QPointF(at.x, at.y)), Qt::RightButton, buttons,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &e);
        }
        pal::gui::SetPopupMenuHandler(previous);
        if (!window.filledFor.empty()) return window.filledFor;
        std::vector<std::string> texts;
        if (!shown.empty())
            for (const pal::MenuItem_t& item : shown.front()) texts.push_back(item.text);
        return texts;
    }
};

std::vector<std::string> DetailFound(DetailWin_t& w)
{
    const map::IntPoint_t at = w.window.GetProjector().GetCenterPoint();
    std::vector<std::string> found;
    for (const map::NrstFeature_t& f : w.window.FindFeaturesAt({at.x, at.y}, false))
        found.push_back(std::to_string(int(f.kind)) + " " + (f.names.empty() ? std::string() : f.names.front()));
    return found;
}

TEST(MapWindowDetail, DetailedMapIsSearchedOnlyWhereItIsDrawn)
{
    struct Case_t {
        const char* what;
        std::uint8_t baseAreas, baseLines, basePoints;
        int x, y;  // the click, from the town's centre
        std::vector<std::string> found;
    };
    const Case_t cases[] = {
        {"inside, base map drawn everywhere", 1, 1, 1, 150, 40, {"3 Harbour Cafe", "3 Town Hall"}},
        {"inside, base map left out under detailed maps", 0, 0, 0, 150, 40, {"3 Harbour Cafe"}},
        {"inside, only the base map's points drawn", 0, 0, 1, 150, 40, {"3 Harbour Cafe", "3 Town Hall"}},
        // The kiosk lies in the detailed map's data but outside the region it is drawn in.
        {"outside", 0, 0, 0, 60, -30, {}},
        {"far outside", 0, 0, 0, -300, -120, {"6 Mill Lane"}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        DetailProduct_t product(c.baseAreas, c.baseLines, c.basePoints);
        DetailWin_t w(product.folder, c.x, c.y);
        ASSERT_TRUE(w.window.DrawsDetailedMaps());
        EXPECT_EQ(DetailFound(w), c.found);
    }
}

TEST(MapWindowDetail, RightClickOffersTheFeaturesOfTheMapsDrawnThere)
{
    DetailProduct_t product(0, 0, 0);
    {
        DetailWin_t inside(product.folder, 150, 40);
        EXPECT_EQ(inside.RightClickOffers(), std::vector<std::string>{"3 Harbour Cafe"});
    }
    {
        // Just outside the region nothing lies under the click: the menu is for no feature.
        DetailWin_t outside(product.folder, 60, -30);
        EXPECT_EQ(outside.RightClickOffers(), std::vector<std::string>{"8 "});
    }
}

} // namespace

namespace {

// A window whose product's medium goes away while the base map or a detailed map is drawn (the
// file media's failure when the user does not put the medium back), once.
struct LosingWindow_t : map::Window_t {
    enum class Lose_t { kNothing, kBaseMap, kDetailMaps } lose = Lose_t::kNothing;
    int fallbacks = 0;
    LosingWindow_t() : map::Window_t(false) {}
    void DrawBaseMap(pal::gui::Dc_t& target, const geo::Box_t& visible) override
    {
        if (lose == Lose_t::kBaseMap) Lose();
        map::Window_t::DrawBaseMap(target, visible);
    }
    void DrawDetailMaps(pal::gui::Dc_t& target, const geo::Box_t& detail) override
    {
        if (lose == Lose_t::kDetailMaps) Lose();
        map::Window_t::DrawDetailMaps(target, detail);
    }
    void UseBaseMap() override { ++fallbacks; }
    void Lose()
    {
        lose = Lose_t::kNothing;
        throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/maps");
    }
};

// A medium that goes away while the base map or a detailed map is drawn ends the render as
// aborted (the picture as far as it got, the redraw pending) and then, once, switches the window
// to its fall-back product; the next render draws in full.
TEST(MapWindowDetail, AMediumLostWhileDrawingFallsBackToTheBaseMapOnce)
{
    for (const auto lose : {LosingWindow_t::Lose_t::kBaseMap, LosingWindow_t::Lose_t::kDetailMaps}) {
        SCOPED_TRACE(lose == LosingWindow_t::Lose_t::kBaseMap ? "base map" : "detailed maps");
        // The detailed map beside the base map, both drawn at the town hall's block.
        DetailProduct_t product(1, 1, 1);
        LosingWindow_t w;
        ASSERT_TRUE(w.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
        w.PreSubclassWindow();
        demo::OpenFolderProduct(w, product.folder);
        w.SetCenter(geo::Position_t((kDetailCentreLat + 40) * 256, (kDetailCentreLon + 150) * 256));
        w.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
        w.RenderImage();  // the detailed map is opened after the first render
        ASSERT_TRUE(w.DrawsDetailedMaps());
        w.InvalidateMaps();
        const QImage whole = w.RenderImage().copy();
        ASSERT_FALSE(w.WasLastRenderAborted());
        EXPECT_EQ(w.fallbacks, 0);

        w.lose = lose;
        w.InvalidateMaps();
        w.RenderImage();
        EXPECT_TRUE(w.WasLastRenderAborted());
        EXPECT_TRUE(w.IsRedrawPending());
        EXPECT_EQ(w.fallbacks, 1);

        w.InvalidateMaps();
        EXPECT_EQ(w.RenderImage(), whole);
        EXPECT_FALSE(w.WasLastRenderAborted());
        EXPECT_EQ(w.fallbacks, 1);
    }
}

} // namespace
