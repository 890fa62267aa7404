// The status view under the map and its turn pictures: the picture of every manoeuvre kind, the
// strip and its stretching, the layout rules, the fields of mapping and guiding, and the texts
// and pictures as the receiver, the fix and the navigator change, the fitting of the texts and
// their drawing.

#include "app/guide/APP_StatusView.h"

#include "afx/AFX_StaticUtils.h"

#include "app/shell/APP_Text.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Time.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Matcher_t : public app::MmpMapMatcher_t {
    app::MmpData_t Match(const ioa::PvtData_t& fix, double heading) override
    {
        if (!fix.HasFix()) return app::MmpMapMatcher_t::Match(fix, heading);
        return app::MmpData_t(app::MatchedLine_t{"Landstrasse", std::nullopt, 1},
                              app::RoadDescription_t{{"Landstrasse"}, true}, fix.GetPosition(), 90.0, 10.0, fix.GetTime(), false);
    }
    void Reset() override {}
};

struct World_t {
    World_t()
    {
        mmp = std::make_unique<app::MmpServer_t>(positions, std::make_unique<Matcher_t>());
        geo::GetSettings().SetHeadingType(geo::kTrueHeading);
        const auto& table = mat::UnitConverterTable_t::Instance();
        sources.positions = &positions;
        sources.mmp = mmp.get();
        sources.navigator = &navigator;
        sources.settings = &settings;
        sources.distance = &table.GetDistanceConverter(mat::DistUnitsTypes_t::Metric);
        sources.speed = &table.GetSpeedConverter(mat::DistUnitsTypes_t::Metric);
        sources.elevation = &table.GetElevationConverter(mat::ElevationUnits_t::Metres);
        sources.timeOfDay = [](glo::Time_t) { return std::string("12:34"); };
        sources.timeWithSeconds = [](glo::Time_t) { return std::string("12:34:56"); };
    }
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    app::Registry_t settings{win::RegKey_t(store, "HKEY_CURRENT_USER")};
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    std::unique_ptr<app::MmpServer_t> mmp;
    app::Navigator_t navigator;
    app::StatusViewSources_t sources;

    // A view of 1000 x 100 on the screen, listening to the servers.
    std::unique_ptr<app::StatusView_t> ShownView()
    {
        auto view = std::make_unique<app::StatusView_t>(sources);
        view->resize(1000, 100);
        view->show();
        view->OnInitialUpdate();
        return view;
    }
};

ioa::PvtData_t Fix(std::uint32_t type)
{
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.latitude = 47.14 * M_PI / 180.0;
    fix.longitude = 9.52 * M_PI / 180.0;
    fix.northVelocity = 10.0f;
    fix.timeOfWeek = 3 * 86400 + 12 * 3600;
    fix.weekStartDays = 12000;
    return fix;
}

std::string Label(std::uint32_t id) { return app::Text(id); }

// With VELMOR_DIALOG_PNG_DIR set, the view's picture for the documentation.
void Picture(QWidget& view, const char* name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) view.grab().save(QString::fromStdString(std::string(folder) + "/" + name));
}

} // namespace

TEST(TurnImages, EveryManeuverKindHasItsPicture)
{
    using T = app::TurnImageList_t;
    struct Case_t {
        std::uint8_t maneuver;
        std::int32_t picture;  // -1: the picture stays
    };
    const Case_t cases[] = {
        {0, T::kStraight},   {8, T::kStraight},   {12, T::kStraight},  {13, T::kStraight},  {23, T::kStraight},
        {24, T::kStraight},  {25, T::kStraight},  {1, T::kBearRight},  {15, T::kBearRight}, {18, T::kBearRight},
        {2, T::kRight},      {3, T::kSharpRight}, {4, T::kUTurn},      {5, T::kSharpLeft},  {6, T::kLeft},
        {7, T::kBearLeft},   {16, T::kBearLeft},  {19, T::kBearLeft},  {0x80 | 0x40 | 10, T::kExitLeft},
        {0x80 | 10, T::kExitRight}, {11, T::kKeep}, {22, T::kDestination}, {10, -1}, {0x40 | 10, -1}, {9, -1},
        {14, -1}, {17, -1}, {20, -1}, {21, -1}, {26, -1}, {31, -1},
        // The high bits of other kinds do not matter.
        {0x80 | 2, T::kRight}, {0x40 | 6, T::kLeft},
    };
    for (const Case_t& c : cases) {
        app::TurnImageList_t images;
        images.SetImage(T::kArriving);
        images.SetTurnType(c.maneuver);
        EXPECT_EQ(images.GetImage(), c.picture < 0 ? T::kArriving : c.picture) << int(c.maneuver);
    }
}

TEST(TurnImages, TheStripHas25CellsAndAPictureStretchesIntoAnySquare)
{
    app::TurnImageList_t images;
    const QImage& strip = images.Strip();
    ASSERT_EQ(strip.width(), 25 * 60);
    ASSERT_EQ(strip.height(), 60);
    // Grey is transparent; every used cell has a picture, the unused ones are empty.
    for (int cell = 0; cell < 25; ++cell) {
        int opaque = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) opaque += qAlpha(strip.pixel(cell * 60 + x, y)) != 0;
        if (cell >= 16 && cell < 24) EXPECT_EQ(opaque, 0) << cell;
        else EXPECT_GT(opaque, 150) << cell;
    }
    // Straight on, drawn into 100 x 100 over black: the arrow's white stem in the middle of the
    // bottom, black in the corners.
    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        images.SetImage(app::TurnImageList_t::kStraight);
        images.Draw(painter, QRect(0, 0, 100, 100));
    }
    EXPECT_EQ(QColor(target.pixel(50, 85)), QColor(Qt::white));
    EXPECT_EQ(QColor(target.pixel(50, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(target.pixel(3, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(target.pixel(96, 50)), QColor(Qt::black));
}

TEST(StatusView, LayoutGivesPanesATenthAndThePictureAFifthOrTheHeight)
{
    struct Case_t {
        int w, h;
        int icon, iconTop, pane, textWidth;
    };
    const Case_t cases[] = {
        {500, 120, 100, 10, 50, 300},  // 20 % of the width, centred with 10-pixel bands
        {500, 20, 26, 0, 50, 374},     // low rows get a 26-pixel picture from the top-left corner
        {500, 25, 26, 0, 50, 374},
        {500, 26, 26, 0, 50, 374},
        {1000, 60, 60, 0, 100, 740},   // the height when that is smaller
        {799, 90, 90, 0, 79, 551},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const app::StatusLayout_t l = app::StatusLayoutFor(c.w, c.h, 2);
        EXPECT_EQ(l.iconSize, c.icon);
        EXPECT_EQ(l.icon, QRect(0, c.iconTop, c.icon, c.icon));
        EXPECT_EQ(l.paneWidth, c.pane);
        EXPECT_EQ(l.text.left(), c.icon);
        EXPECT_EQ(l.text.width(), c.textWidth);
        // The last pane is rightmost, each p - 1 pixels wide with its separator column at its left.
        EXPECT_EQ(l.values[1].right(), c.w - 1);
        EXPECT_EQ(l.values[1].width(), c.pane - 1);
        EXPECT_EQ(l.values[0].right() + 1, c.w - c.pane);
        EXPECT_EQ(l.separators, (std::vector<std::int32_t>{c.w - 2 * c.pane, c.w - c.pane}));
        EXPECT_EQ(l.labels[0].height(), static_cast<int>(std::floor(c.h * 0.3)));
        EXPECT_EQ(l.labels[0].height() + l.values[0].height(), c.h);
    }
}

// A pane takes more than a tenth of the width when its texts need it at their smallest fonts,
// up to half of the width for the panes together.
TEST(StatusView, LayoutWidensPanesForWhatTheirTextsNeed)
{
    struct Case_t {
        int w, needed, pane;
    };
    const Case_t cases[] = {{1000, 0, 100}, {1000, 100, 100}, {1000, 130, 130}, {1024, 131, 131}, {1000, 400, 250}, {799, 60, 79}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " needing " + std::to_string(c.needed));
        const app::StatusLayout_t l = app::StatusLayoutFor(c.w, 44, 2, c.needed);
        EXPECT_EQ(l.paneWidth, c.pane);
        EXPECT_EQ(l.values[1].right(), c.w - 1);
        EXPECT_EQ(l.values[0].width(), c.pane - 1);
        EXPECT_EQ(l.text.right() + 1, c.w - 2 * c.pane);
    }
}

// A heading such as "90° True" is wider at the smallest value font than a tenth of a
// 1024-pixel window in a wide font: its pane grows so that the whole text shows, and keeps its
// width when a narrower value follows.
TEST(StatusView, AValueWiderThanATenthOfTheWindowShowsWhole)
{
    World_t w;
    app::StatusView_t view(w.sources);
    view.resize(1024, 44);
    view.show();
    view.OnInitialUpdate();
    w.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    w.navigator.SetState(app::Navigator_t::FixNoRoute);
    w.positions.ProcessFix(Fix(3));
    const std::string heading = view.GetPaneValue(0);
    ASSERT_NE(heading, "--");
    const auto shownWhole = [&](std::size_t pane) {
        const QLabel* value = nullptr;
        for (const QObject* child : view.children()) {
            const auto* label = qobject_cast<const QLabel*>(child);
            if (label && label->text().toStdString() == view.GetPaneValue(pane) && label->geometry() == view.GetLayout().values[pane]) value = label;
        }
        if (!value) return ::testing::AssertionFailure() << "no value control";
        const int width = QFontMetrics(value->font()).horizontalAdvance(value->text());
        if (width < value->width()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << value->text().toStdString() << " takes " << width << " of " << value->width() << " pixels";
    };
    EXPECT_TRUE(shownWhole(0));
    EXPECT_TRUE(shownWhole(1));
    EXPECT_LE(2 * view.GetLayout().paneWidth, 512);
    const std::int32_t widened = view.GetLayout().paneWidth;
    w.positions.ProcessFix(Fix(1));
    EXPECT_EQ(view.GetPaneValue(0), "--");
    EXPECT_EQ(view.GetLayout().paneWidth, widened);
}

TEST(StatusView, FieldsFollowMappingAndGuidingAndTheFixAndLinkChangeTheText)
{
    World_t w;
    const auto shown = w.ShownView();
    app::StatusView_t& view = *shown;
    // Outside guidance: heading and speed.
    EXPECT_EQ(view.GetMode(), 0);
    EXPECT_EQ(view.GetPaneLabel(0), Label(408));
    EXPECT_EQ(view.GetPaneLabel(1), Label(407) + " (" + w.sources.speed->GetLargeAbbreviation() + ")");
    EXPECT_EQ(view.GetPaneValue(1), "--");
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kInitial);

    w.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    EXPECT_EQ(view.GetStatusText(), Label(429));
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kWaitingForFix);
    w.navigator.SetState(app::Navigator_t::FixNoRoute);
    w.positions.ProcessFix(Fix(3));
    EXPECT_EQ(view.GetMode(), 1);
    EXPECT_EQ(view.GetPaneValue(1), "36");
    EXPECT_EQ(view.GetPaneValue(0), geo::GetSettings().GetHeading().GetText(geo::Vector_t(Fix(3).GetPosition(), 1.0, 90.0), 0));
    EXPECT_EQ(view.GetStatusText(), app::Text(544, {"Landstrasse"}));
    // A new routing field outside guidance shows nothing until guidance starts.
    w.settings.routingData2.Set(app::Registry_t::DataType_t(8));
    view.ApplyPaneTypes();
    EXPECT_EQ(view.GetPaneLabel(1), Label(407) + " (" + w.sources.speed->GetLargeAbbreviation() + ")");

    // Guiding: the next turn's text, picture and the routing fields.
    w.navigator.SetState(app::Navigator_t::FollowingRoute);
    EXPECT_EQ(view.GetPaneLabel(0), Label(432));
    EXPECT_EQ(view.GetPaneLabel(1), Label(435));
    w.navigator.Announce("Turn right onto Feldkircher Strasse", app::MakeNavManeuver(2));
    EXPECT_EQ(view.GetStatusText(), "Turn right onto Feldkircher Strasse");
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kRight);
    app::Navigator_t::Progress_t progress;
    progress.distanceToNext = 420;
    progress.distanceToDestination = 5200;
    progress.timeToNext = 30;
    progress.timeToDestination = -1;
    w.navigator.SetProgress(progress, {});
    EXPECT_EQ(view.GetPaneValue(0), w.sources.distance->FormatWithUnit(420, true));
    EXPECT_EQ(view.GetPaneValue(1), "--");  // an unknown time
    Picture(view, "status_view_guiding.png");

    // The fix lost while guiding, the receiver still there: waiting, and the turn comes back.
    w.navigator.SetState(app::Navigator_t::RouteNoFix);
    EXPECT_EQ(view.GetStatusText(), Label(484));
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kWaitingForFix);
    EXPECT_EQ(view.GetPaneValue(0), "--");
    w.navigator.SetState(app::Navigator_t::FollowingRoute);
    EXPECT_EQ(view.GetStatusText(), "Turn right onto Feldkircher Strasse");
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kRight);
    w.navigator.Announce(Label(427) + "Vaduz");
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kArriving);

    // A fix without a position empties every field.
    w.positions.ProcessFix(Fix(1));
    EXPECT_EQ(view.GetPaneValue(0), "--");
    EXPECT_EQ(view.GetPaneValue(1), "--");
    // The link lost before any fix: every field "--", the lost text and picture.
    w.navigator.SetState(app::Navigator_t::NoFix);
    w.frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    EXPECT_EQ(view.GetStatusText(), Label(412));
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kNoConnection);
    // Painting the view draws no picture outside its square and fits the text's font.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 3)), QColor(Qt::black));
    EXPECT_GE(view.GetTextControl().font().pixelSize(), 24);
}

// Arrived, the bar keeps the arrival text and its picture and its routing fields go on following
// the vehicle; once guidance is stopped it is back to the road and the mapping fields.
TEST(StatusView, AfterTheArrivalTheRoutingFieldsFollowUntilGuidanceStops)
{
    World_t w;
    const auto shown = w.ShownView();
    app::StatusView_t& view = *shown;
    w.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    w.navigator.SetState(app::Navigator_t::FixNoRoute);
    w.positions.ProcessFix(Fix(3));
    w.navigator.SetState(app::Navigator_t::FollowingRoute);
    const std::string arriving = Label(427) + "Vaduz";
    w.navigator.Announce(arriving);
    w.navigator.SetState(app::Navigator_t::Arrived);
    EXPECT_EQ(view.GetMode(), 2);
    EXPECT_EQ(view.GetStatusText(), arriving);
    EXPECT_EQ(view.GetPicture(), app::TurnImageList_t::kArriving);
    EXPECT_EQ(view.GetPaneLabel(0), Label(432));
    app::Navigator_t::Progress_t progress;
    for (const double left : {32.0, 12.0, 0.0}) {
        progress.distanceToNext = progress.distanceToDestination = left;
        progress.timeToNext = progress.timeToDestination = left / 10;
        w.navigator.SetProgress(progress, {});
        EXPECT_EQ(view.GetPaneValue(0), w.sources.distance->FormatWithUnit(left, true));
        EXPECT_EQ(view.GetPaneValue(1), glo::TimeSpan_t(left / 10).Format(1, 0, false));
    }
    // Guidance stopped: not guiding, heading and speed; a fix names the road again.
    w.navigator.SetState(app::Navigator_t::FixNoRoute);
    EXPECT_EQ(view.GetMode(), 1);
    EXPECT_EQ(view.GetStatusText(), Label(428));
    EXPECT_EQ(view.GetPaneLabel(0), Label(408));
    EXPECT_EQ(view.GetPaneLabel(1), Label(407) + " (" + w.sources.speed->GetLargeAbbreviation() + ")");
    w.positions.ProcessFix(Fix(3));
    EXPECT_EQ(view.GetStatusText(), app::Text(544, {"Landstrasse"}));
    EXPECT_EQ(view.GetPaneValue(1), "36");
    // An announcement after the stop (none is made) would not bring the arrival back.
    w.navigator.Announce(arriving);
    EXPECT_EQ(view.GetStatusText(), app::Text(544, {"Landstrasse"}));
}

TEST(StatusView, DamagedFieldSettingsShowTheDefaults)
{
    World_t w;
    w.settings.mappingData1.Set(app::Registry_t::DataType_t(57));
    w.settings.mappingData2.Set(app::Registry_t::DataType_t(-3));
    app::StatusView_t view(w.sources);
    EXPECT_EQ(view.GetPaneType(0), 2);
    EXPECT_EQ(view.GetPaneType(1), 1);
}

// The fitting's search from a guess finds what halving the whole range finds, for right, near,
// far and out-of-range guesses, texts that fit at every height, at some and at none.
TEST(StatusView, FittingFromAGuessFindsTheHeightTheHalvingFinds)
{
    QFont font;
    font.setWeight(QFont::DemiBold);
    struct Case_t {
        const char* text;
        std::int32_t width, height;
    } cases[] = {{"Turn right onto Feldkircher Strasse", 700, 90}, {"420 m", 100, 63}, {"0:00:59", 100, 63},
                 {"W", 400, 90}, {"Arriving at Vaduz, the capital of Liechtenstein", 300, 90}, {"", 100, 40}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        bool fits = false;
        const std::int32_t halved = afx::FittedFontHeight(font, c.text, c.width, c.height, 72, 24, &fits);
        for (std::int32_t hint = 0; hint <= 74; ++hint) {
            bool guessedFits = false;
            EXPECT_EQ(afx::FittedFontHeight(font, c.text, c.width, c.height, 72, 24, &guessedFits, hint), halved) << hint;
            EXPECT_EQ(guessedFits, fits) << hint;
        }
    }
}

// A text of the view draws as a plain label of its font draws it over black, follows its text,
// and reads markup as text.
TEST(StatusView, TextsDrawAsLabelsAndFollowTheirText)
{
    World_t w;
    const auto shown = w.ShownView();
    app::StatusView_t& view = *shown;
    w.navigator.SetState(app::Navigator_t::FollowingRoute);
    QLabel& text = view.GetTextControl();
    const auto shot = [](QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto plain = [&](const QString& s) {
        QLabel reference;
        reference.setTextFormat(Qt::PlainText);
        reference.setAutoFillBackground(true);
        QPalette palette = text.palette();
        palette.setColor(QPalette::Window, Qt::black);
        reference.setPalette(palette);
        reference.setFont(text.font());
        reference.setAlignment(text.alignment());
        reference.setText(s);
        reference.resize(text.size());
        return shot(reference);
    };
    for (const char* announced : {"Turn right onto Feldkircher Strasse", "Keep left", "<b>Bold</b> road", "Keep left"}) {
        SCOPED_TRACE(announced);
        w.navigator.Announce(announced, app::MakeNavManeuver(2));
        ASSERT_EQ(text.text().toStdString(), announced);
        EXPECT_EQ(shot(text), plain(announced));
    }
}
