// MAP_ReliefTest.cpp - hill shading kept with the view: a moved view's relief against one worked
// out whole, the lay-on against the darkening of each pixel by its cell, and the window's shaded
// pan steps against its flat ones.

#include "map/gui/MAP_DemShader.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"

#include "bin/BIN_Stream.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapSamples.h"
#include "support/SUP_ProductFile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kReliefNorth = 0x100000;
constexpr std::int32_t kReliefWest = 0x200000;

// A map over rolling hills: 160 x 120 samples (by default 0x100 apart) in tiles of 48 x 40 (the
// last ones narrower), with a hole of samples without elevation.
struct ReliefMap_t {
    support::TempDir_t dir;
    std::string path, name;
    explicit ReliefMap_t(std::int32_t north = kReliefNorth, std::int32_t west = kReliefWest, std::int32_t step = 0x100)
    {
        support::DemDesc_t dem;
        support::DemLevel_t level;
        level.number = 0;
        level.cols = 160;
        level.rows = 120;
        level.tileWidth = 48;
        level.tileHeight = 40;
        level.north = north;
        level.west = west;
        level.latStep = level.lonStep = step;
        for (std::uint32_t r = 0; r < level.rows; ++r)
            for (std::uint32_t c = 0; c < level.cols; ++c)
                level.grid.push_back(r >= 50 && r < 56 && c >= 70 && c < 80
                                         ? support::kDemNoData
                                         : static_cast<std::int32_t>(700 + 120 * std::sin(c * 0.11) * std::cos(r * 0.09) +
                                                                     3 * ((r * 7 + c * 3) % 4)));
        dem.levels = {level};
        support::MapDesc_t desc = support::SmallSampleMap();
        desc.raw["DEM"] = support::BuildDem(dem).bytes;
        std::vector<support::ImageFile_t> files;
        for (const auto& file : support::BuildMap(desc).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
        path = dir.Path() + "/00000005.img";
        support::WriteImage(path, files);
        name = desc.name;
    }
};

// A point of the hills, in samples from the north-west corner.
geo::Position_t ReliefAt(int column, int row) { return geo::Position_t(kReliefNorth - row * 0x100, kReliefWest + column * 0x100); }

class ReliefSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

// Moves of the view in pixels, one after the other: along a row (the lattice keeps its cell
// width), up and down (a little narrower or wider cells), less than a cell, not at all, past the
// kept layer and back, and off the hills.
struct ReliefStep_t {
    int dx, dy;
};
const ReliefStep_t kReliefSteps[] = {{16, 0},  {-37, 0}, {0, 21},  {-15, -45}, {3, 1},  {0, 0},
                                     {150, 90}, {-2, 0},  {-160, -95}, {230, 0}, {-230, 0}, {900, 0}};

// Every cell and every pixel's cell of two shaders over the same view agree.
void ExpectSameRelief(const map::DemShader_t& a, const map::DemShader_t& b, int width, int height)
{
    ASSERT_EQ(a.Columns(), b.Columns());
    ASSERT_EQ(a.Rows(), b.Rows());
    long cellsDiffer = 0, pixelsDiffer = 0;
    for (int j = 0; j < a.Rows(); ++j)
        for (int i = 0; i < a.Columns(); ++i) cellsDiffer += a.CellDelta(i, j) != b.CellDelta(i, j);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixelsDiffer += a.DeltaAt(x, y) != b.DeltaAt(x, y);
    EXPECT_EQ(cellsDiffer, 0);
    EXPECT_EQ(pixelsDiffer, 0);
}

TEST(MapRelief, MovedViewKeepsItsCellsAndMatchesTheReliefWorkedOutWhole)
{
    const ReliefMap_t file;
    mpl::Map_t map;
    map.Open(0x00050001, mpl::ImageLocation_t(file.path, true, "", nullptr), file.name);
    ASSERT_TRUE(map.HasDem());
    map.SelectLevel(24);
    ReliefSelection_t selection;
    const int width = 240, height = 180;
    // 64 semicircles a pixel: a sample every 4 pixels, the hills 640 x 480 pixels.
    map::CosProjector_t projector(selection, 64, ReliefAt(60, 45), map::IntRect_t{0, 0, width, height}, 0);
    projector.SetScale(64);
    map::DemShader_t kept, whole;
    kept.Prepare(width, height);
    whole.Prepare(width, height);
    ASSERT_TRUE(kept.ShadeMap(map, projector));
    ASSERT_TRUE(whole.ShadeMap(map, projector));
    int darkened = 0;
    for (int j = 0; j < kept.Rows(); ++j)
        for (int i = 0; i < kept.Columns(); ++i) darkened += kept.CellDelta(i, j) < 0;
    ASSERT_GT(darkened, kept.Columns() * kept.Rows() / 2);
    for (const ReliefStep_t& step : kReliefSteps) {
        SCOPED_TRACE(std::to_string(step.dx) + "," + std::to_string(step.dy));
        projector.SetCenter(projector.ScreenToPosition({width / 2 + step.dx, height / 2 + step.dy}));
        const std::size_t worked = kept.CellsWorkedOut();
        const unsigned views = kept.SampledViews();
        kept.ClearShading();
        whole.ClearShading();
        whole.ForgetCells();
        const bool any = kept.ShadeMap(map, projector);
        EXPECT_EQ(any, whole.ShadeMap(map, projector));
        ExpectSameRelief(kept, whole, width, height);
        // Only the cells of the uncovered strips are worked out (a cell more each way for the
        // lattice's offset); a view within the same cells takes the kept layer as it is.
        const std::size_t strips = std::size_t(std::abs(step.dx) / 4 + 2) * kept.Rows() +
                                   std::size_t(std::abs(step.dy) / 4 + 2) * kept.Columns();
        EXPECT_LE(kept.CellsWorkedOut() - worked, any ? strips : std::size_t(kept.Columns()) * kept.Rows());
        if (step.dx == 0 && step.dy == 0) EXPECT_EQ(kept.SampledViews(), views);
    }
    // The last move left the hills: nothing is shaded.
    EXPECT_EQ(kept.DeltaAt(width / 2, height / 2), 0);
}

TEST(MapRelief, LayOnDarkensEachPixelByItsCell)
{
    // Hills at 60 degrees north, a sample every 8 pixels.
    const std::int32_t north = 0x2AAAAAAA, west = kReliefWest, step = 0x8000;
    const ReliefMap_t file(north, west, step);
    mpl::Map_t map;
    map.Open(0x00050001, mpl::ImageLocation_t(file.path, true, "", nullptr), file.name);
    map.SelectLevel(24);
    ReliefSelection_t selection;
    const int width = 403, height = 151;
    map::CosProjector_t projector(selection, 4096, geo::Position_t(north - 40 * step, west + 80 * step),
                                  map::IntRect_t{0, 0, width, height}, 0);
    projector.SetScale(4096);
    std::mt19937 random(19);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dark and bright channels as well, where the darkening saturates or not.
            const auto channel = [&] { return static_cast<int>(random() % 4 == 0 ? random() % 24 : random() % 256); };
            picture.setPixel(x, y, qRgb(channel(), channel(), channel()));
        }
    const pal::gui::Rect_t rects[] = {{0, 0, width, height}, {3, 5, 197, 149}, {0, 0, 1, 1}, {190, 140, 260, 200},
                                      {10, 10, 10, 20},      {-5, -5, 40, 7}};
    map::DemShader_t shader;
    shader.Prepare(width, height);
    const auto layOn = [&] {
        for (const pal::gui::Rect_t& rect : rects) {
            SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top) + " - " + std::to_string(rect.right) + "," +
                         std::to_string(rect.bottom));
            QImage copied(width, height, QImage::Format_RGB32);
            copied.fill(QColor(1, 2, 3));
            shader.CopyShaded(picture, copied, rect);
            QImage applied = picture.copy();
            shader.ApplyToImage(applied, rect);
            long wrongCopied = 0, wrongApplied = 0, darkened = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    const QRgb p = picture.pixel(x, y);
                    const int d = inside ? shader.DeltaAt(x, y) : 0;
                    const QRgb expected = qRgb(std::max(qRed(p) + d, 0), std::max(qGreen(p) + d, 0), std::max(qBlue(p) + d, 0));
                    darkened += d < 0;
                    wrongCopied += copied.pixel(x, y) != (inside ? expected : qRgb(1, 2, 3));
                    wrongApplied += applied.pixel(x, y) != expected;
                }
            EXPECT_EQ(wrongCopied, 0);
            EXPECT_EQ(wrongApplied, 0);
            if (rect.right - rect.left > 20) EXPECT_GT(darkened, 0);
        }
    };
    // The view the lattice was made for: cells of 4 pixels, the lattice off the window's corner.
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    {
        SCOPED_TRACE("cells of 4 pixels");
        layOn();
    }
    // Moved south by 400 pixels: the lattice keeps its cells, now about 0.4 % wider than 4
    // pixels (every so often a cell of 5).
    for (int k = 0; k < 4; ++k) projector.SetCenter(projector.ScreenToPosition({width / 2 + 1, height / 2 + 100}));
    shader.ClearShading();
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    int widerCells = 0;
    for (int x = 0, run = 1; x + 1 < width; ++x) {
        run = shader.DeltaAt(x + 1, 60) == shader.DeltaAt(x, 60) ? run + 1 : 1;
        widerCells += run == 5;
    }
    EXPECT_GT(widerCells, 0);
    SCOPED_TRACE("wider cells");
    layOn();
}

// Relief darkens only where the mask is white (land): water stays as it was drawn. The coarser
// the level drawn, the more the same slopes darken.
TEST(MapRelief, MaskKeepsWaterUnshadedAndCoarseLevelsExaggerate)
{
    const ReliefMap_t file;
    mpl::Map_t map;
    map.Open(0x00050001, mpl::ImageLocation_t(file.path, true, "", nullptr), file.name);
    ReliefSelection_t selection;
    const int width = 240, height = 180;
    map::CosProjector_t projector(selection, 64, ReliefAt(60, 45), map::IntRect_t{0, 0, width, height}, 0);
    projector.SetScale(64);
    map::DemShader_t shader;
    shader.Prepare(width, height);
    map.SelectLevel(24);
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    // A lake over the left half of the view.
    {
        QPainter painter(&shader.Mask());
        painter.fillRect(0, 0, width / 2, height, Qt::black);
    }
    shader.NoteMaskHoles();
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(200, 180, 160));
    QImage copied(width, height, QImage::Format_RGB32), applied = picture.copy();
    shader.CopyShaded(picture, copied, {0, 0, width, height});
    shader.ApplyToImage(applied, {0, 0, width, height});
    long waterDarkened = 0, landWrong = 0, landDarkened = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int d = shader.DeltaAt(x, y);
            const QRgb expected = x < width / 2 ? picture.pixel(x, y) : qRgb(200 + d, 180 + d, 160 + d);
            for (const QImage* out : {&copied, &applied}) {
                if (x < width / 2) waterDarkened += out->pixel(x, y) != expected;
                else landWrong += out->pixel(x, y) != expected;
            }
            landDarkened += x >= width / 2 && d < 0;
        }
    EXPECT_EQ(waterDarkened, 0);
    EXPECT_EQ(landWrong, 0);
    EXPECT_GT(landDarkened, long(width) * height / 4);
    // Prepared again the mask allows relief everywhere; AllowRelief gives a part back.
    shader.AllowRelief({0, 0, 10, 10});
    EXPECT_EQ(shader.Mask().pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shader.Mask().pixel(50, 50) & 0xFFFFFF, 0u);

    // The same view from a coarser level: the steep cells darken more.
    long fine = 0, coarse = 0;
    for (int j = 0; j < shader.Rows(); ++j)
        for (int i = 0; i < shader.Columns(); ++i) fine += shader.CellDelta(i, j);
    // The map's coarser level (20 bits), one level off the finest.
    for (std::int16_t offset : {1, -1})
        if (map.SelectLevel(24, offset), map.GetLevelBits() < 24) break;
    ASSERT_LT(map.GetLevelBits(), 24);
    map::DemShader_t coarser;
    coarser.Prepare(width, height);
    ASSERT_TRUE(coarser.ShadeMap(map, projector));
    for (int j = 0; j < coarser.Rows(); ++j)
        for (int i = 0; i < coarser.Columns(); ++i) coarse += coarser.CellDelta(i, j);
    EXPECT_LT(coarse, fine);
    // Asked again at the fine level, the kept layer is worked out anew, not taken as it was.
    map.SelectLevel(24);
    coarser.ClearShading();
    ASSERT_TRUE(coarser.ShadeMap(map, projector));
    ExpectSameRelief(shader, coarser, width, height);
}

// The product of the hills and two windows over it, the second with hill shading.
struct ReliefWindows_t {
    ReliefMap_t file;
    std::unique_ptr<tdb::Product_t> product;
    map::Window_t flat{false}, shaded{false};
    static constexpr int kWidth = 320, kHeight = 240;
    // The notices and the scale bar, drawn over the finished picture, stand in the bottom 40 rows.
    static constexpr int kMapRows = kHeight - 40;
    ReliefWindows_t()
    {
        support::ProductHeader_t header;
        header.code = 0x00050001;
        header.north = kReliefNorth + 0x1000;
        header.south = kReliefNorth - 0x9000;
        header.east = kReliefWest + 0xB000;
        header.west = kReliefWest - 0x1000;
        support::ProductFile_t productFile(header);
        productFile.Copyrights({"Relief test"});
        product = std::make_unique<tdb::Product_t>(file.dir.Path(), file.path, "", "", std::vector<std::string>{},
                                                   std::vector<std::string>{}, false);
        bin::basic_stringstream in(productFile.Signed(), std::ios_base::in);
        product->Read(in);
        for (map::Window_t* w : {&flat, &shaded}) {
            EXPECT_TRUE(w->Create(nullptr, {0, 0, kWidth, kHeight}, pal::gui::kWsPopup));
            w->PreSubclassWindow();
            w->OnProductChanged(*product, "", "");
            w->SetCenter(ReliefAt(70, 50));
            w->GetScale().SetScale(64);
        }
        shaded.SetDemWanted(true);
    }
    // Renders both; the shaded picture must be the flat one darkened pixel by pixel by the
    // shaded window's relief. Answers the pixels darkened.
    long ExpectShadedIsFlatDarkened()
    {
        const QImage f = flat.RenderImage().copy(), s = shaded.RenderImage().copy();
        EXPECT_EQ(flat.WasLastRenderPanStep(), shaded.WasLastRenderPanStep());
        const map::DemShader_t* relief = shaded.GetDemShader();
        EXPECT_NE(relief, nullptr);
        if (!relief) return 0;
        long wrong = 0, darkened = 0;
        for (int y = 0; y < kMapRows; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb p = f.pixel(x, y), q = s.pixel(x, y);
                // Water (black in the mask) is never darkened.
                const int d = (relief->Mask().pixel(x, y) & 0xFFFFFF) ? relief->DeltaAt(x, y) : 0;
                darkened += q != p;
                wrong += q != qRgb(std::max(qRed(p) + d, 0), std::max(qGreen(p) + d, 0), std::max(qBlue(p) + d, 0));
            }
        EXPECT_EQ(wrong, 0);
        return darkened;
    }
};

// Two windows over a product of the hills take the same steps, one with hill shading: each
// shaded picture, pan step or redraw, is the flat one darkened pixel by pixel by the window's
// relief.
TEST(MapRelief, ShadedPanStepsAreTheFlatPicturesDarkenedByTheViewsRelief)
{
    ReliefWindows_t w;
    const long half = long(ReliefWindows_t::kWidth) * ReliefWindows_t::kMapRows / 2;
    int steps = 0;
    {
        SCOPED_TRACE("first view");
        EXPECT_GT(w.ExpectShadedIsFlatDarkened(), half);
    }
    for (const ReliefStep_t& step : kReliefSteps) {
        SCOPED_TRACE(std::to_string(step.dx) + "," + std::to_string(step.dy));
        for (map::Window_t* window : {&w.flat, &w.shaded}) window->PanBy(step.dx, step.dy);
        const long darkened = w.ExpectShadedIsFlatDarkened();
        if (std::abs(step.dx) < ReliefWindows_t::kWidth / 2 && std::abs(step.dy) < ReliefWindows_t::kHeight / 2)
            EXPECT_TRUE(w.shaded.WasLastRenderPanStep());
        if (step.dx == 0 && step.dy == 0) {
            SCOPED_TRACE("redraw of the same view");
            for (map::Window_t* window : {&w.flat, &w.shaded}) window->InvalidateMaps();
            EXPECT_GT(w.ExpectShadedIsFlatDarkened(), half);
        }
        if (darkened == 0) break;  // off the hills
        ++steps;
    }
    EXPECT_GE(steps, 10);
}

// A drag with the hand tool draws quickly, relief and all; the picture once the button is up
// has the relief of the whole view.
TEST(MapRelief, ReliefCoversTheWholeViewAfterADrag)
{
    ReliefWindows_t w;
    const long half = long(ReliefWindows_t::kWidth) * ReliefWindows_t::kMapRows / 2;
    EXPECT_GT(w.ExpectShadedIsFlatDarkened(), half);
    map::HandTool_t flatHand(w.flat), shadedHand(w.shaded);
    w.flat.SetTool(&flatHand);
    w.shaded.SetTool(&shadedHand);
    const auto mouse = [](map::Window_t& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* widget = window.GetWidget();
        QMouseEvent e(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    };
    for (map::Window_t* window : {&w.flat, &w.shaded}) mouse(*window, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    for (const QPointF at : {QPointF(137, 121), QPointF(171, 90)}) {
        for (map::Window_t* window : {&w.flat, &w.shaded}) mouse(*window, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(w.shaded.IsDragging());
        // During the drag the shaded quick picture is the flat one darkened by the relief.
        EXPECT_GT(w.ExpectShadedIsFlatDarkened(), half / 2);
    }
    for (map::Window_t* window : {&w.flat, &w.shaded}) mouse(*window, QEvent::MouseButtonRelease, {171, 90}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.shaded.IsDragging());
    EXPECT_GT(w.ExpectShadedIsFlatDarkened(), half);
    w.flat.SetTool(nullptr);
    w.shaded.SetTool(nullptr);
}

} // namespace
