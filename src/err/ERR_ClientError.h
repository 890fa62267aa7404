#ifndef ERR_CLIENTERROR_H
#define ERR_CLIENTERROR_H
// ERR_ClientError.h - one reported error as a record of the error report: where it happened,
// the program's build and the computer, with the moment of the report; and the short summary
// the built-in error dialog shows.

#include "err/AE1_ErrorReport.h"
#include "err/ERR_FatalDialog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace err {

// What the record says about the program (the running one's by default).
struct ProgramData_t {
    std::string productName;
    ae1::Version_t version;
    std::string buildType;
    std::string buildTime;   // "Dec  6 2026, 18:05:09"
    std::string builder;
    std::uint16_t languageId = 0;
    std::string partNumber;
};
ProgramData_t RunningProgramData();

// What it says about the computer.
struct ComputerData_t {
    std::string operatingSystem;
    std::string processor;
    std::uint64_t ramKiB = 0;
};
ComputerData_t ThisComputer();

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64": the distribution's name from
// os-release (either file's text given), then the kernel from uname.
std::string GetOperatingSystemName();
std::string OperatingSystemName(const std::string& osRelease, const std::string& kernel,
                                const std::string& release, const std::string& machine);
// The processor's model name from /proc/cpuinfo (its text given), else the machine name.
std::string GetProcessorName();
std::string ProcessorName(const std::string& cpuinfo, const std::string& machine);
// "D:\src\GLO_Foo.cpp" and "src/glo/GLO_Foo.cpp" both give "GLO_FOO.CPP".
std::string SourceFileName(const std::string& recorded);

class ClientError_t {
public:
    // Now, on this computer, for the running program. A build type or part number outside what
    // the report allows is glo::OutOfRange_t.
    explicit ClientError_t(const ErrorInfo_t& info);
    ClientError_t(const ErrorInfo_t& info, const ProgramData_t& program, const ComputerData_t& computer,
                  std::int64_t utcSeconds);
    // A record read back (the summary of an error already in the report).
    explicit ClientError_t(const ae1::Error_t& error);
    ClientError_t(ClientError_t&&) = default;
    ClientError_t& operator=(ClientError_t&&) = default;
    virtual ~ClientError_t() = default;

    // Asserts that there is a record.
    const ae1::Error_t& GetError() const;
    // Lines, each after a line feed: App, At, OS, Processor and RAM, place and version, the
    // build time (Internal and Alpha builds, the builder too for Internal), the message.
    std::string GetSummary() const;

private:
    std::unique_ptr<ae1::Error_t> error_;
};

} // namespace err

#endif
