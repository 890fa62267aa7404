/*
 * Turns the map scale into pixel sizes for drawing lines: PolylineBaseWidth gives an odd width,
 * from which MakePolylineStyle derives the band, the marker squares and whether vertices are
 * marked.
 */
#include "udb/UDB_PolylineStyle.h"

#include "glo/GLO_Exception.h"

#include <cmath>

namespace udb {

namespace {
constexpr double kPolylineMetresPerSemicircle = 0.009330691929342794;
}

std::int32_t PolylineBaseWidth(double semicirclesPerPixel)
{
    const double pixelsPer100m = semicirclesPerPixel == 0 ? 0 : 100.0 / (semicirclesPerPixel * kPolylineMetresPerSemicircle);
    double rounded = std::round(pixelsPer100m);
    if (!std::isfinite(rounded) || rounded > 5) rounded = 5;
    std::int32_t w = static_cast<std::int32_t>(rounded);
    if (w == 0) w = 1;
    // At 5000 semicircles per pixel, 2.14 rounds to 2 and becomes 3, giving a band of 7.
    if (w % 2 == 0) ++w;
    return w;
}

PolylineStyle_t MakePolylineStyle(double semicirclesPerPixel)
{
    const std::int32_t w = PolylineBaseWidth(semicirclesPerPixel);
    const std::int32_t band = w + 4;
    return {w, band, {band / 2, (band + 1) / 2}, {w / 2, (w + 1) / 2}, w > 2};
}

std::uint32_t PolylineColor(std::int32_t kind)
{
    glo::Assert(kind >= 0 && kind <= 2, "UDB_RenderPolyline", __LINE__);
    constexpr std::uint32_t kColors[] = {0xffffff, 0x00ffff, 0xffff00};
    return kColors[kind];
}

} // namespace udb
