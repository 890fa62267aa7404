// MAP_WindowFeatures.cpp - the areas, lines and points of one map drawn into buffer 1, with the
// styles of the colour scheme in force.

#include "map/gui/MAP_Window.h"

#include "map/MAP_Dymo.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_Marine.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "map/MAP_FeatureTypeTable.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/gui/MAP_DemShader.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>

namespace map {

namespace {

// One more than the highest entry AreaDrawOrderOf returns. DrawAreas sizes its array of lists with
// it and indexes that array without a bounds check, so a new entry in the function needs a larger
// count here too.
constexpr std::size_t kAreaOrderCount = 13;

// The 13 entries of the area draw order: backgrounds, land use, green, woods, sea, lakes, rivers,
// buildings, the rest. Areas of later entries cover those of earlier ones.
std::size_t AreaDrawOrderOf(std::uint16_t type)
{
    // The ranges don't overlap, so the order of the tests matters just for the last two.
    // Neighbouring numbers can lie far apart in the draw order: 0x12 gives entry 3 and 0x14 gives
    // entry 4, but 0x13 between them gives 9 and so covers both.
    if (type == 0x4B) return 0;
    if (type >= 0x01 && type <= 0x03) return 1;
    if (type >= 0x04 && type <= 0x0C) return 2;
    if (type >= 0x0D && type <= 0x12) return 3;
    if (type >= 0x14 && type <= 0x1F) return 4;
    if (type >= 0x4C && type <= 0x53) return 5;
    if (type == 0x28) return 6;
    if (type >= 0x29 && type <= 0x3F) return 7;
    if (type >= 0x40 && type <= 0x4A) return 8;
    if (type == 0x13) return 9;
    if (type >= 0x20 && type <= 0x27) return 10;
    // Reached by the types below 0x100 that no test above took, which are 0 and 0x54 to 0xFF.
    // Types from 0x100 up go into the last entry and are drawn over everything else.
    if (type < 0x100) return 11;
    return 12;
}

// One more than the highest entry LineDrawOrderOf returns. DrawLines indexes its array with that
// result unchecked, so the two have to change together.
constexpr std::size_t kLineOrderCount = 8;

// The line draw order: boundaries and the rest, water, railways, paths and roundabouts, streets,
// collector roads, ramps, main roads and highways last. A roundabout's name counts as much as a
// street's, and of two equal names the one placed first keeps the room, so roundabouts come before
// the streets that meet them: otherwise every street name next to a roundabout hides its name.
std::size_t LineDrawOrderOf(std::uint16_t type)
{
    switch (type) {
    case 0x18: case 0x1F: case 0x26: return 1;
    case 0x14: return 2;
    case 0x16: case 0x0A: case 0x07: case 0x0C: return 3;
    case 0x06: return 4;
    case 0x05: case 0x04: return 5;
    case 0x08: case 0x09: return 6;
    case 0x01: case 0x02: case 0x03: case 0x0B: return 7;
    default: return 0;
    }
}

// Gives the pixels of a projected piece in the point type the label code takes, in the same order
// and number. An empty piece gives an empty list.
std::vector<IntPoint_t> FeatureIntPoints(const QPolygon& piece)
{
    std::vector<IntPoint_t> out(static_cast<std::size_t>(piece.size()));
    for (int i = 0; i < piece.size(); ++i) out[std::size_t(i)] = {piece[i].x(), piece[i].y()};
    return out;
}

// The feature pictures in the size the settings ask for; none when the language file cannot
// give them (the points are then drawn as small markers).
ImageList_t* FeaturePictures() { return GetFeatureImages().Images(); }

// Both 0 and -1 stand for no label. Callers test this before they cast the number to unsigned,
// where -1 would turn into the id 0xFFFFFFFF.
bool FeatureHasLabel(std::int32_t label) { return label != 0 && label != -1; }

// A line is named by its own label, or, as a road of the routing network, by its road's names.
bool LineHasLabel(const MDB_line_type& line) { return FeatureHasLabel(line.shape.label) || line.net_road >= 0; }

using RoadLabels_t = std::map<std::tuple<const mpl::Map_t*, std::int32_t, bool>, std::pair<std::string, std::uint32_t>>;

// The text of a line's label: its own, else the first name of its road (read through the road's
// record, once a render; the label id is then the road's label).
std::optional<Dymo_t::LineText_t> LineLabelText(mpl::Map_t& map, const MDB_line_type& line, bool detailed, RoadLabels_t& roads)
{
    const std::uint32_t flags = detailed ? 2 : 0;
    // A label of the line's own settles the matter. When it can't be read or is empty the line
    // stays without a name, and the names of its road are not tried.
    if (FeatureHasLabel(line.shape.label)) {
        std::string text;
        try {
            text = map.GetLabel(static_cast<std::uint32_t>(line.shape.label), flags);
        } catch (const glo::Exception_t&) {
            return std::nullopt;
        }
        if (text.empty()) return std::nullopt;
        return Dymo_t::LineText_t{text, static_cast<std::uint32_t>(line.shape.label)};
    }
    if (line.net_road < 0) return std::nullopt;
    const auto key = std::make_tuple(static_cast<const mpl::Map_t*>(&map), line.net_road, detailed);
    auto known = roads.find(key);
    // A road is often cut into many lines, so its name is read for the first of them and looked up
    // for the others. A failed or empty read is stored as well, as empty text, so that it isn't
    // repeated for each further line of that road.
    if (known == roads.end()) {
        // The read gets a copy because it takes a pointer it may write through, and the label id
        // is taken from that copy afterwards. The caller's record is const and stays as it was.
        MDB_line_type road = line;
        // The buffer is zeroed and the length passed is one less than its size, 151 of 152, which
        // leaves a zero at the end for the conversion to std::string.
        char text[152] = {};
        if (MDB_read_label(map.Record(), &road, MDB_LBL_KIND_LINE, text, static_cast<int>(sizeof text) - 1, flags) != MDB_OK)
            text[0] = 0;
        // With no label on the road's record, the id is made from the road number with bit
        // 0x800000 set: road 5 gives 0x800005. Lines of the same road in a map thus come out with
        // the same id.
        const std::uint32_t id = road.shape.label != -1 ? static_cast<std::uint32_t>(road.shape.label)
                                                        : 0x800000u | static_cast<std::uint32_t>(line.net_road);
        known = roads.emplace(key, std::make_pair(std::string(text), id)).first;
    }
    if (known->second.first.empty()) return std::nullopt;
    return Dymo_t::LineText_t{known->second.first, known->second.second};
}

bool FeatureGroupLine(const mpl::Line_t& l, std::uint16_t type, std::uint8_t subtype)
{
    // A line belongs to a group by its type alone, or as type 73 with the group's subtype.
    // DrawLines asks for 32 with 0, 33 with 1 and 34 with 2, so a line of type 73 and subtype 1
    // counts like one of type 33.
    return l.line.shape.type == type || (l.line.shape.type == 73 && l.line.shape.subtype == subtype);
}

// The features one draw of a map goes through: those kept of the last view when a pan step's
// labels are collected, else what the search search() makes finds (in a labels pass only what
// the labels need), read into all. check runs once a feature: the search reads the map, and
// waiting input is looked at while it runs too.
template <typename Feature_t, typename Search_t, typename Wanted_t, typename Check_t>
const std::vector<Feature_t>& FeatureSource(const std::vector<Feature_t>* kept, const Search_t& search, bool labelsOnly,
                                            const Wanted_t& wanted, const Check_t& check, std::vector<Feature_t>& all)
{
    // The result refers either to the kept list or to the caller's all, so both must stay
    // unchanged while it is in use. With a kept list the search is never called, but check still
    // runs once for each feature.
    if (kept) {
        for (std::size_t i = 0; i < kept->size(); ++i) check();
        return *kept;
    }
    // In a full pass every feature found goes into all, as all of them are to be drawn. In a
    // labels pass the unwanted ones are dropped here, before they cost any memory.
    for (const Feature_t& f : search()) {
        check();
        if (!labelsOnly || wanted(f)) all.push_back(f);
    }
    return all;
}

// What the labels need of all that a search found, kept for the next pan step.
template <typename Feature_t, typename Wanted_t>
void KeepForLabels(LabelFeatures_t& features, mpl::Map_t& map, std::uint8_t bits, bool wholeView, std::vector<Feature_t>& all,
                   const Wanted_t& wanted)
{
    // This shifts the elements of all and then gives the vector away. Pointers and references into
    // it are worthless afterwards, so callers must have finished drawing from it.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Feature_t& f) { return !wanted(f); }), all.end());
    features.Record(map, bits, wholeView, std::move(all));
}

} // namespace

// False when the map has the base map's id, detailed maps are drawn and present, and the product's
// flag is 0. The last term makes an exception: with baseIsDetail_ set, a map with the same id that
// is a different object is still drawn. That is why the id is compared first and the address after
// it.
bool Window_t::WantsAreas(const mpl::Map_t& map) const
{
    return !(baseMap_.IsOpen() && map.GetMapId() == baseMap_.GetMapId() && DrawsDetailedMaps() &&
             !detailMaps_.empty() && GetProduct().GetBaseMapFlag1() == 0 && !(baseIsDetail_ && &map != &baseMap_));
}

// The same test as WantsAreas with a flag of its own, so a product can leave out the base map's
// lines and keep its areas, or the other way round. A change to the shared conditions belongs in
// all three functions.
bool Window_t::WantsLines(const mpl::Map_t& map) const
{
    return !(baseMap_.IsOpen() && map.GetMapId() == baseMap_.GetMapId() && DrawsDetailedMaps() &&
             !detailMaps_.empty() && GetProduct().GetBaseMapFlag2() == 0 && !(baseIsDetail_ && &map != &baseMap_));
}

// As for areas and lines, with the third flag. When this is false DrawPoints returns before its
// search, so the names of these points are missing as well as their symbols.
bool Window_t::WantsPoints(const mpl::Map_t& map) const
{
    return !(baseMap_.IsOpen() && map.GetMapId() == baseMap_.GetMapId() && DrawsDetailedMaps() &&
             !detailMaps_.empty() && GetProduct().GetBaseMapFlag3() == 0 && !(baseIsDetail_ && &map != &baseMap_));
}

void Window_t::DrawBaseMap(pal::gui::Dc_t& target, const geo::Box_t& visible)
{
    const geo::Box_t saveArea = baseMap_.GetQueryArea();
    std::optional<pal::gui::Region_t> restriction;
    // Holds the base map back to the part no detailed map covers. Without detailed maps, or with a
    // window flag other than 0, there is no restriction and the base map is drawn over the whole
    // visible box.
    if (DrawsDetailedMaps() && !detailMaps_.empty() && GetProduct().GetWindowFlag() == 0) restriction = uncovered_;
    pal::gui::Region_t clip = BoxRegion(visible);
    if (restriction) clip.Combine(clip, *restriction, pal::gui::RegionOp_t::kAnd);
    // Nothing of the map is drawn past the product's area.
    if (!GetProductBox().IsEmpty()) clip.Combine(clip, BoxRegion(GetProductBox()), pal::gui::RegionOp_t::kAnd);
    ClipMap(&clip);
    // DrawArea reads this flag, along with the map's address, to choose the marine styles of the
    // base map. It has to be set before the first pass and cleared after the last, or detailed
    // maps drawn later would be taken for the base map.
    mapIsBase_ = true;
    // Areas and lines are held back by the clip alone and ignore the region passed. DrawPoints
    // does use it: a point whose position lies outside is left out whole, with its name.
    DrawAreas(target, baseMap_, restriction ? &*restriction : nullptr);
    DrawLines(target, baseMap_, restriction ? &*restriction : nullptr);
    DrawPoints(target, baseMap_, restriction ? &*restriction : nullptr);
    mapIsBase_ = false;
    ClipMap(nullptr);
    baseMap_.SetQueryArea(saveArea);
}

void Window_t::DrawDetailMaps(pal::gui::Dc_t& target, const geo::Box_t& detail)
{
    // Areas, lines and points each in a pass over all maps: the regions of neighbouring maps
    // overlap where features reach over the cell of their map, and an area of one map drawn after
    // the lines of another would cover them.
    const std::uint8_t wanted = DrawingLevelBits();
    for (int pass = 0; pass < 3; ++pass) {
        for (auto& [id, entry] : detailMaps_) {
            if (!entry.usable || !entry.map.GetBoundingBox().Intersects(detail)) continue;
            mpl::Map_t& m = entry.map;
            const geo::Box_t saveArea = m.GetQueryArea();
            // The passes build their search criteria from the map's own level and query area, so
            // both must be set before any of them runs. The query area is put back afterwards, the
            // level stays selected.
            m.SelectLevel(wanted);
            m.SetQueryArea(detail);
            // The same maps come up in each pass, so noting in the first that they were drawn is
            // enough. levelBitsDrawn_ takes the highest level met: after maps with 22 and 24 bits
            // it is at least 24.
            if (pass == 0) {
                detailMapsDrawn_ = true;
                levelBitsDrawn_ = std::max(levelBitsDrawn_, m.GetLevelBits());
                ClipMap(&entry.coverage);
                DrawAreas(target, m, &entry.coverage);
            } else if (pass == 1) {
                ClipMap(&entry.coverage);
                DrawLines(target, m, &entry.coverage);
            } else {
                ClipMap(&entry.coverage);
                DrawPoints(target, m, &entry.coverage);
            }
            ClipMap(nullptr);
            m.SetQueryArea(saveArea);
        }
    }
}

// Turns a shape into one screen polygon, or two when it crosses the 180th meridian. What pieces
// held before is dropped. A shape without points still gives one empty piece, so the callers test
// the number of points before they draw.
void Window_t::ProjectShape(const MDB_shape_type& shape, std::vector<QPolygon>& pieces) const
{
    pieces.clear();
    const Projector_t& p = GetProjector();
    const auto toPixel = [](double v) {
        // Rounds to the nearest pixel with halves going up: 2.5 gives 3 and -2.5 gives -2. The
        // clamp keeps far-off points within what an int can hold, also after the shift of the
        // second piece, which adds 4 million at most.
        return static_cast<int>(std::clamp(std::floor(v + 0.5), -4.0e6, 4.0e6));
    };
    QPolygon piece(static_cast<int>(shape.points.size()));
    int k = 0;
    for (const MDB_position_type& pt : shape.points) {
        const ScrnPoint_t s = p.PositionToScreenExact(geo::Position_t(pt.lat, pt.lon));
        piece.setPoint(k++, toPixel(s.x), toPixel(s.y));
    }
    // A western edge greater than the eastern one marks the crossing, as with a shape from 179
    // degrees east to 179 degrees west. The shifted copy must be made before the first piece is
    // moved into the list, because the move empties it.
    if (shape.west > shape.east && !shape.points.empty()) {
        // Across the 180th meridian: a second piece one turn of longitude further east.
        const ScrnPoint_t turn = p.DeltaToPixels(0, 0xFFFFFFFFu);
        QPolygon second = piece.translated(toPixel(std::abs(turn.x)), 0);
        pieces.push_back(std::move(piece));
        pieces.push_back(std::move(second));
        return;
    }
    pieces.push_back(std::move(piece));
}

// Sets the painter up for the next shape and skips what it already has, since neighbouring shapes
// often share their style. This holds as long as nothing else touches the painter; code that does
// must clear paintStateValid_, and the next call then sets pen, brush, clip and modes afresh.
void Window_t::PaintWith(const pal::gui::Pen_t& pen, const pal::gui::Brush_t& brush)
{
    QPainter& painter = mapDc_->Painter();
    if (!paintStateValid_ || !(pen == paintPen_)) {
        if (pen.style == pal::gui::PenStyle_t::kNull) {
            painter.setPen(Qt::NoPen);
        } else {
            QPen q(pal::gui::ToQColor(pen.color));
            // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's transformation.
            q.setWidth(pen.width <= 1 ? 0 : pen.width);
            switch (pen.style) {
            case pal::gui::PenStyle_t::kDash: q.setStyle(Qt::DashLine); break;
            case pal::gui::PenStyle_t::kDot: q.setStyle(Qt::DotLine); break;
            case pal::gui::PenStyle_t::kDashDot: q.setStyle(Qt::DashDotLine); break;
            default: q.setStyle(Qt::SolidLine); break;
            }
            // Flat ends stop at the last point of the line. Qt's default square cap would carry a
            // wide line half its width further.
            q.setCapStyle(Qt::FlatCap);
            q.setJoinStyle(Qt::MiterJoin);
            painter.setPen(q);
        }
        paintPen_ = pen;
    }
    // Two pattern brushes can agree in kind, colour and hatch and still hold different pictures,
    // so a pattern is never taken as unchanged and is set every time.
    const bool sameBrush = paintStateValid_ && brush.GetKind() == paintBrush_.GetKind() &&
                           brush.GetColor() == paintBrush_.GetColor() && brush.GetHatch() == paintBrush_.GetHatch() &&
                           brush.GetKind() != pal::gui::Brush_t::Kind_t::kPattern;
    if (!sameBrush) {
        painter.setBrush(brush.ToQBrush());
        paintBrush_ = brush;
    }
    // The clip reaches the painter here and nowhere else in this function. A new clip region
    // therefore has no effect on shapes until paintStateValid_ is cleared, which is why each
    // drawing pass begins by clearing it.
    if (!paintStateValid_) {
        if (currentClip_) painter.setClipRegion(currentClip_->GetQRegion());
        else painter.setClipping(false);
        // Hatching moves with the map: the strips of a pan step go on with the picture kept.
        painter.setBrushOrigin(hatchOrigin_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    // Comes last because the pen, brush and clip tests above all need the old value.
    paintStateValid_ = true;
}

// Widens drawnBounds_ to take in one more rectangle. A null drawnBounds_ means that nothing has
// been noted yet, and the first rectangle is then taken as it is.
void Window_t::NoteDrawn(const QRect& r)
{
    if (r.isEmpty()) return;
    drawnBounds_ = drawnBounds_.isNull() ? r : drawnBounds_.united(r);
}

void Window_t::DrawAreas(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t*)
{
    // The caller has just changed the clip, and clearing the flag makes the next PaintWith hand it
    // to the painter.
    paintStateValid_ = false;
    if (!WantsAreas(map)) return;
    mpl::Criteria_t c;
    c.bits = map.GetLevelBits();
    c.box = map.GetQueryArea();
    // One search (or the named areas kept of the last view), drawn entry by entry of the draw
    // order (search order within an entry).
    const auto named = [](const mpl::Area_t& a) { return FeatureHasLabel(a.area.label); };
    // Null when nothing suitable was kept for this map, level and box, or when this is a full
    // pass. The search then runs instead.
    const std::vector<mpl::Area_t>* kept = labelsOnly_ ? labelFeatures_.Areas(map, c.bits, c.box) : nullptr;
    std::vector<mpl::Area_t> all;
    unsigned found = 0;
    const std::vector<mpl::Area_t>& areas = FeatureSource(kept, [&] { return map.SearchAreas(c); }, labelsOnly_, named,
                                                          [&] { CheckRenderAbortEvery(target, found); }, all);
    // Holds pointers into the list of areas, so that list must not grow or move until the loop
    // below has drawn them. Areas land in their entry in search order and the entries are then
    // drawn from 0 to 12.
    std::array<std::vector<const mpl::Area_t*>, kAreaOrderCount> order;
    for (const mpl::Area_t& a : areas)
        if (!labelsOnly_ || named(a)) order[AreaDrawOrderOf(a.area.type)].push_back(&a);
    for (const auto& entry : order)
        for (const mpl::Area_t* a : entry) DrawArea(target, map, *a);
    // Has to follow the drawing, since it empties all while order still points into it. A list
    // that was itself kept is not recorded again.
    if (!kept && labelRecord_ != LabelRecord_t::kNone)
        KeepForLabels(labelFeatures_, map, c.bits, labelsOnly_ || labelRecord_ == LabelRecord_t::kView, all, named);
}

void Window_t::DrawArea(pal::gui::Dc_t& target, mpl::Map_t& map, const mpl::Area_t& area)
{
    // Leaves before the projection, the costly part, when a labels pass has nothing to take from
    // this area.
    if (labelsOnly_ && (!labels_ || !FeatureHasLabel(area.area.label))) return;
    // One member vector serves every area and line, which saves allocating it anew for each. Its
    // content lasts until the next ProjectShape call.
    std::vector<QPolygon>& pieces = pieces_;
    ProjectShape(area.area, pieces);
    const MapStyles_t& styles = CurrentStyles();
    AreaStyle_t style;
    // An area of kind 5 brings its own colour, picked by the low four bits of its value: 0x1C
    // gives colour 12. Other areas get their style from the type tables.
    if (area.info.kind == 5) {
        style.brush = pal::gui::Brush_t::Solid(ResolveMapColor(GetColor(area.info.value & 0x0F, colorScheme_)));
    } else {
        const bool marineBase = mapIsBase_ && &map == &baseMap_ && GetProduct().GetDisplayFlag1() != 0;
        style = styles.AreaOf(area.area.type, GetAreaTypeTable().Find(area.area.type, area.area.subtype), area.area.subtype,
                              marineBase);
    }
    if (labels_ && FeatureHasLabel(area.area.label)) {
        std::vector<std::vector<IntPoint_t>> parts;
        for (const QPolygon& piece : pieces) parts.push_back(FeatureIntPoints(piece));
        std::string text;
        // A label that can't be read leaves the text empty. The area then goes without its name
        // but is still drawn.
        try {
            text = map.GetLabel(static_cast<std::uint32_t>(area.area.label), 2);
        } catch (const glo::Exception_t&) {
        }
        if (!text.empty())
            labels_->AddAreaLabel(static_cast<unsigned>(GetAreaTypeTable().Find(area.area.type, area.area.subtype)), true,
                                  static_cast<std::uint32_t>(area.area.label), text, parts);
    }
    // A labels pass ends here, so everything it needs has to be done above and everything that
    // paints below.
    if (labelsOnly_) {
        CheckRenderAbortEvery(target, labelsOnlyChecks_);
        return;
    }
    if (style.brush.GetKind() != pal::gui::Brush_t::Kind_t::kNull || style.outlined) {
        const pal::gui::Pen_t noPen{pal::gui::PenStyle_t::kNull, 0, 0};
        // The under brush is painted first over the same pieces, so it shows wherever the main
        // brush leaves gaps, as a hatch does.
        if (style.under.GetKind() != pal::gui::Brush_t::Kind_t::kNull) {
            PaintWith(noPen, style.under);
            QPainter& painter = mapDc_->Painter();
            for (const QPolygon& piece : pieces)
                if (piece.size() >= 3) painter.drawPolygon(piece, Qt::OddEvenFill);
        }
        PaintWith(style.outlined ? style.outline : noPen, style.brush);
        QPainter& painter = mapDc_->Painter();
        for (const QPolygon& piece : pieces)
            if (piece.size() >= 3) {
                // Odd-even filling leaves a hole open when the outline runs round it within the
                // same polygon. Pieces with fewer than three points enclose nothing and are
                // skipped.
                painter.drawPolygon(piece, Qt::OddEvenFill);
                NoteDrawn(piece.boundingRect());
            }
        // Relief shows on land, not on water; land drawn over water takes it back.
        if (demShadingOn_ && demShader_ && style.brush.GetKind() != pal::gui::Brush_t::Kind_t::kNull) {
            const int displayClass = area.info.kind == 5 ? 0 : GetAreaTypeTable().Find(area.area.type, area.area.subtype);
            PaintMask(pieces, displayClass >= kFirstWaterClass && displayClass <= kLastWaterClass);
        }
    }
    CheckRenderAbort(target);
}

void Window_t::DrawLines(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t*)
{
    paintStateValid_ = false;
    // Quick drawing leaves out lines altogether, their names included, while areas and points are
    // still drawn.
    if (IsQuickDrawing() || !WantsLines(map)) return;
    mpl::Criteria_t c;
    c.bits = map.GetLevelBits();
    c.box = map.GetQueryArea();
    // Named lines, and those that choose the pens of others, are what the labels need.
    const auto forLabels = [](const mpl::Line_t& l) {
        // The group lines are wanted even without a name. A labels pass that missed them would
        // leave lineGroups_ unset and could choose other styles for the named lines than the full
        // pass did.
        return LineHasLabel(l.line) || FeatureGroupLine(l, 32, 0) || FeatureGroupLine(l, 33, 1) || FeatureGroupLine(l, 34, 2);
    };
    const std::vector<mpl::Line_t>* kept = labelsOnly_ ? labelFeatures_.Lines(map, c.bits, c.box) : nullptr;
    std::vector<mpl::Line_t> all;
    unsigned found = 0;
    const std::vector<mpl::Line_t>& lines = FeatureSource(kept, [&] { return map.SearchLines(c); }, labelsOnly_, forLabels,
                                                          [&] { CheckRenderAbortEvery(target, found); }, all);
    std::array<std::vector<const mpl::Line_t*>, kLineOrderCount> order;
    lineGroups_ = {};
    // This loop must be through before the first line is drawn: DrawLine picks its style by
    // lineGroups_, and a group line found last counts for all the others too. In a labels pass
    // unnamed lines still set the groups but are not queued.
    for (const mpl::Line_t& l : lines) {
        lineGroups_.group1 |= FeatureGroupLine(l, 32, 0);
        lineGroups_.group2 |= FeatureGroupLine(l, 33, 1);
        lineGroups_.group3 |= FeatureGroupLine(l, 34, 2);
        if (!labelsOnly_ || LineHasLabel(l.line)) order[LineDrawOrderOf(l.line.shape.type)].push_back(&l);
    }
    // DrawLine isn't passed the map and reads road names through this pointer. It is cleared after
    // the loop so that it doesn't point to a map that is no longer being drawn.
    drawingMap_ = &map;
    for (const auto& entry : order)
        for (const mpl::Line_t* l : entry) DrawLine(target, *l);
    drawingMap_ = nullptr;
    if (!kept && labelRecord_ != LabelRecord_t::kNone)
        KeepForLabels(labelFeatures_, map, c.bits, labelsOnly_ || labelRecord_ == LabelRecord_t::kView, all, forLabels);
}

void Window_t::DrawLine(pal::gui::Dc_t& target, const mpl::Line_t& line)
{
    if (labelsOnly_ && (!labels_ || !LineHasLabel(line.line))) return;
    std::vector<QPolygon>& pieces = pieces_;
    ProjectShape(line.line.shape, pieces);
    LineStyle_t style;
    int tickSide = 0, tickLength = 0;
    // A line of kind 4 carries its own pen: style 1 is dotted, 2 dash-dotted, 3 dashed and any
    // other value solid, with the low four bits of its code as colour. It gets ticks of length 4
    // on one side when has_span is set.
    if (line.info.kind == 4) {
        const std::uint8_t s = line.info.style;
        const pal::gui::PenStyle_t ps = s == 1 ? pal::gui::PenStyle_t::kDot
                                        : s == 2 ? pal::gui::PenStyle_t::kDashDot
                                        : s == 3 ? pal::gui::PenStyle_t::kDash
                                                 : pal::gui::PenStyle_t::kSolid;
        style.pen = {ps, 1, ResolveMapColor(GetColor(line.info.code & 0x0F, colorScheme_))};
        tickSide = line.info.has_span ? 1 : 0;
        tickLength = 4;
    } else {
        style = CurrentStyles().Line(GetLineTypeTable().Find(line.line.shape.type, line.line.shape.subtype),
                                     line.line.shape.subtype, lineGroups_);
        // Ticks from the style tables stand on both sides of the line, which is side 3, and the
        // style gives their length.
        if (style.ticks) {
            tickSide = 3;
            tickLength = style.ticks;
        }
    }
    if (labels_ && style.labelled && drawingMap_ && LineHasLabel(line.line)) {
        mpl::Map_t* map = drawingMap_;
        const MDB_line_type& record = line.line;
        // The text is looked up when the label code calls this, not before. The function refers to
        // this line's record and to the current map, so it must not be called once either is gone.
        const auto reader = [this, map, &record](bool detailed) { return LineLabelText(*map, record, detailed, roadLabels_); };
        const unsigned lineClass = static_cast<unsigned>(GetLineTypeTable().Find(line.line.shape.type, line.line.shape.subtype));
        for (const QPolygon& piece : pieces)
            if (piece.size() >= 2)
                labels_->AddLineLabel(lineClass, true, FeatureIntPoints(piece), GetProjector().GetScale(), reader);
    }
    if (labelsOnly_) {
        CheckRenderAbortEvery(target, labelsOnlyChecks_);
        return;
    }
    PaintWith(style.pen, pal::gui::Brush_t::Null());
    QPainter& painter = mapDc_->Painter();
    for (const QPolygon& piece : pieces) {
        if (piece.size() < 2) continue;
        painter.drawPolyline(piece);
        // The box round the points takes no account of the pen's width or of ticks standing out
        // from the line, hence the 4 pixels added on each side.
        NoteDrawn(piece.boundingRect().adjusted(-4, -4, 4, 4));
        if (tickSide) DrawTicks(painter, piece, tickLength, tickSide);
    }
    CheckRenderAbort(target);
}

// Sets ticks at right angles to one segment, about 8 pixels apart. From (0,0) to (40,0) with
// length 4 there are five, at x = 4, 12, 20, 28 and 36. Side 1 draws each from y 0 to y 4, on the
// right hand of the direction of travel; side 2 takes the left hand and side 3 both.
std::vector<std::pair<pal::gui::Point_t, pal::gui::Point_t>> Window_t::TickMarks(pal::gui::Point_t p1, pal::gui::Point_t p2,
                                                                                   int length, int side)
{
    std::vector<std::pair<pal::gui::Point_t, pal::gui::Point_t>> marks;
    // Equal end points would make the length 0 and the step below a division by zero.
    if ((p1.x == p2.x && p1.y == p2.y) || side < 1 || side > 3) return marks;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Rounding gives no tick to a segment shorter than 4 pixels and one from 4 pixels on. As each
    // tick sits half a step in, the last never passes the end: a length of 12 gives two, at 4 and
    // 12.
    const long n = std::lround(len / 8);
    const double sx = dx / (len / 8), sy = dy / (len / 8);
    double wx, wy;
    const double a = length;
    if (dy == 0) {
        wx = 0;
        wy = a;
    } else if (dx == 0) {
        wx = a;
        wy = 0;
    } else {
        // The slope of the perpendicular; a horizontal segment is handled above because dy would
        // be a zero divisor. For dx 30, dy 40 and length 5, m is -0.75, t is 4 and o is 3. Both
        // products are positive, so o turns to -3, and (4,-3) is at right angles to (30,40).
        const double m = -dx / dy;
        const double t = std::sqrt(a * a / (m * m + 1));
        double o = std::sqrt(std::max(0.0, a * a - t * t));
        if (dx * dy > 0) o = -o;
        wx = t;
        wy = o;
    }
    const std::int32_t ix = static_cast<std::int32_t>(std::lround(wx)), iy = static_cast<std::int32_t>(std::lround(wy));
    // The offset has a positive x, or points down for a horizontal segment, whatever way the
    // segment runs. This flag makes up for that, so that a side stays on the same hand when the
    // line turns back.
    const bool forward = dy > 0 || (dy == 0 && dx < 0);
    for (long k = 0; k < n; ++k) {
        const pal::gui::Point_t p{static_cast<std::int32_t>(std::lround(p1.x + sx * (k + 0.5))),
                                  static_cast<std::int32_t>(std::lround(p1.y + sy * (k + 0.5)))};
        const pal::gui::Point_t plus{p.x + ix, p.y + iy}, minus{p.x - ix, p.y - iy};
        if (side == 3) marks.push_back({minus, plus});
        else if ((side == 1) == forward) marks.push_back({minus, p});
        else marks.push_back({p, plus});
    }
    return marks;
}

void Window_t::DrawTicks(QPainter& dc, const QPolygon& piece, int length, int side)
{
    // Each segment is measured by itself and the spacing starts anew at every point. A curve made
    // of segments under 4 pixels therefore gets no ticks. The pen is the one PaintWith set for the
    // line.
    for (int i = 0; i + 1 < piece.size(); ++i)
        for (const auto& [from, to] : TickMarks({piece[i].x(), piece[i].y()}, {piece[i + 1].x(), piece[i + 1].y()}, length, side))
            dc.drawLine(from.x, from.y, to.x, to.y);
}

mpl::TypeFilter_t Window_t::GetPointFilter() const
{
    // The search takes every type; PointWanted leaves out what the settings hide.
    return {};
}

bool Window_t::PointWanted(std::uint16_t type, std::uint8_t subtype, const DisplayOptions_t& options, int wantedBits)
{
    if (type == 264 && subtype == 1) return false;
    // Types 47 and 272 count as services just for subtypes 0 to 23 without 4, so a point of type
    // 47 and subtype 4 is shown whatever the services setting says.
    const bool service = (type >= 41 && type <= 46) || type == 48 || type == 49 || type == 64 || type == 69 ||
                         type == 70 || type == 77 || (type >= 267 && type <= 271) || type == 273 ||
                         ((type == 47 || type == 272) && subtype <= 23 && subtype != 4);
    // Setting 2 hides services at every level. Setting 0 hides them below 24 bits, so they are
    // gone at 23 and back at 24. Any other value shows them throughout.
    if (service && (options.services == 2 || (options.services == 0 && wantedBits < 24))) return false;
    const bool sounding = (type == 259 && (subtype == 1 || subtype == 2)) || type == 98;
    if (sounding && !options.soundings) return false;
    return true;
}

void Window_t::DrawPoints(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t* restriction)
{
    paintStateValid_ = false;
    if (!WantsPoints(map)) return;
    mpl::Criteria_t c;
    c.bits = map.GetLevelBits();
    c.box = map.GetQueryArea();
    c.filter = GetPointFilter();
    unsigned found = 0;
    const bool recording = labelRecord_ != LabelRecord_t::kNone;
    std::vector<mpl::Point_t> named;
    // Shared by kept and freshly found points, so both go through the same filters. Points are
    // drawn as they come, without a draw order like that of areas and lines.
    const auto draw = [&](const mpl::Point_t& p) {
        CheckRenderAbortEvery(target, found);
        if (!PointWanted(p.point.type, p.point.subtype, displayOptions_, GetProjector().GetAdjustedDetailBits())) return;
        // An address point without a name is a house: it tells the address search where the
        // house stands, and the map shows the house by its building, not by a symbol.
        if (p.point.type >= 0x10B && p.point.type <= 0x111 && !FeatureHasLabel(p.point.label)) return;
        if (restriction) {
            const IntPoint_t s = GetProjector().PositionToScreen(geo::Position_t(p.point.latitude, p.point.longitude));
            if (!restriction->Contains({s.x, s.y})) return;
        }
        drawingMap_ = &map;
        DrawPoint(target, p);
        drawingMap_ = nullptr;
    };
    // Kept points are drawn and not recorded again. They still pass PointWanted, so the settings
    // in force now decide, not those in force when the list was made.
    if (const std::vector<mpl::Point_t>* kept = labelsOnly_ ? labelFeatures_.Points(map, c.bits, c.box) : nullptr) {
        for (const mpl::Point_t& p : *kept) draw(p);
        return;
    }
    for (const mpl::Point_t& p : map.SearchPoints(c)) {
        // Recorded before the filters in draw, so a named point that is hidden now is in the list
        // all the same.
        if (recording && FeatureHasLabel(p.point.label)) named.push_back(p);
        draw(p);
    }
    if (recording) labelFeatures_.Record(map, c.bits, labelsOnly_ || labelRecord_ == LabelRecord_t::kView, std::move(named));
}

void Window_t::DrawPoint(pal::gui::Dc_t& target, const mpl::Point_t& point)
{
    // The symbol: a small marker, cities larger.
    const IntPoint_t s = GetProjector().PositionToScreen(geo::Position_t(point.point.latitude, point.point.longitude));
    if (labels_ && drawingMap_ && FeatureHasLabel(point.point.label)) {
        PointLabelInput_t in;
        in.type = point.point.type;
        in.subtype = point.point.subtype;
        in.featureClass = static_cast<unsigned>(GetFeatureTypeTable().Find(point.point.type, point.point.subtype));
        in.labelId = static_cast<std::uint32_t>(point.point.label);
        try {
            in.text = drawingMap_->GetPointLabel(point.point, 2);
        } catch (const glo::Exception_t&) {
        }
        if (!in.text.empty()) labels_->AddPointLabel(in, true, s, point.point.type, point.point.subtype);
    }
    if (labelsOnly_) {
        CheckRenderAbortEvery(target, labelsOnlyChecks_);
        return;
    }
    // Drawn before the symbol, which then lies on top of the arcs.
    if (point.info.kind == 7 && !IsQuickDrawing() && displayOptions_.sectors) DrawLightSectors(point, s);
    if (ImageList_t* pictures = FeaturePictures()) {
        PointSymbolInput_t in;
        in.type = point.point.type;
        in.subtype = point.point.subtype;
        in.extendedKind = point.info.kind;
        PointSymbol_t symbol;
        symbol.Place(in, s, pictures->ImageSize(), pictures->ImageSize(), pictures->MarineSource());
        // The picture goes through the painter: its clip is the map's own region, not that of
        // the map whose lines were drawn last.
        if (!paintStateValid_) PaintWith({pal::gui::PenStyle_t::kNull, 0, 0}, pal::gui::Brush_t::Null());
        DrawPointSymbol(*mapDc_, symbol, *pictures);
        // Drawing the picture may have changed the painter, so the next PaintWith has to set
        // everything again.
        paintStateValid_ = false;
        NoteDrawn(QRect(symbol.x, symbol.y, pictures->ImageSize(), pictures->ImageSize()));
        CheckRenderAbort(target);
        return;
    }
    const bool city = point.point.type < 0x12;
    const std::int32_t r = city ? 3 : 2;
    const MapStyles_t& styles = CurrentStyles();
    PaintWith(styles.Pen(pal::gui::PenStyle_t::kSolid, 1, 0, 1), city ? styles.SolidBrush(1, 0) : styles.SolidBrush(4, 39));
    // Without pictures a square stands in, with its outline one pixel wide. That makes a city 7
    // pixels across, from s.x - 3 to s.x + 3, which is why the noted rectangle is 2 * r + 1 wide.
    mapDc_->Painter().drawRect(s.x - r, s.y - r, 2 * r, 2 * r);
    NoteDrawn(QRect(s.x - r, s.y - r, 2 * r + 1, 2 * r + 1));
    CheckRenderAbort(target);
}

} // namespace map

namespace map {

// Four pixels for each unit of range, held between 20 and 100: range 3 gives 20, range 10 gives
// 40, and 25 reaches the limit of 100.
int Window_t::LightSectorRadius(unsigned range) { return static_cast<int>(std::clamp<unsigned>(range * 4, 20, 100)); }

// Bearing 0 gives the point straight below the centre and 90 the one to its left. That is the side
// from which an observer sees the light on that bearing, as sector bearings are given from
// seaward. Growing bearings move clockwise on the screen.
pal::gui::Point_t Window_t::LightArcPoint(pal::gui::Point_t centre, int radius, double bearingDegrees)
{
    const double b = bearingDegrees * 3.14159265358979323846 / 180.0;
    return {centre.x + static_cast<std::int32_t>(std::lround(-radius * std::sin(b))),
            centre.y + static_cast<std::int32_t>(std::lround(radius * std::cos(b)))};
}

void Window_t::DrawLightSectors(const mpl::Point_t& point, IntPoint_t at)
{
    if (!drawingMap_) return;
    MDB_light_sctr_sws_type ws;
    MDB_light_sctr_type sector;
    int status = MDB_light_sctr_first(drawingMap_->Record(), &point.info, &ws, &sector);
    // A light has a handful of sectors; a list that does not end is damaged data.
    for (int n = 0; status == MDB_OK && n < 64; ++n, status = MDB_light_sctr_next(drawingMap_->Record(), &ws, &sector)) {
        // A sector with colour 0 gets no arc; the loop goes on to the next one.
        if (sector.colour == 0) continue;
        const int r = LightSectorRadius(sector.range);
        const pal::gui::Point_t c{at.x, at.y};
        // The limits are stored in tenths of a degree: 2255 is 225.5 degrees.
        const pal::gui::Point_t first = LightArcPoint(c, r, sector.start / 10.0);
        const pal::gui::Point_t second = LightArcPoint(c, r, sector.end / 10.0);
        unsigned entry = 1;
        int width = 3;
        bool underlay = false;
        switch (sector.colour) {
        case 1: entry = 4; break;
        case 2: entry = 21; break;
        case 3: entry = 1; width = 2; underlay = true; break;
        case 4: entry = 2; break;
        case 5: entry = 6; width = 2; underlay = true; break;
        case 6: entry = 52; break;
        case 7: entry = 53; break;
        case 8: entry = 49; width = 2; underlay = true; break;
        default: break;
        }
        const pal::gui::Rect_t bounds{c.x - r, c.y - r, c.x + r, c.y + r};
        mapDc_->SelectBrush(pal::gui::Brush_t::Null());
        if (underlay) {
            mapDc_->SelectPen({pal::gui::PenStyle_t::kSolid, 4, PaletteColor(0)});
            mapDc_->Arc(bounds, second, first);
        }
        mapDc_->SelectPen({pal::gui::PenStyle_t::kSolid, width, PaletteColor(entry)});
        // The end of the sector is passed before its start, here and for the underlay. The order
        // of the two points decides which part of the circle is drawn, so swapping them would give
        // the rest of the circle.
        mapDc_->Arc(bounds, second, first);
        NoteDrawn(QRect(bounds.left - 2, bounds.top - 2, 2 * r + 4, 2 * r + 4));
    }
    // The arcs were drawn with pens selected on the device context, so what PaintWith remembers no
    // longer holds.
    paintStateValid_ = false;
}

} // namespace map
