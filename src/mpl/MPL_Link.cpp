#include "mpl/MPL_Link.h"

#include "mapengine/network/MDB_ULine.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"

#include <algorithm>

namespace mpl {

namespace {

constexpr int kLinkLabelCapacity = 151;  // characters of a road name, as the map's labels

} // namespace

MDB_position_type LinkPoint_t::Position() const
{
    return link->GetPieces()[piece].points[point];
}

Link_t::Link_t(Map_t& map, std::uint32_t roadId, std::uint8_t resolution, bool reversed)
    : reversed_(reversed), map_(&map)
{
    road_.roadId = roadId;
    MapStateSaver_t saver(map);
    if (map.IsOpen()) map.SelectLevel(resolution);
    MDB_map_type* record = map.Record();
    ThrowOnMdbError(MDB_road_get(record, static_cast<std::int32_t>(roadId), &record_), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, record->map_id);
    record_.direction = reversed ? 1 : 0;
    road_.firstLabel = record_.label_count > 0 ? record_.labels[0] : -1;
    std::uint32_t count = 0;
    ThrowOnMdbError(MDB_uline_count(record, &record_, &count), __FILE__, __LINE__, MdbCheck_t::kEndAllowed,
                    record->map_id);
    if (count == 0) return;
    road_.pieces.reserve(count);
    MDB_line_type line;
    int st = MDB_uline_first(record, &record_, &line, Map_t::kFullDetail);
    for (; st == MDB_OK; st = MDB_uline_next(record, &record_, &line, Map_t::kFullDetail)) {
        RoutePiece_t piece;
        piece.lineType = line.shape.type;
        piece.subType = line.shape.subtype;
        piece.lineId = std::uint32_t{line.shape.subdivision} << 16 | line.shape.index;
        piece.points = std::move(line.shape.points);
        if (reversed) std::reverse(piece.points.begin(), piece.points.end());
        pointCount_ += piece.points.size();
        road_.pieces.push_back(std::move(piece));
    }
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, record->map_id);
}

LinkPoint_t Link_t::GetPoint(std::size_t piece, std::size_t point) const
{
    glo::Assert(piece < road_.pieces.size(), __FILE__, __LINE__);
    glo::Assert(point < road_.pieces[piece].points.size(), __FILE__, __LINE__);
    return LinkPoint_t{this, static_cast<std::uint16_t>(piece), static_cast<std::uint16_t>(point)};
}

LinkPoint_t Link_t::GetRoadPoint(std::size_t piece, std::size_t point) const
{
    if (!reversed_) return GetPoint(piece, point);
    glo::Assert(piece < road_.pieces.size(), __FILE__, __LINE__);
    const std::size_t turned = road_.pieces.size() - 1 - piece;
    glo::Assert(point < road_.pieces[turned].points.size(), __FILE__, __LINE__);
    return GetPoint(turned, road_.pieces[turned].points.size() - 1 - point);
}

LinkPoint_t Link_t::LocateNode(std::uint32_t nodeId) const
{
    const MDB_node_info_type info = map_->GetNodeInfo(road_.roadId, nodeId);
    return GetRoadPoint(info.piece, info.point);
}

std::string Link_t::GetRoadName() const
{
    // The line of the first piece; a piece that is no object of the map stands for the road's own
    // first line.
    MDB_line_type line;
    if (!road_.pieces.empty() && (road_.pieces.front().lineId & 0xFFFF) != MDB_ULINE_NO_ID) {
        line = map_->GetLine(road_.pieces.front().lineId).line;
    } else {
        line.shape.subdivision = 0;
        line.shape.index = 0;
        line.shape.label = -1;
        line.net_road = static_cast<std::int32_t>(road_.roadId);
    }
    char text[kLinkLabelCapacity + 1] = {};
    MDB_map_type* record = map_->Record();
    const int status = MDB_read_label(record, &line, MDB_LBL_KIND_LINE, text, kLinkLabelCapacity, kRoadNameFlags);
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, record->map_id);
    return status == MDB_OK ? std::string(text) : std::string();
}

RouteRoad_t Link_t::TakeRoad() &&
{
    pointCount_ = 0;
    return std::move(road_);
}

} // namespace mpl
