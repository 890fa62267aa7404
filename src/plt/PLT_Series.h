#ifndef PLT_SERIES_H
#define PLT_SERIES_H
// PLT_Series.h - the data side of the plots: the values a series holds (a value and a tag: the
// colour of the curve segment ending at a point, or a symbol's image index), series whose values
// are kept in display units with the unit entry that converts them back, the linear interpolation
// along a curve, and the projector between data and the pixels of the plot rectangle.

#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plt {

class DataTypeIntf_t {
public:
    virtual ~DataTypeIntf_t() = default;
    virtual double GetValue() const = 0;
};

class ConverterBaseType_t : public DataTypeIntf_t {
public:
    ConverterBaseType_t() = default;
    ConverterBaseType_t(double value_, std::int32_t tag_) : value(value_), tag(tag_) {}
    double GetValue() const override { return value; }

    double value = 0;
    std::int32_t tag = 0;
};

// A point of a curve: in a Y series the tag is the colour of the segment ending here; 0 in X.
class ConverterDataType_t : public ConverterBaseType_t {
public:
    using ConverterBaseType_t::ConverterBaseType_t;
};

// A symbol: in a Y series the tag is the image index; -1 in X.
class ConverterSymbolType_t : public ConverterBaseType_t {
public:
    using ConverterBaseType_t::ConverterBaseType_t;
};

// What the scales, the interpolation and the layers read of a series. Values are doubles.
class SeriesIntf_t {
public:
    virtual ~SeriesIntf_t() = default;
    virtual std::string UnitName() const = 0;
    virtual std::string Format(double value, bool allowExtraDigit) const = 0;
    virtual double ToBase(double value) const = 0;
    virtual std::int32_t Precision() const = 0;
    virtual std::string FormatWithUnit(double value, bool allowExtraDigit) const = 0;
    virtual double Min() const = 0;
    virtual double Max() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual double ValueAt(std::size_t index) const = 0;
    virtual std::int32_t TagAt(std::size_t index) const = 0;
    virtual std::size_t Size() const = 0;
};

template <class Element>
class Series_t : public SeriesIntf_t {
public:
    double ToBase(double value) const override { return value; }
    std::string FormatWithUnit(double value, bool allowExtraDigit) const override
    {
        return Format(value, allowExtraDigit) + UnitName();
    }
    double Min() const override
    {
        glo::Assert(min.IsSet(), "PLT_Series", 116);
        return min.Get();
    }
    double Max() const override
    {
        glo::Assert(max.IsSet(), "PLT_Series", 126);
        return max.Get();
    }
    bool IsEmpty() const override { return elements.empty(); }
    double ValueAt(std::size_t index) const override { return elements.at(index).value; }
    std::int32_t TagAt(std::size_t index) const override { return elements.at(index).tag; }
    std::size_t Size() const override { return elements.size(); }
    const Element& At(std::size_t index) const { return elements.at(index); }

    std::vector<Element> elements;
    glo::Optional_t<double> min;
    glo::Optional_t<double> max;
};

enum ConverterType_t : std::int32_t { kNoConverterType = 0, kSmallUnit = 1, kLargeUnit = 2 };

class ConverterIntf_t {
public:
    virtual ~ConverterIntf_t() = default;
    virtual const mat::UnitEntry_t& GetConverter() const = 0;
    virtual ConverterType_t GetConverterType() const = 0;
};

// Values in display units (the small or the large unit of the entry); ToBase converts back.
template <class Element>
class ConverterSeries_t : public Series_t<Element>, public ConverterIntf_t {
public:
    ConverterSeries_t() = default;
    // The large unit when the largest source value (base units) exceeds the entry's threshold.
    ConverterSeries_t(const std::vector<Element>& source, const mat::UnitEntry_t& converter)
        : ConverterSeries_t(source, converter, ChooseType(source, converter))
    {
    }
    ConverterSeries_t(const std::vector<Element>& source, const mat::UnitEntry_t& converter, ConverterType_t type)
        : converter_(&converter), type_(type)
    {
        this->elements.reserve(source.size());
        for (const Element& e : source) {
            Element c = e;
            c.value = type == kLargeUnit ? converter.BaseToLarge(e.value) : converter.BaseToSmall(e.value);
            this->elements.push_back(c);
            this->min = this->min.IsSet() ? std::min(this->min.Get(), c.value) : c.value;
            this->max = this->max.IsSet() ? std::max(this->max.Get(), c.value) : c.value;
        }
    }

    const mat::UnitEntry_t& GetConverter() const override
    {
        glo::Assert(converter_ != nullptr, "PLT_ConverterSeries", 184);
        return *converter_;
    }
    ConverterType_t GetConverterType() const override { return type_; }

    std::string UnitName() const override
    {
        Check(184);
        return type_ == kLargeUnit ? converter_->GetLargeName() : converter_->GetSmallName();
    }
    std::int32_t Precision() const override
    {
        Check(249);
        if (type_ != kLargeUnit) return 0;
        return converter_->NeedsDecimal(this->Max()) ? 1 : 0;
    }
    std::string Format(double value, bool allowExtraDigit) const override
    {
        Check(202);
        std::int32_t d = Precision();
        if (allowExtraDigit) {
            const std::string longer = FormatDigits(value, d + 1);
            if (!longer.empty() && longer.back() != '0') ++d;
        }
        return FormatDigits(value, d);
    }
    double ToBase(double value) const override
    {
        Check(0);
        return type_ == kLargeUnit ? converter_->LargeToBase(value) : converter_->SmallToBase(value);
    }
    std::string FormatWithUnit(double value, bool allowExtraDigit) const override
    {
        const double b = ToBase(value);
        mat::Digits_t digits;
        if (b > converter_->GetThreshold()) {
            std::int32_t d = Precision();
            if (allowExtraDigit && d == 1) {
                const std::string two = converter_->FormatLargeNumber(b, true, 2);
                if (!two.empty() && two.back() != '0') d = 2;
            }
            digits = d;
        }
        return converter_->FormatWithUnit(b, true, digits);
    }

private:
    static ConverterType_t ChooseType(const std::vector<Element>& source, const mat::UnitEntry_t& converter)
    {
        glo::Assert(!source.empty(), "PLT_ConverterSeries", __LINE__);
        double largest = source.front().value;
        for (const Element& e : source) largest = std::max(largest, e.value);
        return largest > converter.GetThreshold() ? kLargeUnit : kSmallUnit;
    }
    void Check(unsigned line) const
    {
        glo::Assert(converter_ != nullptr, "PLT_ConverterSeries", line);
        glo::Assert(type_ == kSmallUnit || type_ == kLargeUnit, "PLT_ConverterSeries", line + 1);
    }
    std::string FormatDigits(double value, std::int32_t digits) const
    {
        return type_ == kLargeUnit ? converter_->FormatValue(value, true, digits)
                                   : converter_->FormatValueExact(value, true, digits);
    }

    const mat::UnitEntry_t* converter_ = nullptr;
    ConverterType_t type_ = kNoConverterType;
};

using CurveSeries_t = ConverterSeries_t<ConverterDataType_t>;
using SymbolSeries_t = ConverterSeries_t<ConverterSymbolType_t>;

using DataPoint_t = std::pair<double, double>;

class InterpFunctorIntf_t {
public:
    virtual ~InterpFunctorIntf_t() = default;
    virtual DataPoint_t Interpolate(double x) const = 0;
};

// The curve's y at x + 0.000001 (the returned x is that key): the first y before the first x,
// the last beyond the last. The X values ascend and both series have one size, not empty.
class LinearInterpFunctor_t : public InterpFunctorIntf_t {
public:
    LinearInterpFunctor_t(const SeriesIntf_t& xs, const SeriesIntf_t& ys) : xs_(&xs), ys_(&ys) {}
    DataPoint_t Interpolate(double x) const override;

private:
    const SeriesIntf_t* xs_;
    const SeriesIntf_t* ys_;
};

// The same rule on plain vectors: distances and values of equal, non-zero length.
double InterpolateAt(const std::vector<double>& xs, const std::vector<double>& ys, double x);

class ScaleIntf_t;

class ProjectorIntf_t {
public:
    virtual ~ProjectorIntf_t() = default;
    virtual pal::gui::Point_t DataToPixel(const DataPoint_t& point) const = 0;
    virtual DataPoint_t PixelToData(std::int32_t x, std::int32_t y) const = 0;
    virtual DataPoint_t Interpolate(double x) const = 0;
    virtual DataPoint_t SnapToCurve(std::int32_t x, std::int32_t y) const = 0;
};

// Between data and the pixels of the plot rectangle (which the window owns and lays out).
class BasicProjector_t : public ProjectorIntf_t {
public:
    BasicProjector_t(const pal::gui::Rect_t& plot, const ScaleIntf_t& x, const ScaleIntf_t& y,
                     const InterpFunctorIntf_t& interpolation)
        : plot_(&plot), x_(&x), y_(&y), interpolation_(&interpolation)
    {
    }
    pal::gui::Point_t DataToPixel(const DataPoint_t& point) const override;
    DataPoint_t PixelToData(std::int32_t x, std::int32_t y) const override;
    DataPoint_t Interpolate(double x) const override { return interpolation_->Interpolate(x); }
    DataPoint_t SnapToCurve(std::int32_t x, std::int32_t y) const override;

private:
    const pal::gui::Rect_t* plot_;
    const ScaleIntf_t* x_;
    const ScaleIntf_t* y_;
    const InterpFunctorIntf_t* interpolation_;
};

} // namespace plt

#endif
