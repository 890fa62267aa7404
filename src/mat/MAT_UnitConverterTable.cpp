#include "mat/MAT_UnitConverterTable.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_StringIds.h"
#include "mat/MAT_UnitConstants.h"

#include <limits>
#include <map>

namespace mat {

namespace {

constexpr double kAlwaysSmall = std::numeric_limits<double>::max();
constexpr double kAlwaysLarge = 0.0;
constexpr double kSquareMetresPerSquareFoot = 0.09290304;

template <class Key_t>
using Table_t = std::map<Key_t, const UnitEntry_t*>;

template <class Key_t>
const UnitEntry_t& Find(const Table_t<Key_t>& table, Key_t key, unsigned line)
{
    const auto it = table.find(key);
    glo::Assert(it != table.end(), __FILE__, line);
    return *it->second;
}

// One unit in both halves of the entry.
UnitEntry_t SingleUnit(std::uint32_t nameId, const char* abbreviation, const ConversionFunctor_t& functor,
                       double threshold, std::int32_t decimalsLimit)
{
    const std::string name = glo::LoadString(nameId);
    return UnitEntry_t(name, name, abbreviation, abbreviation, functor, threshold, decimalsLimit);
}

UnitEntry_t TwoUnits(std::uint32_t smallNameId, std::uint32_t largeNameId, const char* smallAbbreviation,
                     const char* largeAbbreviation, double smallFactor, double largeFactor, double threshold)
{
    // Every two-unit entry shows one decimal while the large value rounds below 100.
    return UnitEntry_t(glo::LoadString(smallNameId), glo::LoadString(largeNameId), smallAbbreviation,
                       largeAbbreviation, ConversionFunctor_t(smallFactor, largeFactor), threshold, 100);
}

ConversionFunctor_t Linear(double factor) { return ConversionFunctor_t(factor, factor); }

const Table_t<DistUnitsTypes_t>& DistanceTable()
{
    static const UnitEntry_t statute = TwoUnits(ids::kLabelFeet, ids::kLabelMiles, "ft", "mi", MetresPerFoot,
                                                MetresPerStatuteMile, MetresPerStatuteMile * 0.1);
    static const UnitEntry_t metric =
        TwoUnits(ids::kLabelMetres, ids::kLabelKilometres, "m", "km", 1.0, 1000.0, 1000.0);
    static const UnitEntry_t nautical = TwoUnits(ids::kLabelFeet, ids::kLabelNauticalMiles, "ft", "nm",
                                                 MetresPerFoot, MetresPerNauticalMile, MetresPerNauticalMile * 0.1);
    static const UnitEntry_t nauticalMetric = TwoUnits(ids::kLabelMetres, ids::kLabelNauticalMiles, "m", "nm", 1.0,
                                                       MetresPerNauticalMile, MetresPerNauticalMile * 0.1);
    static const Table_t<DistUnitsTypes_t> table = {
        {DistUnitsTypes_t::Statute, &statute},
        {DistUnitsTypes_t::Metric, &metric},
        {DistUnitsTypes_t::Nautical, &nautical},
        {DistUnitsTypes_t::NauticalMetric, &nauticalMetric},
    };
    return table;
}

const Table_t<DistUnitsTypes_t>& SpeedTable()
{
    static const UnitEntry_t mph =
        SingleUnit(ids::kLabelMph, "mph", Linear(MetresPerStatuteMile * (1.0 / 3600.0)), kAlwaysLarge, 2);
    static const UnitEntry_t kph = SingleUnit(ids::kLabelKph, "kph", Linear(1.0 / 3.6), kAlwaysLarge, 2);
    static const UnitEntry_t knots =
        SingleUnit(ids::kLabelKnots, "kt", Linear(MetresPerNauticalMile / 3600.0), kAlwaysLarge, 2);
    static const Table_t<DistUnitsTypes_t> table = {
        {DistUnitsTypes_t::Statute, &mph},
        {DistUnitsTypes_t::Metric, &kph},
        {DistUnitsTypes_t::Nautical, &knots},
        {DistUnitsTypes_t::NauticalMetric, &knots},
    };
    return table;
}

const Table_t<AreaUnits_t>& AreaTable()
{
    static const UnitEntry_t feetMiles =
        TwoUnits(ids::kLabelSquareFeet, ids::kLabelSquareMiles, "sq ft", "sq mi", kSquareMetresPerSquareFoot,
                 MetresPerStatuteMile * MetresPerStatuteMile, kSquareMetresPerSquareFoot * 1000000.0);
    static const UnitEntry_t metresKilometres = TwoUnits(ids::kLabelSquareMetres, ids::kLabelSquareKilometres,
                                                         "sq m", "sq km", 1.0, 1000000.0, 100000.0);
    static const UnitEntry_t acres =
        SingleUnit(ids::kLabelAcres, "ac", Linear(SquareMetresPerAcre), kAlwaysLarge, 100);
    static const UnitEntry_t hectares = SingleUnit(ids::kLabelHectares, "ha", Linear(10000.0), kAlwaysLarge, 100);
    static const Table_t<AreaUnits_t> table = {
        {AreaUnits_t::SquareFeetMiles, &feetMiles},
        {AreaUnits_t::SquareMetresKilometres, &metresKilometres},
        {AreaUnits_t::Acres, &acres},
        {AreaUnits_t::Hectares, &hectares},
    };
    return table;
}

const Table_t<DepthUnits_t>& DepthTable()
{
    static const UnitEntry_t feet = SingleUnit(ids::kLabelFeet, "ft", Linear(MetresPerFoot), kAlwaysLarge, 10);
    static const UnitEntry_t metres = SingleUnit(ids::kLabelMetres, "m", Linear(1.0), kAlwaysLarge, 100);
    static const UnitEntry_t fathoms =
        SingleUnit(ids::kLabelFathoms, "fa", Linear(MetresPerFathom), kAlwaysLarge, 10);
    static const Table_t<DepthUnits_t> table = {
        {DepthUnits_t::Feet, &feet},
        {DepthUnits_t::Metres, &metres},
        {DepthUnits_t::Fathoms, &fathoms},
    };
    return table;
}

const Table_t<ElevationUnits_t>& ElevationTable()
{
    static const UnitEntry_t feet = SingleUnit(ids::kLabelFeet, "ft", Linear(MetresPerFoot), kAlwaysSmall, 0);
    static const UnitEntry_t metres = SingleUnit(ids::kLabelMetres, "m", Linear(1.0), kAlwaysSmall, 0);
    static const Table_t<ElevationUnits_t> table = {
        {ElevationUnits_t::Feet, &feet},
        {ElevationUnits_t::Metres, &metres},
    };
    return table;
}

const Table_t<TemperatureUnits_t>& TemperatureTable()
{
    static const UnitEntry_t celsius = SingleUnit(ids::kLabelCelsius, "C",
                                                  TemperatureConversionFunctor_t(1.0, 1.0, 0.0), kAlwaysSmall, 0);
    static const UnitEntry_t fahrenheit = SingleUnit(
        ids::kLabelFahrenheit, "F", TemperatureConversionFunctor_t(5.0 / 9.0, 5.0 / 9.0, 32.0), kAlwaysSmall, 0);
    static const Table_t<TemperatureUnits_t> table = {
        {TemperatureUnits_t::Celsius, &celsius},
        {TemperatureUnits_t::Fahrenheit, &fahrenheit},
    };
    return table;
}

} // namespace

const UnitConverterTable_t& UnitConverterTable_t::Instance()
{
    static const UnitConverterTable_t instance;
    return instance;
}

const UnitEntry_t& UnitConverterTable_t::GetDistanceConverter(DistUnitsTypes_t units) const
{
    return Find(DistanceTable(), units, __LINE__);
}

const UnitEntry_t& UnitConverterTable_t::GetSpeedConverter(DistUnitsTypes_t units) const
{
    return Find(SpeedTable(), units, __LINE__);
}

const UnitEntry_t& UnitConverterTable_t::GetAreaConverter(AreaUnits_t units) const
{
    return Find(AreaTable(), units, __LINE__);
}

const UnitEntry_t& UnitConverterTable_t::GetDepthConverter(DepthUnits_t units) const
{
    return Find(DepthTable(), units, __LINE__);
}

const UnitEntry_t& UnitConverterTable_t::GetElevationConverter(ElevationUnits_t units) const
{
    return Find(ElevationTable(), units, __LINE__);
}

const UnitEntry_t& UnitConverterTable_t::GetTemperatureConverter(TemperatureUnits_t units) const
{
    return Find(TemperatureTable(), units, __LINE__);
}

} // namespace mat

