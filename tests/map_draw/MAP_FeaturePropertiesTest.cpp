// Feature property dialogs off screen: the address block, the point-of-interest rows and
// amenities, the facility boxes, and each dialog showing the map's values as plain text.

#include "map/draw/MAP_FeatureProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridCatalogue.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// JoinAddress puts name, street, a combined city line and the last text on lines joined by CR LF,
// and an empty part takes its line or separator with it. In the city line a comma joins city and
// region, and the postal code follows after a space or, with postalFirst, leads: "Vaduz, FL 9490"
// against "9490 Vaduz".
TEST(MapFeatureText, AddressBlocksJoinWithoutEmptyLines)
{
    // The fields stand in the order of JoinAddress's arguments, with the expected block at the
    // end, so a new row must keep that order.
    struct Case_t {
        const char *name, *street, *city, *region, *postal, *last;
        bool postalFirst;
        const char* block;
    };
    const Case_t cases[] = {
        {"Town Hall", "1 High Street", "Vaduz", "FL", "9490", "+423 236 6000", false,
         "Town Hall\r\n1 High Street\r\nVaduz, FL 9490\r\n+423 236 6000"},
        {"Town Hall", "", "Vaduz", "", "9490", "", true, "Town Hall\r\n9490 Vaduz"},
        {"", "Main Road 3", "", "Tyrol", "", "", false, "Main Road 3\r\nTyrol"},  // region alone, no separator
        {"X", "", "", "", "9490", "", true, "X\r\n9490"},
        {"X", "", "", "", "9490", "", false, "X\r\n9490"},
        {"Inn", "", "", "", "", "", false, "Inn"},
        {"", "", "", "", "", "", false, ""},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed name, street and city tell
    // which row failed.
    for (const Case_t& c : cases)
        EXPECT_EQ(map::JoinAddress(c.name, c.street, c.city, c.region, c.postal, c.last, c.postalFirst), c.block)
            << c.name << "|" << c.street << "|" << c.city;
}

// One details record is changed step by step, so each later check also depends on the fields set
// before it. Fields left empty give no row, which is why the first call yields just name, phone,
// size and one amenity row.
TEST(MapFeatureText, PointOfInterestRowsAndAmenities)
{
    map::PoiDetails_t d;
    d.name = "Hotel Adler";
    d.phone = "+423 1";
    // This is 0x48, bits 3 and 6. Together with size1 = 40 it must give "40 rooms".
    d.detailFlags = 0x40 | (2 << 2);
    d.size1 = 40;
    d.amenityMask = 1u << 12;
    const map::NameValueRows_t rows = map::PoiDetailRows(d);
    // ASSERT stops the test here on a wrong count, as the lines below index up to rows[3].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, "Hotel Adler");
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Phone", "+423 1"}));
    EXPECT_EQ(rows[2].second, "40 rooms");
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Rooms", "Air conditioning"}));  // only row 6098
    // The new mask replaces bit 12, so the air conditioning row goes. Bits 1 and 6 share one row,
    // joined by a comma in bit order. Looking at the last row also shows that bit 28 adds nothing
    // after it.
    d.amenityMask = (1u << 1) | (1u << 6) | (1u << 28);  // bits 28 to 31 are not shown
    const auto meals = map::PoiDetailRows(d);
    EXPECT_EQ(meals.back(), (std::pair<std::string, std::string>{"Meals", "Breakfast, Bar"}));
    // Name and phone are still set, so finding the city at index 1 also fixes its place: after the
    // name and before the phone.
    d.detailFlags = 0;
    d.city = "Vaduz";
    d.region = "FL";
    EXPECT_EQ(map::PoiDetailRows(d)[1], (std::pair<std::string, std::string>{"City", "Vaduz, FL"}));
}

// Leaving out bit 12 shifts the later boxes down by one. Bit 0 is index 0 with id 4519, but bit 13
// is index 12 with id 4519 + 12 = 4531, and bit 17 is index 16 with id 4535.
TEST(MapFeatureText, FacilityBoxesSkipBitTwelve)
{
    // With bit 12 alone the list still has its full length, as unchecked boxes are returned too.
    const auto none = map::FacilityChecks(0x1000);
    ASSERT_EQ(none.size(), 17u);
    for (const auto& [id, checked] : none) EXPECT_FALSE(checked) << id;
    const auto some = map::FacilityChecks((1u << 0) | (1u << 13) | (1u << 17) | (1u << 18));
    EXPECT_EQ(some.front(), (std::pair<std::int32_t, bool>{4519, true}));
    EXPECT_EQ(some[12], (std::pair<std::int32_t, bool>{4531, true}));
    EXPECT_EQ(some.back(), (std::pair<std::int32_t, bool>{4535, true}));
    // Four bits were set but three boxes may be checked: bit 18 lies past the last box and must be
    // ignored.
    int checked = 0;
    for (const auto& c : some) checked += c.second;
    EXPECT_EQ(checked, 3);
}

// The id must name a QLabel. qobject_cast gives null for another kind of widget, and callers that
// chain ->text() rely on a label being there.
QLabel* FeatLabel(pal::gui::Window_t& dialog, std::int32_t id)
{
    return qobject_cast<QLabel*>(afx::GetDlgItem(dialog, id).GetWidget());
}

// The values contain markup and ampersands on purpose: text taken from a map must appear character
// for character and not be interpreted.
TEST(MapFeatureProperties, DialogsShowTheMapsValuesAsPlainText)
{
    map::FacilityPropertiesDialog_t facility("<a href=\"http://x\">Rest & Go</a>", (1u << 2) | (1u << 14));
    ASSERT_TRUE(facility.CreateModeless());
    QLabel* name = FeatLabel(facility, 4536);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text().toStdString(), "<a href=\"http://x\">Rest & Go</a>");
    // The text check alone is not enough, because QLabel::text() returns the source string even
    // when the label renders it as rich text. The format has to be checked as well.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_FALSE(name->openExternalLinks());
    // The expected states come from FacilityChecks, tested above, with the mask given to the
    // dialog. Bits 2 and 14 belong to boxes 4521 and 4532.
    for (const auto& [id, on] : map::FacilityChecks((1u << 2) | (1u << 14))) {
        auto* box = qobject_cast<QCheckBox*>(afx::GetDlgItem(facility, id).GetWidget());
        ASSERT_TRUE(box) << id;
        EXPECT_EQ(box->isChecked(), on) << id;
    }
    EXPECT_EQ(name->palette().color(QPalette::Window), QColor(Qt::white));

    const std::string block = map::JoinAddress("Town Hall", "Rathausplatz 1", "Vaduz", "", "9490", "+423 236 6000", false);
    map::PoiFeaturePropertiesDialog_t poi(block, "Government", "Town hall");
    ASSERT_TRUE(poi.CreateModeless());
    // JoinAddress separates lines with CR LF, while the label must hold plain LF. With no region
    // the city line has no comma either.
    EXPECT_EQ(FeatLabel(poi, 4537)->text().toStdString(), "Town Hall\nRathausplatz 1\nVaduz 9490\n+423 236 6000");
    EXPECT_EQ(FeatLabel(poi, 6163)->text().toStdString(), "Government");
    EXPECT_EQ(FeatLabel(poi, 6164)->text().toStdString(), "Town hall");

    map::PoiPropertiesDialog_t address("<b>12</b> High Street");
    ASSERT_TRUE(address.CreateModeless());
    EXPECT_EQ(FeatLabel(address, 4537)->text().toStdString(), "<b>12</b> High Street");
    EXPECT_EQ(FeatLabel(address, 4537)->textFormat(), Qt::PlainText);

    map::NameValuePropertiesDialog_t list({{"Name", "Hotel Adler"}, {"Phone", "+423 1"}, {"Rooms", "Sauna & Pool"}});
    ASSERT_TRUE(list.CreateModeless());
    ASSERT_EQ(list.List().GetItemCount(), 3);
    EXPECT_EQ(list.List().GetColumnCount(), 2);
    EXPECT_EQ(list.List().GetItemText(2, 0), "Rooms");
    EXPECT_EQ(list.List().GetItemText(2, 1), "Sauna & Pool");
    EXPECT_EQ(list.List().GetItemText(0, 1), "Hotel Adler");
}

// The byte 3 inside a text becomes a line break. Each entity is followed by an empty line, except
// that the last one loses it. The number beside the text selects the layout: 1 is right, 2 is
// centred and 4 is fixed pitch.
TEST(MapFeatureText, TextEntitiesBreakLinesAndEndInAnEmptyLine)
{
    // The literal is split because a hex escape takes in all hex digits that follow: written as
    // one, "\x03b" would be the single character 0x3B.
    const auto one = map::FormatTextEntities({{"a\x03" "b", 0}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "a\r\nb");  // its empty line ends the control, so it goes
    // "Tide" gets two breaks, one to end its line and one for the empty line. "High water" brings
    // its own line end and gets just one more, so both finish the same way.
    const auto two = map::FormatTextEntities({{"Tide", 1}, {"High water\r\n", 2}, {"x", 4}});
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0].text, "Tide\r\n\r\n");
    EXPECT_EQ(two[0].align, map::TextEntityParagraph_t::kRight);
    EXPECT_EQ(two[1].text, "High water\r\n\r\n");
    EXPECT_EQ(two[1].align, map::TextEntityParagraph_t::kCentre);
    EXPECT_EQ(two[2].text, "x");
    EXPECT_TRUE(two[2].fixedPitch);
    EXPECT_EQ(map::FormatTextEntities({{"", 0}})[0].text, "\r\n");  // a short control keeps it
    EXPECT_TRUE(map::FormatTextEntities({}).empty());
}

TEST(MapFeatureProperties, ParagraphDialogShowsEntitiesAlignedAndPlain)
{
    map::ParagraphPropertiesDialog_t dialog("Harbour <notes>", {{"Right", 1}, {"<i>Centre</i>\x03" "line", 2}});
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(FeatLabel(dialog, 4518)->text().toStdString(), "Harbour <notes>");
    QTextEdit* edit = dialog.TextControl().Edit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isReadOnly());
    QTextDocument* doc = edit->document();
    // The text makes four blocks: 0 is "Right", 1 the empty line between the entities, 2 and 3 the
    // two halves of the centred entity.
    EXPECT_EQ(doc->toPlainText().toStdString(), "Right\n\n<i>Centre</i>\nline");
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Alignment is a property of a block, so an entity broken by byte 3 needs it on both of its
    // blocks.
    EXPECT_EQ(doc->findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Without a caption the template's stays; with one it replaces it.
    EXPECT_EQ(dialog.GetText(), "Notes");
    map::ParagraphPropertiesDialog_t titled("x", {}, std::string("Tide notes"));
    ASSERT_TRUE(titled.CreateModeless());
    EXPECT_EQ(titled.GetText(), "Tide notes");
}

} // namespace

namespace {

// The numbers are not padded, so 1 June 2019 reads "2019-6-1". Passing this as the date formatter
// keeps the expected text independent of the locale.
std::string FeatIso(const map::ChartDate_t& d)
{
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

TEST(MapFeatureProperties, ChartRowsAndTheChartDialog)
{
    map::MarineChart_t chart;
    chart.scale = 50000;
    chart.thirdLabel = "Hydrographic Office";
    chart.chartType = 5;
    chart.chartDepthUnit = 2;
    // The date is packed with the year in the upper 16 bits, the day in the next byte and the
    // month in the lowest, so this is 1 June and not 6 January.
    chart.date1 = (2019u << 16) | (1u << 8) | 6u;
    chart.latitude = 562049120;  // about 47.1 degrees
    // Positions count 2^31 units to 180 degrees: 113364127 * 180 / 2^31 is about 9.5 degrees east,
    // within UTM zone 32, which spans 6 to 12 degrees.
    chart.longitude = 113364127;
    const map::NameValueRows_t rows = map::ChartRows(chart, mat::DepthUnits_t::Metres, "pos", &FeatIso);
    ASSERT_EQ(rows.size(), 10u);  // no name, second name or fourth label: no empty rows
    EXPECT_EQ(rows[0].second, "1:50000");
    EXPECT_EQ(rows[2].second, "2019-6-1");
    EXPECT_EQ(rows.back().second, "pos");
    chart.name = "Bodensee <West>";
    const auto withName = map::MarineChartPropertiesDialog_t::RowsOf(chart, mat::DepthUnits_t::Metres);
    // The name row goes in front of the scale, so index 0 now holds the name, while the position
    // stays last.
    EXPECT_EQ(withName[0].second, "Bodensee <West>");
    EXPECT_EQ(withName.back().second.substr(0, 1), "N");
    // In the map window's grid: the chart's corner lies in UTM zone 32.
    const geo::Grid_t* utm = geo::FindGrid(geo::kUtmGrid).grid;
    const auto inUtm = map::MarineChartPropertiesDialog_t::RowsOf(chart, mat::DepthUnits_t::Metres, utm);
    EXPECT_EQ(inUtm.back().second, utm->Format(geo::Position_t(chart.latitude, chart.longitude), geo::Wgs84Datum()).text);
    EXPECT_EQ(inUtm.back().second.substr(0, 3), "32 ");
    // A grid that cannot write the position leaves it in degrees and minutes.
    map::MarineChart_t polar = chart;
    polar.latitude = 1073741824;  // the north pole: outside UTM
    EXPECT_EQ(map::MarineChartPropertiesDialog_t::RowsOf(polar, mat::DepthUnits_t::Metres, utm).back().second.substr(0, 1), "N");

    map::MarineChartPropertiesDialog_t dialog(withName, {{"Notes \x03 second line", 0}});
    ASSERT_TRUE(dialog.CreateModeless());
    // The ten rows from before plus the name row.
    EXPECT_EQ(dialog.List().GetItemCount(), 11);
    EXPECT_EQ(dialog.List().GetItemText(0, 1), "Bodensee <West>");
    ASSERT_TRUE(dialog.TextControl().Edit());
    EXPECT_EQ(dialog.TextControl().Edit()->toPlainText().toStdString(), "Notes \n second line");
}

TEST(MapFeatureProperties, ExitDialogShowsEachFacility)
{
    // The fields after the name are place code, type and a mask of boxes starting at id 4538. 0x05
    // has bits 0 and 2, so 4538 and 4540 are checked and 4539 is not; 0x40 is bit 6, box 4544.
    std::vector<map::ExitFacility_t> facilities = {{"Shell", 0, 0, 0x05}, {"Motel <Adler>", 3, 20, 0x40}};
    map::ExitPropertiesDialog_t dialog("A13 exit Vaduz", "Vaduz-Nord", true, facilities);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(FeatLabel(dialog, 4549)->text().toStdString(), "A13 exit Vaduz");
    // The box is looked up and read at each call, so the same lambda serves before and after the
    // selection changes.
    const auto checked = [&](std::int32_t id) {
        return qobject_cast<QCheckBox*>(afx::GetDlgItem(dialog, id).GetWidget())->isChecked();
    };
    EXPECT_TRUE(checked(4550));
    EXPECT_TRUE(checked(4538));
    EXPECT_FALSE(checked(4539));
    EXPECT_TRUE(checked(4540));
    EXPECT_EQ(FeatLabel(dialog, 4548)->text().toStdString(), glo::LoadString(4442));
    EXPECT_EQ(FeatLabel(dialog, 4547)->text().toStdString(), "At A13 exit Vaduz");
    // The second facility: type 20 has no text, place code 3 takes the title.
    qobject_cast<QListWidget*>(afx::GetDlgItem(dialog, 4546).GetWidget())->setCurrentRow(1);
    // No events are processed after the selection, so the dialog must refresh during the change
    // itself. Box 4538 was on for the first facility and must be cleared, not just added to.
    EXPECT_FALSE(checked(4538));
    EXPECT_TRUE(checked(4544));
    EXPECT_EQ(FeatLabel(dialog, 4548)->text().toStdString(), "");
    EXPECT_EQ(FeatLabel(dialog, 4547)->text().toStdString(), "Right of A13 exit Vaduz");
    EXPECT_EQ(qobject_cast<QListWidget*>(afx::GetDlgItem(dialog, 4546).GetWidget())->item(1)->text().toStdString(),
              "Motel <Adler>");
}

} // namespace

namespace {

// Three rows in the tall list template: the dialog shrinks until the list ends just below its
// last row and cannot be made smaller; widening it widens only the values.
TEST(MapFeatureProperties, NameValueListFitsItsRowsAndWidensOnlyTheValues)
{
    map::NameValuePropertiesDialog_t tall({{"Name", "Hotel Adler"}, {"Phone", "+423 1"}, {"Rooms", "12"}});
    // Forty rows are more than the template's list can show, which makes this dialog the unshrunk
    // one to compare with.
    map::NameValuePropertiesDialog_t full(map::NameValueRows_t(40, {"Row", "value"}));
    ASSERT_TRUE(tall.CreateModeless());
    ASSERT_TRUE(full.CreateModeless());
    QTreeWidget* tree = tall.List().Tree();
    ASSERT_TRUE(tree);
    // The last row's bottom (in the list's contents, below the header) meets the list's inner
    // edge, within a pixel of rounding.
    const QRect last = tree->visualItemRect(tree->topLevelItem(2));
    // Item rectangles are measured in the viewport, which starts below the header, so the header's
    // height is added. QRect::bottom() is the last row of pixels inside the rectangle, hence the +
    // 1.
    const int shown = tree->header()->height() + last.bottom() + 1;
    EXPECT_NEAR(shown, tree->contentsRect().height(), 2);
    // A list that cannot show all its rows keeps the template's height.
    EXPECT_LT(tall.GetWindowRect().Height(), full.GetWindowRect().Height());
    // The size it shrank to is its minimum (measured before the window had a frame).
    ASSERT_TRUE(tall.GetMinimumSize());
    // The minimum is compared with the client height, not with the window's, which may include a
    // frame.
    EXPECT_EQ(tall.GetMinimumSize()->cy, tall.GetClientRect().Height());
    // The OK button still sits below the list.
    EXPECT_GT(afx::GetDlgItem(tall, 1).GetRectInParent().top, tall.List().GetRectInParent().bottom);

    // Column 1 ends at the list's inner edge.
    const int names = tall.List().GetColumnWidth(0), values = tall.List().GetColumnWidth(1);
    EXPECT_NEAR(names + values, tree->contentsRect().width(), 1);
    const pal::gui::Rect_t client = tall.GetClientRect();
    tall.SetSize({client.Width() + 80, client.Height()});
    // The columns are read only after pending events have run, so that a resize still in the queue
    // has reached the list.
    pal::gui::Application_t::ProcessEvents();
    EXPECT_EQ(tall.List().GetColumnWidth(0), names);
    EXPECT_EQ(tall.List().GetColumnWidth(1), values + 80);
    // With a scroll bar, column 1 leaves room for it.
    QTreeWidget* long_ = full.List().Tree();
    // contentsRect() includes the area the vertical scroll bar covers, so the two columns together
    // must be strictly narrower.
    EXPECT_LT(full.List().GetColumnWidth(0) + full.List().GetColumnWidth(1), long_->contentsRect().width());
}

} // namespace
