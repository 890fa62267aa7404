// Feature property dialogs off screen: the address block, the point-of-interest rows and
// amenities, the facility boxes, and each dialog showing the map's values as plain text.

#include "map/draw/MAP_FeatureProperties.h"

#include "afx/AFX_InitControlMember.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

TEST(MapFeatureText, AddressBlocksJoinWithoutEmptyLines)
{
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
    for (const Case_t& c : cases)
        EXPECT_EQ(map::JoinAddress(c.name, c.street, c.city, c.region, c.postal, c.last, c.postalFirst), c.block)
            << c.name << "|" << c.street << "|" << c.city;
}

TEST(MapFeatureText, PointOfInterestRowsAndAmenities)
{
    map::PoiDetails_t d;
    d.name = "Hotel Adler";
    d.phone = "+423 1";
    d.detailFlags = 0x40 | (2 << 2);
    d.size1 = 40;
    d.amenityMask = 1u << 12;
    const map::NameValueRows_t rows = map::PoiDetailRows(d);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, "Hotel Adler");
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Phone", "+423 1"}));
    EXPECT_EQ(rows[2].second, "40 rooms");
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Rooms", "Air conditioning"}));  // only row 6098
    d.amenityMask = (1u << 1) | (1u << 6) | (1u << 28);  // bits 28 to 31 are not shown
    const auto meals = map::PoiDetailRows(d);
    EXPECT_EQ(meals.back(), (std::pair<std::string, std::string>{"Meals", "Breakfast, Bar"}));
    d.detailFlags = 0;
    d.city = "Vaduz";
    d.region = "FL";
    EXPECT_EQ(map::PoiDetailRows(d)[1], (std::pair<std::string, std::string>{"City", "Vaduz, FL"}));
}

TEST(MapFeatureText, FacilityBoxesSkipBitTwelve)
{
    const auto none = map::FacilityChecks(0x1000);
    ASSERT_EQ(none.size(), 17u);
    for (const auto& [id, checked] : none) EXPECT_FALSE(checked) << id;
    const auto some = map::FacilityChecks((1u << 0) | (1u << 13) | (1u << 17) | (1u << 18));
    EXPECT_EQ(some.front(), (std::pair<std::int32_t, bool>{4519, true}));
    EXPECT_EQ(some[12], (std::pair<std::int32_t, bool>{4531, true}));
    EXPECT_EQ(some.back(), (std::pair<std::int32_t, bool>{4535, true}));
    int checked = 0;
    for (const auto& c : some) checked += c.second;
    EXPECT_EQ(checked, 3);
}

QLabel* FeatLabel(pal::gui::Window_t& dialog, std::int32_t id)
{
    return qobject_cast<QLabel*>(afx::GetDlgItem(dialog, id).GetWidget());
}

TEST(MapFeatureProperties, DialogsShowTheMapsValuesAsPlainText)
{
    map::FacilityPropertiesDialog_t facility("<a href=\"http://x\">Rest & Go</a>", (1u << 2) | (1u << 14));
    ASSERT_TRUE(facility.CreateModeless());
    QLabel* name = FeatLabel(facility, 4536);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text().toStdString(), "<a href=\"http://x\">Rest & Go</a>");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_FALSE(name->openExternalLinks());
    for (const auto& [id, on] : map::FacilityChecks((1u << 2) | (1u << 14))) {
        auto* box = qobject_cast<QCheckBox*>(afx::GetDlgItem(facility, id).GetWidget());
        ASSERT_TRUE(box) << id;
        EXPECT_EQ(box->isChecked(), on) << id;
    }
    EXPECT_EQ(name->palette().color(QPalette::Window), QColor(Qt::white));

    const std::string block = map::JoinAddress("Town Hall", "Rathausplatz 1", "Vaduz", "", "9490", "+423 236 6000", false);
    map::PoiFeaturePropertiesDialog_t poi(block, "Government", "Town hall");
    ASSERT_TRUE(poi.CreateModeless());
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

TEST(MapFeatureText, TextEntitiesBreakLinesAndEndInAnEmptyLine)
{
    const auto one = map::FormatTextEntities({{"a\x03" "b", 0}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "a\r\nb");  // its empty line ends the control, so it goes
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
    EXPECT_EQ(doc->toPlainText().toStdString(), "Right\n\n<i>Centre</i>\nline");
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc->findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Without a caption the template's stays; with one it replaces it.
    EXPECT_EQ(dialog.GetText(), "Notes");
    map::ParagraphPropertiesDialog_t titled("x", {}, std::string("Tide notes"));
    ASSERT_TRUE(titled.CreateModeless());
    EXPECT_EQ(titled.GetText(), "Tide notes");
}

} // namespace
