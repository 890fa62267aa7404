// The display label of a road chosen over its labels, on into the road's further records.

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::Bytes_t;

// Builds a small in-memory map with four linked roads and checks which label is picked to display
// for a road. The fixture writes labels first, then roads that refer to them, then opens the map,
// so the tests can compare results with the label and road offsets it recorded. One test calls the
// label choice directly with different flags; the other reaches it through a line's label read as
// text.
Bytes_t RoadBestLabelToBytes(const std::string& s)
{
    return Bytes_t(s.begin(), s.end());
}

// Road 0 has four route-number labels and continues in road 1, which holds "Main St"; road 2
// starts with a shield label; road 3 names itself as its next record.
struct LabelledRoads_t {
    support::BuiltNet_t net;
    std::uint32_t county[4] = {};
    std::uint32_t main = 0;
    std::uint32_t shield = 0;
    support::OpenedMap_t opened;
    MDB_map_type& map;

    // Describe() runs while opened is being built and fills net, county, main and shield, so those
    // must stay declared before opened; declared later, their own initializers would run
    // afterwards and wipe the values. The reference map must follow opened.
    LabelledRoads_t() : opened(Describe(), 16), map(opened.map) {}

    // Writes the labels and roads into the members above and describes the map.
    support::MapDesc_t Describe()
    {
        support::LblBuilder_t lbl;
        const char* routes[] = {"CO RD 5", "SR-9", "CR-12", "TH 4"};
        for (int i = 0; i < 4; ++i) county[i] = lbl.AddLabel(routes[i]);
        main = lbl.AddLabel("Main St");
        // The literal is split because a hex escape takes every hex digit after it: "\x0266" would
        // be one character, not the byte 2 followed by "66".
        shield = lbl.AddLabel("\x02" "66");

        support::NetGraph_t g;
        g.shiftValue = 10;
        g.nodes.resize(2);
        g.nodes[0].links = {{0, 1}};
        support::NetRoad_t first;
        first.labels.assign(county, county + 4);
        first.hasAddress = true;
        first.address.hasFirst = false;
        first.address.nextRoad = 1;
        support::NetRoad_t second;
        second.labels = {main};
        support::NetRoad_t shielded;
        shielded.labels = {shield, main};
        // The copy keeps the four route labels, so following this chain never meets another kind
        // of name.
        support::NetRoad_t looped = first;
        looped.address.nextRoad = 3;
        g.roads = {first, second, shielded, looped};
        net = support::BuildNet(g);

        support::MapDesc_t d = support::NetMapDesc(net, {support::NetMapLine(net.roadOffsets[0], {{0x100, 0}})});
        d.raw["LBL"] = RoadBestLabelToBytes(lbl.Build());
        return d;
    }
    std::int32_t Road(int i) const { return static_cast<std::int32_t>(net.roadOffsets[i]); }
};

TEST(RoadBestLabel, DisplayNameInTheSecondRecord)
{
    LabelledRoads_t m;
    struct Case_t {
        const char* what;
        int road;
        bool follow, shield;
        // A member pointer cannot name one element of an array, hence null for county[0].
        std::uint32_t LabelledRoads_t::*single;  // expected label, or null for county[0]
        // Counting runs on across records: road 0 uses 0 to 3, so "Main St" in road 1 is number 4.
        int number;
        int record;
    } cases[] = {
        {"followed into the next record", 0, true, false, &LabelledRoads_t::main, 4, 1},
        {"without following: the first label in the map language", 0, false, false, nullptr, 0, 0},
        {"a record chain that loops ends", 3, true, false, nullptr, 0, 3},
        {"shield first label preferred", 2, true, true, &LabelledRoads_t::shield, 0, 2},
        {"shield label is no display name", 2, true, false, &LabelledRoads_t::main, 1, 2},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Passed in as the starting road and overwritten with the record that holds the chosen
        // label, so each case needs a fresh copy.
        std::int32_t road = m.Road(c.road);
        std::uint32_t label = 0;
        int number = -1;
        ASSERT_EQ(MDB_OK, MDB_road_best_label(&m.map, &road, &label, &number, c.follow, c.shield));
        EXPECT_EQ(c.single ? m.*c.single : m.county[0], label);
        EXPECT_EQ(c.number, number);
        EXPECT_EQ(m.Road(c.record), road);
    }
    std::int32_t none = -1;
    std::uint32_t label = 0;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_best_label(&m.map, &none, &label, nullptr, true, false));
}

TEST(RoadBestLabel, LineLabelOfTheRoad)
{
    LabelledRoads_t m;
    MDB_line_type line;
    line.shape.label = -1;
    line.shape.subdivision = 1;
    line.shape.index = 1;
    line.net_road = m.Road(0);
    char text[32];
    ASSERT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_BEST_ROAD_LABEL));
    EXPECT_STREQ("Main St", text);
    // Reset so that the second read does not depend on what the first left in the line.
    line.shape.label = -1;
    ASSERT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, 0));
    EXPECT_STREQ("CO RD 5", text);
}

} // namespace
