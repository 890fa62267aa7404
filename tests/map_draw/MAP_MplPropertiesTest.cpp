// The extended point-of-interest list of a point whose map holds its properties record (every
// field, details and amenities): the name, street line, phone number and amenities the map
// gives, through the product library.

#include "map/draw/MAP_MplProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "map/draw/MAP_FeatureProperties.h"
#include "mapengine/core/MDB_ExtPoint.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <map>

namespace {

// A one-point map (a restaurant, type 0x2A) whose properties record holds every field; the flag
// byte of its details block decides whether it has details (the extended list) or not (the
// point-of-interest dialog).
// The point's city is a record of the city table that names the city by its label, or by a
// point of the map (a town, type 0x04) that carries the name itself or in its properties
// record.
enum class PropsCity_e { kLabel, kPoint, kPointProps };

struct PropsMap_t {
    support::TempDir_t dir;
    mpl::Map_t map;
    explicit PropsMap_t(char detailFlags, std::uint8_t type = 0x2A, PropsCity_e city = PropsCity_e::kLabel);
};

PropsMap_t::PropsMap_t(char detailFlags, std::uint8_t type, PropsCity_e cityForm)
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
    // The point's city is record 0x123 of the city table, in region 1; its postal code is the
    // table's second.
    const std::uint32_t vaduz = lbl.AddLabel("VADUZ");
    const std::uint32_t oberland = lbl.AddLabel("OBERLAND");
    const std::uint32_t code = lbl.AddLabel("9490");
    lbl.cities.recSize = 3;
    lbl.cities.bytes.assign(300 * 3, '\0');
    // A city given by a point: the point's index byte and subdivision, bit 15 on the parent word.
    const std::string cityRecord =
        cityForm == PropsCity_e::kLabel ? Le(vaduz, 3) + Le(1, 2) : Le(2, 1) + Le(1, 2) + Le(1 | 0x8000, 2);
    lbl.cities.bytes.replace((0x123 - 1) * 3, 5, cityRecord);
    lbl.regions.recSize = 5;
    lbl.regions.bytes = Le(1, 2) + Le(oberland, 3);
    lbl.AddPostalCode(0);
    lbl.AddPostalCode(code);
    lbl.AddHighway(lbl.AddLabel("A13"), 0);
    const std::uint32_t exitText = lbl.AddLabel("VADUZ-NORD");
    lbl.pointProps.word = 0x1FF | 4u << 9;  // every field; phone numbers end in 4 digits
    lbl.AddNumberPrefix("", 3, 0, 1);
    lbl.AddNumberPrefix("555", 3, 3, 1);
    for (const char* s : {"-1", "-2", "-3", "-77", "-88"}) lbl.AddNumberSuffix(s, 3);
    const std::uint32_t house = lbl.AddLabel("12-3B");
    std::string r = Le(cafe, 3) + std::string(1, char((house >> 16) & 0x3F)) + Le(house & 0xFFFF, 2) + Le(mainSt, 3) +
                    Le(0x123, 2) + Le(2, 1) + support::PackedDigits("5551234") + Le(exitText | 1u << 22 | 1u << 23, 3) +
                    Le(1, 1) + Le(7, 1);
    r += "\xC5\x01\x02\xAA\xBB\xCC";                       // block A
    r += std::string("\x11") + detailFlags + Le(0x561234, 3) + Le(0x12345678, 4);      // block B
    r += "\x27\x12" + Le(0x001000, 3) + Le(0x800020, 3) + Le(0x400033, 3) + Le(0xFFFFFF, 3) + Le(0x7FFFFF, 3) +
         Le(0xC00044, 3);
    const std::uint32_t record = lbl.AddPointProps(r);
    subdiv.points.push_back({type, 0, 0, record, true});
    if (cityForm == PropsCity_e::kPoint) subdiv.points.push_back({0x04, 40, 40, lbl.AddLabel("SCHAAN"), false});
    if (cityForm == PropsCity_e::kPointProps) {
        // Only the name field of the town's properties record is read.
        const std::uint32_t town = lbl.AddPointProps(Le(lbl.AddLabel("TRIESEN"), 3) + std::string(8, '\0'));
        subdiv.points.push_back({0x04, 40, 40, town, true});
    }
    desc.subdivs = {subdiv};
    const std::string lblBytes = lbl.Build();
    desc.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());

    const std::string path = dir.Path() + "/00000042.img";
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(path, files);
    map.Open(0x00420001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
}

map::NrstFeature_t PropsCafe(mpl::Map_t& map, std::uint16_t type = 0x2A)
{
    map::NrstFeature_t f;
    f.kind = map::NrstFeature_t::kPoint;
    f.map = std::make_shared<map::MplNearestMap_t>(map);
    f.objectId = (1u << 16) | 1u;
    f.type = type;
    f.names = {"Cafe"};
    return f;
}

TEST(MapMplProperties, PointOfInterestFromItsPropertiesRecord)
{
    PropsMap_t m('\x41');
    ASSERT_TRUE(m.map.IsOpen());
    const map::NrstFeature_t f = PropsCafe(m.map);
    const auto details = map::ReadObjectDetails(f);
    ASSERT_TRUE(details.hasExtendedInfo);
    EXPECT_EQ(details.pointClass, 0);
    EXPECT_EQ(details.detailFlags, 0x41);
    EXPECT_EQ(f.ChooseDialog(details), map::NrstFeature_t::Dialog_e::kPoiDetails);
    auto dialog = map::MakePropertiesDialog(f);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    auto* list = dynamic_cast<map::NameValuePropertiesDialog_t*>(dialog.get());
    ASSERT_TRUE(list);
    std::map<std::string, std::string> rows;
    for (int i = 0; i < list->List().GetItemCount(); ++i) {
        rows[list->List().GetItemText(i, 0)] = list->List().GetItemText(i, 1);
    }
    EXPECT_EQ(list->List().GetItemText(0, 1), "Cafe");
    EXPECT_EQ(rows["Address"], "12 MAIN ST DEPT B");
    EXPECT_EQ(rows["Phone"], "5551234");
    EXPECT_EQ(rows["City"], "VADUZ, OBERLAND");
    EXPECT_EQ(rows["Postal code"], "9490");
    // The amenity mask 0x12345678 has bits 3-6, 9, 10, 12, 14, 18, 20, 21, 25 and 28 set.
    EXPECT_EQ(rows["Meals"], "Dinner, Bar");
    EXPECT_EQ(rows["Payment"], "Credit cards, Cash only");
    EXPECT_EQ(rows["Leisure"], "Swimming pool, Tennis");
    EXPECT_EQ(rows["Rooms"], "Air conditioning, Internet, Safe");
    EXPECT_EQ(rows["Services"], "Business centre");
    EXPECT_EQ(rows["Other"], "Pets allowed, Family friendly");
    EXPECT_EQ(rows.count("Parking"), 0u);
}

// Without details the point gets the point-of-interest dialog: the address block with the city,
// its region and the postal code from the map's tables, and the catalogue's category names of a
// restaurant.
TEST(MapMplProperties, PointOfInterestDialogHasTheCityAndTheCategory)
{
    // A city given by a point has no region of its own in the record: the parent word names
    // the same region either way.
    const struct {
        PropsCity_e form;
        const char* cityLine;
    } cases[] = {
        {PropsCity_e::kLabel, "VADUZ, OBERLAND 9490"},
        {PropsCity_e::kPoint, "SCHAAN, OBERLAND 9490"},
        {PropsCity_e::kPointProps, "TRIESEN, OBERLAND 9490"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cityLine);
        PropsMap_t m('\0', 0x2A, c.form);
        ASSERT_TRUE(m.map.IsOpen());
        const map::NrstFeature_t f = PropsCafe(m.map);
        const auto details = map::ReadObjectDetails(f);
        ASSERT_EQ(f.ChooseDialog(details), map::NrstFeature_t::Dialog_e::kPoiFeature);
        auto dialog = map::MakePropertiesDialog(f);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->CreateModeless());
        const auto text = [&dialog](std::int32_t id) {
            QLabel* label = qobject_cast<QLabel*>(afx::GetDlgItem(*dialog, id).GetWidget());
            return label ? label->text().toStdString() : std::string("(no label)");
        };
        EXPECT_EQ(text(map::PoiFeaturePropertiesDialog_t::kAddress),
                  std::string("Cafe\n12 MAIN ST DEPT B\n") + c.cityLine + "\n5551234");
        EXPECT_EQ(text(map::PoiFeaturePropertiesDialog_t::kCategory), "Food & Drink");
        EXPECT_FALSE(text(map::PoiFeaturePropertiesDialog_t::kSubcategory).empty());
    }
}

// The extended list reads the city the same way.
TEST(MapMplProperties, PointOfInterestRowsNameACityGivenByAPoint)
{
    PropsMap_t m('\x41', 0x2A, PropsCity_e::kPoint);
    ASSERT_TRUE(m.map.IsOpen());
    auto dialog = map::MakePropertiesDialog(PropsCafe(m.map));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    auto* list = dynamic_cast<map::NameValuePropertiesDialog_t*>(dialog.get());
    ASSERT_TRUE(list);
    std::map<std::string, std::string> rows;
    for (int i = 0; i < list->List().GetItemCount(); ++i) rows[list->List().GetItemText(i, 0)] = list->List().GetItemText(i, 1);
    EXPECT_EQ(rows["City"], "SCHAAN, OBERLAND");
}

// The same record on an exit point: the title names the highway and the exit, the exit text and
// flag come from the exit field.
TEST(MapMplProperties, ExitDialogNamesItsHighway)
{
    PropsMap_t m('\0', 0x21);
    ASSERT_TRUE(m.map.IsOpen());
    const map::NrstFeature_t f = PropsCafe(m.map, 0x21);
    ASSERT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kExit);
    auto dialog = map::MakePropertiesDialog(f);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    const auto text = [&dialog](std::int32_t id) {
        QLabel* label = qobject_cast<QLabel*>(afx::GetDlgItem(*dialog, id).GetWidget());
        return label ? label->text().toStdString() : std::string("(no label)");
    };
    EXPECT_EQ(text(4549), "A13 exit CAFE");
    EXPECT_EQ(text(4545), "VADUZ-NORD");
}

// A light of the extended-point section with two sectors (colour 1 from 90 to 270 degrees,
// range 12; colour 2 from 270 to 90, range 8) and two flashes: the list shows both sectors as
// the map stores them (the rhythm shows only for a flashing characteristic, which this light
// lacks).
TEST(MapMplProperties, LightListHasItsSectorsAndFlashes)
{
    using support::Le;
    const auto boundary = [](unsigned bearing, unsigned colour, bool last, unsigned range) {
        return Le(bearing | (colour << 12) | (last ? 0x8000u : 0), 2) + Le(range, 1);
    };
    const std::string data = Le(0x0900, 2) + Le(0, 1) + boundary(900, 1, false, 12) + boundary(2700, 2, true, 8) +
                             Le(0x82, 1) + "\x05\x06\x07\x08";
    const std::string block = "\xE0" + Le(static_cast<std::uint32_t>(data.size() << 1 | 1), 1) + data;
    support::MapDesc_t desc;
    support::MapSubdiv_t subdiv;
    desc.levels = {{0, 24}};
    subdiv.lat = 0x100000;
    subdiv.lon = 0x200000;
    support::MapExtPoint_t light;
    light.type = 0x01;
    light.info = support::Bytes_t(block.begin(), block.end());
    subdiv.extPoints.push_back(light);
    desc.subdivs = {subdiv};
    support::TempDir_t dir;
    const std::string path = dir.Path() + "/00000043.img";
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(path, files);
    mpl::Map_t map;
    map.Open(0x00430001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
    ASSERT_TRUE(map.IsOpen());
    mpl::Criteria_t c;
    c.bits = 24;
    c.box = map.GetQueryArea();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(c)) points.push_back(p);
    ASSERT_EQ(points.size(), 1u);
    map::NrstFeature_t f;
    f.kind = map::NrstFeature_t::kPoint;
    f.map = std::make_shared<map::MplNearestMap_t>(map);
    f.objectId = std::uint32_t(points[0].point.subdivision) << 16 | points[0].point.index;
    f.type = points[0].point.type;
    f.names = {"Light"};
    ASSERT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kMarineList);
    auto dialog = map::MakePropertiesDialog(f);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    auto* list = dynamic_cast<map::NameValuePropertiesDialog_t*>(dialog.get());
    ASSERT_TRUE(list);
    std::vector<std::string> rows;
    for (int i = 0; i < list->List().GetItemCount(); ++i)
        rows.push_back(list->List().GetItemText(i, 0) + "=" + list->List().GetItemText(i, 1));
    // Colour 1 is red and 2 green in the light colour table; ranges in nautical miles.
    const std::vector<std::string> sectors(rows.begin() + std::min<std::ptrdiff_t>(2, std::ptrdiff_t(rows.size())), rows.end());
    EXPECT_EQ(sectors, (std::vector<std::string>{"Sector=Red, 12 nm, 90.0\u00b0 to 270.0\u00b0",
                                                 "Sector=Green, 8 nm, 270.0\u00b0 to 90.0\u00b0"}));
}

} // namespace
