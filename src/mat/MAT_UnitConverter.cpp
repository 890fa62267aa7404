#include "mat/MAT_UnitConverter.h"

#include "mat/MAT_NumberText.h"

#include <cmath>
#include <utility>

namespace mat {

ConversionFunctor_t::ConversionFunctor_t(double smallFactor, double largeFactor)
    : smallFactor_(smallFactor), largeFactor_(largeFactor) {}

double ConversionFunctor_t::LargeToBase(double x) const { return x * largeFactor_; }
double ConversionFunctor_t::SmallToBase(double x) const { return x * smallFactor_; }
double ConversionFunctor_t::BaseToLarge(double x) const { return x / largeFactor_; }
double ConversionFunctor_t::BaseToSmall(double x) const { return x / smallFactor_; }

glo::AutoPtr_t<ConversionFunctor_t> ConversionFunctor_t::Clone() const
{
    return glo::AutoPtr_t<ConversionFunctor_t>(new ConversionFunctor_t(*this));
}

TemperatureConversionFunctor_t::TemperatureConversionFunctor_t(double smallFactor, double largeFactor,
                                                               double offset)
    : ConversionFunctor_t(smallFactor, largeFactor), offset_(offset) {}

double TemperatureConversionFunctor_t::LargeToBase(double x) const { return (x - offset_) * GetLargeFactor(); }
double TemperatureConversionFunctor_t::SmallToBase(double x) const { return LargeToBase(x); }
double TemperatureConversionFunctor_t::BaseToLarge(double x) const { return x / GetLargeFactor() + offset_; }
double TemperatureConversionFunctor_t::BaseToSmall(double x) const { return BaseToLarge(x); }

glo::AutoPtr_t<ConversionFunctor_t> TemperatureConversionFunctor_t::Clone() const
{
    return glo::AutoPtr_t<ConversionFunctor_t>(new TemperatureConversionFunctor_t(*this));
}

UnitEntry_t::UnitEntry_t(std::string smallName, std::string largeName, std::string smallAbbreviation,
                         std::string largeAbbreviation, const ConversionFunctor_t& functor, double threshold,
                         std::int32_t decimalsLimit)
    : smallName_(std::move(smallName)),
      largeName_(std::move(largeName)),
      smallAbbreviation_(std::move(smallAbbreviation)),
      largeAbbreviation_(std::move(largeAbbreviation)),
      functor_(functor.Clone()),
      threshold_(threshold),
      decimalsLimit_(decimalsLimit) {}

bool UnitEntry_t::NeedsDecimal(double value) const
{
    if (value == 0.0) return false;
    // Rounded in double: a huge or non-finite value must not go through an integer.
    return std::fabs(std::round(value)) < decimalsLimit_;
}

std::string UnitEntry_t::FormatValue(double value, bool fixed, const Digits_t& digits) const
{
    const std::int32_t n = digits.IsSet() ? digits.Get() : (NeedsDecimal(value) ? 1 : 0);
    return FormatNumberText(value, fixed, n);
}

std::string UnitEntry_t::FormatValueExact(double value, bool fixed, const Digits_t& digits) const
{
    return FormatNumberText(value, fixed, digits.IsSet() ? digits.Get() : 0);
}

std::string UnitEntry_t::FormatLargeNumber(double baseValue, bool fixed, const Digits_t& digits) const
{
    return FormatValue(BaseToLarge(baseValue), fixed, digits);
}

std::string UnitEntry_t::FormatNumber(double baseValue, bool fixed, const Digits_t& digits) const
{
    return FormatValueExact(BaseToSmall(baseValue), fixed, digits);
}

std::string UnitEntry_t::FormatWithUnit(double baseValue, bool fixed, const Digits_t& digits) const
{
    if (std::fabs(baseValue) >= threshold_) return FormatLargeNumber(baseValue, fixed, digits) + " " + largeName_;
    return FormatNumber(baseValue, fixed, digits) + " " + smallName_;
}

} // namespace mat
