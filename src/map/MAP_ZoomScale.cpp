// MAP_ZoomScale.cpp - the four zoom tables and the zoom state of a map window.

#include "map/MAP_ZoomScale.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"

#include <cmath>
#include <map>

namespace map {

namespace {

// Builds one table of zoom levels per distance unit system and drives a window's projector through
// the levels. A level holds a ground distance per pixel in the system's large unit, which the
// table converts to the semicircles per pixel a projector takes. Scale_t keeps a level, its own
// copy of a table and the projector. Its scale changes go through the table, so the projector
// lands on a level's exact scale, and Notify then passes the new state to the publisher.
constexpr double kZoomEarthMetres = 40075016.68557844;
constexpr double kZoomTwoToMinus32 = 1.0 / 4294967296.0;

std::vector<double> ZoomCommonRun(bool metric)
{
    std::vector<double> v{0.005, 0.007, 0.01, 0.015, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2,
                          0.3,   0.5,   0.7,  1,     1.5,  2,    3,    5,    7,    10,  15};
    if (metric) v.insert(v.end(), {20, 30});
    return v;
}

std::vector<double> ZoomTable(std::vector<double> fine, double perLargeUnit, bool metric)
{
    // The fine steps arrive in the small unit and must be scaled before the large-unit values are
    // appended: 8 ft / 5280 is about 0.0015 mi, just below the 0.002 that follows. The finished
    // list has to ascend, since index 0 is the most detailed level.
    for (double& f : fine) f /= perLargeUnit;
    if (metric) fine.insert(fine.end(), {0.001, 0.0015, 0.002, 0.003});
    else fine.insert(fine.end(), {0.002, 0.003});
    const std::vector<double> run = ZoomCommonRun(metric);
    fine.insert(fine.end(), run.begin(), run.end());
    return fine;
}

std::map<mat::DistUnitsTypes_t, DistanceZoomScale_t> BuildZoomScaleTables()
{
    using mat::DistUnitsTypes_t;
    std::map<DistUnitsTypes_t, DistanceZoomScale_t> t;
    // The last two arguments are metres per large unit and the length in metres from which text
    // uses that unit. The fine steps here are already in kilometres, hence the divisor 1.
    t.emplace(DistUnitsTypes_t::Metric,
              DistanceZoomScale_t(ZoomTable({0.0002, 0.0003, 0.0005, 0.0007}, 1, true), 1000, 1000));
    t.emplace(DistUnitsTypes_t::Nautical,
              DistanceZoomScale_t(ZoomTable({0.8, 1.2, 2, 3, 5, 8}, 6076.1154855643035, false), 1852, 304.8));
    t.emplace(DistUnitsTypes_t::NauticalMetric,
              DistanceZoomScale_t(ZoomTable({0.2, 0.3, 0.5, 0.7, 1, 1.5, 2}, 1852, false), 1852, 370.4));
    // With the threshold at 304.8 m (1000 ft), 100 pixels at the 8 ft level are 243.84 m and shown
    // in feet; at 0.002 mi they are about 322 m and shown in miles.
    t.emplace(DistUnitsTypes_t::Statute,
              DistanceZoomScale_t(ZoomTable({0.8, 1.2, 2, 3, 5, 8}, 5280, false), 1609.344, 304.8));
    return t;
}

} // namespace

UnitsZoomScale_t::UnitsZoomScale_t(std::vector<double> levels, double metresPerLargeUnit, double threshold)
    : levels_(std::move(levels)), divisor_(kZoomEarthMetres / metresPerLargeUnit * kZoomTwoToMinus32),
      threshold_(threshold), metresPerLargeUnit_(metresPerLargeUnit)
{
}

unsigned UnitsZoomScale_t::FindNearest(double& scale) const
{
    unsigned best = 0;
    double bestDiff = INFINITY;
    for (unsigned i = 0; i < levels_.size(); ++i) {
        const double diff = std::fabs(GetMapScale(i) - scale);
        // The strict comparison keeps the earlier, more detailed level on a tie. A NaN scale never
        // compares less, so it ends at level 0.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    if (!levels_.empty()) scale = GetMapScale(best);
    return best;
}

double UnitsZoomScale_t::GetLevelValue(unsigned level) const
{
    if (level >= levels_.size()) throw glo::OutOfRange_t("MAP_UnitsZoomScale", __LINE__, "zoom level");
    return levels_[level];
}

double UnitsZoomScale_t::GetMapScale(unsigned level) const
{
    // The divisor is large units per semicircle. For metric it is about 9.33e-6 km, so the 0.005
    // km level gives about 536 semicircles per pixel.
    return GetLevelValue(level) / divisor_;
}

std::string UnitsZoomScale_t::FormatDistance(double metres, const mat::UnitEntry_t& units) const
{
    // The magnitude decides, so a negative distance gets the same unit as its positive
    // counterpart.
    if (std::fabs(metres) >= threshold_) return units.FormatLargeNumber(metres, false) + " " + units.GetLargeName();
    return units.FormatNumber(metres, false) + " " + units.GetSmallName();
}

std::string DistanceZoomScale_t::FormatPixelDistance(unsigned level, unsigned pixels,
                                                     const mat::UnitEntry_t& units) const
{
    // For example, 0.002 km per pixel * 1000 * 100 pixels is 200 m.
    return FormatDistance(GetLevelValue(level) * GetMetresPerLargeUnit() * pixels, units);
}

std::string DistanceZoomScale_t::FormatLevelName(unsigned level, const mat::UnitEntry_t& units) const
{
    return FormatDistance(GetLevelValue(level) * GetMetresPerLargeUnit() * 100, units);
}

const DistanceZoomScale_t& GetUnitsZoomScales(mat::DistUnitsTypes_t system)
{
    // Built at the first call and kept until the program ends, so returned references stay valid.
    static const std::map<mat::DistUnitsTypes_t, DistanceZoomScale_t> tables = BuildZoomScaleTables();
    const auto it = tables.find(system);
    if (it == tables.end()) throw glo::OutOfRange_t("MAP_UnitsZoomScaleTable", 55, "distance unit system");
    return it->second;
}

// --- zoom state

Scale_t::Scale_t(std::unique_ptr<Projector_t> projector, unsigned level, mat::DistUnitsTypes_t system,
                 Publisher_t publisher)
    : level_(level), system_(system), projector_(std::move(projector)), table_(GetUnitsZoomScales(system)),
      publisher_(std::move(publisher))
{
    // A level beyond the table throws here, before anything is published.
    GetProjector().SetScale(table_.GetMapScale(level_));
    Notify();
}

Projector_t& Scale_t::GetProjector() const
{
    glo::Assert(projector_ != nullptr, "GLO_AutoPtr", 133);
    return *projector_;
}

std::unique_ptr<Projector_t> Scale_t::ReplaceProjector(std::unique_ptr<Projector_t> projector)
{
    glo::Assert(projector != nullptr, "GLO_AutoPtr", 133);
    // After the swap the parameter holds the old projector, which goes back to the caller. Level
    // and scale are not applied to the new one.
    std::swap(projector, projector_);
    Notify();
    return projector;
}

void Scale_t::Notify()
{
    if (publisher_ && publishing_) publisher_(GetProjector().GetState());
}

void Scale_t::ApplyLevel(unsigned level)
{
    // The scale lookup comes first, so a level beyond the table throws with level_ unchanged. The
    // caller does the notifying.
    GetProjector().SetScale(table_.GetMapScale(level));
    level_ = level;
}

void Scale_t::SetScale(double scale)
{
    // FindNearest also overwrites scale with the level's own value, so the projector gets that and
    // not the requested number.
    level_ = table_.FindNearest(scale);
    GetProjector().SetScale(scale);
    Notify();
}

void Scale_t::Apply()
{
    ApplyLevel(level_);
    Notify();
}

void Scale_t::SetZoomIndex(unsigned index)
{
    const unsigned count = table_.GetLevelCount();
    if (index >= count) throw glo::OutOfRange_t("MAP_Scale", 118, "zoom index");
    // Index 0 is the coarsest level: with 32 metric levels it maps to 31, and index 31 maps to 0.
    level_ = count - index - 1;
    Apply();
}

void Scale_t::LoadUnitsTable(mat::DistUnitsTypes_t system)
{
    table_ = GetUnitsZoomScales(system);
    system_ = system;
    double scale = GetProjector().GetScale();
    // Only the level is taken; the adjusted scale is dropped and the projector keeps its scale
    // until a level is applied.
    level_ = table_.FindNearest(scale);
}

std::string Scale_t::GetBarText() const
{
    return table_.FormatPixelDistance(level_, 100, mat::UnitConverterTable_t::Instance().GetDistanceConverter(system_));
}

void Scale_t::ZoomToBox(const geo::Box_t& box)
{
    // Restores the flag even when a step below throws, so the window is not left silent.
    struct Restore_t {
        bool& flag;
        bool saved;
        ~Restore_t() { flag = saved; }
    } restore{publishing_, publishing_};
    publishing_ = false;
    Projector_t& pr = GetProjector();
    pr.SetCenter(box.Center());
    const IntRect_t window = pr.GetScreenRect();
    const std::int64_t width = std::int64_t(window.right) - window.left;
    const std::int64_t height = std::int64_t(window.bottom) - window.top;
    if (level_ != 0) {
        level_ = 0;
        Apply();
    }
    // Unsigned subtraction wraps, so a box across the 180 degree meridian still gets its true
    // width: from 2^31 - 100 to -2^31 + 100 is 200.
    const auto latSpan = static_cast<std::uint32_t>(box.North()) - static_cast<std::uint32_t>(box.South());
    const auto lonSpan = static_cast<std::uint32_t>(box.East()) - static_cast<std::uint32_t>(box.West());
    // Tries each level from the most detailed. The coarsest is accepted without a test, so the
    // loop ends for a box that never fits.
    while (level_ + 1 < table_.GetLevelCount()) {
        const PixelSize_t size = pr.ExtentToPixelSize(latSpan, lonSpan);
        if (size.width < width && size.height < height) break;
        ApplyLevel(level_ + 1);
        Notify();
    }
    // Restored by hand because the guard runs only after the final Notify, which must publish the
    // one finished view.
    publishing_ = restore.saved;
    Notify();
}

} // namespace map
