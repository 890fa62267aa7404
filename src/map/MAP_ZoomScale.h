#ifndef MAP_ZOOMSCALE_H
#define MAP_ZOOMSCALE_H
// MAP_ZoomScale.h - the fixed zoom levels of each distance unit system (round ground distances
// per pixel), and the zoom state of one map window that steps through them.

#include "geo/GEO_Box.h"
#include "map/MAP_Projector.h"
#include "mat/MAT_UnitConverter.h"
#include "mat/MAT_UnitTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace map {

class UnitsZoomScaleIntf_t {
public:
    virtual ~UnitsZoomScaleIntf_t() = default;
    // The level whose map scale is closest to scale (the more detailed on a tie); scale becomes
    // that level's map scale.
    virtual unsigned FindNearest(double& scale) const = 0;
    virtual std::string FormatPixelDistance(unsigned level, unsigned pixels, const mat::UnitEntry_t& units) const = 0;
    // Semicircles per pixel: the scale a projector takes.
    virtual double GetMapScale(unsigned level) const = 0;
    virtual unsigned GetLevelCount() const = 0;
    // The distance of 100 pixels at the level.
    virtual std::string FormatLevelName(unsigned level, const mat::UnitEntry_t& units) const = 0;
    // Ground distance per pixel in the system's large unit.
    virtual double GetLevelValue(unsigned level) const = 0;
};

// Levels run from the most detailed (index 0) to the coarsest. A level beyond the table throws
// glo::OutOfRange_t.
class UnitsZoomScale_t : public UnitsZoomScaleIntf_t {
public:
    UnitsZoomScale_t(std::vector<double> levels, double metresPerLargeUnit, double threshold);

    unsigned FindNearest(double& scale) const override;
    std::string FormatPixelDistance(unsigned, unsigned, const mat::UnitEntry_t&) const override { return {}; }
    double GetMapScale(unsigned level) const override;
    unsigned GetLevelCount() const override { return static_cast<unsigned>(levels_.size()); }
    std::string FormatLevelName(unsigned, const mat::UnitEntry_t&) const override { return {}; }
    double GetLevelValue(unsigned level) const override;
    // In the large unit at or above the threshold (metres), else in the small unit.
    std::string FormatDistance(double metres, const mat::UnitEntry_t& units) const;
    double GetMetresPerLargeUnit() const noexcept { return metresPerLargeUnit_; }

private:
    std::vector<double> levels_;
    double divisor_;
    double threshold_;
    double metresPerLargeUnit_;
};

class DistanceZoomScale_t : public UnitsZoomScale_t {
public:
    using UnitsZoomScale_t::UnitsZoomScale_t;
    std::string FormatPixelDistance(unsigned level, unsigned pixels, const mat::UnitEntry_t& units) const override;
    std::string FormatLevelName(unsigned level, const mat::UnitEntry_t& units) const override;
};

// The table of a unit system, built once; an unknown system throws glo::OutOfRange_t.
const DistanceZoomScale_t& GetUnitsZoomScales(mat::DistUnitsTypes_t system);

// The zoom state of one map window: the current level and the window's projector. The
// publisher, when given, receives the projector's state after every change (map
// synchronisation); while suspended it is not called.
class Scale_t {
public:
    using Publisher_t = std::function<void(const ProjectorState_t&)>;

    Scale_t(std::unique_ptr<Projector_t> projector, unsigned level, mat::DistUnitsTypes_t system,
            Publisher_t publisher = {});
    Scale_t(const Scale_t&) = delete;
    Scale_t& operator=(const Scale_t&) = delete;
    virtual ~Scale_t() = default;

    virtual void SetScale(double scale);
    void Apply();
    void Notify();
    // Counted from the coarsest level.
    void SetZoomIndex(unsigned index);
    // Takes the table of another unit system and the level nearest the present scale.
    void LoadUnitsTable(mat::DistUnitsTypes_t system);
    // Fits the box into the window: the most detailed level at which it is strictly smaller than
    // the window both ways, else the coarsest.
    void ZoomToBox(const geo::Box_t& box);

    unsigned GetLevel() const noexcept { return level_; }
    Projector_t& GetProjector() const;
    // Puts another projector in place (it takes the old one's view first); the old one is returned.
    std::unique_ptr<Projector_t> ReplaceProjector(std::unique_ptr<Projector_t> projector);
    const DistanceZoomScale_t& GetTable() const noexcept { return table_; }
    // The length of a 100-pixel scale bar at the present level, in the units of the table's
    // system ("0.5 mi", "500 ft", "200 m").
    std::string GetBarText() const;

private:
    void ApplyLevel(unsigned level);

    unsigned level_;
    mat::DistUnitsTypes_t system_;
    std::unique_ptr<Projector_t> projector_;
    DistanceZoomScale_t table_;
    Publisher_t publisher_;
    bool publishing_ = true;
};

} // namespace map

#endif
