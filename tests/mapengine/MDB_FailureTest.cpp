// MDB_FailureTest.cpp - the bad-data failure a thread last noted.
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Status.h"

#include "support/SUP_KeptThread.h"

#include <gtest/gtest.h>

// A kept thread's next entry (a route calculation after another, say) never finds the failure
// the last entry noted.
TEST(Failure, AKeptThreadsNextEntryStartsWithoutTheLastFailure)
{
    const char* seen = "not read";
    std::uint64_t offset = 1;
    EXPECT_TRUE(support::RunOnOneKeptThread([] { EXPECT_EQ(MDB_BAD_DATA, MDB_fail_bit("test field", 7, 3)); },
                                            [&] {
                                                seen = MDB_last_failure().what;
                                                offset = MDB_last_failure().offset;
                                            }));
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(offset, 0u);
}
