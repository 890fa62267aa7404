// The tide dialog over an S2-only station: the list of high and low waters, the allowed range
// of the start, one or seven days, the station's own time and the graph's moves.

#include "cel/gui/CEL_TideDialog.h"

#include "CEL_TideFixture.h"
#include "map/draw/MAP_FeatureProperties.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/TestSupport.h"
#include "win/WIN_Locale.h"
#include "win/WIN_TimeSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QTreeWidget>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

glo::Time_t TdUtc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return glo::Time_t::FromFieldsUtc(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
                                      static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), 0);
}

// A dialog shown modeless with times in UTC and message boxes answered.
struct TdScene_t {
    std::vector<std::string> boxes;
    pal::gui::MessageBoxHandler_t previous;
    TdScene_t()
    {
        win::GetTimeSettings().useLocalTime.Set(false);
        win::GetTimeSettings().userUtcOffset.Set(glo::TimeSpan_t(0));
        cel::TideDialog_t::StationTimeFlag() = false;
        previous = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
            boxes.push_back(r.text);
            return pal::gui::kIdOk;
        });
    }
    ~TdScene_t() { pal::gui::SetMessageBoxHandler(previous); }
};

std::vector<std::string> TdColumn(cel::TideDialog_t& d, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < d.List().GetItemCount(); ++row) texts.push_back(d.List().GetItemText(row, column));
    return texts;
}

TEST(CelTideDialog, ListsTheHighAndLowWatersOfTheDay)
{
    TdScene_t scene;
    const celtest::S2Station_t station(1.05, 1.35, 0);
    cel::TideDialog_t dialog(station, TdUtc(2015, 6, 10, 1), 1, "Harbour", nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    // From 01:00: lows at 06:00 and 18:00, highs at 12:00 and 00:00.
    EXPECT_EQ(TdColumn(dialog, 2), (std::vector<std::string>{"Low", "High", "Low", "High"}));
    const std::vector<std::string> heights = TdColumn(dialog, 1);
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_EQ(heights[0].substr(0, 6), "-0.30 ");
    EXPECT_EQ(heights[1].substr(0, 5), "2.40 ");
    const std::string first = dialog.List().GetItemText(0, 0);
    EXPECT_TRUE(first.find("06:0") != std::string::npos || first.find("6:0") != std::string::npos) << first;
    EXPECT_EQ(dialog.Item(cel::TideDialog_t::kTitle)->GetText(), "Harbour");
    // No notes without a text of the station.
    EXPECT_FALSE(dialog.Item(cel::TideDialog_t::kNotes)->IsEnabled());
    EXPECT_TRUE(scene.boxes.empty());
    // With VELMOR_DIALOG_PNG_DIR set, the dialog is written there for a person to look at.
    if (const char* dir = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        dialog.Graph().UpdateNow();
        dialog.Grab().save(QString(dir) + "/tide_dialog.png");
    }
    dialog.Destroy();
}

// As it opens, the list's first column holds its longest date and time uncut, and the start box
// shows the date in the same picture as the list.
TEST(CelTideDialog, TheTimesAreUncutAndTheStartBoxWritesDatesAsTheListDoes)
{
    TdScene_t scene;
    const celtest::S2Station_t station(1.05, 1.35, 0);
    cel::TideDialog_t dialog(station, TdUtc(2026, 12, 29, 1), 7, "Harbour", nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    pal::gui::Application_t::ProcessEvents();
    QTreeWidget* tree = dialog.List().Tree();
    const QFontMetrics metrics(tree->font());
    int widest = 0;
    for (const std::string& t : TdColumn(dialog, 0)) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(t)));
    ASSERT_GT(widest, 0);
    EXPECT_GE(dialog.List().GetColumnWidth(0), widest);
    // The start date in the list's picture: 12/29/26 or 29.12.26, as the locale writes it.
    std::tm fields{};
    fields.tm_year = 2026 - 1900;
    fields.tm_mon = 11;
    fields.tm_mday = 29;
    const std::string date = win::FormatShortDate(fields);
    const auto pickers = dialog.GetWidget()->findChildren<QDateTimeEdit*>();
    bool shown = false;
    for (QDateTimeEdit* edit : pickers) shown = shown || edit->text().toStdString() == date;
    EXPECT_TRUE(shown) << date;
    EXPECT_EQ(dialog.List().GetItemText(0, 0).substr(0, date.size()), date);
    dialog.Destroy();
}

// A map with nothing but a text entity table, opened through the product library.
struct TdNotesMap_t {
    support::TempDir_t dir;
    mpl::Map_t map;
    explicit TdNotesMap_t(const support::TextEntityTable_t& text)
    {
        support::LblBuilder_t lbl;
        lbl.textEntities.bytes = text.bytes;
        support::MapDesc_t desc;
        desc.levels = {{0, 24}};
        desc.subdivs.resize(1);
        desc.tables = {text.huffman};
        const std::string bytes = lbl.Build();
        desc.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
        std::vector<support::ImageFile_t> files;
        for (const auto& file : support::BuildMap(desc).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
        const std::string path = dir.Path() + "/map.img";
        support::WriteImage(path, files);
        map.Open(0x00470001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
    }
};

// The notes button needs both a text of the station and its map; it shows the station's text
// entity (and not another of the map) in the paragraph dialog, a part a paragraph.
TEST(CelTideDialog, NotesShowTheStationsTextEntity)
{
    TdScene_t scene;
    const support::TextEntityTable_t text = support::BuildTextEntities(
        {{{"Another station", 0}}, {{"Enter on the flood.\x03" "Mind the bar.", 0}, {"Survey of 1998", 0}}});
    TdNotesMap_t m(text);
    ASSERT_TRUE(m.map.IsOpen());
    const celtest::S2Station_t with(1.05, 1.35, 0, text.offsets[1]), without(1.05, 1.35, 0);
    const struct {
        const mpl::TideStation_t* station;
        mpl::Map_t* map;
        bool enabled;
    } cases[] = {{&with, &m.map, true}, {&with, nullptr, false}, {&without, &m.map, false}};
    for (const auto& c : cases) {
        cel::TideDialog_t dialog(*c.station, TdUtc(2015, 6, 10, 1), 1, "Harbour", c.map);
        ASSERT_TRUE(dialog.CreateModeless());
        EXPECT_EQ(dialog.Item(cel::TideDialog_t::kNotes)->IsEnabled(), c.enabled);
        dialog.Destroy();
    }
    cel::TideDialog_t dialog(with, TdUtc(2015, 6, 10, 1), 1, "Harbour", &m.map);
    ASSERT_TRUE(dialog.CreateModeless());
    std::string shown = "no paragraph dialog";
    QTimer::singleShot(0, [&shown] {
        QWidget* widget = QApplication::activeModalWidget();
        auto* notes = widget ? dynamic_cast<map::ParagraphPropertiesDialog_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        if (!notes) return;
        shown = notes->TextControl().Edit()->document()->toPlainText().toStdString();
        notes->EndDialog(pal::gui::kIdOk);
    });
    dynamic_cast<pal::gui::Button_t&>(*dialog.Item(cel::TideDialog_t::kNotes)).Click();
    EXPECT_EQ(shown, "Enter on the flood.\nMind the bar.\n\nSurvey of 1998");
    EXPECT_TRUE(scene.boxes.empty());
    dialog.Destroy();
}

TEST(CelTideDialog, TheStartStaysInTheAllowedRange)
{
    TdScene_t scene;
    const celtest::S2Station_t station(1.05, 1.35, 5.5);
    // 2038-01-01 00:00 UTC less the offset and the day.
    const glo::Time_t latest = cel::TideDialog_t::LatestStart(station, 1);
    EXPECT_EQ(latest, TdUtc(2037, 12, 30, 18, 30));
    EXPECT_EQ(cel::TideDialog_t::EarliestStart(station), TdUtc(1990, 1, 1, 18, 30));
    cel::TideDialog_t dialog(station, TdUtc(2037, 12, 31, 12), 1, "Late", nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(scene.boxes.size(), 1u);
    EXPECT_EQ(dialog.GetStart(), latest);
    // Seven days near the end: the start moves back by six more days.
    static_cast<pal::gui::Button_t*>(dialog.Item(cel::TideDialog_t::kSevenDays))->SetCheck(1);
    static_cast<pal::gui::Button_t*>(dialog.Item(cel::TideDialog_t::kOneDay))->SetCheck(0);
    dialog.OnDaysChosen();
    EXPECT_EQ(dialog.GetDays(), 7);
    EXPECT_EQ(dialog.GetStart(), cel::TideDialog_t::LatestStart(station, 7));
    EXPECT_DOUBLE_EQ(glo::Time_t::Difference(latest, dialog.GetStart()).GetSeconds(), 6 * 86400.0);
    EXPECT_EQ(dialog.Graph().GetStats().Days(), 7);
    EXPECT_EQ(dialog.List().GetItemCount(), static_cast<int>(dialog.Graph().GetStats().Events().size()));
    dialog.Destroy();
}

TEST(CelTideDialog, StationTimeKeepsTheInstantAndTheGraphsMovesReachTheList)
{
    TdScene_t scene;
    const celtest::S2Station_t station(1.05, 1.35, 5.5);
    const glo::Time_t start = TdUtc(2015, 6, 10, 3);
    cel::TideDialog_t dialog(station, start, 1, "East", nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.List().GetItemText(0, 0).find("UTC+05:30"), std::string::npos);
    EXPECT_EQ(dialog.Pickers().GetDateTime(), start);
    static_cast<pal::gui::Button_t*>(dialog.Item(cel::TideDialog_t::kStationTime))->SetCheck(1);
    dialog.OnStationTime();
    EXPECT_TRUE(cel::TideDialog_t::StationTimeFlag());
    EXPECT_EQ(dialog.GetStart(), start);
    EXPECT_EQ(dialog.Pickers().GetDateTime(), start);
    EXPECT_NE(dialog.List().GetItemText(0, 0).find("(UTC+5:30)"), std::string::npos) << dialog.List().GetItemText(0, 0);
    // A move of the graph (three hours by the thumb) becomes the dialog's start.
    dialog.Graph().ShiftStart(3 * 3600.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetStart(), TdUtc(2015, 6, 10, 6));
    EXPECT_EQ(dialog.Pickers().GetDateTime(), TdUtc(2015, 6, 10, 6));
    // Now: the current time (within the range).
    dialog.OnNow();
    EXPECT_LE(std::abs(glo::Time_t::Difference(dialog.GetStart(), glo::Time_t()).GetSeconds()), 2.0);
    cel::TideDialog_t::StationTimeFlag() = false;
    dialog.Destroy();
}

TEST(CelTideDialog, AStationWhoseDataCannotBePredictedIsToldApart)
{
    celtest::S2Station_t good(1, 1, 0), none(1, 1, 0), unknown(1, 1, 0);
    none.Damage(false);
    unknown.Damage(true);
    EXPECT_TRUE(cel::TideDialog_t::CanPredict(good));
    EXPECT_FALSE(cel::TideDialog_t::CanPredict(none));
    EXPECT_FALSE(cel::TideDialog_t::CanPredict(unknown));
}

} // namespace
