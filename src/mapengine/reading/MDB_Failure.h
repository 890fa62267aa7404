#ifndef MDB_FAILURE_H
#define MDB_FAILURE_H
// MDB_Failure.h - what the last bad-data failure of this thread was: the field or check that
// failed and the file offset where it was met. Status codes stay as they are; this says why.

#include <cstdint>

struct MDB_failure_type {
    const char* what = nullptr;  // a static text naming the field or check; none: no failure noted
    std::uint64_t offset = 0;    // file offset of the field, or of the record the check is on
    std::uint8_t bit = 0;        // in a bit stream: the place (0 to 7, in the stream's order) of the
                                 // first bit wanted in the byte at offset
};

// Notes the failure and returns MDB_BAD_DATA, so that a decoder can write
// `return MDB_fail("NOD header: record table", at);`.
int MDB_fail(const char* what, std::uint64_t offset);
// The same for a bit stream that ran short at the given bit of the byte at offset.
int MDB_fail_bit(const char* what, std::uint64_t offset, unsigned bit);

// The failure last noted by this thread; cleared by MDB_failure_clear.
const MDB_failure_type& MDB_last_failure();
void MDB_failure_clear();

#endif
