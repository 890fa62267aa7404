#ifndef GEO_SETTINGS_H
#define GEO_SETTINGS_H
// GEO_Settings.h - the position settings of the process: datum, grid and heading reference, and
// the parameters of the user datum, the user grid, the Loran TD grid and the user magnetic
// variation, kept in registry values under the application's settings key. Everything that shows
// or reads a position or a bearing goes through them.

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_Heading.h"
#include "geo/GEO_LoranTD.h"
#include "geo/GEO_LoranTDReg.h"
#include "geo/GEO_UserGrid.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <string>
#include <utility>

namespace geo {

// "User Grid": central meridian (degrees), scale, false easting and northing (metres).
class UserGridReg_t {
public:
    // Converts the older whole-metre "False Easting" and "False Northing" once.
    explicit UserGridReg_t(const win::RegKey_t& settingsKey);

    win::RegKey_t key;
    win::RegValue_t<double> lon0;
    win::RegValue_t<double> scale;
    win::RegValue_t<double> falseEasting;
    win::RegValue_t<double> falseNorthing;
};

// "User Datum": shifts (metres), "Geoid" (true: elevations are not shifted), ellipsoid.
class UserDatumReg_t {
public:
    explicit UserDatumReg_t(const win::RegKey_t& settingsKey);

    win::RegKey_t key;
    win::RegValue_t<double> deltaX;
    win::RegValue_t<double> deltaY;
    win::RegValue_t<double> deltaZ;
    win::RegValue_t<bool> geoid;
    win::RegValue_t<double> semiMajorAxis;
    win::RegValue_t<double> flatness;
};

// Built and changed on the user-interface thread; no lock.
class Settings_t {
public:
    explicit Settings_t(const win::RegKey_t& settingsKey);
    Settings_t(const Settings_t&) = delete;
    Settings_t& operator=(const Settings_t&) = delete;

    const HeadingIntf_t& GetHeading() const { return *currentHeading_; }
    const Grid_t& GetGrid() const { return *gridHeading_.GetGrid(); }
    const Datum_t& GetDatum() const { return gridHeading_.GetDatum(); }
    const UserGrid_t& GetUserGrid() const { return userGrid_; }
    const LoranTD_t& GetLoranTD() const { return loranTD_; }
    const Datum_t& GetUserDatum() const { return userDatum_; }
    double GetUserMagVar() const { return userMagHeading_.GetVariation(); }

    // Every setter writes its registry values at once. An id naming no grid, datum or heading
    // is an assertion failure.
    void SetGrid(int gridId);
    void SetDatum(Datums_t datumId);
    void SetUserGrid(const UserGrid_t& grid);
    void SetLoranTD(const LoranTD_t& loran);
    void SetUserDatum(const Datum_t& datum);
    // Folded into [-180, 180).
    void SetUserMagVar(double degrees);
    void SetHeadingType(Headings_t id);

    // True, automatic magnetic, user magnetic, grid, cardinal: the first with the id, or null.
    const HeadingIntf_t* FindHeading(Headings_t id) const;

private:
    void ConvertOlderText(const std::string& name, win::RegValue_t<Datums_t>& value);
    void ConvertOlderText(const std::string& name, win::RegValue_t<Grids_t>& value);
    void ConvertOlderText(const std::string& name, win::RegValue_t<Headings_t>& value);

    win::RegKey_t key_;
    UserGridReg_t userGridReg_;
    UserDatumReg_t userDatumReg_;
    LoranTDReg_t loranReg_;
    GridHeading_t gridHeading_;  // holds the current datum and grid
    win::RegValue_t<Datums_t> datumId_;
    win::RegValue_t<Grids_t> gridId_;
    UserGrid_t userGrid_;
    LoranTD_t loranTD_;
    Datum_t userDatum_;
    TrueHeading_t trueHeading_;
    AutoMagHeading_t autoMagHeading_;
    win::RegValue_t<double> userMagVar_;
    UserMagHeading_t userMagHeading_;
    CardinalHeading_t cardinalHeading_;
    win::RegValue_t<Headings_t> headingType_;
    const HeadingIntf_t* currentHeading_ = nullptr;
};

// The process's settings, built on first use under win::AppSettingsKey.
Settings_t& GetSettings();

// For 127 the WGS 84 record and false; for any other id the built-in record and true.
std::pair<Datum_t, bool> FindDatum(Datums_t id);

// Through the current grid and datum of the process's settings (or of the given ones); the
// parse's failures pass to the caller.
PositionText_t FormatPosition(const Position_t& position);
Position_t ParsePosition(const PositionText_t& text);
PositionText_t FormatPosition(const Settings_t& settings, const Position_t& position);
Position_t ParsePosition(const Settings_t& settings, const PositionText_t& text);
// The current heading's text at precision 0; empty when the heading cannot be had here.
std::string FormatHeading(const Vector_t& vector);
std::string FormatHeading(const Settings_t& settings, const Vector_t& vector);

} // namespace geo

#endif
