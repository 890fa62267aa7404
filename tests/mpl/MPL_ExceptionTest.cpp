// Status modes of the engine status check and the texts of the library's exceptions.

#include "mpl/MPL_Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mpl::MdbCheck_t;

TEST(MplStatusCheck, EachModeAcceptsItsStatuses)
{
    struct Case_t {
        int status;
        bool strict, endAllowed, badDataOnly;
    };
    // Of the listed statuses, strict mode accepts only 0, the end-allowed mode adds 3 and 4, and
    // the bad-data mode accepts all but 1.
    const Case_t cases[] = {
        {0, true, true, true},    {1, false, false, false}, {2, false, false, true},
        {3, false, true, true},   {4, false, true, true},   {5, false, false, true},
        {8, false, false, true},  {-1, false, false, true},
    };
    for (const Case_t& c : cases) {
        // The checks below do not print the status themselves, so the trace names the failing row.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(c.strict, mpl::IsAcceptedStatus(c.status, MdbCheck_t::kStrict));
        EXPECT_EQ(c.endAllowed, mpl::IsAcceptedStatus(c.status, MdbCheck_t::kEndAllowed));
        EXPECT_EQ(c.badDataOnly, mpl::IsAcceptedStatus(c.status, MdbCheck_t::kBadDataOnly));
        const MdbCheck_t modes[] = {MdbCheck_t::kStrict, MdbCheck_t::kEndAllowed, MdbCheck_t::kBadDataOnly};
        for (MdbCheck_t mode : modes) {
            // The predicate's answers were just checked against the table, so it can now decide
            // whether the throwing form must throw.
            if (mpl::IsAcceptedStatus(c.status, mode))
                EXPECT_NO_THROW(mpl::ThrowOnMdbError(c.status, "here.cpp", 7, mode, 5));
            else
                EXPECT_THROW(mpl::ThrowOnMdbError(c.status, "here.cpp", 7, mode, 5), mpl::MdbException_t);
        }
    }
}

TEST(MplStatusCheck, TheExceptionNamesTheMapOnlyWhenItHasAnId)
{
    try {
        // Status 3 throws only because the mode is strict. The map id is printed in decimal:
        // 0x00123456 becomes 1193046.
        mpl::ThrowOnMdbError(3, "MPL_Somewhere.cpp", 42, MdbCheck_t::kStrict, 0x00123456);
        FAIL() << "no throw";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_STREQ("Map: 1193046\nError code: 3\n", e.what());
        EXPECT_EQ("3", e.GetDetail());
        EXPECT_EQ(3, e.GetStatus());
        EXPECT_STREQ("MPL_Somewhere.cpp", e.GetSourceFile());
        EXPECT_EQ(42u, e.GetLine());
    }
    try {
        // Status 1 is the listed one that the bad-data mode rejects. Map id 0 means no map, so the
        // text starts directly with the error code.
        mpl::ThrowOnMdbError(1, "MPL_Somewhere.cpp", 43, MdbCheck_t::kBadDataOnly, 0);
        FAIL() << "no throw";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_STREQ("Error code: 1\n", e.what());
    }
}

TEST(MplExceptions, TextsAndContextLines)
{
    const mpl::SearchException_t search("MPL_Mdr.cpp", 9, 2, "MAIN STREET");
    EXPECT_STREQ("Error code: 2\nString: MAIN STREET\n", search.what());
    EXPECT_EQ("2", search.GetDetail());
    // A search failure can be handled as a general engine error, and its status survives the view
    // through the base class.
    const mpl::MdbException_t& asMdb = search;
    EXPECT_EQ(2, asMdb.GetStatus());

    mpl::MapException_t map("MPL_MapFind.cpp", 10, "No map covers the position.\n");
    // Each call adds one "name: value" line at the end, in call order, after a message that brings
    // its own line break.
    map.AppendContext("Product", "17");
    map.AppendContext("Family", "3");
    EXPECT_STREQ("No map covers the position.\nProduct: 17\nFamily: 3\n", map.what());
    // The detail carries the status as text in the other exceptions; this one has no status, so it
    // is empty.
    EXPECT_EQ("", map.GetDetail());
    const glo::Exception_t& base = map;
    EXPECT_EQ(10u, base.GetLine());
}

} // namespace
