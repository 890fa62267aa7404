/*
 * Keeps one failure record per thread, overwritten by each new failure, so threads do not see each
 * other's.
 */
#include "mapengine/reading/MDB_Failure.h"

#include "mapengine/reading/MDB_Status.h"
#include "pal/PAL_Thread.h"

namespace {

thread_local MDB_failure_type tLastFailure;
// A kept thread's next entry starts without the last entry's failure.
[[maybe_unused]] const bool g_failureReset = (pal::AddThreadEntryReset([] { tLastFailure = MDB_failure_type{}; }), true);

} // namespace

int MDB_fail(const char* what, std::uint64_t offset)
{
    tLastFailure.what = what;
    tLastFailure.offset = offset;
    // Clears the position an earlier bit-stream failure may have left.
    tLastFailure.bit = 0;
    return MDB_BAD_DATA;
}

int MDB_fail_bit(const char* what, std::uint64_t offset, unsigned bit)
{
    MDB_failure_type& f = tLastFailure;
    f.what = what;
    f.offset = offset;
    f.bit = static_cast<std::uint8_t>(bit);
    return MDB_BAD_DATA;
}

// The reference is to the live record: a later failure on this thread changes what it shows.
const MDB_failure_type& MDB_last_failure()
{
    return tLastFailure;
}

void MDB_failure_clear()
{
    tLastFailure = MDB_failure_type{};
}
