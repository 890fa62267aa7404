/*
 * Turns the bearing of a vector into a heading against a chosen reference and into text. Heading_t
 * builds the texts from GetHeading, GetReference and GetAbbreviation, and the derived classes
 * supply the angle: true, magnetic, grid or rounded to a compass point. Corrections are taken at
 * the vector's start and subtracted from the true bearing.
 */
#include "geo/GEO_Heading.h"

#include "geo/GEO_CardinalDirections.h"
#include "geo/GEO_Grid.h"
#include "geo/GEO_HeadingNames.h"
#include "geo/GEO_MagVar.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace geo {

namespace {

constexpr std::uint32_t kDegreeUnit = 4000;

double Fold(double x)
{
    // fmod keeps the sign of x, so negative results need a full turn added: -10 gives 350, and 370
    // gives 10.
    const double r = std::fmod(x, 360.0);
    return r < 0 ? r + 360.0 : r;
}

std::string ValueText(double x, std::int32_t precision)
{
    // Values that would show as 360 show as 0.
    if (x >= 359.5 && x < 360.5) x = 0;
    static const std::string degrees = glo::LoadString(kDegreeUnit);
    // What the classic stream writes (%.*f, or %g without a precision), without making one.
    if (precision <= 60) {
        // Large enough for any double in fixed notation: up to 309 digits, a sign, a point and 60
        // decimals make 371 characters. Larger precisions go to the stream below.
        char text[400];
        const std::to_chars_result written = precision >= 0
                                                 ? std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, precision)
                                                 : std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6);
        // to_chars writes no terminating null, so the string is built from the range it reports.
        // On an error the stream takes over.
        if (written.ec == std::errc()) return std::string(text, written.ptr) + degrees;
    }
    std::ostringstream out;
    // A negative precision leaves the stream's default of six significant digits, so 123.456789
    // shows as 123.457.
    if (precision >= 0) out << std::fixed << std::setprecision(precision);
    out << x;
    return out.str() + degrees;
}

// Each string has its own static, so only the references in use are loaded, and the returned
// reference stays valid. An id other than 5101 and 5232 yields the text for true headings.
const std::string& ReferenceText(std::uint32_t id)
{
    // One static per reference string, loaded on first use.
    switch (id) {
    case 5101: {
        static const std::string magnetic = glo::LoadString(5101);
        return magnetic;
    }
    case 5232: {
        static const std::string grid = glo::LoadString(5232);
        return grid;
    }
    default: {
        static const std::string truth = glo::LoadString(5281);
        return truth;
    }
    }
}

} // namespace

std::string Heading_t::GetValueText(const Vector_t& vector, std::int32_t precision) const
{
    // GetHeading is the derived class's version, so one text routine serves the different
    // references.
    return ValueText(GetHeading(vector), precision);
}

std::string Heading_t::GetValueTextEnglish(const Vector_t& vector, std::int32_t precision) const
{
    // The unit converts unchanged into the US English code page: the same text.
    return ValueText(GetHeading(vector), precision);
}

std::string Heading_t::GetText(const Vector_t& vector, std::int32_t precision) const
{
    return GetValueText(vector, precision) + " " + GetReference();
}

std::string Heading_t::GetShortText(const Vector_t& vector, std::int32_t precision) const
{
    return GetValueTextEnglish(vector, precision) + " " + GetAbbreviation();
}

std::string Heading_t::GetName() const { return HeadingName(GetId()); }

double TrueHeading_t::GetHeading(const Vector_t& vector) const { return vector.GetBearing(); }
std::string TrueHeading_t::GetReference() const { return ReferenceText(5281); }

double AutoMagHeading_t::GetHeading(const Vector_t& vector) const
{
    // A bearing of 5 with a variation of 10 gives -5, which folds to 355.
    return Fold(vector.GetBearing() - MagneticVariation(vector.GetStart()));
}
std::string AutoMagHeading_t::GetReference() const { return ReferenceText(5101); }

// Uses the stored variation wherever the vector starts, unlike AutoMagHeading_t.
double UserMagHeading_t::GetHeading(const Vector_t& vector) const { return Fold(vector.GetBearing() - variation_); }
std::string UserMagHeading_t::GetReference() const { return ReferenceText(5101); }

double GridHeading_t::GetHeading(const Vector_t& vector) const
{
    // The grid must be set before a heading is asked for, as the next line dereferences it.
    glo::Assert(grid_ != nullptr, "GEO_GridHeading", 40);
    return Fold(vector.GetBearing() - grid_->GetConvergence(vector.GetStart(), datum_));
}
std::string GridHeading_t::GetReference() const { return ReferenceText(5232); }

double CardinalHeading_t::GetHeading(const Vector_t& vector) const
{
    // Each direction index stands for 45 degrees, so index 2 gives 90.
    return 45.0 * CardinalDirection_t(vector.GetBearing()).GetIndex();
}

std::string CardinalHeading_t::GetValueText(const Vector_t& vector, std::int32_t) const
{
    // The value is the abbreviation of the compass point, not a number, so precision has no
    // effect.
    return CardinalDirection_t(vector.GetBearing()).GetAbbreviation();
}

std::string CardinalHeading_t::GetValueTextEnglish(const Vector_t& vector, std::int32_t precision) const
{
    return GetValueText(vector, precision);
}

std::string CardinalHeading_t::GetText(const Vector_t& vector, std::int32_t precision) const
{
    // Leaves out the reference that Heading_t::GetText would append, so the compass point stands
    // alone; GetShortText does likewise.
    return GetValueText(vector, precision);
}

std::string CardinalHeading_t::GetShortText(const Vector_t& vector, std::int32_t precision) const
{
    return GetValueTextEnglish(vector, precision);
}

} // namespace geo
