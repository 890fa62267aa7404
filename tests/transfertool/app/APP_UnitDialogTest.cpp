// The unit dialog over the simulated USB unit: the date and time read, the name set, the screen
// shot and a stored image received behind their progress dialogs and saved as PNG files that
// Pillow reads back as the picture; a picture the unit garbles, an unwritable file, a cancel in
// the middle of an image, and what a serial unit does not offer.

#include "APP_GpsUnits.h"
#include "APP_Text.h"
#include "APP_UnitDialog.h"
#include "BIO_Pillow.h"
#include "SIM_UsbUnit.h"
#include "iou/IOU_UsbLink.h"

#include <cstdlib>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

void Put(Bytes_t& out, std::uint32_t v, int width)
{
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16 x 3 mono screen of product 95 (compact header, 2-byte kinds): pixel (r, c) is dark when
// (r + c) % 3 == 0, packed from the low bits of each byte.
constexpr std::uint32_t kWidth = 16, kRows = 3;
bool Dark(std::uint32_t r, std::uint32_t c) { return (r + c) % 3 == 0; }

std::vector<iol::Frame_t> MonoScreenPackets(std::size_t dataBytes = kRows * 2)
{
    Bytes_t header;
    Put(header, 0, 2);
    for (const std::uint32_t v : {0u, 0u, 0u, 0u, 2u, 1u, kWidth, kRows}) Put(header, v, 2);
    Bytes_t raw(kRows * 2, 0);
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kWidth; ++c)
            if (Dark(r, c)) raw[r * 2 + c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
    raw.resize(dataBytes, 0);
    Bytes_t data;
    Put(data, 1, 2);
    Put(data, 0, 4);
    data.insert(data.end(), raw.begin(), raw.end());
    return {iol::Frame_t(69, header), iol::Frame_t(69, data)};
}

// The screen as it shows, top row first: the unit's row 0 is the bitmap's bottom row and its
// columns run from the right (orientation 0, no flip).
std::vector<std::vector<std::string>> ExpectedMonoScreen()
{
    std::vector<std::vector<std::string>> rows;
    for (std::uint32_t y = 0; y < kRows; ++y) {
        rows.emplace_back();
        for (std::uint32_t x = 0; x < kWidth; ++x)
            rows.back().push_back(Dark(kRows - 1 - y, kWidth - 1 - x) ? "0,0,0" : "255,255,255");
    }
    return rows;
}

sim::UnitConfig_t UnitConfig()
{
    sim::UnitConfig_t config;
    config.productId = 95;
    config.protocols = "P000 L001 A010 A100 D110 A600 D600 A601";
    config.screenPackets = MonoScreenPackets();
    config.imageGroups[0] = {"Top", {{10, 0}}};
    sim::UnitImage_t& image = config.images[10];
    image.name = "Flag";
    image.rows = 2;
    image.columns = 3;
    image.bytesPerRow = 4;
    for (int c = 0; c < 256; ++c) image.colours.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(255 - c), 40, 0});
    image.pixels = {1, 2, 200, 0, 4, 5, 6, 0};
    return config;
}

struct AttachedUnit_t {
    explicit AttachedUnit_t(sim::UnitConfig_t config) : unit{sim::Unit_t(std::move(config)), 20}
    {
        // A failure is told on standard error, not in a box nobody closes (ctest passes this
        // program only one of its environment values).
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
        provider->Add(unit);
        iou::SetProvider(provider);
        app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t> d, const std::string&) { devices.push_back(std::move(d)); });
    }
    ~AttachedUnit_t()
    {
        devices.clear();
        iou::SetProvider(nullptr);
    }
    vdx::UsbGps_t* Gps() const { return devices.empty() ? nullptr : dynamic_cast<vdx::UsbGps_t*>(devices[0].get()); }

    std::shared_ptr<sim::UsbProvider_t> provider = std::make_shared<sim::UsbProvider_t>(false);
    sim::UsbUnit_t unit;
    std::vector<std::unique_ptr<vdx::Device_t>> devices;
};

} // namespace

TEST(UnitDialog, ReadsTheDateSetsTheNameAndSavesTheScreenAndImagesAsPng)
{
    if (!biotest::HavePillow()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    AttachedUnit_t attached(UnitConfig());
    vdx::UsbGps_t* gps = attached.Gps();
    ASSERT_NE(gps, nullptr);
    support::TempDir_t dir;
    app::UnitDialog_t dialog(*gps);
    std::string suggested, caption;
    dialog.choosePath = [&](const std::string& c, const std::string& s) {
        caption = c;
        suggested = s;
        return dir / (s == "screen.png" ? "shot" : s);  // no extension: .png is added
    };
    EXPECT_TRUE(dialog.NameButton()->isEnabled());
    EXPECT_TRUE(dialog.ScreenButton()->isEnabled());

    dialog.ReadDateTime();
    const std::string year = std::to_string(1900 + [] {
        const std::time_t now = std::time(nullptr);
        return std::localtime(&now)->tm_year;
    }());
    EXPECT_NE(dialog.DateTime()->text().toStdString().find(year), std::string::npos) << dialog.DateTime()->text().toStdString();

    dialog.NameEdit()->setText("  Dinghy ");
    dialog.SetName();
    EXPECT_EQ(attached.unit.WithUnit([](sim::Unit_t& u) { return u.GetConfig().unitName; }), "Dinghy");

    dialog.TakeScreenShot();
    EXPECT_FALSE(dialog.Picture()->pixmap().isNull()) << dialog.Note()->text().toStdString();
    dialog.SaveScreenShot();
    ASSERT_TRUE(std::filesystem::exists(dir / "shot.png")) << dialog.Note()->text().toStdString();
    EXPECT_EQ(biotest::ReadFileWithPillow(dir / "shot.png", dir), ExpectedMonoScreen());

    dialog.ListImages();
    ASSERT_EQ(dialog.Images()->count(), 1);
    EXPECT_EQ(dialog.Images()->item(0)->text().toStdString(), "Top / Flag");
    dialog.SaveChosenImage();
    EXPECT_EQ(suggested, "Flag.png");
    EXPECT_EQ(caption, "Save image as PNG...");
    ASSERT_TRUE(std::filesystem::exists(dir / "Flag.png")) << dialog.Note()->text().toStdString();
    // The PNG shows what Pillow reads of the unit's bitmap itself.
    const bio::Bitmap_t flag = gps->ReceiveImage(gps->GetImageList().at(0));
    const auto expected = biotest::ReadWithPillow(flag, dir);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(biotest::ReadFileWithPillow(dir / "Flag.png", dir), expected);
}

TEST(UnitDialog, FailuresAreToldAndNothingIsSaved)
{
    sim::UnitConfig_t config = UnitConfig();
    config.screenPackets = MonoScreenPackets(kRows * 2 + 4);  // pixels past the end of the screen
    AttachedUnit_t attached(config);
    ASSERT_NE(attached.Gps(), nullptr);
    support::TempDir_t dir;
    app::UnitDialog_t dialog(*attached.Gps());
    int asked = 0;
    dialog.choosePath = [&](const std::string&, const std::string&) {
        ++asked;
        return dir / "missing/shot.png";
    };
    dialog.TakeScreenShot();
    EXPECT_TRUE(dialog.Picture()->pixmap().isNull());
    EXPECT_EQ(dialog.Note()->text().toStdString(), app::Text(20416));
    dialog.SaveScreenShot();
    EXPECT_EQ(asked, 0) << "no picture, nothing to save";

    dialog.ListImages();
    dialog.SaveChosenImage();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.Note()->text().toStdString(), app::Text(20413, {dir / "missing/shot.png", app::Text(20420)}));

    dialog.NameEdit()->setText("   ");
    dialog.SetName();
    EXPECT_EQ(dialog.Note()->text().toStdString(), app::Text(20421));
    EXPECT_EQ(attached.unit.WithUnit([](sim::Unit_t& u) { return u.GetConfig().unitName; }), "Boat");
}

// The picture's progress window (and the boxes it owns) shows over the unit dialog the user works
// in, not at a corner of the screen.
TEST(UnitDialog, ThePictureWindowShowsOverTheUnitDialog)
{
    AttachedUnit_t attached(UnitConfig());
    ASSERT_NE(attached.Gps(), nullptr);
    app::UnitDialog_t dialog(*attached.Gps());
    dialog.setGeometry(600, 400, 500, 400);
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &dialog) GTEST_SKIP() << "the platform gives no window the focus";
    QPoint centre;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &dialog && centre.isNull()) centre = modal->frameGeometry().center();
    });
    watch.start();
    dialog.TakeScreenShot();
    ASSERT_FALSE(centre.isNull());
    const QPoint expected = dialog.frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 4) << centre.x() << "," << centre.y() << " vs " << expected.x() << "," << expected.y();
}

TEST(UnitDialog, AnImageReceiveCanBeCancelled)
{
    sim::UnitConfig_t config = UnitConfig();
    config.answersImagePixels = false;  // the unit stalls in the middle of the image
    AttachedUnit_t attached(config);
    ASSERT_NE(attached.Gps(), nullptr);
    const std::vector<bio::ImageEntry_t> list = attached.Gps()->GetImageList();
    ASSERT_EQ(list.size(), 1u);
    // Presses Cancel of the progress dialog once it is up.
    QTimer cancel;
    cancel.setInterval(100);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Cancel" && b->isEnabled()) b->click();
    });
    cancel.start();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(attached.Gps()->ReceiveImage(list[0]), vdx::IncompleteTransfer_t);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}
