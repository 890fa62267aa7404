// The user-data stream reader over any bytes: a stream with header (Merge) or the header-less
// older form. A stream either reads or throws one of the reader's errors; a stream that reads
// writes back to a stream that reads again to the same bytes.

#include "FUZZ_Check.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    udb::Database_t db(udb::Name_t("WPT"), 6);
    try {
        udb::ReadDatabaseStream(bytes, db);
    } catch (const glo::Assert_t&) {
        fuzzsupport::Require(false, "no assertion fails while reading");
    } catch (const glo::Exception_t&) {
        return 0;  // BadStream_t, the header's and the operations' errors
    }
    const std::string written = udb::WriteDatabaseStream(db, udb::FileHeader());
    udb::Database_t again(udb::Name_t("WPT"), 6);
    udb::ReadDatabaseStream(written, again);
    fuzzsupport::Require(udb::WriteDatabaseStream(again, udb::FileHeader()) == written,
                         "a database read back writes the same stream");
    return 0;
}
