#ifndef GEO_HEADING_H
#define GEO_HEADING_H
// GEO_Heading.h - how a true bearing is shown: against true north, magnetic north (built-in model
// or the user's variation), grid north of the current grid, or as a compass point. The position
// settings own one object of each kind; views ask the current one for values and texts.

#include "geo/GEO_Datum.h"
#include "geo/GEO_Vector.h"

#include <cstdint>
#include <string>

namespace geo {

class Grid_t;

enum Headings_t : std::int32_t {
    kAutoMagHeading = 0,
    kGridHeading = 1,
    kTrueHeading = 2,
    kUserMagHeading = 3,
    kCardinalHeading = 4,
};

class HeadingIntf_t {
public:
    virtual ~HeadingIntf_t() = default;
    // Degrees in [0, 360) of the vector's bearing against this reference.
    virtual double GetHeading(const Vector_t& vector) const = 0;
    // Value text, a blank, the reference text.
    virtual std::string GetText(const Vector_t& vector, std::int32_t precision) const = 0;
    // English value text, a blank, the abbreviation.
    virtual std::string GetShortText(const Vector_t& vector, std::int32_t precision) const = 0;
    // The number (precision decimals, or six significant digits when negative) and its unit.
    virtual std::string GetValueText(const Vector_t& vector, std::int32_t precision) const = 0;
    virtual std::string GetValueTextEnglish(const Vector_t& vector, std::int32_t precision) const = 0;
    virtual std::string GetName() const = 0;
    virtual Headings_t GetId() const = 0;
    virtual std::string GetReference() const = 0;
    virtual std::string GetAbbreviation() const = 0;
};

// The shared text operations.
class Heading_t : public HeadingIntf_t {
public:
    std::string GetText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetShortText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetValueText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetValueTextEnglish(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetName() const override;
};

class TrueHeading_t : public Heading_t {
public:
    double GetHeading(const Vector_t& vector) const override;
    Headings_t GetId() const override { return kTrueHeading; }
    std::string GetReference() const override;
    std::string GetAbbreviation() const override { return "true"; }
};

// Magnetic, with the variation of the built-in model at the vector's start.
class AutoMagHeading_t : public Heading_t {
public:
    double GetHeading(const Vector_t& vector) const override;
    Headings_t GetId() const override { return kAutoMagHeading; }
    std::string GetReference() const override;
    std::string GetAbbreviation() const override { return "mag"; }
};

// Magnetic, with the variation the user gave (degrees, east positive).
class UserMagHeading_t : public Heading_t {
public:
    explicit UserMagHeading_t(double variation = 0.0) : variation_(variation) {}
    double GetHeading(const Vector_t& vector) const override;
    Headings_t GetId() const override { return kUserMagHeading; }
    std::string GetReference() const override;
    std::string GetAbbreviation() const override { return "mag"; }

    double GetVariation() const noexcept { return variation_; }
    void SetVariation(double variation) noexcept { variation_ = variation; }

private:
    double variation_;
};

// Grid north of the current grid in the current datum. The position settings hold their
// current datum and grid here and keep both up to date; the grid is not owned.
class GridHeading_t : public Heading_t {
public:
    GridHeading_t(const Datum_t& datum, const Grid_t* grid) : datum_(datum), grid_(grid) {}
    // Whatever the grid's convergence throws passes through.
    double GetHeading(const Vector_t& vector) const override;
    Headings_t GetId() const override { return kGridHeading; }
    std::string GetReference() const override;
    std::string GetAbbreviation() const override { return "grid"; }

    const Datum_t& GetDatum() const noexcept { return datum_; }
    void SetDatum(const Datum_t& datum) { datum_ = datum; }
    const Grid_t* GetGrid() const noexcept { return grid_; }
    void SetGrid(const Grid_t* grid) noexcept { grid_ = grid; }

private:
    Datum_t datum_;
    const Grid_t* grid_;
};

// One of the eight compass points; the texts are its abbreviation alone.
class CardinalHeading_t : public Heading_t {
public:
    double GetHeading(const Vector_t& vector) const override;
    std::string GetText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetShortText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetValueText(const Vector_t& vector, std::int32_t precision) const override;
    std::string GetValueTextEnglish(const Vector_t& vector, std::int32_t precision) const override;
    Headings_t GetId() const override { return kCardinalHeading; }
    std::string GetReference() const override { return {}; }
    std::string GetAbbreviation() const override { return {}; }
};

} // namespace geo

#endif
