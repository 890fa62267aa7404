#ifndef MDB_GUIDEROADS_H
#define MDB_GUIDEROADS_H
// MDB_GuideRoads.h - what guidance reads about the roads of a route: a road's attributes (class,
// level, kind: ordinary, roundabout, ramp, ferry), the link that continues straight on at a
// node, the text of a road sign entry and the joining of sign texts.

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_Maneuver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Keeps a per-map record's query rectangle and level while roads are read on the most detailed
// level, and gives them back when it goes.
struct MDB_query_keep_type {
    explicit MDB_query_keep_type(MDB_map_type* map) : m(map), box(map->query.box), level(map->query.level) {}
    MDB_query_keep_type(const MDB_query_keep_type&) = delete;
    MDB_query_keep_type& operator=(const MDB_query_keep_type&) = delete;
    ~MDB_query_keep_type();
    MDB_map_type* m;
    MDB_box_type box;
    int level;
};

// The road kind of a line type: 3 ramps (types 8 and 9), 2 roundabouts (12), 4 ferries (27), else 0.
int MDB_road_kind_of_type(int line_type);

// A road's attributes from its record (MDB_road_get) and the line type of its first piece: class
// and level from the flag byte of the road's node data, or by line type for roads without it;
// kind by line type. The whole-road flag is set when the road's first and last steps are both
// routing nodes; the one-way flag is the record's (the maps here keep none in the record).
// Each output may be null. 0, or the status of reading the piece.
int MDB_road_attrs(MDB_map_type* map, MDB_ulnk_hdr_type* road, int* level, int* road_class, int* kind, bool* whole_road,
                   bool* one_way);

// The road kind of a link's road in a map, as MDB_link_kind_fn: 3 when the link has no road.
int MDB_link_road_kind(void* map, const MDB_link_type* link, int* kind);

// The link that continues straight on from the arriving link (the node's link on the arriving
// road, pointing back along it) among a node's links: true with *continuing set when one link is
// clearly it. A ramp continues only a ramp. allow_dead_ends: links without a target count too.
bool MDB_straight_link(const MDB_link_type* links, int count, int arriving, int* continuing, bool allow_dead_ends,
                       MDB_link_kind_fn kind_of, void* data);

// A road sign entry: the value in bits 0 to 21, its kind (0 to 5) in bits 23 to 25.
constexpr std::uint32_t MDB_SIGN_VALUE_MASK = 0x3FFFFF;
inline int MDB_sign_kind(std::uint32_t entry) { return static_cast<int>((entry >> 23) & 7); }

// The text of one sign entry: kinds 1 to 5 the label of the value, kind 0 the value in capital
// hexadecimal digits without leading zeros. 2 when the buffer is too small (it then holds as
// much as fits), 1 for a missing buffer or a kind above 5.
int MDB_get_sign_text(MDB_map_type* map, std::uint32_t entry, char* buffer, int size);

// Appends the separator (when the buffer is not empty and the separator fits) and then as much
// of the text as fits; the buffer stays NUL-terminated.
void MDB_text_append(const char* separator, int size, char* buffer, const char* text);

// Iteration over a road's node link table: which roads meet the road at which of its steps, and
// the sign group of each meeting. A table is a variable-length length, a header byte d (widths
// of three packed values: 2 << (d & 3), 2 << ((d >> 2) & 3) and 2 x bit 4 bits; bit 5 an entry
// byte count follows), then the entries sorted by their first value: the packed values (a step
// of this road, a step of the referenced road, the sign group's high bits), then 3 bytes: the
// referenced road's NET offset in bits 0 to 21 and the sign group's low 2 bits in 22 and 23.
struct MDB_node_link_rec_type {
    // In: the steps wanted (first inclusive, second exclusive; either order) and the road.
    std::uint16_t range[2] = {0, 0};
    std::int32_t road = -1;
    // The table.
    std::vector<std::uint8_t> table;  // its bytes, from the length on
    std::uint32_t entries = 0, entry_size = 0, next = 0, first_entry = 0;
    std::uint8_t widths[3] = {};
    // The current entry.
    std::uint16_t step = 0;       // on this road
    std::uint16_t ref_step = 0;   // on the referenced road
    std::uint16_t sign_group = 0;
    std::uint32_t road_ref = 0;   // NET offset of the referenced road
};

// The same over a table's bytes (from its length on), for tables already read. 3 when the table
// holds no entry in the range, 1 when it does not fit its bytes.
int MDB_node_link_table_first(const std::uint8_t* bytes, std::size_t size, MDB_node_link_rec_type* rec);
int MDB_node_links_next(MDB_map_type* map, MDB_node_link_rec_type* rec);
// Reads the node link table of rec->road from NET and starts the iteration: 3 when the road has
// no table, else as MDB_node_links_next.
int MDB_node_links_first(MDB_map_type* map, MDB_node_link_rec_type* rec);

// The entries of sign group `group` at step `step` of a road sign table's bytes (from its length
// on): a variable-length length, a header byte h (index value widths 2 << (h & 3) and
// 2 << ((h >> 2) & 3) bits; bit 4 a 16-bit entry count, else 8-bit), the index of (step, offset
// of the step's groups from the index's end) and the groups, each a variable-length length and
// that many bytes: a flag byte and up to three lists (bits 0 to 2) of 3-byte entries (bits 0 to
// 21 the value, bit 22 one more on the list's kind 0, 2 or 4, bit 23 the list's last). At most
// max entries, each the value with its kind in bits 23 to 25. 3 when the step has no entry in
// the index, 1 when the table does not fit its bytes.
int MDB_sign_table_signs(const std::uint8_t* bytes, std::size_t size, std::uint16_t step, std::uint16_t group,
                         std::uint32_t* entries, int max, int* count);
// The sign entries of the current node link entry: in the sign table of its referenced road, at
// its step on that road, its sign group. 3 when that road has no sign table or no entry there.
int MDB_get_road_signs(MDB_map_type* map, const MDB_node_link_rec_type* rec, std::uint32_t* entries, int max, int* count);
// Whether the road has a node link table (bit 0 of *flags) and a sign table (bit 1); 3 neither.
int MDB_road_sign_pos(MDB_map_type* map, std::uint32_t* position, std::int32_t road, std::uint32_t* flags);

// --- A road's node data (byte records, MDB_NetRoad.h): its steps are the points of its lines
// that carry the node mark, in the road's direction; a step is a routing node or not.
struct MDB_road_nodes_type {
    std::uint8_t flags = 0;  // the flag byte: bits 1-3 class, 4-6 level
    std::uint32_t first_node = 0;
    std::uint16_t steps = 0;
    std::vector<std::uint8_t> bitmap;  // bit i % 8 of byte i / 8: step i is a routing node
    bool IsNode(std::uint32_t step) const { return step < steps && (bitmap[step / 8] >> (step % 8) & 1) != 0; }
};
// 3 when the road has no node data.
int MDB_road_node_data(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_road_nodes_type* out);

// The restriction marks (bits 0 to 6) of a step from the road's step mark table; 0 when the step
// has none, the road no table, or the table cannot be read.
std::uint8_t MDB_road_step_marks(MDB_map_type* map, const MDB_ulnk_hdr_type* road, std::uint16_t step);
// The same over a table's bytes: kinds 1 and 2 the entry, kind 3 from the table's length on.
std::uint8_t MDB_step_mark_table(int kind, const std::uint8_t* bytes, std::size_t size, std::uint16_t step);

// Walk over the steps of a road from its first: the routing node at each step, or -1 for a step
// that is no routing node. The first routing node is the road's first node; each later one the
// target of the previous one's link on the road in its direction.
struct MDB_road_links_type {
    std::int32_t road = -1;  // in: NET road offset
    MDB_road_nodes_type nodes;
    MDB_rte_map_type slot;
    std::uint32_t step = 0;      // of the node handed out last
    std::int32_t node = -1;      // the routing node handed out last
    std::int32_t last_node = -1; // the last routing node passed
    std::uint32_t passed = 0;    // routing nodes passed after the first step, up to the current one
    bool started = false;
};
// The first step (3 when the road has no node data or no steps); then the next (3 after the last
// step; 1 when a routing node has no link on the road to the next one).
int MDB_road_links_start(MDB_map_type* map, MDB_road_links_type* it, std::int32_t* node);
int MDB_road_links_next(MDB_map_type* map, MDB_road_links_type* it, std::int32_t* node);
// The step of a node on a road (counted from the road's first step) and how many routing nodes
// lie on the steps after the first up to it. 1 without a step output, 3 when the node is not on
// the road.
int MDB_road_link_count(MDB_map_type* map, std::int32_t node, const MDB_ulnk_hdr_type* road, std::uint16_t* step,
                        std::uint16_t* count);

// Where a routing node lies on its road.
struct MDB_node_info_type {
    std::int32_t road = -1;  // in: NET road offset
    std::int32_t node = -1;  // in: node id
    std::int32_t word = -1;
    std::uint16_t piece = 0;       // the piece holding the node, counted in the road's direction
    MDB_position_type pos{0, 0};
    std::uint16_t point = 0;       // its point within the piece
    std::uint16_t step = 0;
    std::uint16_t nodes_before = 0;  // routing nodes on the steps after the first up to it
    std::uint8_t attrs = 0;        // bits 0-2 class, 3-5 level, 6 one-way, 7 whole road
    std::uint32_t distance = 0;    // along the road to the node, semicircles
};
// A marked step of a road, as the walk of its pieces meets it.
struct MDB_road_step_type {
    std::uint32_t step = 0;      // the step's number: its mark counted from 0
    std::uint16_t piece = 0;     // the piece holding the point, counted in the road's direction
    std::uint16_t point = 0;     // the point within the piece
    MDB_position_type pos{0, 0}; // the point, its mark bit cleared
    std::uint64_t along = 0;     // distance along the road to the point, semicircles
};
// Returns false to stop the walk.
using MDB_road_step_fn = bool (*)(void* data, const MDB_road_step_type* step);

// Walks the pieces of a road (read at the level selected, into line with the detail given;
// point flags are always asked) in its stored direction and calls visit for every marked point
// in order: the routing node of step n lies at the (n + 1)-th marked point, the road's first
// point counting as marked whatever its flag. After the last piece visit is called once more
// for the step one past the last mark, at the road's last point. 0 when the walk ended or visit
// stopped it (a road without points calls visit never); the status of a piece read that failed.
int MDB_road_steps_walk(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail,
                        MDB_road_step_fn visit, void* data);

// Fills the node information of info->node on road info->road, reading the pieces into line
// with the detail given (point flags are always asked). 1 for missing arguments or a road or
// node of -1; other statuses passed on.
int MDB_link_node_info(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_node_info_type* info);

#endif
