#ifndef MAT_UNITCONVERTER_H
#define MAT_UNITCONVERTER_H
// MAT_UnitConverter.h - a unit entry: the small and large unit of one unit choice, their linear
// conversion to the base unit (metres, square metres, metres per second, degrees Celsius), and
// the number text with the unit name that users see.

#include "glo/GLO_AutoPtr.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Optional.h"

#include <cstdint>
#include <string>

namespace mat {

// Factors are base units per unit: a value in the unit times its factor is the base value.
class ConversionFunctor_t {
public:
    ConversionFunctor_t(double smallFactor, double largeFactor);
    virtual ~ConversionFunctor_t() = default;

    virtual double LargeToBase(double x) const;
    virtual double SmallToBase(double x) const;
    virtual double BaseToLarge(double x) const;
    virtual double BaseToSmall(double x) const;
    // A heap copy of the same dynamic type.
    virtual glo::AutoPtr_t<ConversionFunctor_t> Clone() const;

    double GetSmallFactor() const noexcept { return smallFactor_; }
    double GetLargeFactor() const noexcept { return largeFactor_; }

protected:
    ConversionFunctor_t(const ConversionFunctor_t&) = default;
    ConversionFunctor_t& operator=(const ConversionFunctor_t&) = default;

private:
    double smallFactor_;
    double largeFactor_;
};

// base = (x - offset) x factor. Both units are the same; only the large factor is used.
class TemperatureConversionFunctor_t : public ConversionFunctor_t {
public:
    TemperatureConversionFunctor_t(double smallFactor, double largeFactor, double offset);

    double LargeToBase(double x) const override;
    double SmallToBase(double x) const override;
    double BaseToLarge(double x) const override;
    double BaseToSmall(double x) const override;
    glo::AutoPtr_t<ConversionFunctor_t> Clone() const override;

    double GetOffset() const noexcept { return offset_; }

private:
    double offset_;
};

// The optional digit count of the Format functions: absent means the entry's default.
using Digits_t = glo::Optional_t<std::int32_t>;

// A value whose magnitude reaches the threshold (base units) is shown in the large unit, else in
// the small one. A quantity with one unit repeats it in both halves, with the threshold 0 (always
// large) or the largest double (always small).
class UnitEntry_t : private glo::NonCopyable_t {
public:
    // Names are the (translated) texts shown after numbers; abbreviations are fixed.
    UnitEntry_t(std::string smallName, std::string largeName, std::string smallAbbreviation,
                std::string largeAbbreviation, const ConversionFunctor_t& functor, double threshold,
                std::int32_t decimalsLimit);

    const std::string& GetSmallName() const noexcept { return smallName_; }
    const std::string& GetLargeName() const noexcept { return largeName_; }
    const std::string& GetSmallAbbreviation() const noexcept { return smallAbbreviation_; }
    const std::string& GetLargeAbbreviation() const noexcept { return largeAbbreviation_; }
    const ConversionFunctor_t& GetFunctor() const { return *functor_; }
    double GetThreshold() const noexcept { return threshold_; }
    std::int32_t GetDecimalsLimit() const noexcept { return decimalsLimit_; }

    double LargeToBase(double x) const { return functor_->LargeToBase(x); }
    double SmallToBase(double x) const { return functor_->SmallToBase(x); }
    double BaseToLarge(double x) const { return functor_->BaseToLarge(x); }
    double BaseToSmall(double x) const { return functor_->BaseToSmall(x); }

    // Whether a value in the shown unit gets one decimal by default: never for exactly 0, else
    // while it rounds (half away from zero) to a magnitude below the decimals limit.
    bool NeedsDecimal(double value) const;

    // Number texts of a value in the shown unit; see mat::FormatNumberText for the fixed flag.
    // The default digit count is 1 when NeedsDecimal holds, else 0 ...
    std::string FormatValue(double value, bool fixed, const Digits_t& digits = {}) const;
    // ... and always 0 here.
    std::string FormatValueExact(double value, bool fixed, const Digits_t& digits = {}) const;

    // Number texts of a base value: in the large unit by FormatValue, in the small unit by
    // FormatValueExact.
    std::string FormatLargeNumber(double baseValue, bool fixed, const Digits_t& digits = {}) const;
    std::string FormatNumber(double baseValue, bool fixed, const Digits_t& digits = {}) const;

    // The number, a blank and the unit name, in the unit the threshold selects.
    std::string FormatWithUnit(double baseValue, bool fixed, const Digits_t& digits = {}) const;

private:
    std::string smallName_;
    std::string largeName_;
    std::string smallAbbreviation_;
    std::string largeAbbreviation_;
    glo::AutoPtr_t<ConversionFunctor_t> functor_;
    double threshold_;
    std::int32_t decimalsLimit_;
};

} // namespace mat

#endif
