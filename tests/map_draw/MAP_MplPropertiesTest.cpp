// Property dialogs over small fixture maps read through the product library: the point lists
// and dialogs of a point whose map holds its properties record (every field, details and
// amenities; its city by label or by a point), an exit, lights with sectors and rhythms, a
// sounding in the units of the settings, the text entities of a notice and a chart, and maps
// that fail while a dialog is gathered. With VELMOR_DIALOG_PNG_DIR set, the filled dialogs are
// written there as pictures.

#include "map/draw/MAP_MplProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "map/draw/MAP_FeatureProperties.h"
#include "map/MAP_Registry.h"
#include "mapengine/objects/MDB_ExtPoint.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_ImageLocation.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// A one-point map (a restaurant, type 0x2A) whose properties record holds every field; the flag
// byte of its details block decides whether it has details (the extended list) or not (the
// point-of-interest dialog).
// The point's city is a record of the city table that names the city by its label, or by a
// point of the map (a town, type 0x04) that carries the name itself or in its properties
// record, or by a point the map lacks (a damaged table).
enum class PropsCity_e { kLabel, kPoint, kPointProps, kMissingPoint };

struct PropsMap_t {
    support::TempDir_t dir;
    mpl::Map_t map;
    // brokenExitText: the exit text is the last label of the label data and lacks its end.
    explicit PropsMap_t(char detailFlags, std::uint8_t type = 0x2A, PropsCity_e city = PropsCity_e::kLabel,
                        bool brokenExitText = false);
};

PropsMap_t::PropsMap_t(char detailFlags, std::uint8_t type, PropsCity_e cityForm, bool brokenExitText)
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
        cityForm == PropsCity_e::kLabel          ? Le(vaduz, 3) + Le(1, 2)
        : cityForm == PropsCity_e::kMissingPoint ? Le(9, 1) + Le(7, 2) + Le(1 | 0x8000, 2)
                                                 : Le(2, 1) + Le(1, 2) + Le(1 | 0x8000, 2);
    lbl.cities.bytes.replace((0x123 - 1) * 3, 5, cityRecord);
    lbl.regions.recSize = 5;
    lbl.regions.bytes = Le(1, 2) + Le(oberland, 3);
    lbl.AddPostalCode(0);
    lbl.AddPostalCode(code);
    lbl.AddHighway(lbl.AddLabel("A13"), 0);
    std::uint32_t exitText = lbl.AddLabel("VADUZ-NORD");
    lbl.pointProps.word = 0x1FF | 4u << 9;  // every field; phone numbers end in 4 digits
    lbl.AddNumberPrefix("", 3, 0, 1);
    lbl.AddNumberPrefix("555", 3, 3, 1);
    for (const char* s : {"-1", "-2", "-3", "-77", "-88"}) lbl.AddNumberSuffix(s, 3);
    const std::uint32_t house = lbl.AddLabel("12-3B");
    if (brokenExitText) exitText = lbl.AddRaw("VADUZ");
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
        {PropsCity_e::kMissingPoint, "OBERLAND 9490"},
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

// The nearest address shows its text as the street line under which the city, its region and
// the postal code of the road's side stand; a side without them shows the text alone.
TEST(MapMplProperties, AddressDialogHasTheCityAndPostalCodeOfTheSide)
{
    const struct {
        std::int32_t city, postalCode;
        const char* block;
    } cases[] = {
        {0x123, 2, "12 MAIN ST\nVADUZ, OBERLAND 9490"},
        {0x123, -1, "12 MAIN ST\nVADUZ, OBERLAND"},
        {-1, 2, "12 MAIN ST\n9490"},
        {-1, -1, "12 MAIN ST"},
    };
    PropsMap_t m('\0');
    ASSERT_TRUE(m.map.IsOpen());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        map::NrstFeature_t f = PropsCafe(m.map);
        f.kind = map::NrstFeature_t::kAddress;
        f.names = {"12 MAIN ST"};
        map::NearestAddress_t address;
        address.first = 1;
        address.number = 12;
        address.cityRef = c.city;
        address.postalCodeRef = c.postalCode;
        f.address = address;
        ASSERT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kAddress);
        auto dialog = map::MakePropertiesDialog(f);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->CreateModeless());
        QLabel* label = qobject_cast<QLabel*>(afx::GetDlgItem(*dialog, map::PoiPropertiesDialog_t::kAddress).GetWidget());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().toStdString(), c.block);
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

// A built map opened through the product library.
struct PropsBuiltMap_t {
    support::TempDir_t dir;
    mpl::Map_t map;
    PropsBuiltMap_t(const support::MapDesc_t& desc, std::uint32_t id)
    {
        const std::string path = dir.Path() + "/map.img";
        std::vector<support::ImageFile_t> files;
        for (const auto& file : support::BuildMap(desc).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
        support::WriteImage(path, files);
        map.Open(id, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
    }
};

// The feature of the map's only point.
map::NrstFeature_t PropsOnlyPoint(mpl::Map_t& map, const std::string& name)
{
    mpl::Criteria_t c;
    c.bits = 24;
    c.box = map.GetQueryArea();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(c)) points.push_back(p);
    map::NrstFeature_t f;
    EXPECT_EQ(points.size(), 1u);
    if (points.empty()) return f;
    f.kind = map::NrstFeature_t::kPoint;
    f.map = std::make_shared<map::MplNearestMap_t>(map);
    f.objectId = std::uint32_t(points[0].point.subdivision) << 16 | points[0].point.index;
    f.type = points[0].point.type;
    f.subtype = points[0].point.subtype;
    f.names = {name};
    return f;
}

void PropsSavePicture(pal::gui::Dialog_t& dialog, const std::string& name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        EXPECT_TRUE(dialog.Grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png")));
    }
}

// A plain text entity part: one-byte length field, the part word (bits 0-2 the kind), the text.
std::string PropsTextPart(std::uint16_t word, const std::string& text)
{
    const std::string body = support::Le(word, 2) + text;
    return support::Le(static_cast<std::uint32_t>(body.size() << 1 | 1), 1) + body;
}

// A marine map: a harbour notice (extended point 0x08, whose information is the offset of its
// text entity) and chart record 1 of the LBL chart table, whose notes are another entity.
struct PropsMarineMap_t {
    static constexpr std::uint32_t kNotice = 64;  // offset of the notice's entity
    std::unique_ptr<PropsBuiltMap_t> built;

    PropsMarineMap_t()
    {
        using support::Le;
        support::LblBuilder_t lbl;
        // Entity 0: the chart's notes; entity 64: the notice, right-aligned, centred (with a
        // line break and markup that must stay text), and a table in a fixed-pitch face.
        std::string table = Le(0, 1) + Le(1, 1) + PropsTextPart(0, "Soundings in metres\x03" "Caf\xE9 <b>pier</b>");
        EXPECT_LE(table.size(), kNotice) << "the notes run into the notice";
        table.resize(kNotice, '\0');
        table += Le(0, 1) + Le(3, 1) + PropsTextPart(1, "Harbour office") +
                 PropsTextPart(2, "<a href=\"http://x\">VHF 16</a>\x03" "call first") + PropsTextPart(4, "HW  LW\r\n");
        lbl.textEntities.bytes = table;
        const std::uint32_t name = lbl.AddLabel("BODENSEE WEST");
        const std::uint32_t issuer = lbl.AddLabel("HYDROGRAPHIC OFFICE");
        // Chart kind 1, scale code 1 (depths in metres); position 45 N 5.625 E in map units
        // (360 degrees = 2^24); scale 1:50000; dates 6/2019, 3/2020 and 14 9/2021; chart
        // type 5; the notes at entity 0.
        std::string r = Le(1 | 1 << 2, 1) + Le(name, 3) + Le(0, 3);
        for (int i = 0; i < 4; ++i) r += Le(0, 3);
        r += Le(2097152, 3) + Le(262144, 3);
        r += Le(50000, 4) + Le(issuer, 3) + Le(0, 3);
        r += Le(2019 | 6 << 12, 2) + Le(2020 | 3 << 12, 2) + Le(2021 | 9 << 12 | 14 << 16, 3);
        r += Le(5, 1) + Le(0, 2) + Le(0, 1);
        lbl.marine.recSize = 46;
        lbl.marine.bytes = r;

        support::MapDesc_t desc;
        support::MapSubdiv_t subdiv;
        desc.levels = {{0, 24}};
        subdiv.lat = 0x100000;
        subdiv.lon = 0x200000;
        support::MapExtPoint_t notice;
        notice.type = 0x08;
        notice.info = {static_cast<std::uint8_t>(kNotice)};
        subdiv.extPoints.push_back(notice);
        desc.subdivs = {subdiv};
        const std::string lblBytes = lbl.Build();
        desc.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        built = std::make_unique<PropsBuiltMap_t>(desc, 0x00440001);
    }
};

TEST(MapMplProperties, ParagraphDialogShowsTheMapsTextEntities)
{
    PropsMarineMap_t m;
    mpl::Map_t& map = m.built->map;
    ASSERT_TRUE(map.IsOpen());
    const map::NrstFeature_t f = PropsOnlyPoint(map, "Harbour <notice>");
    ASSERT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kParagraph);
    auto dialog = map::MakePropertiesDialog(f);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    auto* paragraph = dynamic_cast<map::ParagraphPropertiesDialog_t*>(dialog.get());
    ASSERT_TRUE(paragraph);
    QLabel* label = qobject_cast<QLabel*>(afx::GetDlgItem(*dialog, map::ParagraphPropertiesDialog_t::kLabel).GetWidget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().toStdString(), "Harbour <notice>");
    EXPECT_EQ(dialog->GetText(), "Notes") << "a feature's paragraph keeps the template's caption";
    QTextEdit* edit = paragraph->TextControl().Edit();
    ASSERT_TRUE(edit);
    QTextDocument* doc = edit->document();
    // Each entity ends in an empty line; the last one's line breaks are dropped.
    EXPECT_EQ(doc->toPlainText().toStdString(),
              "Harbour office\n\n<a href=\"http://x\">VHF 16</a>\ncall first\n\nHW  LW");
    const struct {
        int block;
        Qt::Alignment align;
        bool fixed;
    } blocks[] = {{0, Qt::AlignRight, false}, {2, Qt::AlignHCenter, false}, {3, Qt::AlignHCenter, false},
                  {5, Qt::AlignLeft, true}};
    for (const auto& b : blocks) {
        const QTextBlock block = doc->findBlockByNumber(b.block);
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, b.align) << b.block;
        const QStringList families = block.begin().fragment().charFormat().fontFamilies().toStringList();
        EXPECT_EQ(!families.isEmpty() && families.front().contains("Mono"), b.fixed) << b.block;
    }
    PropsSavePicture(*dialog, "Tarvik_4510_notice");
}

TEST(MapMplProperties, ChartDialogShowsTheChartRecordAndItsNotes)
{
    PropsMarineMap_t m;
    mpl::Map_t& map = m.built->map;
    ASSERT_TRUE(map.IsOpen());
    EXPECT_FALSE(map::ReadMarineChart(map, 2)) << "the table holds one chart";
    EXPECT_FALSE(map::MakeMarineChartDialog(map, 0));
    const auto chart = map::ReadMarineChart(map, 1);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->textEntity, 0u);
    const map::ChartDate_t third = map::ChartDateOf(chart->date3);
    EXPECT_EQ(third.year, 2021);
    EXPECT_EQ(third.month, 9);
    EXPECT_EQ(third.day, 14);
    EXPECT_EQ(map::ChartDateOf(chart->date1).day, 1);

    auto dialog = map::MakeMarineChartDialog(map, 1);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->CreateModeless());
    std::map<std::string, std::string> rows;
    for (int i = 0; i < dialog->List().GetItemCount(); ++i)
        rows[dialog->List().GetItemText(i, 0)] = dialog->List().GetItemText(i, 1);
    // No second name and no edition label: no empty rows for them.
    EXPECT_EQ(dialog->List().GetItemCount(), 11);
    EXPECT_EQ(dialog->List().GetItemText(0, 1), "BODENSEE WEST");
    EXPECT_EQ(rows["Scale"], "1:50000");
    EXPECT_EQ(rows["Issued by"], "HYDROGRAPHIC OFFICE");
    EXPECT_EQ(rows["Depth unit of the chart"], "Meters");
    EXPECT_EQ(rows["Chart kind"], map::ChartFlagText(1));
    EXPECT_EQ(rows["Chart type"], map::ChartTypeText(5));
    EXPECT_EQ(rows.count("Second name"), 0u);
    // 45 degrees north, 5 degrees 37.5 minutes east, in degrees and decimal minutes.
    const std::string& at = rows["Position"];
    EXPECT_EQ(at.substr(0, 3), "N45") << at;
    EXPECT_NE(at.find("00.000"), std::string::npos) << at;
    EXPECT_NE(at.find("E5"), std::string::npos) << at;
    EXPECT_NE(at.find("37.500"), std::string::npos) << at;
    ASSERT_TRUE(dialog->TextControl().Edit());
    // The map's code page 1252: byte 0xE9 is e acute.
    EXPECT_EQ(dialog->TextControl().Edit()->toPlainText().toStdString(), "Soundings in metres\nCaf\u00e9 <b>pier</b>");
    PropsSavePicture(*dialog, "Tarvik_4514_chart");
}

// A map with one light of the extended-point section: two sectors (colour 1 from 90 to 270
// degrees, range 12; colour 2 from 270 to 90, range 8) and a rhythm of two flashes (0.5 s on,
// 0.7 s off, then 0.6 s on, 0.8 s off), with the characteristic and letter given; its list's
// rows as "label=value".
std::vector<std::string> PropsLightRows(std::uint8_t characteristic, std::uint8_t letter)
{
    using support::Le;
    const auto boundary = [](unsigned bearing, unsigned colour, bool last, unsigned range) {
        return Le(bearing | (colour << 12) | (last ? 0x8000u : 0), 2) + Le(range, 1);
    };
    // Word: bit 11 sectors, bit 8 flashes, bits 0-5 the characteristic; the next byte's bits
    // 4-5 the letter.
    const std::string data = Le(0x0900u | characteristic, 2) + Le(std::uint32_t(letter) << 4, 1) +
                             boundary(900, 1, false, 12) + boundary(2700, 2, true, 8) + Le(0x82, 1) + "\x05\x06\x07\x08";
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
    PropsBuiltMap_t m(desc, 0x00430001);
    EXPECT_TRUE(m.map.IsOpen());
    if (!m.map.IsOpen()) return {};
    const map::NrstFeature_t f = PropsOnlyPoint(m.map, "Light");
    EXPECT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kMarineList);
    auto dialog = map::MakePropertiesDialog(f);
    auto* list = dynamic_cast<map::NameValuePropertiesDialog_t*>(dialog.get());
    EXPECT_TRUE(list && list->CreateModeless());
    if (!list) return {};
    std::vector<std::string> rows;
    for (int i = 0; i < list->List().GetItemCount(); ++i)
        rows.push_back(list->List().GetItemText(i, 0) + "=" + list->List().GetItemText(i, 1));
    PropsSavePicture(*list, "Tarvik_4515_light_" + std::to_string(characteristic) + "_" + std::to_string(letter));
    return rows;
}

// The list shows both sectors as the map stores them; the rhythm shows only for a light whose
// letter marks a flash pattern.
TEST(MapMplProperties, LightListHasItsSectorsAndFlashes)
{
    const std::vector<std::string> rows = PropsLightRows(0, 0);
    // Colour 1 is red and 2 green in the light colour table; ranges in nautical miles.
    const std::vector<std::string> sectors(rows.begin() + std::min<std::ptrdiff_t>(2, std::ptrdiff_t(rows.size())), rows.end());
    EXPECT_EQ(sectors, (std::vector<std::string>{"Sector=Red, 12 nm, 90.0\u00b0 to 270.0\u00b0",
                                                 "Sector=Green, 8 nm, 270.0\u00b0 to 90.0\u00b0"}));
}

TEST(MapMplProperties, LightListShowsTheFlashRhythm)
{
    const struct {
        std::uint8_t characteristic, letter;
        std::vector<std::string> head;  // the rows before the sectors
    } cases[] = {
        {2, 1, {"Name=Light", "Characteristic=Flashing", "Flash pattern=0.5 s on, 0.7 s off, 0.6 s on, 0.8 s off"}},
        {0, 3, {"Name=Light", "Characteristic=Unknown", "Flash pattern=0.5 s on, 0.7 s off, 0.6 s on, 0.8 s off"}},
        // Without the letter the rhythm is not shown, though the map stores one.
        {2, 0, {"Name=Light", "Characteristic=Flashing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.characteristic) + "/" + std::to_string(c.letter));
        const std::vector<std::string> rows = PropsLightRows(c.characteristic, c.letter);
        ASSERT_EQ(rows.size(), c.head.size() + 2);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + std::ptrdiff_t(c.head.size())), c.head);
        EXPECT_EQ(rows.back().substr(0, 7), "Sector=");
    }
}


// A sounding of 10 feet (extended point 0x03, subtype 1; its information byte holds the value
// and the unit code 0, feet) shows in the depth unit of the map display settings.
TEST(MapMplProperties, SoundingShowsInTheDepthUnitOfTheSettings)
{
    support::MapDesc_t desc;
    support::MapSubdiv_t subdiv;
    desc.levels = {{0, 24}};
    subdiv.lat = 0x100000;
    subdiv.lon = 0x200000;
    support::MapExtPoint_t sounding;
    sounding.type = 0x03;
    sounding.subtype = 1;
    sounding.info = {0x0A};
    subdiv.extPoints.push_back(sounding);
    desc.subdivs = {subdiv};
    PropsBuiltMap_t m(desc, 0x00450001);
    ASSERT_TRUE(m.map.IsOpen());
    const map::NrstFeature_t f = PropsOnlyPoint(m.map, "Sounding");
    const auto depthRow = [&f]() {
        auto dialog = map::MakePropertiesDialog(f, map::DisplayMarineUnits());
        auto* list = dynamic_cast<map::NameValuePropertiesDialog_t*>(dialog.get());
        if (!list || !list->CreateModeless()) return std::string("(no list)");
        for (int i = 0; i < list->List().GetItemCount(); ++i)
            if (list->List().GetItemText(i, 0) == "Depth") return list->List().GetItemText(i, 1);
        return std::string("(no depth row)");
    };
    EXPECT_EQ(depthRow().substr(0, 3), "3.0") << "metres without settings";

    support::TempDir_t dir;
    auto store = std::make_shared<pal::Registry_t>(dir / "user-registry.db");
    const win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    const win::RegKey_t key{root, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};
    map::Registry_t settings(key, map::DefaultUnits_t{});
    map::SetRegistry(&settings);
    const struct {
        mat::DepthUnits_t unit;
        const char* shown;  // 10 ft = 3.048 m = 1.667 fathoms
    } cases[] = {{mat::DepthUnits_t::Feet, "10.0"}, {mat::DepthUnits_t::Metres, "3.0"}, {mat::DepthUnits_t::Fathoms, "1.7"}};
    for (const auto& c : cases) {
        settings.depthUnits.Set(static_cast<std::int32_t>(c.unit));
        const std::string row = depthRow();
        EXPECT_EQ(row.substr(0, std::strlen(c.shown)), c.shown) << row;
    }
    map::SetRegistry(nullptr);
}


// A feature whose object its map cannot give (a stale record: no such point in the map) has no
// properties; nothing is thrown at the window that asks.
TEST(MapMplProperties, FeatureTheMapCannotGiveHasNoProperties)
{
    PropsMap_t m('\0');
    ASSERT_TRUE(m.map.IsOpen());
    // Message boxes are answered here, never shown.
    std::vector<std::string> boxes;
    const auto previous = pal::gui::SetMessageBoxHandler([&boxes](const pal::gui::MessageBoxRequest_t& r) {
        boxes.push_back(r.text);
        return pal::gui::kIdOk;
    });
    for (const std::uint32_t id : {(1u << 16) | 40u, (9u << 16) | 1u}) {
        map::NrstFeature_t f = PropsCafe(m.map);
        f.objectId = id;
        EXPECT_NO_THROW(EXPECT_FALSE(f.HasProperties(map::ReadObjectDetails(f)))) << std::hex << id;
        EXPECT_NO_THROW(EXPECT_FALSE(map::ShowProperties(f))) << std::hex << id;
    }
    EXPECT_TRUE(boxes.empty()) << "no properties, so no dialog and nothing to report";
    pal::gui::SetMessageBoxHandler(previous);
}


// An exit whose text the map cannot read: the user is told so instead of getting a dialog.
TEST(MapMplProperties, UnreadableMapIsReportedInsteadOfTheDialog)
{
    PropsMap_t m('\0', 0x21, PropsCity_e::kLabel, true);
    ASSERT_TRUE(m.map.IsOpen());
    const map::NrstFeature_t f = PropsCafe(m.map, 0x21);
    ASSERT_EQ(f.ChooseDialog(map::ReadObjectDetails(f)), map::NrstFeature_t::Dialog_e::kExit);
    EXPECT_THROW(map::MakePropertiesDialog(f), mpl::MdbException_t);
    std::vector<std::string> boxes;
    const auto previous = pal::gui::SetMessageBoxHandler([&boxes](const pal::gui::MessageBoxRequest_t& r) {
        boxes.push_back(r.text);
        return pal::gui::kIdOk;
    });
    EXPECT_NO_THROW(EXPECT_FALSE(map::ShowProperties(f)));
    pal::gui::SetMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cannot show the properties of this feature"), std::string::npos) << boxes[0];
}

} // namespace
