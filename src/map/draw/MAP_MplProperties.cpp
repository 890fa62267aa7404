// MAP_MplProperties.cpp - property dialogs of product library features.

#include "map/draw/MAP_MplProperties.h"

#include "map/MAP_MarineText.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_FeatureProperties.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/objects/MDB_Marine.h"
#include "mapengine/objects/MDB_TextEntities.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mpl/MPL_SearchParameters.h"
#include "glo/GLO_String.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_ExitFacility.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_AppMetaData.h"

#include <cstring>

namespace map {

namespace {

// Gathers the contents of a found feature's property dialog from its map, then shows the dialog.
// ShowProperties calls MakePropertiesDialog, which reads the object's details, lets the feature
// choose a dialog from them, reads the object's record again and fills the dialog from the map's
// tables. The small Prop helpers turn an absent reference or a failed lookup by status code into
// an empty value, so a dialog can open with part of its data. Failures raised as
// mpl::MdbException_t mostly pass through to ShowProperties, which reports them in a message box.
constexpr std::uint32_t kPropExitTitleString = 6114;
constexpr std::uint32_t kPropUnreadableString = 6129;

// The cast gives null for a feature without a map as well as for one from another kind of map, so
// callers test a single pointer. The result points into f.map and must not be used after that map
// is gone.
mpl::Map_t* PropMapOf(const NrstFeature_t& f)
{
    auto* m = dynamic_cast<MplNearestMap_t*>(f.map.get());
    return m && m->Map().IsOpen() ? &m->Map() : nullptr;
}

// The record is handed out only at status 0, so a partly filled one never reaches a caller.
std::optional<MDB_ext_point_info_type> PropExtInfo(mpl::Map_t& map, const mpl::Point_t& p)
{
    MDB_ext_point_info_type info;
    if (MDB_get_ext_point_info(map.Record(), &info, &p.point, 0x804) != 0) return std::nullopt;
    return info;
}

// A fixed text field of the engine, bounded by its size.
std::string PropField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// A negative id means no label and gives empty text without asking the map. Id 0 is still looked
// up here, unlike in PropChartLabel.
std::string PropLabel(mpl::Map_t& map, std::int32_t id, std::uint32_t flags)
{
    return id < 0 ? std::string() : map.GetLabel(std::uint32_t(id), flags);
}

// The city (with its region) and postal code a point's extended information refers to, read
// from the map's city, region and postal-code tables; empty where a reference is absent or
// does not resolve.
struct PropPlaces_t {
    std::string city;
    std::string region;
    std::string postalCode;
};

// References of 0 or below are skipped. regionFlags shapes the region's text alone: the address
// and feature dialogs pass 0x10, the details list 0x800, while city and postal code use 0x800
// throughout.
PropPlaces_t PropPlacesOf(mpl::Map_t& map, std::int32_t city, std::int32_t postalCode, std::uint32_t regionFlags)
{
    PropPlaces_t places;
    if (city > 0) {
        MDB_lbl_place_type c;
        c.kind = 1;
        c.number = std::uint32_t(city);
        if (MDB_lbl_place_get(map.Record(), &c) == 0) {
            // The city's own label wins; the point reference is tried only when that label is
            // absent.
            if (c.label >= 0) {
                places.city = PropLabel(map, c.label, 0x800);
            } else if (c.ref != -1) {
                // A city given by a point: the point's label, or that of its properties record.
                MDB_point_type p;
                // The reference packs the subdivision in its upper 16 bits and the index in its
                // lower 16: 0x00120005 gives subdivision 0x12 and index 5. Going through unsigned
                // makes the shift fill with zeros even when the top bit is set.
                p.subdivision = static_cast<std::uint16_t>(static_cast<std::uint32_t>(c.ref) >> 16);
                p.index = static_cast<std::uint16_t>(c.ref & 0xFFFF);
                // Caught here so that the region and postal code are still read after a failed
                // city point. Exceptions from the label lookups outside this block go on to the
                // caller.
                try {
                    places.city = map.GetPointLabel(p, 0x800);
                } catch (const mpl::MdbException_t&) {
                    // A point the map cannot give: the city stays empty.
                }
            }
            // A parent with bit 14 set is a country, not a region.
            if (c.parent != 0 && (c.parent & 0x4000) == 0) {
                MDB_lbl_place_type r;
                r.kind = 2;
                r.number = c.parent;
                if (MDB_lbl_place_get(map.Record(), &r) == 0 && r.label >= 0)
                    places.region = PropLabel(map, r.label, regionFlags);
            }
        }
    }
    if (postalCode > 0) {
        // Preset to the value that stands for none, so a lookup that succeeds without giving a
        // label still leaves the postal code empty.
        std::uint32_t label = 0xFFFFFFFFu;
        if (MDB_get_postal_code(map.Record(), std::uint32_t(postalCode), &label) == 0 && label != 0xFFFFFFFFu)
            places.postalCode = PropLabel(map, std::int32_t(label), 0x800);
    }
    return places;
}

// A light's rhythm and sectors as the map stores them. A light has a handful of each; a list
// that does not end is damaged data and is cut off.
constexpr int kPropLightListLimit = 64;

// ws carries the walk's place from the first call to the next ones, so each walk needs its own.
// Any status other than MDB_OK ends the loop, be it the end of the list or a failed read, and the
// flashes read up to then are kept.
std::vector<LightFlash_t> PropLightFlashes(mpl::Map_t& map, const MDB_obj_info_type& info)
{
    std::vector<LightFlash_t> flashes;
    MDB_light_flash_sws_type ws;
    MDB_light_flash_type f;
    int status = MDB_light_flash_first(map.Record(), &info, &ws, &f);
    for (int n = 0; status == MDB_OK && n < kPropLightListLimit; ++n) {
        flashes.push_back({f.first, f.second});
        status = MDB_light_flash_next(map.Record(), &ws, &f);
    }
    return flashes;
}

// Walks like PropLightFlashes, with the same limit. The sectors keep their stored order and
// values.
std::vector<LightSector_t> PropLightSectors(mpl::Map_t& map, const MDB_obj_info_type& info)
{
    std::vector<LightSector_t> sectors;
    MDB_light_sctr_sws_type ws;
    MDB_light_sctr_type s;
    int status = MDB_light_sctr_first(map.Record(), &info, &ws, &s);
    for (int n = 0; status == MDB_OK && n < kPropLightListLimit; ++n) {
        sectors.push_back({s.start, s.end, s.colour, s.range});
        status = MDB_light_sctr_next(map.Record(), &ws, &s);
    }
    return sectors;
}

// code1 and code2 each fill several fields: a code1 of 5 makes characteristic, objectColour and
// category all 5. A field being set therefore does not show that the record's kind has that
// property; the kind has to be looked at first.
MarineAux_t PropMarineAux(const MDB_obj_info_type& i)
{
    MarineAux_t a;
    a.kind = i.kind;
    a.value = i.value;
    a.unitCode = i.unit;
    a.characteristic = i.code1;
    a.letter = i.code2;
    a.objectColour = i.code1;
    a.lightColour = i.code2;
    a.category = i.code1;
    a.valueKind = i.code2;
    a.flag = i.flag != 0;
    a.period = std::uint16_t(i.value3);
    return a;
}

// A chart label of 22 bits: 0 (the empty label at the start of the label data) and all bits
// set stand for none.
std::optional<std::string> PropChartLabel(mpl::Map_t& map, std::uint32_t id)
{
    // Testing with >= also turns away ids wider than 22 bits, such as 0xFFFFFFFF, before they
    // reach the map.
    if (id == 0 || id >= 0x3FFFFF) return std::nullopt;
    return map.GetLabel(id, 0x800);
}

// The year takes the upper 16 bits, the day bits 8 to 15 and the month the low byte: year 0x7D0,
// day 0x0F, month 6 gives 0x07D00F06. As the day lies above the month, packed values do not sort
// by date within a year.
std::uint32_t PropChartDate(const MDB_marine_date_type& d)
{
    return std::uint32_t(d.year) << 16 | std::uint32_t(d.day) << 8 | d.month;
}

} // namespace

std::vector<TextEntity_t> ReadTextEntities(mpl::Map_t& map, std::uint32_t entity)
{
    std::vector<TextEntity_t> entities;
    if (!map.IsOpen()) return entities;
    std::vector<MDB_text_entity_type> parts;
    // A damaged entity shows as far as it could be read.
    MDB_text_entities_read(map.Record(), entity, &parts);
    entities.reserve(parts.size());
    for (MDB_text_entity_type& p : parts) entities.push_back({std::move(p.text), p.kind});
    return entities;
}

std::optional<MarineChart_t> ReadMarineChart(mpl::Map_t& map, std::uint32_t number)
{
    if (!map.IsOpen()) return std::nullopt;
    MDB_marine_info_type r;
    r.number = number;
    // r goes in with its number set and comes back holding the record, so the number must be set
    // before the call.
    if (MDB_get_marine_info(map.Record(), &r) != 0) return std::nullopt;
    MarineChart_t c;
    c.chartDepthUnit = r.scale_kind;
    c.chartFlag = r.chart_kind;
    c.chartType = r.chart_type;
    c.name = PropChartLabel(map, r.label1);
    c.secondName = PropChartLabel(map, r.label2);
    c.latitude = r.coord[4];
    c.longitude = r.coord[5];
    c.scale = r.value;
    // An absent third label becomes empty text here, while the other three labels keep none apart
    // from an empty string.
    c.thirdLabel = PropChartLabel(map, r.label3).value_or(std::string());
    c.fourthLabel = PropChartLabel(map, r.label4);
    c.date1 = PropChartDate(r.date1);
    c.date2 = PropChartDate(r.date2);
    c.date3 = PropChartDate(r.date3);
    // The number is stored in two parts and cut to 24 bits: low 0x3456 with high 0x12 gives
    // 0x123456.
    c.textEntity = (std::uint32_t(r.text_entity_low) | std::uint32_t(r.text_entity_high) << 16) & 0xFFFFFF;
    return c;
}

// ReadMarineChart gives none for a closed map too, so null covers both cases. Text entities that
// cannot be read do not stop the dialog; it then has the rows alone.
std::unique_ptr<MarineChartPropertiesDialog_t> MakeMarineChartDialog(mpl::Map_t& map, std::uint32_t number,
                                                                     const MarineUnits_t& units, const geo::Grid_t* grid)
{
    const std::optional<MarineChart_t> chart = ReadMarineChart(map, number);
    if (!chart) return nullptr;
    return std::make_unique<MarineChartPropertiesDialog_t>(MarineChartPropertiesDialog_t::RowsOf(*chart, units.depth, grid),
                                                           ReadTextEntities(map, chart->textEntity));
}

// The maker is set by assigning through the returned reference and starts out empty, so it must be
// tested before it is called. As a function-local static it exists from the first call on,
// whatever the order in which other files initialise.
TideDialogMaker_t& TideDialogMaker()
{
    static TideDialogMaker_t maker;
    return maker;
}

NrstFeature_t::ObjectDetails_t ReadObjectDetails(const NrstFeature_t& f)
{
    NrstFeature_t::ObjectDetails_t d;
    mpl::Map_t* map = PropMapOf(f);
    if (!map) return d;
    // An object its map cannot give has no properties to show.
    try {
        switch (f.kind) {
        case NrstFeature_t::kPoint: {
            const mpl::Point_t p = map->GetPoint(f.objectId);
            d.auxKind = p.info.kind;
            // The auxiliary kind is kept when the point has no extended information.
            // hasExtendedInfo tells the caller whether pointClass and detailFlags were read or
            // merely hold their defaults.
            if (const auto x = PropExtInfo(*map, p)) {
                d.hasExtendedInfo = true;
                d.pointClass = x->kind;
                d.detailFlags = x->b_flags;
            }
            break;
        }
        case NrstFeature_t::kLine: d.auxKind = map->GetLine(f.objectId).info.kind; break;
        case NrstFeature_t::kArea: d.auxKind = map->GetArea(f.objectId).info.kind; break;
        default: break;
        }
    } catch (const mpl::MdbException_t&) {
        // A new record rather than d, so that nothing set before the exception gets out.
        return NrstFeature_t::ObjectDetails_t{};
    }
    return d;
}

std::unique_ptr<pal::gui::Dialog_t> MakePropertiesDialog(const NrstFeature_t& f, const MarineUnits_t& units,
                                                         const geo::Grid_t* grid)
{
    using D = NrstFeature_t::Dialog_e;
    // The object is read twice. A failure in this first read counts as no details, whereas one in
    // the reads below leaves the function as an exception.
    const NrstFeature_t::ObjectDetails_t details = ReadObjectDetails(f);
    const D choice = f.ChooseDialog(details);
    mpl::Map_t* map = PropMapOf(f);
    // A choice alone does not prove that an open product map is there, so both are tested before
    // map is dereferenced.
    if (choice == D::kNone || !map) return nullptr;
    const std::string name = f.names.empty() ? std::string() : f.names.front();

    MDB_obj_info_type info;
    // Set for point features only. The cases that read extended information dereference it, so
    // ChooseDialog must give those choices to points alone.
    std::optional<mpl::Point_t> point;
    if (f.kind == NrstFeature_t::kPoint) {
        point = map->GetPoint(f.objectId);
        info = point->info;
    } else if (f.kind == NrstFeature_t::kLine) {
        info = map->GetLine(f.objectId).info;
    } else if (f.kind == NrstFeature_t::kArea) {
        info = map->GetArea(f.objectId).info;
    }
    switch (choice) {
    case D::kFacility: return std::make_unique<FacilityPropertiesDialog_t>(name, info.number);
    case D::kParagraph: return std::make_unique<ParagraphPropertiesDialog_t>(name, ReadTextEntities(*map, info.number));
    case D::kMarineList: {
        const MarineAux_t a = PropMarineAux(info);
        NameValueRows_t rows;
        // The record's kind picks the row builder, and the light lists are read only where a
        // builder takes them: flashes and sectors for 7, flashes for 8.
        switch (info.kind) {
        case 2: case 3: rows = MarinePointRows(name, a, units); break;
        case 6: rows = MarineLineRows(name, a, units); break;
        case 7: rows = LightRows(name, a, PropLightFlashes(*map, info), PropLightSectors(*map, info), units); break;
        case 8: rows = LightedMarkRows(name, a, PropLightFlashes(*map, info)); break;
        default:
            // Takes every kind not listed above. The flag is true only for type 0x104 with subtype
            // 8 or 12.
            rows = Kind9Rows(name, a, f.type == 0x104 && (f.subtype == 8 || f.subtype == 12), units);
            break;
        }
        return std::make_unique<NameValuePropertiesDialog_t>(std::move(rows));
    }
    case D::kMarineChart: return MakeMarineChartDialog(*map, info.number, units, grid);
    case D::kTide: return TideDialogMaker() ? TideDialogMaker()(*map, f.objectId, name) : nullptr;
    // This choice needs f.address to be set, as it is dereferenced without a test.
    case D::kAddress: {
        // The address text is the street line; the city, its region and the postal code come
        // from the side of the road the address lies on.
        const PropPlaces_t places = PropPlacesOf(*map, f.address->cityRef, f.address->postalCodeRef, 0x10);
        // The place of the postal code in the address is a property of the map, read from bit
        // 0x2000 of its flags, and not of the single address.
        const bool postalFirst = (map->MapInfo().flags & 0x2000) != 0;
        return std::make_unique<PoiPropertiesDialog_t>(
            JoinAddress("", name, places.city, places.region, places.postalCode, "", postalFirst));
    }
    case D::kPoiFeature:
    case D::kPoiDetails:
    case D::kExit: {
        const auto x = PropExtInfo(*map, *point);
        // All three dialogs are built from the extended information, so without it there is none
        // to show.
        if (!x) return nullptr;
        const std::string street = PropField(x->text, sizeof x->text);
        const std::string phone = PropField(x->number, sizeof x->number);
        if (choice == D::kPoiFeature) {
            const PropPlaces_t places = PropPlacesOf(*map, x->city, x->postal_code, 0x10);
            const bool postalFirst = (map->MapInfo().flags & 0x2000) != 0;
            // Built on the first use and shared by later calls; the category names depend on type
            // and subtype, not on the map.
            static const mpl::MdbSearchParameters_t catalogue;
            std::string category, subCategory;
            catalogue.GetCategoryNames(f.type, f.subtype, category, subCategory);
            return std::make_unique<PoiFeaturePropertiesDialog_t>(
                JoinAddress(name, street, places.city, places.region, places.postalCode, phone, postalFirst), category,
                subCategory);
        }
        if (choice == D::kPoiDetails) {
            const PropPlaces_t places = PropPlacesOf(*map, x->city, x->postal_code, 0x800);
            PoiDetails_t p;
            p.name = name;
            p.street = street;
            p.city = places.city;
            p.region = places.region;
            p.postalCode = places.postalCode;
            p.phone = phone;
            p.detailFlags = x->b_flags;
            p.amenityMask = x->b_value;
            p.size1 = x->b_bytes[0];
            p.size2 = x->b_bytes[1];
            // Bits 0 and 1 of the flags tell whether the two extra labels exist. Each id is joined
            // from two fields: b_value1 0x3456 with b_byte1 0x12 gives label 0x123456.
            if (p.detailFlags & 1) p.extraLabel1 = PropLabel(*map, std::int32_t(x->b_value1 | (std::uint32_t(x->b_byte1) << 16)), 0x800);
            if (p.detailFlags & 2) p.extraLabel2 = PropLabel(*map, std::int32_t(x->b_value2 | (std::uint32_t(x->b_byte2) << 16)), 0x800);
            return std::make_unique<NameValuePropertiesDialog_t>(PoiDetailRows(p));
        }
        std::vector<ExitFacility_t> facilities;
        // A negative index means the exit has no facilities. If counting fails the list stays
        // empty and the dialog is still made.
        if (x->exit_facility >= 0) {
            std::uint16_t count = 0;
            if (mpl::CountExitFacilities(map->Record(), std::uint32_t(x->exit_facility), &count) == 0) {
                for (std::uint16_t k = 0; k < count; ++k) {
                    // The facilities lie one after another: a first index of 20 with a count of 3
                    // reads 20, 21 and 22. A failed read ends the list but keeps the entries
                    // before it.
                    mpl::ExitFacility_t r;
                    r.index = std::uint32_t(x->exit_facility) + k;
                    if (mpl::ReadExitFacility(map->Record(), &r) != 0) break;
                    facilities.push_back({PropLabel(*map, std::int32_t(r.label), 0x800), r.value, r.kind, r.flags});
                }
            }
        }
        // "<highway> exit <name>": the highway's label with a leading shield code as text.
        std::string highway;
        if (x->highway > 0) {
            MDB_highway_type h;
            h.number = std::uint32_t(x->highway);
            // The test for none must come before the mask: masked to 22 bits, 0xFFFFFFFF would
            // become 0x3FFFFF and be looked up like a real label.
            if (MDB_get_highway(map->Record(), &h) == 0 && h.label != 0xFFFFFFFFu)
                highway = PropLabel(*map, std::int32_t(h.label & 0x3FFFFF), 4);
        }
        // The point's name label as its extended information gives it.
        const std::string pointLabel = PropLabel(*map, x->name, 0x800);
        // A point without a name label gets an empty title. Without a highway the title is still
        // made, with empty text in the highway's place.
        const std::string title =
            x->name < 0 ? std::string()
                                   : glo::StringReplace(glo::LoadString(kPropExitTitleString), {highway, pointLabel}, __FILE__, __LINE__);
        return std::make_unique<ExitPropertiesDialog_t>(title, PropLabel(*map, x->exit_label, 0x800), x->exit_flag != 0,
                                                        std::move(facilities));
    }
    default: return nullptr;
    }
}

// The stored settings are cast straight to the unit enumerations, so their values must follow the
// numbering of those enumerations.
MarineUnits_t DisplayMarineUnits()
{
    MarineUnits_t units;
    if (const Registry_t* settings = GetRegistry()) {
        units.depth = static_cast<mat::DepthUnits_t>(settings->depthUnits.Get());
        units.elevation = static_cast<mat::ElevationUnits_t>(settings->elevationUnits.Get());
    }
    return units;
}

bool ShowProperties(const NrstFeature_t& feature, const MarineUnits_t& units, const geo::Grid_t* grid)
{
    // Declared outside the try block so that only the gathering is guarded; DoModal runs after it.
    // The result false does not tell a missing dialog from a failed map, but in the second case
    // the user has already had the message.
    std::unique_ptr<pal::gui::Dialog_t> dialog;
    try {
        dialog = MakePropertiesDialog(feature, units, grid);
    } catch (const mpl::MdbException_t& e) {
        // The map cannot be read: a clear message instead of the dialog.
        pal::gui::MessageBox(pal::gui::kNoWindow,
                             glo::StringReplace(glo::LoadString(kPropUnreadableString),
                                                {win::GetAppMetaData().GetProductName(), e.what()}, __FILE__, __LINE__),
                             win::GetAppMetaData().GetProductName(), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return false;
    }
    if (!dialog) return false;
    dialog->DoModal();
    return true;
}

} // namespace map
