// MAP_MplLabels.cpp - labels of product library maps for the placement grid.

#include "map/draw/MAP_MplLabels.h"

#include "map/MAP_FeatureTypeTable.h"

namespace map {

namespace {

// Zero and negative label numbers both count as no label. The test has to run on the signed value:
// cast to unsigned first, -1 would read as 4294967295 and pass.
bool MplHasLabel(std::int32_t label) { return label > 0; }

} // namespace

// Two fields of the record serve twice: kind fills both extendedKind and auxKind, and code1 fills
// both category and auxByte1. A change to either source reaches two inputs of the symbol choice.
PointSymbolInput_t PointSymbolInputOf(const mpl::Point_t& p)
{
    PointSymbolInput_t in;
    in.type = p.point.type;
    in.subtype = p.point.subtype;
    in.extendedKind = p.info.kind;
    in.auxKind = p.info.kind;
    in.category = p.info.code1;
    in.flag = p.info.flag != 0;
    in.auxByte1 = p.info.code1;
    in.auxByte2 = p.info.code2;
    return in;
}

bool AddMapPointLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Point_t& p, IntPoint_t at, const PointSymbol_t& symbol,
                      int symbolOpaqueColumn)
{
    PointLabelInput_t in;
    in.type = p.point.type;
    in.subtype = p.point.subtype;
    in.featureClass = unsigned(GetFeatureTypeTable().Find(p.point.type, p.point.subtype));
    const bool hasLabel = MplHasLabel(p.point.label);
    in.labelId = hasLabel ? std::uint32_t(p.point.label) : 0;
    in.extendedKind = p.info.kind;
    in.value = p.info.value;
    // Unit codes above 4 are replaced by 2: 4 stays 4, 7 becomes 2.
    in.valueUnit = p.info.unit <= 4 ? p.info.unit : 2;
    in.valueKind = p.info.code2;
    in.colourCode = p.info.code1;
    in.symbolImageIsZero = symbol.image == 0;
    in.symbolOpaqueColumn = symbolOpaqueColumn;
    // Without a label no text is read, yet the point still goes to the grid below with hasLabel
    // false.
    if (hasLabel) {
        const std::uint32_t option = in.featureClass == 35 && in.subtype == 1 ? 18 : 2;
        in.text = map.GetPointLabel(p.point, option);
        if (in.featureClass == 30) in.secondText = map.GetPointLabel(p.point, 1);
    }
    return dymo.AddPointLabel(in, hasLabel, at, p.point.type, p.point.subtype);
}

bool AddMapLineLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Line_t& l, const std::vector<IntPoint_t>& part,
                     double scaleValue, const Dymo_t::ClipTest_t& clip)
{
    const std::int32_t label = l.line.shape.label;
    const unsigned cls = unsigned(GetLineTypeTable().Find(l.line.shape.type, l.line.shape.subtype));
    // The text is read when the grid calls the lambda, not before. It captures map and label by
    // reference, so the grid must not keep it beyond this call.
    return dymo.AddLineLabel(
        cls, MplHasLabel(label), part, scaleValue,
        [&](bool detailed) -> std::optional<Dymo_t::LineText_t> {
            // Option 2 gives the display text; option 0 keeps a shield code for the shield.
            return Dymo_t::LineText_t{map.GetLabel(std::uint32_t(label), detailed ? 2 : 0), std::uint32_t(label)};
        },
        clip);
}

bool AddMapAreaLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Area_t& a, const std::vector<std::vector<IntPoint_t>>& parts,
                     const Dymo_t::ClipTest_t& clip)
{
    const std::int32_t label = a.area.label;
    const unsigned cls = unsigned(GetAreaTypeTable().Find(a.area.type, a.area.subtype));
    // Unlike points and lines, an unlabelled area never reaches the grid, and the label read below
    // sees positive numbers only.
    if (!MplHasLabel(label)) return false;
    return dymo.AddAreaLabel(cls, true, std::uint32_t(label), map.GetLabel(std::uint32_t(label), 0), parts, clip);
}

} // namespace map
