// The slide show: which pictures it keeps, how long each stays, that it advances to the end,
// that clicks end only the about show; and the splash window.
#include "tdb/dlg/TDB_SlideShow.h"
#include "tdb/dlg/TDB_SplashWindow.h"
#include "TDB_DlgTestSupport.h"

#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>

using namespace pal::gui;

namespace {

// Writes a one-colour BMP and returns its path. The check is an EXPECT because gtest's ASSERT
// macros need a function that returns void.
std::string Picture(const support::TempDir_t& dir, const std::string& name, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = dir / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
}

// Sends the press directly to the widget, so it is handled before this returns. No release
// follows: the show has to react to the press alone. A window without a widget is left alone.
void ClickOn(Window_t& window)
{
    QWidget* widget = window.GetWidget();
    if (!widget) return;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST(SlideShowEntries, TheTimeFollowsTheLastSemicolon)
{
    struct Case_t {
        const char* entry;
        const char* path;
        std::uint32_t time;
    };
    // The text after the last semicolon is the time in milliseconds, so "/logos/a;b.bmp;750" keeps
    // its first semicolon in the path. A time that is absent, empty, not a number or negative
    // gives the default of 2000, and the path is still cut at the semicolon.
    const Case_t cases[] = {
        {"/logos/a.bmp;500", "/logos/a.bmp", 500},
        {"/logos/a.bmp", "/logos/a.bmp", 2000},
        {"/logos/a;b.bmp;750", "/logos/a;b.bmp", 750},
        {"/logos/a.bmp;", "/logos/a.bmp", 2000},
        {"/logos/a.bmp;soon", "/logos/a.bmp", 2000},
        {"/logos/a.bmp;-5", "/logos/a.bmp", 2000},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(tdb::SlideShowCtrl_t::PathOf(c.entry), c.path);
        EXPECT_EQ(tdb::SlideShowCtrl_t::DisplayTimeOf(c.entry), c.time);
    }
    tdb::SlideShowCtrl_t control;
    // Without pictures there is no current entry, so both getters throw instead of returning a
    // default.
    EXPECT_THROW(control.GetDisplayTime(), glo::Assert_t);
    EXPECT_THROW(control.GetPicturePath(), glo::Assert_t);
    control.SetPictures({"x;1", "y;2"});
    EXPECT_EQ(control.GetDisplayTime(), 1u);
    // With two entries the first Advance moves from 0 to 1. The second one returns false and stays
    // at 1, so the last picture remains the current one.
    EXPECT_TRUE(control.Advance());
    EXPECT_EQ(control.GetPicturePath(), "y");
    EXPECT_FALSE(control.Advance());
    EXPECT_EQ(control.GetPosition(), 1u);
}

TEST(SlideShow, KeepsExistingPicturesInCatalogueOrderAndShowsEachInTurn)
{
    Installation_t installation;
    const std::string red = Picture(installation.Dir(), "red.bmp", 40, 30, Qt::red);
    const std::string blue = Picture(installation.Dir(), "blue.bmp", 64, 48, Qt::blue);
    // The product with the higher code is added first. The expected order, red before blue,
    // therefore follows the product codes and not the order of adding.
    auto second = installation.Add("Second", Header(0x00050001, "Second", "S", 100));
    second.startupPictures = {blue + ";150"};
    second.aboutPictures = {red};
    installation.Rewrite(second);
    auto first = installation.Add("First", Header(0x00040001, "First", "F", 100));
    first.startupPictures = {red + ";150", installation.Dir() / "missing.bmp;10"};
    installation.Rewrite(first);

    // Entries keep their time suffix here; it is split off only when a picture is shown. The entry
    // for missing.bmp is gone because no such file exists. The flag chooses the list: false for
    // start-up pictures, true for about pictures.
    EXPECT_EQ(tdb::CollectPictures(installation.Products(), false), (std::vector<std::string>{red + ";150", blue + ";150"}));
    EXPECT_EQ(tdb::CollectPictures(installation.Products(), true), (std::vector<std::string>{red}));

    tdb::SlideShow_t show(false, std::nullopt, installation.Products());
    ASSERT_TRUE(show.HasPictures());
    std::vector<std::pair<int, int>> sizes;
    std::vector<QRgb> colours;
    // Each picture in turn: the dialog takes its size and the control draws it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!show.HasWindow()) return;
        const Rect_t client = show.GetClientRect();
        if (sizes.empty() || sizes.back() != std::make_pair(client.Width(), client.Height())) {
            sizes.emplace_back(client.Width(), client.Height());
            // The mask removes the alpha byte, so pure red compares as 0xFF0000.
            if (QImage* surface = show.GetControl().Surface(); surface && !surface->isNull())
                colours.push_back(surface->pixel(1, 1) & 0xFFFFFF);
            Shot(show, "slide_show_" + std::to_string(sizes.size()));
        }
    });
    poll.start(2);
    // A click does not end a start-up show.
    QTimer::singleShot(5, [&] { ClickOn(show.GetControl()); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(show.DoModal(), kIdOk);
    EXPECT_LT(clock.elapsed(), 5000);
    // The show ends on its last picture, so the position is 1 and not 2.
    EXPECT_EQ(show.GetControl().GetPosition(), 1u);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(40, 30));
    EXPECT_EQ(sizes[1], std::make_pair(64, 48));
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], 0xFF0000u);
    EXPECT_EQ(colours[1], 0x0000FFu);
}

TEST(SlideShow, AboutPicturesEndAtTheFirstClick)
{
    Installation_t installation;
    const std::string red = Picture(installation.Dir(), "red.bmp", 40, 30, Qt::red);
    auto product = installation.Add("One", Header(0x00040001, "One", "F", 100));
    // Each picture would stay for a minute, so an end within five seconds can come only from the
    // click. The same file is listed twice so that a picture is still to come; position 0 then
    // shows that the click ended the show instead of advancing it.
    product.aboutPictures = {red + ";60000", red + ";60000"};
    installation.Rewrite(product);
    tdb::SlideShow_t show(true, std::nullopt, installation.Products());
    QTimer::singleShot(20, [&] {
        EXPECT_EQ(show.GetRunningTimer(), tdb::SlideShow_t::kTimerId);
        ClickOn(show.GetControl());
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(show.DoModal(), kIdOk);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(show.GetControl().GetPosition(), 0u);
}

TEST(SlideShow, WithoutPicturesItEndsAtOnce)
{
    Installation_t installation;
    auto product = installation.Add("One", Header(0x00040001, "One", "F", 100));
    // The only entry names a file that does not exist, so nothing is kept. No timer or click
    // closes the dialog here: DoModal has to return by itself.
    product.startupPictures = {installation.Dir() / "gone.bmp;100"};
    installation.Rewrite(product);
    tdb::SlideShow_t show(false, std::nullopt, installation.Products());
    EXPECT_FALSE(show.HasPictures());
    EXPECT_EQ(show.DoModal(), kIdOk);
}

TEST(SplashWindow, IsCentredAndRunsTheStartupPicturesWhenDestroyed)
{
    const Rect_t desktop = GetVirtualScreenRect();
    // No monitor, the first one, and index 7, which is taken not to exist. The first and the last
    // must both fall back to the whole virtual desktop.
    for (const std::optional<int> monitor : {std::optional<int>(), std::optional<int>(0), std::optional<int>(7)}) {
        Installation_t installation;
        auto product = installation.Add("One", Header(0x00040001, "One", "F", 100));
        const std::string red = Picture(installation.Dir(), "red.bmp", 40, 30, Qt::red);
        product.startupPictures = {red + ";10"};
        installation.Rewrite(product);
        Rect_t placed;
        bool showed = false;
        {
            tdb::SplashWindow_t splash(tdb::SplashWindow_t::kSplashBitmap, monitor, &installation.Products());
            ASSERT_TRUE(splash.HasWindow());
            // The splash window is disabled, so it takes no input.
            EXPECT_FALSE(splash.IsEnabled());
            placed = splash.GetWindowRect();
            EXPECT_EQ(placed.Width(), splash.GetBitmapSize().cx);
            const Rect_t area = tdb::CentringArea(monitor);
            EXPECT_EQ(placed, tdb::CentredIn(area, splash.GetBitmapSize()));
            // For monitor 0 the area may be smaller than the desktop when several screens are
            // attached, so it is not compared.
            if (!monitor || *monitor != 0) {
                EXPECT_EQ(area, desktop);
            }
            // The timer is set while the splash window lives but fires only once events are
            // processed. That happens in the modal show started by the destructor, so the flag is
            // checked after the scope has closed.
            QTimer::singleShot(0, [&] { showed = QApplication::activeModalWidget() != nullptr; });
        }
        EXPECT_TRUE(showed);
    }
    // An unknown bitmap id makes the constructor throw.
    EXPECT_THROW(tdb::SplashWindow_t(4242, std::nullopt), gdi::RenderFailed_t);
}
