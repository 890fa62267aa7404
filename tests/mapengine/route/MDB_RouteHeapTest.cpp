// The open states' heap of a search side: sequences of states in and out against the standard
// library's priority queue (the same keys out in the same order, each with its own record), the
// heap order after every step, the records reused, and a full heap refusing a state.

#include "mapengine/queries/MDB_RouteSearch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <vector>

namespace {

struct HeapSide_t {
    std::vector<MDB_open_key_type> heap;
    std::vector<MDB_open_rec_type> recs;
    MDB_search_side_type side;

    explicit HeapSide_t(std::uint32_t room) : heap(room), recs(room)
    {
        side.heap = heap.data();
        side.recs = recs.data();
        side.heap_room = room;
    }

    // Whether every entry's key is not below its parent's.
    bool Ordered() const
    {
        for (std::uint32_t i = 1; i < side.heap_count; ++i)
            if (heap[i].key < heap[MDB_open_heap_parent(i)].key) return false;
        return true;
    }
};

MDB_search_node_type State(std::uint32_t id, double key)
{
    MDB_search_node_type n;
    n.node = id;
    n.prev = id ^ 0x5555u;
    n.road = id * 3;
    n.cost = id * 7;
    n.parent = id + 11;
    n.length = id % 1000;
    n.link_flags = id * 13;
    n.flags = static_cast<std::uint16_t>(id & 0x1FF);
    n.class_byte = static_cast<std::uint8_t>(id);
    n.key = key;
    return n;
}

TEST(RouteOpenHeap, StatesComeOutInTheOrderOfAPriorityQueue)
{
    struct Case_t {
        const char* label;
        std::uint32_t room;
        std::uint32_t steps;
        int pushPercent;  // of the steps (a pop on an empty heap is a push)
        int keyRange;     // keys 0 .. keyRange-1 in eighths (many equal keys when small)
        bool rising;      // keys grow with the steps, as a search's do
        bool halves;      // pushes in the first half of the steps, pops in the second
    };
    const Case_t cases[] = {
        {"a few states, many equal keys", 16, 400, 60, 3, false, false},
        {"grows and shrinks, random keys", 5000, 40000, 55, 100000, false, false},
        {"keys growing as a search's", 3000, 30000, 60, 64, true, false},
        {"every size from one up: pushes only, then pops", 257, 514, 50, 1000, false, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        HeapSide_t h(c.room);
        std::priority_queue<double, std::vector<double>, std::greater<double>> reference;
        std::map<std::uint32_t, double> keyOf;  // the open states by id
        std::mt19937 random(7);
        std::uniform_int_distribution<int> percent(0, 99), keys(0, c.keyRange - 1);
        std::uint32_t next = 1, most = 0;
        double floor = 0;
        for (std::uint32_t step = 0; step < c.steps; ++step) {
            const bool push = c.halves ? step < c.steps / 2 : (h.side.heap_count == 0 || percent(random) < c.pushPercent);
            if (push && h.side.heap_count < c.room) {
                const double key = (c.rising ? floor : 0) + keys(random) / 8.0;
                ASSERT_TRUE(MDB_open_heap_push(&h.side, State(next, key), next));
                reference.push(key);
                keyOf[next++] = key;
            } else if (h.side.heap_count > 0) {
                const std::uint32_t hint = h.heap[0].hint;
                const MDB_search_node_type out = MDB_open_heap_pop(&h.side);
                ASSERT_FALSE(reference.empty());
                EXPECT_EQ(reference.top(), out.key) << "step " << step;
                reference.pop();
                // The state that comes out is one that went in with that key, with its record.
                const auto it = keyOf.find(out.node);
                ASSERT_NE(keyOf.end(), it) << "step " << step;
                EXPECT_EQ(it->second, out.key);
                EXPECT_EQ(hint, out.node) << "the top's hint is its own";
                const MDB_search_node_type in = State(out.node, out.key);
                EXPECT_EQ(in.prev, out.prev);
                EXPECT_EQ(in.road, out.road);
                EXPECT_EQ(in.cost, out.cost);
                EXPECT_EQ(in.parent, out.parent);
                EXPECT_EQ(in.length, out.length);
                EXPECT_EQ(in.link_flags, out.link_flags);
                EXPECT_EQ(in.flags, out.flags);
                EXPECT_EQ(in.class_byte, out.class_byte);
                keyOf.erase(it);
                floor = out.key;
            }
            ASSERT_EQ(reference.size(), h.side.heap_count);
            ASSERT_TRUE(h.Ordered()) << "step " << step;
            most = std::max(most, h.side.heap_count);
        }
        EXPECT_LE(h.side.recs_used, most) << "records of states out are taken again";
        while (h.side.heap_count > 0) {
            EXPECT_EQ(reference.top(), MDB_open_heap_pop(&h.side).key);
            reference.pop();
            ASSERT_TRUE(h.Ordered());
        }
    }
}

TEST(RouteOpenHeap, AFullHeapRefusesAState)
{
    HeapSide_t h(5);
    for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(MDB_open_heap_push(&h.side, State(i + 1, 10.0 - i), 0));
    EXPECT_FALSE(MDB_open_heap_push(&h.side, State(9, 0.5), 0));
    EXPECT_EQ(5u, h.side.heap_count);
    EXPECT_EQ(6.0, MDB_open_heap_pop(&h.side).key) << "the refused state left nothing behind";
    EXPECT_TRUE(MDB_open_heap_push(&h.side, State(9, 0.5), 0));
    EXPECT_EQ(5u, h.side.recs_used);
    EXPECT_EQ(0.5, MDB_open_heap_pop(&h.side).key);
}

} // namespace
