// MAP_Region.cpp - projector regions as drawing regions.

#include "map/draw/MAP_Region.h"

namespace map {

// Turns each piece, a rectangle or a polygon, into a region of its own and unites them one by one,
// so ground covered by two pieces counts once.
pal::gui::Region_t MakeRegion(const RegionShape_t& shape)
{
    pal::gui::Region_t region;
    for (const RegionPiece_t& piece : shape) {
        pal::gui::Region_t part;
        if (piece.isRect) {
            part = pal::gui::Region_t(pal::gui::Rect_t{piece.rect.left, piece.rect.top, piece.rect.right, piece.rect.bottom});
        } else {
            std::vector<pal::gui::Point_t> points;
            points.reserve(piece.polygon.size());
            for (const IntPoint_t& p : piece.polygon) points.push_back({p.x, p.y});
            part = pal::gui::Region_t::Polygon(points);
        }
        // While the result is still empty the piece is simply taken over, with nothing to unite.
        if (region.IsEmpty()) region = part;
        else region.Combine(region, part, pal::gui::RegionOp_t::kOr);
    }
    return region;
}

} // namespace map
