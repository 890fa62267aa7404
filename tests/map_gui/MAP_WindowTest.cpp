// MAP_WindowTest.cpp - the map window over the demo product: pictures against goldens, the abort
// on waiting input, the notices, the re-entry rule, navigation, printing.

#include "DemoTown.h"
#include "DemoView.h"

#include "dsk/DSK_Exceptions.h"
#include "map/MAP_Constants.h"
#include "map/MAP_DemShade.h"
#include "map/MAP_Registry.h"
#include "tdb/TDB_Exception.h"
#include "map/gui/MAP_DemShader.h"
#include "map/gui/MAP_InputProbe.h"
#include "map/gui/MAP_MapPrint.h"
#include "map/gui/MAP_Styles.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/SUP_MediumOut.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

const std::string& DemoFolder()
{
    static support::TempDir_t folder;
    static const bool made = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        return true;
    }();
    (void)made;
    static const std::string path = folder.Path() + "/demo";
    return path;
}

struct MapWin_t {
    map::Window_t window{false};
    explicit MapWin_t(int w = 400, int h = 300)
    {
        EXPECT_TRUE(window.Create(nullptr, {0, 0, w, h}, pal::gui::kWsPopup));
        window.PreSubclassWindow();
        demo::OpenFolderProduct(window, DemoFolder());
    }
};

geo::Position_t DemoCentre()
{
    geo::Position_t c;
    c.SetLatitudeDegrees(52.5500);
    c.SetLongitudeDegrees(9.3500);
    return c;
}

// Map display settings of their own, handed to the map windows while the object lives.
struct MapSettings_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user-registry.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t key{root, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};
    map::Registry_t settings{key, map::DefaultUnits_t{}};
    MapSettings_t() { map::SetRegistry(&settings); }
    ~MapSettings_t() { map::SetRegistry(nullptr); }
    MapSettings_t(const MapSettings_t&) = delete;
    MapSettings_t& operator=(const MapSettings_t&) = delete;
};

// Share of pixels whose channels differ by more than 24 from the golden's.
double DifferentShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 1.0;
    long differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 || std::abs(qBlue(p) - qBlue(q)) > 24)
                ++differ;
        }
    return double(differ) / (a.width() * a.height());
}

// Three scales, day and night, against the committed pictures (VELMOR_WRITE_GOLDENS=1 writes them).
TEST(MapWindow, DemoPicturesMatchTheGoldensAtThreeScalesDayAndNight)
{
    const std::string goldens = std::string(VELMOR_SOURCE_DIR) + "/tests/map_gui/golden";
    const bool write = std::getenv("VELMOR_WRITE_GOLDENS") != nullptr;
    for (int scheme : {0, 1})
        for (double metres : {2.0, 5.0, 12.0}) {
            SCOPED_TRACE(std::to_string(scheme) + " " + std::to_string(metres));
            MapWin_t w;
            map::CurrentColorScheme = scheme;
            w.window.ApplyColorScheme(scheme);
            w.window.SetCenter(DemoCentre());
            w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metres));
            const QImage image = w.window.RenderImage().convertToFormat(QImage::Format_RGB32);
            const std::string name = goldens + "/demo-" + (scheme ? "night" : "day") + "-" + std::to_string(int(metres)) + ".png";
            if (write) {
                ASSERT_TRUE(image.save(QString::fromStdString(name)));
                continue;
            }
            const QImage golden(QString::fromStdString(name));
            ASSERT_FALSE(golden.isNull()) << name;
            EXPECT_LT(DifferentShare(image, golden.convertToFormat(QImage::Format_RGB32)), 0.002) << name;
            // Both notices of the product stand on every picture.
            EXPECT_EQ(w.window.GetDrawnNotices().size(), 2u);
        }
    map::CurrentColorScheme = 0;
}

TEST(MapWindow, DayAndNightDiffer)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    const QImage day = w.window.RenderImage();
    w.window.ApplyColorScheme(1);
    EXPECT_TRUE(w.window.IsRedrawPending());
    const QImage night = w.window.RenderImage();
    w.window.ApplyColorScheme(0);
    EXPECT_GT(DifferentShare(day, night), 0.5);
    // The background outside the product: p14 by day.
    EXPECT_EQ(QColor(day.pixel(1, 1)), QColor(235, 235, 235));
    EXPECT_EQ(QColor(night.pixel(1, 1)), QColor(64, 64, 64));
}

// Posts a key press to the window and renders with the look at waiting input from the start.
struct AbortCase_t {
    int qtKey;
    unsigned level;  // zoom level index before the render (0 most detailed)
    bool aborts;
};

TEST(MapWindow, WaitingViewKeysAbortTheRenderAndAreDeliveredAfterwards)
{
    const unsigned last = map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Metric).GetLevelCount() - 1;
    const AbortCase_t cases[] = {
        {Qt::Key_Left, 5, true},  {Qt::Key_PageDown, 5, true}, {Qt::Key_Home, 5, true},
        {Qt::Key_Plus, 5, true},  {Qt::Key_Plus, 0, false},    {Qt::Key_Minus, 5, true},
        {Qt::Key_Minus, last, false}, {Qt::Key_A, 5, false},
    };
    for (const AbortCase_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.qtKey) + " at " + std::to_string(c.level));
        MapWin_t w;
        w.window.SetCenter(DemoCentre());
        w.window.SelectZoomLevel(last - c.level);
        w.window.RenderImage();
        w.window.SetAbortDelay(0);
        const geo::Position_t before = w.window.GetProjector().GetCenter();
        const unsigned levelBefore = w.window.GetScale().GetLevel();
        QCoreApplication::postEvent(w.window.GetWidget(), new QKeyEvent(QEvent::KeyPress, c.qtKey, Qt::NoModifier,
                                                                        c.qtKey == Qt::Key_Plus ? "+" : c.qtKey == Qt::Key_Minus ? "-" : ""));
        w.window.RenderImage();
        EXPECT_EQ(w.window.WasLastRenderAborted(), c.aborts);
        EXPECT_EQ(w.window.IsRedrawPending(), c.aborts);
        // The notices are drawn on the aborted picture too.
        EXPECT_EQ(w.window.GetDrawnNotices().size(), 2u);
        // The key was held, not lost: delivered now, it changes the view.
        QCoreApplication::processEvents();
        const bool moved = w.window.GetProjector().GetCenter().GetLongitude() != before.GetLongitude() ||
                           w.window.GetProjector().GetCenter().GetLatitude() != before.GetLatitude() ||
                           w.window.GetScale().GetLevel() != levelBefore;
        EXPECT_EQ(moved, c.aborts);
    }
}

TEST(MapWindow, ZoomToolClickAbortsOnlyWhenComplete)
{
    for (bool complete : {false, true}) {
        MapWin_t w;
        map::Zoomer_t zoom(w.window);
        w.window.AddTool(&zoom);
        w.window.SetTool(&zoom);
        w.window.SetCenter(DemoCentre());
        w.window.RenderImage();
        w.window.SetAbortDelay(0);
        QWidget* widget = w.window.GetWidget();
        const QPointF at(200, 150);
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        if (complete)
            QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        w.window.RenderImage();
        EXPECT_EQ(w.window.WasLastRenderAborted(), complete);
        QCoreApplication::processEvents();
        w.window.SetTool(nullptr);
    }
}

// A window whose graticule step paints another window: the second render meets the running one.
class NestingWindow_t : public map::Window_t {
public:
    NestingWindow_t() : map::Window_t(false) {}
    map::Window_t* other = nullptr;
    bool otherPendingDuring = false;
    unsigned otherRendersDuring = 0;
    void DrawGraticule(pal::gui::Dc_t& buffer) override
    {
        map::Window_t::DrawGraticule(buffer);
        if (!other) return;
        const unsigned before = other->GetRenderCount();
        other->RenderImage();
        otherRendersDuring = other->GetRenderCount() - before;
        otherPendingDuring = other->IsRedrawPending();
    }
};

TEST(MapWindow, RenderSkippedByTheRunningOneStaysPendingAndRendersAfterwards)
{
    MapWin_t second;
    second.window.SetCenter(DemoCentre());
    NestingWindow_t first;
    ASSERT_TRUE(first.Create(nullptr, {0, 0, 200, 150}, pal::gui::kWsPopup));
    first.PreSubclassWindow();
    demo::OpenFolderProduct(first, DemoFolder());
    first.other = &second.window;
    first.RenderImage();
    EXPECT_EQ(first.otherRendersDuring, 0u);
    EXPECT_TRUE(first.otherPendingDuring);
    first.other = nullptr;
    const unsigned before = second.window.GetRenderCount();
    second.window.RenderImage();
    EXPECT_EQ(second.window.GetRenderCount(), before + 1);
    EXPECT_FALSE(second.window.IsRedrawPending());
}

TEST(MapWindow, NoticesWithoutACatalogueFolderStillDrawnAndOnlyLogosLost)
{
    MapWin_t w;
    w.window.SetLogoFolder(std::nullopt);
    w.window.SetCenter(DemoCentre());
    const QImage image = w.window.RenderImage();
    ASSERT_EQ(w.window.GetDrawnNotices().size(), 2u);
    // The notices stand on white boxes at the bottom left.
    EXPECT_EQ(QColor(image.pixel(1, image.height() - 2)), QColor(255, 255, 255));
    // A folder that holds none of the product's logos changes nothing either.
    w.window.SetLogoFolder(std::string("/nonexistent"));
    EXPECT_NO_THROW(w.window.RenderImage());
}

TEST(MapWindow, ScrollRangeIsCentredOnZero)
{
    EXPECT_EQ(map::Window_t::ScrollRange(101), std::make_pair(-51, 50));
    EXPECT_EQ(map::Window_t::ScrollRange(100), std::make_pair(-50, 50));
    EXPECT_EQ(map::Window_t::ScrollRange(0), std::make_pair(0, 0));
}

TEST(MapWindow, NavigationStepsAndLimits)
{
    MapWin_t w;
    const unsigned count = map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Metric).GetLevelCount();
    w.window.ZoomToMostDetailed();
    w.window.RenderImage();
    w.window.ZoomIn();
    EXPECT_EQ(w.window.GetScale().GetLevel(), 0u);
    EXPECT_TRUE(w.window.IsRedrawPending());
    w.window.SelectZoomLevel(0);
    w.window.ZoomOut();
    EXPECT_EQ(w.window.GetScale().GetLevel(), count - 1);
    EXPECT_THROW(w.window.SelectZoomLevel(count), glo::OutOfRange_t);
    w.window.RenderImage();
    EXPECT_FALSE(w.window.ScrollBy(0, 0));
    EXPECT_FALSE(w.window.IsRedrawPending());
    // SetZoomLevel never zooms out.
    w.window.SelectZoomLevel(10);
    w.window.SetZoomLevel(5);
    EXPECT_EQ(count - 1 - w.window.GetScale().GetLevel(), 10u);
    // A line step is a twentieth of the width.
    w.window.SetCenter(DemoCentre());
    const map::IntPoint_t c = w.window.GetProjector().GetCenterPoint();
    const geo::Position_t right = w.window.GetProjector().ScreenToPosition({c.x + 20, c.y});
    w.window.OnHScroll(pal::gui::ScrollCode_t::kLineDown, 0);
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLongitude(), right.GetLongitude(), 2.0 * w.window.GetProjector().GetLongitudeScale());
}

TEST(MapWindow, ThumbDragMovesByTheTotalTravel)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    const map::IntPoint_t c = w.window.GetProjector().GetCenterPoint();
    const geo::Position_t expected = w.window.GetProjector().ScreenToPosition({c.x + 30, c.y});
    w.window.OnHScroll(pal::gui::ScrollCode_t::kThumbTrack, 10);
    EXPECT_TRUE(w.window.IsDragging());
    w.window.OnHScroll(pal::gui::ScrollCode_t::kThumbTrack, 25);
    w.window.OnHScroll(pal::gui::ScrollCode_t::kThumbPosition, 40);
    EXPECT_FALSE(w.window.IsDragging());
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLongitude(), expected.GetLongitude(), 3.0 * w.window.GetProjector().GetLongitudeScale());
}

TEST(MapWindow, PrintFitsThePageAndNeverScalesNegative)
{
    MapWin_t w(200, 100);
    w.window.SetCenter(DemoCentre());
    // A page 800 x 600 pixels at 96 dpi: the notices take their height, the picture the rest.
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        pal::gui::Dc_t dc(&page);
        w.window.Print(dc);
        dc.End();
    }
    // f = min(800 / 200, (600 - notices) / 100) = 4: the frame's right edge at x = 799.
    EXPECT_EQ(QColor(page.pixel(799, 200)), QColor(0, 0, 0));
    // A page lower than its notices prints no picture, without failing.
    QImage tiny(300, 12, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    pal::gui::Dc_t dc(&tiny);
    EXPECT_NO_THROW(w.window.Print(dc));
    dc.End();
    // And a PDF file through Qt's PDF writer.
    support::TempDir_t out;
    const std::string pdf = out.Path() + "/map.pdf";
    ASSERT_TRUE(map::PrintMapToPdf(w.window, pdf, 100));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

// The print path without the dialog: a printer set up as a PDF file gets one page with the map
// (read back with poppler's pdfinfo when it is installed); a system printer where there is none
// prints nothing and says so.
TEST(MapWindow, PrintingOnAPrinterWritesOnePage)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    support::TempDir_t out;
    const std::string pdf = out.Path() + "/printed.pdf";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(map::PrintMap(w.window, printer, false));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    if (std::system("pdfinfo -v >/dev/null 2>&1") == 0) {
        const std::string info = out.Path() + "/info.txt";
        ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()), 0);
        std::ifstream text(info);
        const std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
        const std::size_t at = all.find("Pages:");
        ASSERT_NE(at, std::string::npos) << all;
        EXPECT_EQ(std::stoi(all.substr(at + 6)), 1) << all;
    }
    // The page rendered by poppler shows the map: the picture's top left part is not paper white.
    if (std::system("pdftoppm -v >/dev/null 2>&1") == 0) {
        const std::string stem = out.Path() + "/page";
        ASSERT_EQ(std::system(("pdftoppm -r 20 -png -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
        const QImage page(QString::fromStdString(stem + ".png"));
        ASSERT_FALSE(page.isNull());
        int coloured = 0;
        for (int y = 0; y < page.height() / 4; ++y)
            for (int x = 0; x < page.width() / 2; ++x) coloured += (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(coloured, page.width() * page.height() / 16);
    }
    if (QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter none;
        none.setOutputFormat(QPrinter::NativeFormat);
        EXPECT_FALSE(map::PrintMap(w.window, none, false));
    }
}

TEST(MapWindow, PrintableSizeUsesFractionalPixelsPerMillimetre)
{
    MapWin_t w;
    // 72 dpi: 2.834... pixels per millimetre; whole pixels per millimetre (2) would lose 30 %.
    QImage page(595, 842, QImage::Format_RGB32);
    pal::gui::Dc_t dc(&page);
    dc.SetResolution(72);
    const pal::gui::Size_t s = w.window.GetPrintableSize(dc);
    EXPECT_NEAR(s.cx, 595, 2);
    EXPECT_NEAR(s.cy, 842, 2);
}

TEST(MapStyles, SchemeObjectsAreMadeOncePerChangeAndFollowTheTables)
{
    map::ApplySchemeStyles(0);
    const unsigned before = map::StyleBuildCount();
    map::ApplySchemeStyles(1);
    map::ApplySchemeStyles(1);
    EXPECT_EQ(map::StyleBuildCount(), before + 1);
    const map::MapStyles_t& night = map::CurrentStyles();
    EXPECT_EQ(night.Background().GetColor(), pal::gui::Rgb(64, 64, 64));
    map::ApplySchemeStyles(0);
    const map::MapStyles_t& day = map::CurrentStyles();
    // Classes 11-21: marine colours only for the base map of a marine product.
    EXPECT_EQ(day.Area(12, 0, true).brush.GetColor(), pal::gui::Rgb(255, 255, 255));
    EXPECT_EQ(day.Area(12, 0, false).brush.GetColor(), pal::gui::Rgb(126, 201, 255));
    // Unlisted class: default area brush.
    EXPECT_EQ(day.Area(99, 0, false).brush.GetColor(), pal::gui::Rgb(255, 255, 255));
    // Line groups choose the pens of classes 21 and 22.
    const map::LineGroups_t onlyGroup2{false, true, false};
    EXPECT_EQ(day.Line(22, 0, onlyGroup2).pen.width, 2);
    EXPECT_EQ(day.Line(21, 0, onlyGroup2).pen.width, 1);
    EXPECT_FALSE(day.Line(21, 0, onlyGroup2).labelled);
    EXPECT_EQ(day.Line(12, 0, {}).ticks, 3);
}

TEST(MapDemShader, CellsDarkenSlopesFacingAwayFromTheLight)
{
    map::DemShader_t shader;
    shader.Prepare(16, 8);
    ASSERT_EQ(shader.Columns(), 5);  // a cell of margin: the lattice may start before the corner
    std::vector<std::int32_t> gx(8, 0), gy(8, 0);
    gx[1] = 20000;  // a slope facing the light (upper left)
    gx[2] = -20000; // one facing away
    gx[3] = map::kNoDemSample;
    shader.ShadeGrid(4, 2, gx.data(), gy.data(), 3000, 256);
    EXPECT_GT(shader.CellDelta(1, 0), shader.CellDelta(2, 0));
    EXPECT_LT(shader.CellDelta(2, 0), -40);
    EXPECT_EQ(shader.CellDelta(3, 0), 0);
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    shader.ApplyToImage(image, {0, 0, 16, 8});
    EXPECT_LT(qRed(image.pixel(9, 1)), 200);
    EXPECT_EQ(qRed(image.pixel(13, 1)), 200);
}

} // namespace

namespace {

// A pan moves the retained picture and draws the uncovered strips: the result is the picture a
// full render of the new view gives.
TEST(MapWindow, PanStepReusesThePictureAndMatchesAFullRender)
{
    const pal::gui::Point_t steps[] = {{37, -21}, {-60, 0}, {0, 45}, {-15, -15}};
    for (const pal::gui::Point_t& step : steps) {
        SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
        MapWin_t panned;
        panned.window.SetCenter(DemoCentre());
        panned.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(5));
        panned.window.RenderImage();
        panned.window.PanBy(step.x, step.y);
        const QImage moved = panned.window.RenderImage();
        EXPECT_TRUE(panned.window.WasLastRenderPanStep());
        MapWin_t fresh;
        fresh.window.SetCenter(panned.window.GetProjector().GetCenter());
        fresh.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(5));
        const QImage full = fresh.window.RenderImage();
        EXPECT_FALSE(fresh.window.WasLastRenderPanStep());
        EXPECT_LT(DifferentShare(moved, full), 0.003);
    }
    // A zoom is never a pan step.
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    w.window.RenderImage();
    w.window.ZoomOut();
    w.window.RenderImage();
    EXPECT_FALSE(w.window.WasLastRenderPanStep());
}

} // namespace

#include "bin/BIN_Stream.h"
#include "support/SUP_ProductFile.h"

namespace {

// A 24-bit bitmap file of one colour (width 0 makes a file the bitmap reader refuses).
std::string SolidBmp(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + std::uint32_t(stride) * height;
    std::string out;
    const auto u16 = [&](std::uint32_t v) { out += char(v & 0xFF); out += char(v >> 8 & 0xFF); };
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    out += "BM";
    u32(size); u32(0); u32(54);
    u32(40); u32(std::uint32_t(width)); u32(std::uint32_t(height)); u16(1); u16(24); u32(0); u32(size - 54); u32(2835); u32(2835); u32(0); u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) { out += char(b); out += char(g); out += char(r); }
        out.append(std::size_t(stride - width * 3), '\0');
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

long CountColour(const QImage& image, QColor colour)
{
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
    return n;
}

// The demo map under a product whose notices are a flagged text and three logos: one plain name
// in the folder, one that climbs out of it, one of width 0.
TEST(MapWindow, LogosOnlyFromPlainNamesInTheFolderAndOnlyWhenReadable)
{
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/install";
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/logo.bmp", SolidBmp(20, 10, 250, 10, 130));
    WriteFile(dir.Path() + "/outside.bmp", SolidBmp(20, 10, 10, 250, 130));
    WriteFile(folder + "/empty.bmp", SolidBmp(0, 10, 10, 10, 250));
    const std::uint32_t screen = 1u << 10 | 1u << 11, logo = 1u, half = 5u << 24;  // 0.5 inch wide
    support::ProductHeader_t header;
    header.code = 0x00770001;
    header.north = 0x2000000;
    header.south = 0x1000000;
    header.east = 0x800000;
    header.west = 0x100000;
    support::ProductFile_t file(header);
    file.FlaggedCopyrights({{screen, "A flagged notice"},
                            {screen | logo | half, "logo.bmp"},
                            {screen | logo | half, "../outside.bmp"},
                            {screen | logo | half, "empty.bmp"}});
    tdb::Product_t product(DemoFolder() + "/product/maps", DemoFolder() + "/product/maps/77000001.img", "", {}, {}, {}, false);
    bin::basic_stringstream in(file.Signed(), std::ios_base::in);
    product.Read(in);

    const std::vector<map::CopyrightNotice_t> notices = map::NoticesOf(product);
    ASSERT_EQ(notices.size(), 4u);
    int logos = 0;
    for (const map::CopyrightNotice_t& n : notices) {
        logos += n.logo;
        EXPECT_TRUE(n.screenBase && n.screenDetailed);
        if (n.logo) EXPECT_NEAR(n.size, 0.5, 1e-6);
    }
    EXPECT_EQ(logos, 3);

    map::Window_t window(false);
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 300, 200}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    window.OnProductChanged(product, "", "");
    window.SetLogoFolder(folder);
    window.SetCenter(DemoCentre());
    QImage image;
    ASSERT_NO_THROW(image = window.RenderImage());
    EXPECT_EQ(window.GetDrawnNotices(), std::vector<std::string>{"A flagged notice"});
    // The logo: 0.5 inch at 96 dpi = 48 x 24 pixels, above the notice; nothing of the file outside.
    EXPECT_EQ(CountColour(image, QColor(250, 10, 130)), 48 * 24);
    EXPECT_EQ(CountColour(image, QColor(10, 250, 130)), 0);
    EXPECT_EQ(CountColour(image, QColor(10, 10, 250)), 0);
    // Without a catalogue folder the logo goes, the notice stays.
    window.SetLogoFolder(std::nullopt);
    window.InvalidateMaps();
    image = window.RenderImage();
    EXPECT_EQ(CountColour(image, QColor(250, 10, 130)), 0);
    EXPECT_EQ(window.GetDrawnNotices().size(), 1u);
}

} // namespace

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "map/MAP_Dymo.h"

#include <glob.h>

namespace {

// The product made from the Liechtenstein extract of the shared data (OpenStreetMap data, ODbL).
std::string LiechtensteinFolder()
{
    static support::TempDir_t folder;
    static const std::string made = [] {
        const std::string data = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-*.osm.pbf";
        glob_t g{};
        std::string extract;
        if (::glob(data.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) extract = g.gl_pathv[0];
        ::globfree(&g);
        if (extract.empty()) return std::string();
        mapgen::Options_t options;
        options.folder = folder.Path() + "/li";
        options.productName = "Liechtenstein";
        mapgen::MakeProduct(mapgen::ReadOsm(extract), options);
        return options.folder;
    }();
    return made;
}

// Vaduz from the real extract: streets, water, woods and buildings drawn, labels placed without
// overlaps (every placed pair checked), the data's attribution on the picture.
TEST(MapWindow, VaduzFromTheExtractHasLabelsWithoutOverlapAndTheAttribution)
{
    const std::string folder = LiechtensteinFolder();
    if (folder.empty()) GTEST_SKIP() << "no Liechtenstein extract under ../shared/data/osm";
    map::Window_t window(false);
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 1000, 700}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, folder);
    geo::Position_t vaduz;
    vaduz.SetLatitudeDegrees(47.1410);
    vaduz.SetLongitudeDegrees(9.5215);
    window.SetCenter(vaduz);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    const QImage image = window.RenderImage();
    ASSERT_NE(window.GetLabels(), nullptr);
    const std::vector<const map::Label_t*> placed = window.GetLabels()->Placed();
    EXPECT_GT(placed.size(), 30u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i]->Overlaps(*placed[j])) << placed[i]->text << " / " << placed[j]->text;
    const std::vector<std::string>& notices = window.GetDrawnNotices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "Map data \u00a9 OpenStreetMap contributors, ODbL"), notices.end());
    // The Rhine (water p9 by day) and streets are on the picture.
    EXPECT_GT(CountColour(image, QColor(126, 201, 255)), 5000);
}

// A walk of pan steps over Vaduz and Schaan, streets and names: each step keeps the picture and
// takes the labels from the named features of the last view and the strips it drew. Every
// step's labels are those a full render of the same view places (text, place, angle, font, in
// drawing order), and its picture is that render's.
TEST(MapWindow, PanStepsOverTheExtractPlaceTheLabelsOfAFullRender)
{
    const std::string folder = LiechtensteinFolder();
    if (folder.empty()) GTEST_SKIP() << "no Liechtenstein extract under ../shared/data/osm";
    const auto open = [&](map::Window_t& window, const geo::Position_t& centre, double metres) {
        ASSERT_TRUE(window.Create(nullptr, {0, 0, 640, 480}, pal::gui::kWsPopup));
        window.PreSubclassWindow();
        demo::OpenFolderProduct(window, folder);
        window.SetCenter(centre);
        window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metres));
    };
    const auto labels = [](const map::Window_t& window) {
        std::vector<std::string> out;
        if (!window.GetLabels()) return out;
        for (const map::Label_t* l : window.GetLabels()->Placed())
            out.push_back(l->text + " @" + std::to_string(l->textX) + "," + std::to_string(l->textY) + " a" +
                          std::to_string(l->angle) + " f" + std::to_string(l->font));
        return out;
    };
    geo::Position_t start;
    start.SetLatitudeDegrees(47.1500);
    start.SetLongitudeDegrees(9.5180);
    // The sums of the steps come back to whole 8-pixel cells of the woods' hatching now and then.
    const pal::gui::Point_t steps[] = {{16, 8}, {-16, 8}, {150, 0}, {2, -120}, {-90, 70}, {202, 162}, {-37, -21}, {0, 0}, {-3, -3}};
    for (const double metres : {2.0, 5.0}) {
        SCOPED_TRACE(std::to_string(metres) + " m per pixel");
        map::Window_t panned(false);
        open(panned, start, metres);
        panned.RenderImage();
        int panSteps = 0;
        pal::gui::Point_t moves{0, 0};
        for (const pal::gui::Point_t& step : steps) {
            SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
            panned.PanBy(step.x, step.y);
            const QImage moved = panned.RenderImage();
            panSteps += panned.WasLastRenderPanStep() ? 1 : 0;
            map::Window_t fresh(false);
            open(fresh, panned.GetProjector().GetCenter(), metres);
            const QImage full = fresh.RenderImage();
            const std::vector<std::string> expected = labels(fresh);
            EXPECT_GT(expected.size(), 10u);
            EXPECT_EQ(expected, labels(panned));
            // The hatching of woods goes on from the picture kept into the strips drawn; a full
            // render starts it at the corner. The pictures are the same where the pan steps
            // add up to whole cells of the hatching.
            moves = {moves.x + step.x, moves.y + step.y};
            if (moves.x % 8 == 0 && moves.y % 8 == 0) EXPECT_LT(DifferentShare(moved, full), 0.003);
        }
        EXPECT_GE(panSteps, 7);
    }
}

} // namespace

namespace {

TEST(MapWindow, ProductViewIsRememberedAndTheSameProductChangesNothing)
{
    geo::Position_t where;
    where.SetLatitudeDegrees(52.5480);
    where.SetLongitudeDegrees(9.3450);
    double scale = 0;
    {
        MapWin_t first;
        first.window.SetCenter(where);
        first.window.SelectZoomLevel(20);
        scale = first.window.GetProjector().GetScale();
    }  // the view is stored when the window goes
    MapWin_t second;
    EXPECT_EQ(second.window.GetProjector().GetCenter().GetLatitude(), where.GetLatitude());
    EXPECT_EQ(second.window.GetProjector().GetCenter().GetLongitude(), where.GetLongitude());
    EXPECT_DOUBLE_EQ(second.window.GetProjector().GetScale(), scale);
    second.window.RenderImage();
    ASSERT_FALSE(second.window.IsRedrawPending());
    const tdb::Product_t same = second.window.GetProduct();
    second.window.ChangeProduct(same, "", "");
    EXPECT_FALSE(second.window.IsRedrawPending());
}

// A product change whose base map's medium is out and not put back (Cancel at the prompt) leaves
// the window with the map it showed, drawn as before.
TEST(MapWindow, AProductWhoseMediumIsNotPutBackLeavesTheMapShown)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    const QImage before = w.window.RenderImage();
    const tdb::Product_t product = w.window.GetProduct();
    const std::string image = product.GetBaseMapImage();
    struct Refusing_t : dsk::MediaPrompterIntf_t {
        int asked = 0;
        int Prompt(const std::string&, const std::string&) override { return ++asked, dsk::kPromptCancel; }
    } refusing;
    {
        const support::MediumOut_t out(image, std::filesystem::path(image).parent_path().string());
        const mpl::MediaPrompterScope_t installed(refusing);
        EXPECT_THROW(w.window.OnProductChanged(product, "Map product: Demo", ""), dsk::MediaUnavailable_t);
    }
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_EQ(w.window.GetProduct().GetCode(), product.GetCode());
    w.window.InvalidateMaps();
    EXPECT_EQ(w.window.RenderImage(), before);
}

// The product a window shows is remembered in the settings for the next start; the demo product
// has nothing to tell, so no notice is due.
TEST(MapWindow, SelectedProductIsStoredAsTheOneUsedLast)
{
    MapSettings_t store;
    map::Registry_t& settings = store.settings;
    settings.mruProduct.Set(999u);
    {
        MapWin_t w;
        EXPECT_EQ(settings.mruProduct.Get(), w.window.GetProduct().GetCode());
        EXPECT_NE(w.window.GetProduct().GetCode(), 999u);
        EXPECT_FALSE(w.window.HasProductNotice());
    }
    // A window without a product has no notice to answer for.
    map::Window_t bare(false);
    EXPECT_THROW(bare.HasProductNotice(), tdb::NoProductSelected_t);
}

// A popup request asked for by a find dialog: the text appears at its position with the next
// draw, the request itself redraws nothing; a point's popup carries the point's picture.
TEST(MapWindow, PopupRequestsShowTheirTextAtThePositionWithTheNextDraw)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    const QImage plain = w.window.RenderImage().convertToFormat(QImage::Format_RGB32).copy();
    ASSERT_FALSE(w.window.IsRedrawPending());
    const geo::Position_t at = w.window.GetProjector().ScreenToPosition({200, 150});
    w.window.ShowPopupText("Market Square", at);
    EXPECT_FALSE(w.window.IsRedrawPending());
    ASSERT_TRUE(w.window.HasPopupRequest());
    EXPECT_EQ(w.window.GetPopupRequest().text, "Market Square");
    EXPECT_EQ(w.window.GetPopupRequest().imageList, nullptr);
    w.window.Invalidate(true);
    const QImage shown = w.window.RenderImage().convertToFormat(QImage::Format_RGB32).copy();
    // The popup changes the picture near its position and leaves far corners alone.
    EXPECT_GT(DifferentShare(plain.copy(180, 110, 120, 60), shown.copy(180, 110, 120, 60)), 0.02);
    EXPECT_EQ(DifferentShare(plain.copy(0, 250, 60, 50), shown.copy(0, 250, 60, 50)), 0.0);

    mpl::Point_t point;
    point.point.type = 0x2a;
    point.point.subtype = 0;
    point.point.latitude = at.GetLatitude();
    point.point.longitude = at.GetLongitude();
    w.window.ShowPointPopup("Cafe", point);
    const map::PopupInfo_t& request = w.window.GetPopupRequest();
    EXPECT_EQ(request.text, "Cafe");
    EXPECT_EQ(request.position.GetLatitude(), at.GetLatitude());
    EXPECT_EQ(request.position.GetLongitude(), at.GetLongitude());
    if (request.imageList) EXPECT_GT(request.imageIndex, 0);
    w.window.ClearPopupRequest();
    EXPECT_FALSE(w.window.HasPopupRequest());
}

// The feature pictures follow the large-images setting once refreshed: the window draws its
// points again with the large pictures (as a window opened afterwards does), and a popup that
// showed a picture of the small list goes with it. A refresh without a change redraws nothing.
TEST(MapWindow, RefreshedFeaturePicturesRedrawThePointsInTheNewSize)
{
    MapSettings_t store;
    map::Registry_t& settings = store.settings;
    map::FeatureImages_t& pictures = map::GetFeatureImages();
    pictures.Refresh();
    ASSERT_EQ(1, pictures.GetSize());
    ASSERT_NE(nullptr, pictures.Images());
    {
        MapWin_t w;
        w.window.SetCenter(DemoCentre());
        w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
        const QImage small = w.window.RenderImage().copy();
        pictures.Refresh();
        EXPECT_FALSE(w.window.IsRedrawPending());
        mpl::Point_t cafe;
        cafe.point.type = 0x2a;
        cafe.point.latitude = DemoCentre().GetLatitude();
        cafe.point.longitude = DemoCentre().GetLongitude();
        w.window.ShowPointPopup("Cafe", cafe);
        EXPECT_EQ(pictures.Images(), w.window.GetPopupRequest().imageList);

        settings.displayLargeImages.Set(true);
        pictures.Refresh();
        EXPECT_EQ(2, pictures.GetSize());
        EXPECT_EQ(24, pictures.Images()->ImageSize());
        EXPECT_TRUE(w.window.IsRedrawPending());
        EXPECT_FALSE(w.window.HasPopupRequest());
        const QImage large = w.window.RenderImage().copy();
        EXPECT_GT(DifferentShare(small, large), 0.0005);
        MapWin_t fresh;
        fresh.window.SetCenter(DemoCentre());
        fresh.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
        EXPECT_EQ(0.0, DifferentShare(fresh.window.RenderImage(), large));
    }
    settings.displayLargeImages.Set(false);
    pictures.Refresh();
    EXPECT_EQ(1, pictures.GetSize());
}

TEST(MapWindow, WaitQuietLooksAtInputWithoutTakingIt)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    w.window.RenderImage();
    EXPECT_TRUE(w.window.WaitQuiet(20));
    const geo::Position_t before = w.window.GetProjector().GetCenter();
    QCoreApplication::postEvent(w.window.GetWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    EXPECT_FALSE(w.window.WaitQuiet(1000));
    QCoreApplication::processEvents();
    EXPECT_NE(w.window.GetProjector().GetCenter().GetLatitude(), before.GetLatitude());
}

// A modal window that opens while the probe looks at the input (a shortcut's dialog) gets its own
// keys: the probe holds only what is meant for the windows below it. Without that the dialog took
// nothing and the program froze.
TEST(MapWindow, ADialogOpenedDuringAProbeTakesItsOwnInput)
{
    MapWin_t w;
    QString typed;
    int result = -1;
    // The key for the map window, posted before the look, is held as ever.
    QCoreApplication::postEvent(w.window.GetWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&typed, &result] {
            QDialog dialog;
            auto* edit = new QLineEdit(&dialog);
            dialog.setModal(true);
            dialog.show();
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            // Should the keys be held, the dialog ends after a while and the test fails instead of hanging.
            QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(7); });
            result = dialog.exec();
            typed = edit->text();
        },
        Qt::QueuedConnection);
    {
        map::InputProbe_t::Scope_t scope;
        std::size_t up = 0;
        for (const map::HeldInput_t& in : map::InputProbe_t::Peek())
            up += in.kind == map::HeldInput_t::Kind_t::kKeyDown && in.key == pal::gui::kVkUp && map::InputProbe_t::IsFor(in, w.window.GetWidget());
        EXPECT_EQ(1u, up);
        EXPECT_FALSE(pal::gui::CanStartModal());
    }
    EXPECT_EQ("a", typed.toStdString());
    EXPECT_EQ(QDialog::Rejected, result);
}

// A view across the 180th meridian: both halves are drawn (background and graticule on either
// side), nothing of the product and no failure.
TEST(MapWindow, ViewAcrossTheAntimeridianDrawsBothHalves)
{
    MapWin_t w;
    w.window.SetCenter(geo::Position_t(0, INT32_MAX));
    w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(20000));
    const QImage image = w.window.RenderImage();
    const geo::Box_t v = w.window.GetProjector().GetVisibleBox();
    ASSERT_FALSE(v.IsEmpty());
    EXPECT_LT(v.East(), v.West());
    // Graticule lines (p0 by day) on both sides of the middle.
    long left = 0, right = 0;
    for (int y = 0; y < image.height() - 30; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == QColor(0, 0, 0)) (x < image.width() / 2 ? left : right)++;
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
}

} // namespace

namespace {

TEST(MapWindow, PointFilterFollowsTheDisplaySettings)
{
    struct Case_t {
        std::uint16_t type;
        std::uint8_t subtype;
        int services;
        bool soundings;
        int bits;
        bool wanted;
    };
    const Case_t cases[] = {
        {0x2F, 1, 0, true, 24, true},   // a fuel station (service type 47) at street level
        {0x2F, 1, 0, true, 22, false},  // automatic: hidden above street level
        {0x2F, 1, 1, true, 16, true},   // always
        {0x2F, 1, 2, true, 24, false},  // never
        {0x2F, 4, 2, true, 24, true},   // 47 subtype 4 is no service
        {0x2F, 24, 2, true, 24, true},  // nor subtypes beyond 23
        {268, 0, 2, true, 24, false},
        {98, 3, 0, false, 24, false},   // soundings off
        {259, 2, 0, false, 24, false},
        {259, 3, 0, false, 24, true},
        {264, 1, 1, true, 24, false},   // never drawn
        {0x0B, 0, 2, false, 16, true},  // a town
    };
    for (const Case_t& c : cases) {
        map::DisplayOptions_t o;
        o.services = c.services;
        o.soundings = c.soundings;
        EXPECT_EQ(map::Window_t::PointWanted(c.type, c.subtype, o, c.bits), c.wanted)
            << c.type << "/" << int(c.subtype) << " services " << c.services << " bits " << c.bits;
    }
}

} // namespace

namespace {

TEST(MapWindow, LightSectorArcsLieOnTheFarSideOfTheBearing)
{
    EXPECT_EQ(map::Window_t::LightSectorRadius(3), 20);
    EXPECT_EQ(map::Window_t::LightSectorRadius(10), 40);
    EXPECT_EQ(map::Window_t::LightSectorRadius(40), 100);
    // A limit bearing of 0 (looking north from seaward at the light) puts the arc point south of
    // the light (screen y grows downward); a bearing of 90 puts it west.
    const pal::gui::Point_t c{100, 100};
    const pal::gui::Point_t south = map::Window_t::LightArcPoint(c, 20, 0);
    EXPECT_EQ(south.x, 100);
    EXPECT_EQ(south.y, 120);
    const pal::gui::Point_t west = map::Window_t::LightArcPoint(c, 20, 90);
    EXPECT_EQ(west.x, 80);
    EXPECT_EQ(west.y, 100);
}

} // namespace

namespace {

class RecordingTool_t : public map::AbstTool_t {
public:
    RecordingTool_t() : map::AbstTool_t(7) {}
    std::vector<std::string> calls;
    void Activate() override { map::AbstTool_t::Activate(); calls.push_back("activate"); }
    void Deactivate() override { map::AbstTool_t::Deactivate(); calls.push_back("deactivate"); }
    void OnLButtonDown(std::uint32_t f, pal::gui::Point_t p) override { map::AbstTool_t::OnLButtonDown(f, p); calls.push_back("ldown"); }
    void OnLButtonUp(std::uint32_t f, pal::gui::Point_t p) override { map::AbstTool_t::OnLButtonUp(f, p); calls.push_back("lup"); }
    void OnMouseEnter(std::uint32_t, pal::gui::Point_t) override { calls.push_back("enter"); }
    void OnMouseMove(std::uint32_t f, pal::gui::Point_t p) override { map::AbstTool_t::OnMouseMove(f, p); calls.push_back("move"); }
};

void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST(MapWindow, ToolsGetTheMouseAndABusyToolIsNotSwitched)
{
    MapWin_t w;
    RecordingTool_t a, b;
    w.window.SetTool(&a);
    w.window.SetTool(&a);  // the same tool: not activated again
    EXPECT_EQ(a.calls, std::vector<std::string>{"activate"});
    QWidget* widget = w.window.GetWidget();
    SendMouse(widget, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    SendMouse(widget, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(w.window.IsDragging());
    // While the left button is held the switch is refused silently.
    w.window.SetTool(&b);
    EXPECT_EQ(w.window.GetTool(), &a);
    SendMouse(widget, QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.window.IsDragging());
    EXPECT_EQ(a.calls, (std::vector<std::string>{"activate", "enter", "ldown", "move", "lup"}));
    w.window.SetTool(&b);
    EXPECT_EQ(w.window.GetTool(), &b);
    EXPECT_EQ(a.calls.back(), "deactivate");
    // An inactive window gives its tool no moves.
    w.window.OnActivateChange(false);
    b.calls.clear();
    SendMouse(widget, QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(b.calls.empty());
    w.window.OnActivateChange(true);
    w.window.SetTool(nullptr);
}

TEST(MapWindow, HandToolDragPansTheMapByTheMouseTravel)
{
    MapWin_t w;
    map::HandTool_t hand(w.window);
    w.window.SetTool(&hand);
    w.window.SetCenter(DemoCentre());
    const map::IntPoint_t c = w.window.GetProjector().GetCenterPoint();
    const geo::Position_t expected = w.window.GetProjector().ScreenToPosition({c.x - 40, c.y - 25});
    QWidget* widget = w.window.GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, {120, 110}, Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, {140, 125}, Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, {140, 125}, Qt::LeftButton, Qt::NoButton);
    const double px = w.window.GetProjector().GetLongitudeScale();
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLongitude(), expected.GetLongitude(), 2 * px);
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLatitude(), expected.GetLatitude(), 2 * w.window.GetProjector().GetScale());
    w.window.SetTool(nullptr);
}

// A drag draws quickly (no lines, no labels); the picture after the button comes up is the full
// one again, whether the last move came with the release or before it.
TEST(MapWindow, AfterAHandToolDragTheRoadsAndLabelsAreDrawnAgain)
{
    for (const bool moveOnRelease : {false, true}) {
        SCOPED_TRACE(moveOnRelease ? "the release moves the map" : "the release stays where the last move was");
        MapWin_t w;
        map::HandTool_t hand(w.window);
        w.window.SetTool(&hand);
        w.window.SetCenter(DemoCentre());
        w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(5));
        w.window.RenderImage();
        QWidget* widget = w.window.GetWidget();
        SendMouse(widget, QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseMove, {220, 160}, Qt::NoButton, Qt::LeftButton);
        const QImage during = w.window.RenderImage();  // the quick picture while dragging
        const geo::Position_t duringCentre = w.window.GetProjector().GetCenter();
        SendMouse(widget, QEvent::MouseMove, {230, 165}, Qt::NoButton, Qt::LeftButton);
        w.window.RenderImage();
        const QPointF up = moveOnRelease ? QPointF(236, 170) : QPointF(230, 165);
        SendMouse(widget, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
        ASSERT_FALSE(w.window.IsDragging());
        const QImage after = w.window.RenderImage();
        const auto fullAt = [](const geo::Position_t& centre) {
            MapWin_t fresh;
            fresh.window.SetCenter(centre);
            fresh.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(5));
            return fresh.window.RenderImage();
        };
        // The quick picture lacks a good part of the full one; the one after the drag is the full one.
        EXPECT_GT(DifferentShare(during, fullAt(duringCentre)), 0.01);
        EXPECT_LT(DifferentShare(after, fullAt(w.window.GetProjector().GetCenter())), 0.003);
        w.window.SetTool(nullptr);
    }
}

// The cursor follows the tool and its state; a window without a tool (or an inactive one) shows
// the arrow; a full render shows the wait cursor only while it draws, a drag's quick one never.
TEST(MapWindow, CursorFollowsTheToolAndTheWaitCursorOnlyCoversAFullRender)
{
    MapWin_t w;
    map::HandTool_t hand(w.window);
    map::Zoomer_t zoomer(w.window);
    QWidget* widget = w.window.GetWidget();
    w.window.SetTool(&hand);
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);
    SendMouse(widget, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(widget->cursor().shape(), Qt::ClosedHandCursor);
    // A render during the drag draws quickly, without the wait cursor.
    SendMouse(widget, QEvent::MouseMove, {120, 110}, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(w.window.IsDragging());
    std::vector<Qt::CursorShape> seen;
    w.window.SetAbortDelay(0);
    w.window.SetProgressListener([&seen] {
        const QCursor* c = QGuiApplication::overrideCursor();
        seen.push_back(c ? c->shape() : Qt::BlankCursor);
    });
    w.window.InvalidateMaps();
    w.window.RenderImage();
    EXPECT_FALSE(seen.empty());
    for (Qt::CursorShape shape : seen) EXPECT_NE(shape, Qt::WaitCursor);
    SendMouse(widget, QEvent::MouseButtonRelease, {120, 110}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);

    seen.clear();
    w.window.InvalidateMaps();
    w.window.RenderImage();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // restored when the render ends

    w.window.SetTool(&zoomer);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    w.window.OnActivateChange(false);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    w.window.OnActivateChange(true);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    w.window.SetTool(nullptr);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

} // namespace

#include "thr/THR_Event.h"

namespace {

TEST(MapWindow, MapsInABoxAreOpenedUntilTheSearchIsEnded)
{
    MapWin_t w;
    const geo::Circle_t town(DemoCentre(), 20000);
    const std::vector<map::OpenedMap_t> maps = w.window.OpenMapsInBox(town, nullptr);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_TRUE(maps[0].map.IsOpen());
    EXPECT_TRUE(maps[0].points && maps[0].lines && maps[0].areas);
    geo::Position_t far;
    far.SetLatitudeDegrees(-30);
    far.SetLongitudeDegrees(100);
    EXPECT_TRUE(w.window.OpenMapsInBox(geo::Circle_t(far, 1000), nullptr).empty());
    thr::Event_t ended(true, true);
    EXPECT_THROW(w.window.OpenMapsInBox(town, &ended), glo::Terminate_t);
    // The demo carries no elevation data: no answer, nothing opened.
    EXPECT_FALSE(w.window.GetElevation(DemoCentre()).IsSet());
    EXPECT_FALSE(w.window.DemElevationAt({10, 10}).IsSet());
}

} // namespace

namespace {

TEST(MapWindow, GraticuleSpacingShrinksWithTheView)
{
    const double perDegree = 4294967296.0 / 360.0;
    const auto spacingDegrees = [&](double widthDegrees) {
        return map::Window_t::GraticuleSpacing(static_cast<std::uint64_t>(widthDegrees * perDegree)) / perDegree;
    };
    EXPECT_NEAR(spacingDegrees(120), 15, 1e-6);
    EXPECT_NEAR(spacingDegrees(20), 5, 1e-6);
    EXPECT_NEAR(spacingDegrees(3), 0.5, 1e-6);
    EXPECT_NEAR(spacingDegrees(0.01), 0.5, 1e-6);  // never finer
}

} // namespace

namespace {

TEST(MapWindow, TickMarksStandPerpendicularEveryEightPixels)
{
    using Seg_t = std::pair<pal::gui::Point_t, pal::gui::Point_t>;
    const auto same = [](const Seg_t& s, pal::gui::Point_t a, pal::gui::Point_t b) {
        return s.first.x == a.x && s.first.y == a.y && s.second.x == b.x && s.second.y == b.y;
    };
    // A horizontal segment 32 pixels long, drawn eastward (not forward): 4 ticks at 4, 12, 20, 28.
    auto t = map::Window_t::TickMarks({0, 0}, {32, 0}, 3, 3);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(same(t[0], {4, -3}, {4, 3}));
    EXPECT_TRUE(same(t[3], {28, -3}, {28, 3}));
    // Side 1 of a segment that is not forward runs from the point to point + w; side 2 the other way.
    t = map::Window_t::TickMarks({0, 0}, {16, 0}, 4, 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(same(t[0], {4, 0}, {4, 4}));
    t = map::Window_t::TickMarks({0, 0}, {16, 0}, 4, 2);
    EXPECT_TRUE(same(t[0], {4, -4}, {4, 0}));
    // A vertical segment downward is forward: side 1 from point - w to the point, w = (a, 0).
    t = map::Window_t::TickMarks({0, 0}, {0, 16}, 4, 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(same(t[0], {-4, 4}, {0, 4}));
    // A diagonal: the tick is perpendicular to the segment.
    t = map::Window_t::TickMarks({0, 0}, {40, 30}, 5, 3);
    ASSERT_EQ(t.size(), 6u);  // 50 pixels long
    const int wx = t[0].second.x - t[0].first.x, wy = t[0].second.y - t[0].first.y;
    EXPECT_EQ(wx * 40 + wy * 30, 0);
    // Coinciding points and side 0 give none.
    EXPECT_TRUE(map::Window_t::TickMarks({5, 5}, {5, 5}, 3, 3).empty());
    EXPECT_TRUE(map::Window_t::TickMarks({0, 0}, {30, 0}, 3, 0).empty());
}

TEST(MapWindow, InputWaitsDuringTheFirst150Milliseconds)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    w.window.RenderImage();
    QCoreApplication::postEvent(w.window.GetWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
    w.window.InvalidateMaps();
    w.window.RenderImage();  // a short render: the waiting key is not looked at
    EXPECT_FALSE(w.window.WasLastRenderAborted());
    QCoreApplication::processEvents();
}

} // namespace

#include "map/MAP_NrstFeature.h"
#include "map/draw/MAP_Popup.h"

namespace {

// The demo's town hall: a hover there names it; a move beyond the hold radius takes the popups away.
// While hover popups are shown, the tool follows the hovered feature: clicks and moves within the
// hold radius reach it at the popups' anchor; once the cursor leaves, it gets the cursor again.
TEST(MapWindow, ToolEventsGoToThePopupAnchorWhilePopupsAreShown)
{
    struct RecordingTool_t : map::AbstTool_t {
        RecordingTool_t() : map::AbstTool_t(8707) {}
        std::vector<std::pair<char, pal::gui::Point_t>> got;
        void OnLButtonDown(std::uint32_t f, pal::gui::Point_t p) override { AbstTool_t::OnLButtonDown(f, p); got.push_back({'d', p}); }
        void OnLButtonUp(std::uint32_t f, pal::gui::Point_t p) override { AbstTool_t::OnLButtonUp(f, p); got.push_back({'u', p}); }
        void OnMouseMove(std::uint32_t f, pal::gui::Point_t p) override { got.push_back({'m', p}); (void)f; }
    } tool;
    MapWin_t w;
    w.window.SetCenter(geo::Position_t((2449008 + 40) * 256, (435742 + 150) * 256));
    w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    w.window.SetTool(&tool);
    w.window.RenderImage();
    const map::IntPoint_t c = w.window.GetProjector().GetCenterPoint();
    QWidget* widget = w.window.GetWidget();
    SendMouse(widget, QEvent::MouseMove, QPointF(c.x, c.y), Qt::NoButton, Qt::NoButton);  // enters
    w.window.HoverAt({c.x, c.y});
    ASSERT_TRUE(w.window.GetPopups().Anchor().has_value());
    const pal::gui::Point_t anchor{w.window.GetPopups().Anchor()->x, w.window.GetPopups().Anchor()->y};
    tool.got.clear();
    SendMouse(widget, QEvent::MouseMove, QPointF(anchor.x + 4, anchor.y + 3), Qt::NoButton, Qt::NoButton);
    SendMouse(widget, QEvent::MouseButtonPress, QPointF(anchor.x + 4, anchor.y + 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPointF(anchor.x + 4, anchor.y + 3), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(tool.got.size(), 3u);
    for (const auto& [kind, p] : tool.got) {
        EXPECT_EQ(p.x, anchor.x) << kind;
        EXPECT_EQ(p.y, anchor.y) << kind;
    }
    EXPECT_FALSE(w.window.GetPopups().Popups().empty());  // drawn again after the click
    tool.got.clear();
    SendMouse(widget, QEvent::MouseMove, QPointF(anchor.x + 9, anchor.y), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(w.window.GetPopups().Popups().empty());
    ASSERT_EQ(tool.got.size(), 1u);
    EXPECT_EQ(tool.got[0].second.x, anchor.x + 9);
    w.window.SetTool(nullptr);
}

TEST(MapWindow, HoverPopupsNameTheFeatureUnderTheCursor)
{
    MapWin_t w;
    w.window.SetCenter(geo::Position_t((2449008 + 40) * 256, (435742 + 150) * 256));
    w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    w.window.RenderImage();
    const map::IntPoint_t c = w.window.GetProjector().GetCenterPoint();
    const std::vector<map::NrstFeature_t> found = w.window.FindFeaturesAt({c.x, c.y}, false);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().names.front(), "Town Hall");
    w.window.HoverAt({c.x, c.y});
    ASSERT_FALSE(w.window.GetPopups().Popups().empty());
    EXPECT_NE(w.window.GetPopups().Text().find("Town Hall"), std::string::npos);
    QWidget* widget = w.window.GetWidget();
    SendMouse(widget, QEvent::MouseMove, QPointF(c.x + 5, c.y + 5), Qt::NoButton, Qt::NoButton);  // 7 pixels: stays
    EXPECT_FALSE(w.window.GetPopups().Popups().empty());
    SendMouse(widget, QEvent::MouseMove, QPointF(c.x + 30, c.y), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(w.window.GetPopups().Popups().empty());
}

} // namespace

namespace {

// The paint of a shown window: the picture reaches the window's own retained image.
TEST(MapWindow, PaintDrawsTheMapIntoTheWindow)
{
    MapWin_t w;
    w.window.SetCenter(DemoCentre());
    w.window.Show(true);
    w.window.Invalidate(true);
    w.window.UpdateNow();
    QImage* surface = w.window.Surface();
    ASSERT_NE(surface, nullptr);
    const QImage picture = surface->convertToFormat(QImage::Format_RGB32);
    MapWin_t reference;
    reference.window.SetCenter(DemoCentre());
    EXPECT_LT(DifferentShare(picture, reference.window.RenderImage()), 0.002);
    EXPECT_FALSE(w.window.IsRedrawPending());
    w.window.Show(false);
}

} // namespace

#include "pal/gui/PAL_Window.h"

namespace {

// A window message handled while the render looks at waiting input changes the view: the render
// ends there instead of drawing on with another view.
class MessageWindow_t : public map::Window_t {
public:
    MessageWindow_t() : map::Window_t(false) {}
protected:
    std::int64_t OnMessage(const pal::gui::Message_t& m) override
    {
        if (m.message == pal::gui::kMsgApp + 1) ZoomOut();
        return 0;
    }
};

// The window over the demo product, its picture rendered once.
void ShowDemo(MessageWindow_t& w)
{
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 300, 200}, pal::gui::kWsPopup));
    w.PreSubclassWindow();
    demo::OpenFolderProduct(w, DemoFolder());
    w.SetCenter(DemoCentre());
    w.RenderImage();
}

TEST(MapWindow, AViewChangedDuringTheRenderEndsIt)
{
    MessageWindow_t w;
    ASSERT_NO_FATAL_FAILURE(ShowDemo(w));
    w.SetAbortDelay(0);
    const unsigned level = w.GetScale().GetLevel();
    ASSERT_TRUE(pal::gui::Window_t::Post(w.Id(), pal::gui::kMsgApp + 1));
    w.RenderImage();
    EXPECT_TRUE(w.WasLastRenderAborted());
    EXPECT_TRUE(w.IsRedrawPending());
    EXPECT_EQ(w.GetScale().GetLevel(), level + 1);
    w.SetAbortDelay(150);
    w.RenderImage();
    EXPECT_FALSE(w.WasLastRenderAborted());
}

// A map search looks at waiting input every 32nd feature it yields (a stale render took up to
// 22 ms to end while a search ran): a view changed since the render began ends it on the 32nd
// call, not before.
TEST(MapWindow, ASearchLooksForAStaleRenderEvery32Features)
{
    MessageWindow_t w;
    ASSERT_NO_FATAL_FAILURE(ShowDemo(w));
    ASSERT_FALSE(w.WasLastRenderAborted());
    w.SetAbortDelay(0);
    QImage page(300, 200, QImage::Format_RGB32);
    pal::gui::Dc_t dc(&page);
    unsigned count = 0;
    for (int i = 0; i < 32; ++i) EXPECT_NO_THROW(w.CheckRenderAbortEvery(dc, count));
    w.ZoomOut();
    for (int i = 0; i < 31; ++i) EXPECT_NO_THROW(w.CheckRenderAbortEvery(dc, count)) << i;
    EXPECT_THROW(w.CheckRenderAbortEvery(dc, count), map::Window_t::RenderAborted_t);
    dc.End();
}

} // namespace

namespace {

TEST(MapWindow, ScrollBarsGetARangeCentredOnZeroWithTheThumbInTheMiddle)
{
    map::Window_t window(true);
    ASSERT_TRUE(window.CreateMapWindow(nullptr, {0, 0, 301, 200}));
    demo::OpenFolderProduct(window, DemoFolder());
    const pal::gui::Rect_t client = window.GetClientRect();
    const pal::gui::ScrollInfo_t h = window.GetScrollInfo(pal::gui::ScrollBar_t::kHorizontal);
    const pal::gui::ScrollInfo_t v = window.GetScrollInfo(pal::gui::ScrollBar_t::kVertical);
    EXPECT_EQ(h.min, map::Window_t::ScrollRange(client.Width()).first);
    EXPECT_EQ(h.max, map::Window_t::ScrollRange(client.Width()).second);
    EXPECT_EQ(v.min, map::Window_t::ScrollRange(client.Height()).first);
    EXPECT_EQ(v.max, map::Window_t::ScrollRange(client.Height()).second);
    EXPECT_EQ(h.pos, 0);
    EXPECT_EQ(v.pos, 0);
    EXPECT_LT(h.min, 0);
}

} // namespace

namespace {

TEST(MapWindow, FittingAreasAndRectangles)
{
    MapWin_t w;
    const unsigned count = map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Metric).GetLevelCount();
    w.window.SetCenter(DemoCentre());
    w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(20));
    const unsigned level = w.window.GetScale().GetLevel();
    const geo::Position_t centre = w.window.GetProjector().GetCenter();
    w.window.ZoomToRect({0, 0, 0, 0});
    EXPECT_EQ(w.window.GetScale().GetLevel(), level);
    // The product's box: the level the window would take, asked without moving the view.
    const geo::Box_t box = w.window.GetProductBox();
    const unsigned asked = w.window.GetZoomLevelForBox(box);
    EXPECT_EQ(w.window.GetScale().GetLevel(), level);
    EXPECT_EQ(w.window.GetProjector().GetCenter().GetLatitude(), centre.GetLatitude());
    w.window.ZoomToArea(box);
    EXPECT_EQ(count - 1 - w.window.GetScale().GetLevel(), asked);
    EXPECT_EQ(w.window.GetProjector().GetCenter().GetLatitude(), box.Center().GetLatitude());
    // A rectangle as high as the window does not fit strictly inside it: one level coarser.
    const unsigned before = w.window.GetScale().GetLevel();
    w.window.ZoomToRect({0, 0, 200, 300});
    EXPECT_EQ(w.window.GetScale().GetLevel(), before + 1);
    w.window.ZoomToArea(box);
    // A sixteenth of the window, fitted: more detailed, centred on the rectangle's middle.
    const geo::Position_t middle = w.window.GetProjector().ScreenToPosition({50, 37});
    w.window.ZoomToRect({0, 0, 100, 75});
    EXPECT_LT(w.window.GetScale().GetLevel(), before);
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLongitude(), middle.GetLongitude(),
                2.0 * w.window.GetProjector().GetLongitudeScale());
}

} // namespace

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapSamples.h"

namespace {

class DemSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

// A map whose DEM is a ridge running north-south: rising eastward in the west half, falling in
// the east half. Lit from the upper left, the east face lies in shadow.
TEST(MapDemShader, RelievesAMapsElevationsAndReusesTheCellsOfTheSameView)
{
    support::TempDir_t dir;
    support::DemDesc_t dem;
    support::DemLevel_t level;
    level.number = 0;
    level.cols = 40;
    level.rows = 30;
    level.north = 0x100000;
    level.west = 0x200000;
    for (std::uint32_t r = 0; r < level.rows; ++r)
        for (std::uint32_t c = 0; c < level.cols; ++c)
            level.grid.push_back(static_cast<std::int32_t>(400 + 20 * (c < 20 ? c : 40 - c)));
    dem.levels = {level};
    support::MapDesc_t desc = support::SmallSampleMap();
    desc.raw["DEM"] = support::BuildDem(dem).bytes;
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    const std::string path = dir.Path() + "/00000005.img";
    support::WriteImage(path, files);
    mpl::Map_t map;
    map.Open(0x00050001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
    ASSERT_TRUE(map.HasDem());
    map.SelectLevel(24);

    DemSelection_t selection;
    // 64 semicircles a pixel: a sample every 4 pixels, the ridge 160 x 120 pixels.
    map::CosProjector_t projector(selection, 64, geo::Position_t(0x100000 - 15 * 0x100, 0x200000 + 20 * 0x100),
                                  map::IntRect_t{0, 0, 200, 150}, 0);
    projector.SetScale(64);
    map::DemShader_t shader;
    shader.Prepare(200, 150);
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    EXPECT_EQ(shader.SampledViews(), 1u);
    // Mean darkening west and east of the crest, inside the grid.
    const map::IntPoint_t crest = projector.PositionToScreen(geo::Position_t(0x100000 - 15 * 0x100, 0x200000 + 20 * 0x100));
    double west = 0, east = 0;
    int nw = 0, ne = 0;
    for (int y = 16; y < 110; y += 2)
        for (int x = 0; x < 200; x += 2) {
            if (x > crest.x - 60 && x < crest.x - 8) { west += shader.DeltaAt(x, y); ++nw; }
            if (x > crest.x + 8 && x < crest.x + 60) { east += shader.DeltaAt(x, y); ++ne; }
        }
    ASSERT_GT(nw, 0);
    ASSERT_GT(ne, 0);
    EXPECT_LT(east / ne, west / nw - 10) << "east " << east / ne << ", west " << west / nw;
    // Beyond the grid nothing is shaded.
    EXPECT_EQ(shader.DeltaAt(199, 2), 0);
    // The same view again: the cells are reused, no elevation is read.
    const std::size_t reads = shader.ElevationReads();
    shader.ClearShading();
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    EXPECT_EQ(shader.SampledViews(), 1u);
    EXPECT_EQ(shader.ElevationReads(), reads);
    EXPECT_LT(shader.DeltaAt(crest.x + 24, 60), 0);
    // Moved by 16 pixels: the corners seen already are not read again, only the new strip.
    projector.SetCenter(projector.ScreenToPosition({100 + 16, 75}));
    shader.ClearShading();
    ASSERT_TRUE(shader.ShadeMap(map, projector));
    EXPECT_EQ(shader.SampledViews(), 2u);
    EXPECT_LE(shader.ElevationReads() - reads, reads / 8);
    EXPECT_LT(shader.DeltaAt(crest.x - 16 + 24, 60), 0);

    // The window over a product of that map: hill shading wanted darkens the east face.
    support::ProductHeader_t header;
    header.code = 0x00050001;
    header.north = 0x100000 + 0x4000;
    header.south = 0x100000 - 0x4000;
    header.east = 0x200000 + 0x4000;
    header.west = 0x200000 - 0x4000;
    support::ProductFile_t file(header);
    file.Copyrights({"Relief test"});
    tdb::Product_t product(dir.Path(), path, "", {}, {}, {}, false);
    bin::basic_stringstream in(file.Signed(), std::ios_base::in);
    product.Read(in);
    map::Window_t window(false);
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 200, 150}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    window.OnProductChanged(product, "", "");
    window.SetCenter(geo::Position_t(0x100000 - 15 * 0x100, 0x200000 + 20 * 0x100));
    window.GetScale().SetScale(64);
    const QImage flat = window.RenderImage().copy();
    window.SetDemWanted(true);
    const QImage shaded = window.RenderImage().copy();
    const int cx = window.GetProjector().PositionToScreen(geo::Position_t(0x100000 - 15 * 0x100, 0x200000 + 20 * 0x100)).x;
    const double scale = window.GetProjector().GetScale();
    long darker = 0;
    for (int y = 20; y < 110; ++y)
        for (int x = cx + 8; x < std::min(cx + 60, 200); ++x) darker += qRed(shaded.pixel(x, y)) < qRed(flat.pixel(x, y));
    EXPECT_GT(darker, 500) << "scale " << scale;
}

} // namespace

#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_NrstFeature.h"
#include "mpl/MPL_SearchParameters.h"
#include "pal/gui/PAL_Menu.h"

namespace {

// A window that notes the feature each context menu is filled for.
class ContextWindow_t : public map::Window_t {
public:
    ContextWindow_t() : map::Window_t(false) {}
    std::vector<std::string> filledFor;  // "<kind> <first name>"
    std::vector<std::string> pointedOut;  // the popup request's text while the menu is filled
    void FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point) override
    {
        const map::NrstFeature_t& f = GetFeatureUnderCursor();
        filledFor.push_back(std::to_string(int(f.kind)) + " " + (f.names.empty() ? std::string() : f.names.front()));
        pointedOut.push_back(HasPopupRequest() ? GetPopupRequest().text : std::string("(none)"));
        map::Window_t::FillContextMenu(menu, point);
    }
};

// The menus the window shows, answered from a list (0, dismissed, once it runs out).
struct ContextMenus_t {
    std::vector<std::vector<pal::MenuItem_t>> shown;
    std::vector<std::uint32_t> answers;
    pal::gui::PopupMenuHandler_t previous;
    ContextMenus_t()
    {
        previous = pal::gui::SetPopupMenuHandler([this](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
            shown.push_back(items);
            const std::uint32_t answer = shown.size() <= answers.size() ? answers[shown.size() - 1] : 0;
            return answer;
        });
    }
    ~ContextMenus_t() { pal::gui::SetPopupMenuHandler(std::move(previous)); }
    static std::vector<std::string> Texts(const std::vector<pal::MenuItem_t>& items)
    {
        std::vector<std::string> texts;
        for (const auto& i : items) texts.push_back(std::to_string(i.id) + " " + i.text);
        return texts;
    }
};

struct ContextWin_t {
    ContextWindow_t window;
    RecordingTool_t tool;
    ContextWin_t(int x, int y, double metresPerPixel = 2)
    {
        EXPECT_TRUE(window.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
        window.PreSubclassWindow();
        demo::OpenFolderProduct(window, DemoFolder());
        window.SetCenter(geo::Position_t((2449008 + y) * 256, (435742 + x) * 256));
        window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metresPerPixel));
        window.RenderImage();
        window.SetTool(&tool);
    }
    void RightClick(map::IntPoint_t at)
    {
        QWidget* widget = window.GetWidget();
        SendMouse(widget, QEvent::MouseButtonPress, QPointF(at.x, at.y), Qt::RightButton, Qt::RightButton);
        SendMouse(widget, QEvent::MouseButtonRelease, QPointF(at.x, at.y), Qt::RightButton, Qt::NoButton);
    }
    void RightClickCentre() { RightClick(window.GetProjector().GetCenterPoint()); }
};

// A right click on a point, a road and an area of the demo town: the one feature there gets the
// context menu directly (no choice menu); only the point, which has a position, offers to be
// centred on. The demo's features hold no properties, so none offers them.
TEST(MapWindowContext, OneFeatureUnderTheClickGetsTheContextMenuDirectly)
{
    struct Case_t {
        int x, y;
        std::string filled;
        std::vector<std::vector<std::string>> menus;
    };
    const std::string centre = std::to_string(map::Window_t::kCmdCenterOnFeature) + " &Center on Feature";
    const std::vector<Case_t> cases = {
        {150, 40, "3 Town Hall", {{centre}}},
        {-300, -120, "6 Mill Lane", {}},
        {-285, 160, "7 Linden Park", {}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.filled);
        ContextWin_t w(c.x, c.y);
        ContextMenus_t menus;
        w.RightClickCentre();
        EXPECT_EQ(w.window.filledFor, std::vector<std::string>{c.filled});
        std::vector<std::vector<std::string>> texts;
        for (const auto& m : menus.shown) texts.push_back(ContextMenus_t::Texts(m));
        EXPECT_EQ(texts, c.menus);
        // The feature is the menu's only while it is open.
        EXPECT_EQ(w.window.GetFeatureUnderCursor().kind, map::NrstFeature_t::kNone);
        EXPECT_FALSE(w.tool.IsRightDown());
    }
}

// Where School Lane leaves Mill Lane both roads lie under the click: the choice menu lists them in the order of the search with ids from 6800; dismissing it ends the
// click, choosing an entry opens the context menu for that entry.
TEST(MapWindowContext, SeveralFeaturesAreOfferedInOrderInAChoiceMenu)
{
    ContextWin_t w(40, -120);
    const map::IntPoint_t at = w.window.GetProjector().GetCenterPoint();
    const map::NearbyResult_t nearby = w.window.FindNearbyFeatures({at.x, at.y});
    const std::vector<map::NrstFeature_t> records = w.window.FindFeaturesAt({at.x, at.y}, false);
    ASSERT_GT(nearby.Count(), 1u);
    ASSERT_EQ(records.size(), nearby.Count());
    const std::vector<std::string> expected = map::FeatureChoiceTexts(nearby);
    {
        ContextMenus_t menus;
        w.RightClick(at);
        ASSERT_EQ(menus.shown.size(), 1u);
        const auto& choice = menus.shown.front();
        ASSERT_EQ(choice.size(), expected.size());
        for (std::size_t i = 0; i < choice.size(); ++i) {
            EXPECT_EQ(choice[i].id, map::Window_t::kChoiceCommandBase + i);
            EXPECT_EQ(choice[i].text, expected[i]);
        }
        EXPECT_NE(choice.front().text.find("School Lane"), std::string::npos) << choice.front().text;
        EXPECT_NE(choice.back().text.find("Mill Lane"), std::string::npos) << choice.back().text;
        EXPECT_TRUE(w.window.filledFor.empty());
    }
    {
        ContextMenus_t menus;
        menus.answers = {map::Window_t::kChoiceCommandBase + static_cast<std::uint32_t>(records.size() - 1)};
        w.RightClick(at);
        const map::NrstFeature_t& last = records.back();
        EXPECT_EQ(w.window.filledFor, std::vector<std::string>{std::to_string(int(last.kind)) + " " + last.names.front()});
    }
}

// The chosen feature is pointed out on the map while its context menu is open, and no longer
// afterwards.
TEST(MapWindowContext, TheChosenFeatureIsPointedOutWhileItsMenuIsOpen)
{
    struct Case_t {
        int x, y;
        std::string name;
    };
    const std::vector<Case_t> cases = {{150, 40, "Town Hall"}, {-300, -120, "Mill Lane"}, {-285, 160, "Linden Park"}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ContextWin_t w(c.x, c.y);
        ContextMenus_t menus;
        w.RightClickCentre();
        EXPECT_EQ(w.window.pointedOut, std::vector<std::string>{c.name});
        EXPECT_FALSE(w.window.HasPopupRequest());
    }
}

// A point the display settings hide is not found under the click, except where a popup request
// (a find dialog pointing it out) stands within the search bounds.
TEST(MapWindowContext, HiddenPointsAreFoundOnlyNearAPopupRequest)
{
    ContextWin_t w(150, 40);
    const map::IntPoint_t at = w.window.GetProjector().GetCenterPoint();
    const auto names = [&w, at] {
        std::vector<std::string> found;
        for (const auto& p : w.window.FindNearbyFeatures({at.x, at.y}).points) found.push_back(p.name);
        return found;
    };
    ASSERT_EQ(names(), std::vector<std::string>{"Town Hall"});
    map::DisplayOptions_t never;
    never.services = 2;  // Town Hall is a service point
    w.window.SetDisplayOptions(never);
    EXPECT_TRUE(names().empty());
    const geo::Position_t centre = w.window.GetProjector().GetCenter();
    w.window.SetPopupRequest("Town Hall", w.window.GetProjector().ScreenToPosition({at.x + 5, at.y - 5}));
    EXPECT_EQ(names(), std::vector<std::string>{"Town Hall"});
    w.window.SetPopupRequest("elsewhere", w.window.GetProjector().ScreenToPosition({at.x + 40, at.y}));
    EXPECT_TRUE(names().empty());
    w.window.ClearPopupRequest();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(w.window.GetProjector().GetCenter().GetLatitude(), centre.GetLatitude());
}

// The hidden-point filter of the search leaves out exactly what the map drawing does not draw,
// for every type and subtype under each setting, at street level and above it.
TEST(MapWindowContext, HiddenPointFilterAgreesWithTheDrawing)
{
    for (double metresPerPixel : {2.0, 200.0}) {
        ContextWin_t w(0, 0, metresPerPixel);
        const int bits = w.window.GetProjector().GetAdjustedDetailBits();
        for (int services : {0, 1, 2})
            for (bool soundings : {false, true}) {
                map::DisplayOptions_t o;
                o.services = services;
                o.soundings = soundings;
                w.window.SetDisplayOptions(o);
                const map::CategoryFilter_t filter = w.window.GetHiddenPointFilter();
                int mismatches = 0;
                for (int type = 0; type < 300; ++type)
                    for (int subtype = 0; subtype < 32; ++subtype) {
                        const bool wanted = map::Window_t::PointWanted(std::uint16_t(type), std::uint8_t(subtype), o, bits);
                        if (filter.Admits(std::uint16_t(type), std::uint8_t(subtype)) != wanted && ++mismatches <= 3)
                            ADD_FAILURE() << type << "/" << subtype << " services " << services << " soundings "
                                          << soundings << " bits " << bits;
                    }
            }
    }
}

// In the choice menu a point is named with its category from the point-type catalogue, and a
// point the catalogue lacks with its name alone (Vaduz from the extract, services shown, where a
// restaurant shares the click with other features; its "Food & Drink" keeps its ampersand).
TEST(MapWindowContext, ChoiceMenuNamesAPointWithItsCategory)
{
    const std::string folder = LiechtensteinFolder();
    if (folder.empty()) GTEST_SKIP() << "no Liechtenstein extract under ../shared/data/osm";
    ContextWindow_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, folder);
    geo::Position_t vaduz;
    vaduz.SetLatitudeDegrees(47.1410);
    vaduz.SetLongitudeDegrees(9.5215);
    window.SetCenter(vaduz);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    map::DisplayOptions_t always;
    always.services = 1;
    window.SetDisplayOptions(always);
    window.RenderImage();
    RecordingTool_t tool;
    window.SetTool(&tool);
    const mpl::MdbSearchParameters_t catalogue;
    bool withCategory = false;
    for (int y = 10; y < 300 && !withCategory; y += 12)
        for (int x = 10; x < 400 && !withCategory; x += 12) {
            const map::NearbyResult_t nearby = window.FindNearbyFeatures({x, y});
            if (nearby.Count() < 2 || nearby.points.empty()) continue;
            ContextMenus_t menus;
            QWidget* widget = window.GetWidget();
            SendMouse(widget, QEvent::MouseButtonPress, QPointF(x, y), Qt::RightButton, Qt::RightButton);
            SendMouse(widget, QEvent::MouseButtonRelease, QPointF(x, y), Qt::RightButton, Qt::NoButton);
            ASSERT_FALSE(menus.shown.empty());
            const auto& choice = menus.shown.front();
            ASSERT_GE(choice.size(), nearby.points.size());
            for (std::size_t i = 0; i < nearby.points.size(); ++i) {
                const auto& p = nearby.points[i];
                std::string category, subCategory;
                catalogue.GetCategoryNames(p.type, p.subtype, category, subCategory);
                const std::string expected = map::EscapeMenuText(category.empty() ? p.name : category + ": " + p.name);
                EXPECT_EQ(choice[i].text, expected) << p.type << "/" << int(p.subtype);
                withCategory = withCategory || !category.empty();
            }
        }
    EXPECT_TRUE(withCategory) << "no crowded spot with a catalogued point found";
}

// No menu while a redraw is pending or outside the map; the tool only has its button reset.
TEST(MapWindowContext, NoMenuWhileTheViewIsAboutToChangeOrOutsideTheMap)
{
    ContextWin_t w(150, 40);
    ContextMenus_t menus;
    w.RightClick({500, 500});
    w.window.InvalidateMaps();
    w.RightClickCentre();
    EXPECT_TRUE(menus.shown.empty());
    EXPECT_TRUE(w.window.filledFor.empty());
    EXPECT_FALSE(w.tool.IsRightDown());
}

// "Center on Feature" moves the view onto the point and shows it at a detailed level.
TEST(MapWindowContext, CenterOnFeatureMovesTheViewOntoThePoint)
{
    ContextWin_t w(150, 40);
    const map::IntPoint_t at = w.window.GetProjector().GetCenterPoint();
    const std::vector<map::NrstFeature_t> found = w.window.FindFeaturesAt({at.x, at.y}, false);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found.front().position);
    w.window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    w.window.SetCenter(geo::Position_t(found.front().position->GetLatitude() + 3000, found.front().position->GetLongitude() - 3000));
    w.window.RenderImage();
    const map::IntPoint_t point = w.window.GetProjector().PositionToScreen(*found.front().position);
    ContextMenus_t menus;
    menus.answers = {map::Window_t::kCmdCenterOnFeature};
    w.RightClick(point);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLatitude(), found.front().position->GetLatitude(), 2);
    EXPECT_NEAR(w.window.GetProjector().GetCenter().GetLongitude(), found.front().position->GetLongitude(), 2);
}

} // namespace

#include "map/draw/MAP_FeatureProperties.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"

#include <QApplication>
#include <QTimer>

namespace {

// A base map of one cafe whose properties record gives its name, street and phone number.
std::string WriteCafeMap(const std::string& folder)
{
    using support::Le;
    support::LblBuilder_t lbl;
    support::MapDesc_t desc;
    support::MapSubdiv_t subdiv;
    desc.levels = {{0, 24}};
    subdiv.lat = 0x100000;
    subdiv.lon = 0x200000;
    const std::uint32_t cafe = lbl.AddLabel("CAFE");
    const std::uint32_t mainSt = lbl.AddLabel("MAIN ST");
    lbl.cities.recSize = 3;
    lbl.cities.bytes.assign(300 * 3, '\0');
    lbl.AddPostalCode(0);
    lbl.AddPostalCode(0);
    lbl.AddHighway(0, 0);
    lbl.pointProps.word = 0x1FF | 4u << 9;
    lbl.AddNumberPrefix("", 3, 0, 1);
    lbl.AddNumberPrefix("555", 3, 3, 1);
    for (const char* s : {"-1", "-2", "-3", "-77", "-88"}) lbl.AddNumberSuffix(s, 3);
    const std::uint32_t house = lbl.AddLabel("12-3B");
    std::string r = Le(cafe, 3) + std::string(1, char((house >> 16) & 0x3F)) + Le(house & 0xFFFF, 2) + Le(mainSt, 3) +
                    Le(0x123, 2) + Le(2, 1) + support::PackedDigits("5551234") + Le(0x55 | 1u << 22 | 1u << 23, 3) +
                    Le(1, 1) + Le(7, 1);
    r += "\xC5\x01\x02\xAA\xBB\xCC";
    r += "\x11\x41" + Le(0x561234, 3) + Le(0x12345678, 4);
    r += "\x27\x12" + Le(0x001000, 3) + Le(0x800020, 3) + Le(0x400033, 3) + Le(0xFFFFFF, 3) + Le(0x7FFFFF, 3) +
         Le(0xC00044, 3);
    subdiv.points.push_back({0x2A, 0, 0, lbl.AddPointProps(r), true});
    desc.subdivs = {subdiv};
    const std::string lblBytes = lbl.Build();
    desc.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
    const std::string path = folder + "/00000042.img";
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(path, files);
    return path;
}

// Choosing "Properties..." for a point whose map holds its properties opens that point's dialog
// with the map's values (closed here from a timer).
TEST(MapWindowContext, PropertiesOpenTheDialogOfTheChosenFeature)
{
    support::TempDir_t dir;
    const std::string base = WriteCafeMap(dir.Path());
    tdb::Product_t product(dir.Path(), base, "", {}, {}, {}, false);
    ContextWindow_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 300, 200}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    window.OnProductChanged(product, "", "");
    window.SetCenter(geo::Position_t(0x100000 * 256, 0x200000 * 256));
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    window.RenderImage();
    RecordingTool_t tool;
    window.SetTool(&tool);
    ContextMenus_t menus;
    menus.answers = {map::Window_t::kCmdProperties};
    std::string shownName, shownPhone;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        pal::gui::Window_t* shown = pal::gui::Window_t::FromWidget(modal);
        if (auto* dialog = dynamic_cast<map::NameValuePropertiesDialog_t*>(shown)) {
            shownName = dialog->List().GetItemText(0, 1);
            for (int i = 0; i < dialog->List().GetItemCount(); ++i)
                if (dialog->List().GetItemText(i, 0) == "Phone") shownPhone = dialog->List().GetItemText(i, 1);
        }
        if (auto* dialog = dynamic_cast<pal::gui::Dialog_t*>(shown)) dialog->EndDialog(2);
        else modal->close();
    });
    const map::IntPoint_t at = window.GetProjector().GetCenterPoint();
    QWidget* widget = window.GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, QPointF(at.x, at.y), Qt::RightButton, Qt::RightButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPointF(at.x, at.y), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(menus.shown.size(), 1u);
    const std::vector<std::string> texts = ContextMenus_t::Texts(menus.shown.front());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(map::Window_t::kCmdProperties) + " &Properties..."),
              texts.end());
    EXPECT_EQ(shownName, "CAFE");
    EXPECT_EQ(shownPhone, "5551234");
    EXPECT_EQ(window.GetFeatureUnderCursor().kind, map::NrstFeature_t::kNone);
}

} // namespace
