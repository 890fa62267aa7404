// Crash records as a start finds them: parsed, and a record that parses made an error.

#include "err/ERR_ClientError.h"
#include "err/ERR_CrashRecord.h"
#include "pal/PAL_CrashRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Small inputs grow to a record's size with zeros, so that the fields are reached.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < pal::kCrashRecordSize && bytes.size() >= 4 && bytes.compare(0, 4, "VCR1") == 0)
        bytes.resize(pal::kCrashRecordSize, '\0');
    const auto record = pal::ParseCrashRecord(bytes);
    if (!record) return 0;
    err::ProgramData_t program{"Tarvik", {1, 0, 0, 0}, "Release", "Dec 19 2026, 12:00:00", "fuzz", 1033, "VLM-01107-00"};
    const ae1::Error_t error = err::CrashError(*record, 0, program, {"Linux", "CPU", 1});
    (void)err::ClientError_t(error).GetSummary();
    (void)pal::FormatCrashRecord(*record);
    return 0;
}
