// MAP_Dymo.cpp - label anchors, admission and eviction.

#include "map/MAP_Dymo.h"

#include "map/MAP_LabelGrid.h"

#include <algorithm>
#include <cmath>

namespace map {

namespace {

constexpr std::int64_t kDymoRepeatDistance2 = 40000;  // 200 pixels, squared
constexpr int kDymoClampLow = -8192;
constexpr int kDymoClampHigh = 8191;

// Left and top belong to the rectangle, right and bottom do not.
bool DymoInScreen(IntPoint_t p, const IntRect_t& r)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Alternate (even-odd) filling, the polygon's pixel centres.
bool DymoInPolygon(const std::vector<IntPoint_t>& poly, IntPoint_t p)
{
    bool inside = false;
    const double px = p.x + 0.5;
    const double py = p.y + 0.5;
    // j trails i and starts at the last point, so the closing edge is tested too. For an empty
    // polygon the subtraction wraps, but the loop does not run.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const IntPoint_t a = poly[i];
        const IntPoint_t b = poly[j];
        // py lies halfway between whole numbers and so never equals a vertex's y. A crossing at a
        // vertex is therefore counted once, and the division below never meets a horizontal edge.
        if ((a.y > py) != (b.y > py)) {
            const double x = a.x + (py - a.y) * double(b.x - a.x) / double(b.y - a.y);
            // Counts the edges to the right of the point. In a square from 0 to 4, pixel (1, 1)
            // has just the edge at x = 4 to its right, an odd count, so it is inside.
            if (px < x) inside = !inside;
        }
    }
    return inside;
}

// The bounding box of the polygon's part inside the rectangle (Sutherland-Hodgman); empty when
// nothing is inside.
std::optional<IntRect_t> DymoClippedBounds(const std::vector<IntPoint_t>& poly, const IntRect_t& r)
{
    struct P { double x, y; };
    std::vector<P> cur;
    cur.reserve(poly.size());
    for (const IntPoint_t& q : poly) cur.push_back({double(q.x), double(q.y)});
    // One pass keeps the part of cur on the inner side of one edge and replaces cur with it, so
    // the four passes build on each other.
    const auto clip = [&](auto inside, auto cross) {
        std::vector<P> out;
        for (std::size_t i = 0; i < cur.size(); ++i) {
            const P a = cur[(i + cur.size() - 1) % cur.size()];
            const P b = cur[i];
            const bool ia = inside(a), ib = inside(b);
            if (ib) {
                // On the way in the crossing point must go before b, or the outline would be out
                // of order.
                if (!ia) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (ia) out.push_back(cross(a, b));
        }
        cur.swap(out);
    };
    const auto atX = [](double x) {
        // The division holds because cross is called just for two points on opposite sides of the
        // edge, whose x values therefore differ; the same goes for y below.
        return [x](P a, P b) { return P{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](P a, P b) { return P{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
    };
    clip([&](P p) { return p.x >= r.left; }, atX(r.left));
    if (!cur.empty()) clip([&](P p) { return p.x <= r.right; }, atX(r.right));
    if (!cur.empty()) clip([&](P p) { return p.y >= r.top; }, atY(r.top));
    if (!cur.empty()) clip([&](P p) { return p.y <= r.bottom; }, atY(r.bottom));
    if (cur.size() < 3) return std::nullopt;
    double l = cur[0].x, t = cur[0].y, rt = cur[0].x, b = cur[0].y;
    for (const P& p : cur) {
        l = std::min(l, p.x);
        rt = std::max(rt, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    // A polygon that merely touches an edge of the rectangle leaves a strip without width or
    // height, which counts as nothing visible.
    if (rt - l <= 0 || b - t <= 0) return std::nullopt;
    // Rounded outwards, so the box covers the whole visible part.
    return IntRect_t{int(std::floor(l)), int(std::floor(t)), int(std::ceil(rt)), int(std::ceil(b))};
}

} // namespace

std::optional<IntPoint_t> AreaLabelAnchor(const std::vector<std::vector<IntPoint_t>>& parts, const IntRect_t& screen)
{
    // Parts are tried in their given order and the first that yields an anchor wins, even if a
    // later one is larger.
    for (const auto& raw : parts) {
        if (raw.size() < 3) continue;
        std::vector<IntPoint_t> poly(raw);
        for (IntPoint_t& p : poly) {
            p.x = std::clamp(p.x, kDymoClampLow, kDymoClampHigh);
            p.y = std::clamp(p.y, kDymoClampLow, kDymoClampHigh);
        }
        const auto box = DymoClippedBounds(poly, screen);
        if (!box) continue;
        const auto inRegion = [&](IntPoint_t p) { return DymoInScreen(p, screen) && DymoInPolygon(poly, p); };
        const IntPoint_t c{(box->left + box->right) / 2, (box->top + box->bottom) / 2};
        // The box spans everything visible, so in a concave or split polygon its centre can lie
        // outside the fill; the search below handles that case.
        if (inRegion(c)) return c;
        const auto inBox = [&](IntPoint_t p) {
            return p.x >= box->left && p.x < box->right && p.y >= box->top && p.y < box->bottom;
        };
        // Looks left, right, up and down from the centre in steps of 5 pixels. The distance keeps
        // growing, so at some point all four probes are off the screen and the loop ends.
        for (int k = 1;; ++k) {
            const int s = 5 * k;
            const IntPoint_t probes[4] = {{c.x - s, c.y}, {c.x + s, c.y}, {c.x, c.y - s}, {c.x, c.y + s}};
            const IntPoint_t further[4] = {{-10, 0}, {10, 0}, {0, -10}, {0, 10}};
            if (std::none_of(std::begin(probes), std::end(probes), [&](IntPoint_t p) { return DymoInScreen(p, screen); }))
                break;
            for (int i = 0; i < 4; ++i) {
                if (!inBox(probes[i]) || !inRegion(probes[i])) continue;
                // Goes 10 pixels further the same way to get off the polygon's edge, if that is
                // still inside. From centre (100, 50), a first hit at (110, 50) tries (120, 50)
                // and falls back to the hit.
                const IntPoint_t moved{probes[i].x + further[i].x, probes[i].y + further[i].y};
                return inRegion(moved) ? moved : probes[i];
            }
        }
    }
    return std::nullopt;
}

std::optional<std::pair<IntPoint_t, IntPoint_t>> LongestVisibleSegment(const std::vector<IntPoint_t>& part,
                                                                      const IntRect_t& screen)
{
    std::optional<std::pair<IntPoint_t, IntPoint_t>> best;
    // Starting below zero lets a segment clipped to a single point still count when there is
    // nothing longer. Of equally long segments the first is kept.
    std::int64_t bestLength = -1;
    for (std::size_t i = 1; i < part.size(); ++i) {
        // Copies, so the part itself keeps its points when the segment is clipped; the length
        // compared is that of the visible piece.
        IntPoint_t a = part[i - 1];
        IntPoint_t b = part[i];
        if (!ClipSegment(a, b, screen)) continue;
        const std::int64_t dx = std::int64_t(b.x) - a.x;
        const std::int64_t dy = std::int64_t(b.y) - a.y;
        const std::int64_t length = dx * dx + dy * dy;
        if (length > bestLength) {
            bestLength = length;
            best.emplace(a, b);
        }
    }
    return best;
}

Dymo_t::Dymo_t(const IntRect_t& screenRect, LabelMetrics_t& metrics, const LabelUnits_t& units)
    : screen_(screenRect), metrics_(metrics), units_(units)
{
    const LabelCells_t cut = CutIntoLabelCells(screenRect);
    columns_ = cut.columns;
    rows_ = cut.rows;
    cells_.resize(cut.rects.size());
    // Cells keep the order of the cut, so an index into one is an index into the other.
    for (std::size_t k = 0; k < cut.rects.size(); ++k) cells_[k].rect = cut.rects[k];
}

int Dymo_t::CellAt(IntPoint_t p) const { return LabelCellAt(cells_, p); }

// The cell must be a valid index; the callers have turned away negative ones before.
bool Dymo_t::CellHoldsLabelId(int cell, std::uint32_t labelId) const
{
    const auto& labels = cells_[std::size_t(cell)].labels;
    return std::any_of(labels.begin(), labels.end(), [&](const Label_t& l) { return l.labelId == labelId; });
}

bool Dymo_t::Add(Label_t label, int cell)
{
    if (label.text.empty() || cell < 0 || std::size_t(cell) >= cells_.size()) return false;
    // Every cell is searched, not just the label's own, because its text can reach into others and
    // the repeat distance spans cells.
    for (Cell_t& c : cells_) {
        for (auto it = c.labels.begin(); it != c.labels.end();) {
            const Label_t& e = *it;
            const std::int64_t dx = std::int64_t(e.textX) - label.textX;
            const std::int64_t dy = std::int64_t(e.textY) - label.textY;
            // Keeps repeats of one line or area label apart. Offsets of 120 and 160 give exactly
            // 40000, which is not below the limit, so a label 200 pixels away is accepted.
            if (e.labelId == label.labelId && e.kind == label.kind && e.priority == label.priority &&
                label.kind != Label_t::kPoint && dx * dx + dy * dy < kDymoRepeatDistance2)
                return false;
            if (e.Overlaps(label)) {
                // On equal priority the label already placed stays, so the order in which labels
                // are added affects the result.
                if (e.priority >= label.priority) return false;
                // erase returns the next label, hence the continue past the increment.
                it = c.labels.erase(it);
                continue;
            }
            ++it;
        }
    }
    auto& list = cells_[std::size_t(cell)].labels;
    // Keeps the cell sorted from high to low priority, a new label going behind its equals: a 5
    // added to 9, 5, 2 lands before the 2.
    const auto at = std::find_if(list.begin(), list.end(), [&](const Label_t& l) { return l.priority < label.priority; });
    list.insert(at, std::move(label));
    return true;
}

bool Dymo_t::AddPointLabel(const PointLabelInput_t& point, bool hasLabel, IntPoint_t at, unsigned type, unsigned subtype)
{
    // A point without a label of its own goes on just for these three extended kinds.
    if (!hasLabel && point.extendedKind != 2 && point.extendedKind != 3 && point.extendedKind != 9) return false;
    const int cell = CellAt(at);
    if (cell < 0) return false;
    int priority = PointLabelPriority(point.featureClass);
    // Here the value replaces the class priority. It is converted to metres first, and an unknown
    // unit code throws out of this call.
    if (point.featureClass == 32 && point.valueKind == 5)
        priority = DepthPointLabelPriority(type, subtype, MdbUnitsToMetres(point.value, point.valueUnit));
    Label_t label;
    label.InitPoint(metrics_, point, units_, at, priority);
    return Add(std::move(label), cell);
}

bool Dymo_t::AddLineLabel(unsigned lineClass, bool hasLabel, const std::vector<IntPoint_t>& part, double scaleValue,
                          const LineTextReader_t& readText, const ClipTest_t& clip)
{
    if (!hasLabel) return false;
    const auto segment = LongestVisibleSegment(part, screen_);
    if (!segment) return false;
    const IntPoint_t mid{(segment->first.x + segment->second.x) / 2, (segment->first.y + segment->second.y) / 2};
    // An empty clip test places no restriction.
    if (clip && !clip(mid)) return false;
    const int cell = CellAt(mid);
    if (cell < 0) return false;
    // The text is read only once the position has passed, so lines that cannot be placed cost no
    // read. The repeat check has to follow it, because the label id comes from the reader.
    auto read = readText(scaleValue >= 350);
    if (!read) return false;
    if (CellHoldsLabelId(cell, read->labelId)) return false;
    std::string text = std::move(read->text);
    // Elevation classes are always converted, depth classes only when the depth unit is not 0.
    if (lineClass >= 20 && lineClass <= 22) text = ConvertElevationText(text, units_.elevationUnit);
    else if (lineClass >= 23 && lineClass <= 25 && units_.depthUnit != 0) text = ConvertDepthText(text, units_.depthUnit);
    Label_t label;
    label.InitLine(metrics_, read->labelId, segment->first, segment->second, LineLabelPriority(lineClass), std::move(text));
    return Add(std::move(label), cell);
}

bool Dymo_t::AddAreaLabel(unsigned areaClass, bool hasLabel, std::uint32_t labelId, const std::string& text,
                          const std::vector<std::vector<IntPoint_t>>& parts, const ClipTest_t& clip)
{
    if (!hasLabel || areaClass == 22 || areaClass == 37) return false;
    const auto anchor = AreaLabelAnchor(parts, screen_);
    if (!anchor) return false;
    if (clip && !clip(*anchor)) return false;
    const int cell = CellAt(*anchor);
    // The id is known beforehand here, so a repeat in the cell is turned away before the label is
    // built.
    if (cell < 0 || CellHoldsLabelId(cell, labelId)) return false;
    Label_t label;
    label.InitArea(metrics_, labelId, areaClass, text, *anchor, AreaLabelPriority(areaClass));
    return Add(std::move(label), cell);
}

// Lists cell by cell, highest priority first within each. The pointers refer to labels held by
// this object, and a later Add can erase them, so use the result before adding more.
std::vector<const Label_t*> Dymo_t::Placed() const
{
    std::vector<const Label_t*> all;
    for (const Cell_t& c : cells_)
        for (const Label_t& l : c.labels) all.push_back(&l);
    return all;
}

} // namespace map
