/*
 * Loads the chosen grid, datum and heading from the registry and keeps the live objects in step
 * with the stored values. Construction converts older values first, then resets ids that are out
 * of range, and only then looks up the objects they name. gridHeading_ holds the datum and grid in
 * use; the setters change it and write the id back. The user grid, Loran chain and user datum are
 * members with registry values of their own, so changing one also refreshes gridHeading_ if it is
 * the one selected. The free functions at the end format and parse with these choices.
 */
#include "geo/GEO_Settings.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_DatumNames.h"
#include "geo/GEO_HeadingNames.h"
#include "win/WIN_Exception.h"

#include <cmath>

namespace geo {

namespace {

const char* const kSource = "GEO_Settings";

// The value must have been built with a default. The line passed in is the caller's, so a failed
// assertion points to the setting concerned.
template <class T>
void ResetToDefault(win::RegValue_t<T>& value, unsigned line)
{
    glo::Assert(value.GetDefault().IsSet(), kSource, line);
    value.Set(value.GetDefault().Get());
}

// Both bounds are allowed values. Only the number is tested: an id within the range may still have
// no object behind it.
template <class T>
void ResetSettingOutside(win::RegValue_t<T>& value, std::int32_t first, std::int32_t last, unsigned line)
{
    const std::int32_t v = value.Get();
    if (v < first || v > last) ResetToDefault(value, line);
}

// The older whole-metre form of a user grid offset: a 4-byte signed integer.
void ConvertOlderMetres(const win::RegKey_t& key, const std::string& name, win::RegValue_t<double>& value)
{
    if (!key.HasValue(name)) return;
    try {
        std::uint8_t bytes[4];
        key.QueryValue(name, win::kRegBinary, bytes, 4);
        // Lowest byte first: 10 27 00 00 (hex) gives 10000. The top byte is made unsigned before
        // its shift, since 0x80 or more moved up 24 bits does not fit an int.
        const auto bits = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                     static_cast<std::uint32_t>(bytes[3]) << 24);
        // The step through int32 brings the sign back: FF FF FF FF becomes -1, not 4294967295.
        value.Set(static_cast<double>(static_cast<std::int32_t>(bits)));
        // Deleted only after the new value is set, so a registry error in the steps before leaves
        // the older value to be tried again.
        key.DeleteValue(name);
    } catch (const win::RegError_t&) {
        // Not the older form: left as it is.
    }
}

// The stored text of an older setting, or nothing when the value is absent or is not text.
// Either way the caller deletes it: an unreadable older value must not stop the settings.
bool ReadOlderText(const win::RegKey_t& key, const std::string& name, bool& isText, std::string& text)
{
    // The result says whether the value exists, isText whether it can be used; a value of another
    // type returns true with text untouched.
    const auto data = key.TryQueryValue(name);
    if (!data) return false;
    isText = data->type == win::kRegSz;
    // Stored text may carry its terminating null, which would spoil the name lookup. Without one,
    // find gives npos and the whole text is kept.
    if (isText) text = data->bytes.substr(0, data->bytes.find('\0'));
    return true;
}

} // namespace

UserGridReg_t::UserGridReg_t(const win::RegKey_t& settingsKey)
    : key(settingsKey, "User Grid", win::RegKey_t::KeyCreator_t()),
      lon0(key, "Lon0", 0.0),
      scale(key, "Scale", 1.0),
      falseEasting(key, "FalseEasting", 0.0),
      falseNorthing(key, "FalseNorthing", 0.0)
{
    // The older names have a space, the newer ones none. This runs after the newer values are
    // built and overwrites them, and before Settings_t makes its user grid from them.
    ConvertOlderMetres(key, "False Easting", falseEasting);
    ConvertOlderMetres(key, "False Northing", falseNorthing);
}

// The defaults describe WGS 84 itself: its ellipsoid and no shift.
UserDatumReg_t::UserDatumReg_t(const win::RegKey_t& settingsKey)
    : key(settingsKey, "User Datum", win::RegKey_t::KeyCreator_t()),
      deltaX(key, "DeltaX", 0.0),
      deltaY(key, "DeltaY", 0.0),
      deltaZ(key, "DeltaZ", 0.0),
      geoid(key, "Geoid", true),
      semiMajorAxis(key, "SemiMajorAxis", 6378137.0),
      flatness(key, "Flatness", kWgs84F)
{
}

std::pair<Datum_t, bool> FindDatum(Datums_t id)
{
    // The user datum is not in the built-in table. The WGS 84 record only fills the pair; false
    // tells the caller to use its own user datum.
    if (id == kUserDatum) return {Wgs84Datum(), false};
    const Datum_t* datum = FindBuiltInDatum(id);
    glo::Assert(datum != nullptr, "GEO_Settings.h", 345);
    return {*datum, true};
}

// Later members are built from earlier ones: gridHeading_ starts on WGS 84 and the degrees and
// minutes grid and supplies the defaults of datumId_ and gridId_, and the user objects take their
// values from the registry groups opened first.
Settings_t::Settings_t(const win::RegKey_t& settingsKey)
    : key_(settingsKey),
      userGridReg_(key_),
      userDatumReg_(key_),
      loranReg_(key_),
      gridHeading_(Wgs84Datum(), FindGrid(kLatLonDegMinsGrid).grid),
      datumId_(key_, "DatumId", gridHeading_.GetDatum().id),
      gridId_(key_, "GridId", static_cast<Grids_t>(gridHeading_.GetGrid()->GetId())),
      userGrid_(kUserGrid, userGridReg_.lon0.Get(), userGridReg_.scale.Get(), userGridReg_.falseEasting.Get(),
                userGridReg_.falseNorthing.Get()),
      loranTD_(loranReg_.chain.Get(), loranReg_.station1.Get(), loranReg_.station2.Get(), loranReg_.offset1.Get(),
               loranReg_.offset2.Get()),
      userDatum_{kUserDatum,
                 {userDatumReg_.semiMajorAxis.Get(), userDatumReg_.flatness.Get()},
                 userDatumReg_.deltaX.Get(),
                 userDatumReg_.deltaY.Get(),
                 userDatumReg_.deltaZ.Get(),
                 !userDatumReg_.geoid.Get()},
      userMagVar_(key_, "UserMagVar", 0.0),
      userMagHeading_(userMagVar_.Get()),
      headingType_(key_, "HeadingType", kTrueHeading)
{
    // Conversion goes first so that the converted ids also pass the range tests below.
    ConvertOlderText("Heading", headingType_);
    ConvertOlderText("Datum", datumId_);
    ConvertOlderText("Grid", gridId_);

    // Must precede the lookups, which assert on an id they cannot resolve.
    ResetSettingOutside(datumId_, kFirstDatum, kLastDatum, 108);
    ResetSettingOutside(gridId_, 0, kLastGrid, 115);
    ResetSettingOutside(headingType_, kAutoMagHeading, kCardinalHeading, 122);

    const auto datum = FindDatum(datumId_.Get());
    if (datum.second) {
        gridHeading_.SetDatum(datum.first);
    } else {
        glo::Assert(userDatum_.id == datumId_.Get(), kSource, 138);
        gridHeading_.SetDatum(userDatum_);
    }

    // FindGrid is asked first; the Loran and user grids carry this user's parameters, so they are
    // members and are matched by their own ids.
    const FoundGrid_t grid = FindGrid(gridId_.Get());
    if (grid.found)
        gridHeading_.SetGrid(grid.grid);
    else if (loranTD_.GetId() == gridId_.Get())
        gridHeading_.SetGrid(&loranTD_);
    else if (userGrid_.GetId() == gridId_.Get())
        gridHeading_.SetGrid(&userGrid_);
    else
        glo::Assert(false, kSource, 157);

    currentHeading_ = FindHeading(headingType_.Get());
    // An id can lie within the range and still match no heading member; the default is then stored
    // and looked up instead.
    if (!currentHeading_) {
        ResetToDefault(headingType_, 163);
        currentHeading_ = FindHeading(headingType_.Get());
        glo::Assert(currentHeading_ != nullptr, kSource, 166);
    }
}

// Each older text setting is converted once and then deleted; a name nobody knows, and a value
// that is not text at all, give the default.
void Settings_t::ConvertOlderText(const std::string& name, win::RegValue_t<Headings_t>& value)
{
    bool isText = false;
    std::string text;
    if (!ReadOlderText(key_, name, isText, text)) return;
    try {
        // Sends a value of the wrong type down the same path as an unknown name.
        if (!isText) throw HeadingNameNotFound_t(kSource, 64);
        value.Set(HeadingIdFromName(text));
    } catch (const HeadingNameNotFound_t&) {
        // Replaces whatever the newer value held, even a valid choice.
        ResetToDefault(value, 64);
    }
    key_.DeleteValue(name);
}

void Settings_t::ConvertOlderText(const std::string& name, win::RegValue_t<Datums_t>& value)
{
    bool isText = false;
    std::string text;
    if (!ReadOlderText(key_, name, isText, text)) return;
    try {
        if (!isText) throw DatumNameNotFound_t(kSource, 81);
        value.Set(DatumIdFromName(text));
    } catch (const DatumNameNotFound_t&) {
        ResetToDefault(value, 81);
    }
    key_.DeleteValue(name);
}

void Settings_t::ConvertOlderText(const std::string& name, win::RegValue_t<Grids_t>& value)
{
    bool isText = false;
    std::string text;
    if (!ReadOlderText(key_, name, isText, text)) return;
    try {
        if (!isText) throw GridNameNotFound_t(kSource, 98);
        // The cast does not check the id; the constructor's range test does that afterwards.
        value.Set(static_cast<Grids_t>(GridIdFromEnglishName(text)));
    } catch (const GridNameNotFound_t&) {
        ResetToDefault(value, 98);
    }
    key_.DeleteValue(name);
}

void Settings_t::SetGrid(int gridId)
{
    if (gridId == loranTD_.GetId()) {
        gridHeading_.SetGrid(&loranTD_);
    } else if (gridId == userGrid_.GetId()) {
        gridHeading_.SetGrid(&userGrid_);
    } else {
        const FoundGrid_t grid = FindGrid(gridId);
        glo::Assert(grid.found, "GEO_Settings.h", 123);
        gridHeading_.SetGrid(grid.grid);
    }
    gridId_.Set(static_cast<Grids_t>(gridHeading_.GetGrid()->GetId()));
}

void Settings_t::SetDatum(Datums_t datumId)
{
    // Tested first, because FindDatum answers false for the user datum and the assertion below
    // would fail.
    if (datumId == userDatum_.id) {
        gridHeading_.SetDatum(userDatum_);
    } else {
        const auto datum = FindDatum(datumId);
        glo::Assert(datum.second, "GEO_Settings.h", 200);
        gridHeading_.SetDatum(datum.first);
    }
    datumId_.Set(gridHeading_.GetDatum().id);
}

void Settings_t::SetUserGrid(const UserGrid_t& grid)
{
    userGrid_ = grid;
    // The grid holds its central meridian in radians, while Lon0 is stored in degrees, the unit
    // the constructor hands to the grid.
    userGridReg_.lon0.Set(grid.GetCentralMeridian() * kRadiansToDegrees);
    userGridReg_.scale.Set(grid.GetScale());
    userGridReg_.falseEasting.Set(grid.GetFalseEasting());
    userGridReg_.falseNorthing.Set(grid.GetFalseNorthing());
    // Changing the user grid does not select it: gridHeading_ is refreshed only if it already uses
    // this grid.
    if (gridHeading_.GetGrid()->GetId() == userGrid_.GetId()) gridHeading_.SetGrid(&userGrid_);
}

void Settings_t::SetLoranTD(const LoranTD_t& loran)
{
    loranTD_ = loran;
    loranReg_.chain.Set(loran.GetChain());
    loranReg_.station1.Set(loran.GetStation1());
    loranReg_.station2.Set(loran.GetStation2());
    loranReg_.offset1.Set(loran.GetOffset1());
    loranReg_.offset2.Set(loran.GetOffset2());
    if (gridHeading_.GetGrid()->GetId() == loranTD_.GetId()) gridHeading_.SetGrid(&loranTD_);
}

void Settings_t::SetUserDatum(const Datum_t& datum)
{
    userDatum_ = datum;
    // The member is the user datum whatever record it was given.
    userDatum_.id = kUserDatum;
    userDatumReg_.deltaX.Set(datum.dx);
    userDatumReg_.deltaY.Set(datum.dy);
    userDatumReg_.deltaZ.Set(datum.dz);
    // Stored with the opposite sense; the constructor inverts it again when it builds userDatum_.
    userDatumReg_.geoid.Set(!datum.shiftsElevation);
    userDatumReg_.semiMajorAxis.Set(datum.ellipsoid.a);
    userDatumReg_.flatness.Set(datum.ellipsoid.f);
    if (gridHeading_.GetDatum().id == kUserDatum) gridHeading_.SetDatum(userDatum_);
}

void Settings_t::SetUserMagVar(double degrees)
{
    // Folds into -180 to below 180: 200 gives floor(380 / 360) = 1 and so -160. The heading and
    // the registry get the same folded value.
    const double folded = degrees - 360.0 * std::floor((degrees + 180.0) * kOneOver360);
    userMagHeading_.SetVariation(folded);
    userMagVar_.Set(folded);
}

void Settings_t::SetHeadingType(Headings_t id)
{
    glo::Assert(currentHeading_ != nullptr, kSource, 178);
    // Choosing the current heading again writes nothing to the registry.
    if (currentHeading_->GetId() == id) return;
    const HeadingIntf_t* heading = FindHeading(id);
    glo::Assert(heading != nullptr, kSource, 185);
    currentHeading_ = heading;
    headingType_.Set(heading->GetId());
}

// Returns a pointer into this object, valid only as long as the settings live, or null for an
// unknown id, which the callers must handle.
const HeadingIntf_t* Settings_t::FindHeading(Headings_t id) const
{
    const HeadingIntf_t* const members[] = {&trueHeading_, &autoMagHeading_, &userMagHeading_, &gridHeading_,
                                            &cardinalHeading_};
    for (const HeadingIntf_t* heading : members)
        if (heading->GetId() == id) return heading;
    return nullptr;
}

Settings_t& GetSettings()
{
    // Built on the first call, which is when the registry is read and older values are converted.
    // If construction throws, the next call tries again.
    static Settings_t settings(win::AppSettingsKey());
    return settings;
}

PositionText_t FormatPosition(const Settings_t& settings, const Position_t& position)
{
    return settings.GetGrid().Format(position, settings.GetDatum());
}

Position_t ParsePosition(const Settings_t& settings, const PositionText_t& text)
{
    return settings.GetGrid().Parse(text, settings.GetDatum());
}

std::string FormatHeading(const Settings_t& settings, const Vector_t& vector)
{
    try {
        return settings.GetHeading().GetText(vector, 0);
    } catch (const glo::OutOfRange_t&) {
        // A heading out of range shows as empty text; other exceptions pass through, as they all
        // do from the position functions above.
        return {};
    }
}

PositionText_t FormatPosition(const Position_t& position) { return FormatPosition(GetSettings(), position); }
Position_t ParsePosition(const PositionText_t& text) { return ParsePosition(GetSettings(), text); }
std::string FormatHeading(const Vector_t& vector) { return FormatHeading(GetSettings(), vector); }

} // namespace geo
