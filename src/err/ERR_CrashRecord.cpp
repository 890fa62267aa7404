// ERR_CrashRecord.cpp - the crash record at start-up.
#include "err/ERR_CrashRecord.h"

#include "err/ERR_ClientError.h"
#include "err/ERR_LogFile.h"
#include "err/ERR_Modules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace err {

namespace {

// sigabbrev_np returns the name without its "SIG" prefix, such as "SEGV" for signal 11 on x86, and
// null for a number it doesn't know, which is shown as "?".
std::string SignalText(const pal::CrashRecord_t& record)
{
    char text[160];
    std::snprintf(text, sizeof text, "Fatal signal %d (%s) at 0x%llx, accessing 0x%llx.", record.signal,
                  sigabbrev_np(record.signal) ? sigabbrev_np(record.signal) : "?",
                  static_cast<unsigned long long>(record.programAddress),
                  static_cast<unsigned long long>(record.dataAddress));
    return text;
}

std::vector<Module_t> ModulesOf(const pal::CrashRecord_t& record)
{
    // These are the address ranges of the process that crashed. The running process may have its
    // modules loaded elsewhere, so the recorded frames can't be looked up in LoadedModules.
    std::vector<Module_t> modules;
    for (const pal::CrashModule_t& m : record.modules)
        modules.push_back({static_cast<std::uintptr_t>(m.start), static_cast<std::uintptr_t>(m.end),
                           static_cast<std::uintptr_t>(m.bias), m.path, m.buildId});
    return modules;
}

std::vector<pal::CrashModule_t> CrashModulesNow()
{
    std::vector<pal::CrashModule_t> modules;
    for (const Module_t& m : LoadedModules()) modules.push_back({m.start, m.end, m.bias, m.buildId, m.path});
    return modules;
}

} // namespace

ae1::Error_t CrashError(const pal::CrashRecord_t& record, std::int64_t utcSeconds)
{
    return CrashError(record, utcSeconds, RunningProgramData(), ThisComputer());
}

// Leaves info.stackTrace alone, because the ClientError_t constructor would resolve addresses
// against the modules of the running process. The frames are added afterwards, resolved against
// the recorded modules.
ae1::Error_t CrashError(const pal::CrashRecord_t& record, std::int64_t utcSeconds, const ProgramData_t& program,
                        const ComputerData_t& computer)
{
    ErrorInfo_t info;
    info.sourceFile = "PAL_Signals.cpp";
    info.message = SignalText(record);
    info.hasProgramAddress = true;
    info.programAddress = record.programAddress;
    ae1::Error_t error = ClientError_t(info, program, computer, utcSeconds).GetError();
    const std::vector<Module_t> modules = ModulesOf(record);
    for (std::uint64_t address : record.frames) error.exception.stackTrace.push_back(Locate(address, modules));
    return error;
}

bool TakeAndArmCrashRecord(const std::string& folder)
{
    const std::string path = folder + "/" + kCrashFileName;
    // O_CREAT makes the file on the first start, and O_NOFOLLOW refuses a symbolic link in its
    // place. If it can't be opened, nothing is armed for this run.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool taken = false;
    struct stat info{};
    // A file of any other size, such as the empty one left when no crash was recorded, holds no
    // record and is passed over.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == pal::kCrashRecordSize) {
        std::string bytes(pal::kCrashRecordSize, '\0');
        if (::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
            if (const auto record = pal::ParseCrashRecord(bytes)) {
                try {
                    LogFile_t log(folder);
                    // The file's modification time stands for the time of the crash. It was read
                    // before the file is emptied below, which would change it.
                    log.Append(CrashError(*record, static_cast<std::int64_t>(info.st_mtime)));
                    taken = true;
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "The last crash could not be recorded: %s\n", e.what());
                }
            }
        }
    }
    // Emptied whether or not the record was logged, so that it isn't reported again at the next
    // start. If that fails, the descriptor is closed and no new record is armed.
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return taken;
    }
    // The descriptor is deliberately left open: it is handed over for the next crash, together
    // with the modules as they are loaded now.
    pal::ArmCrashRecord(fd, CrashModulesNow());
    return taken;
}

} // namespace err
