#ifndef ERR_CRASHRECORD_H
#define ERR_CRASHRECORD_H
// ERR_CrashRecord.h - processor faults across a restart: at start-up the record the last fault
// left ("crash.rec" beside the error report) becomes an Error of the report, and the file is
// armed for the next fault.

#include "err/AE1_ErrorReport.h"
#include "err/ERR_ClientError.h"
#include "pal/PAL_CrashRecord.h"

#include <string>

namespace err {

constexpr const char* kCrashFileName = "crash.rec";

// The record's Error: the signal as message, the faulting address, the frames by module; at
// the given time (the file's).
ae1::Error_t CrashError(const pal::CrashRecord_t& record, std::int64_t utcSeconds);
ae1::Error_t CrashError(const pal::CrashRecord_t& record, std::int64_t utcSeconds, const ProgramData_t& program,
                        const ComputerData_t& computer);

// Turns a left record of folder into an Error of folder's report (true when there was one),
// then arms the file for this process. The file stays open until the process ends.
bool TakeAndArmCrashRecord(const std::string& folder);

} // namespace err

#endif
