// ERR_ClientError.cpp - the error record and its summary.
#include "err/ERR_ClientError.h"

#include "err/ERR_Modules.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_AppMetaData.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace err {

namespace {

// Reads in blocks until the stream ends instead of asking for the size first, because files under
// /proc report a size of 0. Reading stops at 256 KiB, which is 64 full blocks. A file that can't
// be opened gives an empty text, which callers treat as "nothing known".
std::string ReadSmallFile(const char* path)
{
    std::ifstream in(path);
    std::string text;
    char buffer[4096];
    while (in && text.size() < 256 * 1024) {
        in.read(buffer, sizeof buffer);
        // The last block is usually short and puts the stream into a failed state, yet its bytes
        // count: gcount tells how many arrived.
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // Some other character is known to exist here, so the second search can't fail. For "  a b "
    // the first is at 2 and the last at 4, which gives 4 - 2 + 1 = 3 characters, "a b".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of KEY=value or KEY="value" in an os-release text.
std::string OsReleaseValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The "=" is part of the comparison and the match starts at the beginning of the line, so
        // NAME finds neither PRETTY_NAME= nor NAME_X=. The first matching line wins.
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        std::string value = Trim(line.substr(key.size() + 1));
        // The length check keeps a lone quote character from being taken as both the opening and
        // the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// "12/19/2026 1:05:09 PM (UTC)": the time as English (United States) writes it, at offset zero.
std::string UsTimeText(const std::string& utc)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A text that doesn't yield all six numbers is returned unchanged, so the summary still shows
    // whatever time the record holds.
    if (std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return utc;
    char text[64];
    // On the 12-hour clock, hours 0 and 12 both leave a remainder of 0 and are shown as 12:
    // 00:30:00 becomes 12:30:00 AM, 12:30:00 stays 12:30:00 PM, and 13 becomes 1 PM.
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s (UTC)", month, day, year, hour % 12 == 0 ? 12 : hour % 12,
                  minute, second, hour < 12 ? "AM" : "PM");
    return text;
}

} // namespace

// Joins whatever is known and leaves no stray comma: without a distribution name only the kernel
// part is returned, and without kernel data only the name. If nothing is known the result is
// empty.
std::string OperatingSystemName(const std::string& osRelease, const std::string& kernel, const std::string& release,
                                const std::string& machine)
{
    std::string name = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (name.empty()) name = OsReleaseValue(osRelease, "NAME");
    std::string text = kernel;
    if (!release.empty()) text += " " + release;
    if (!machine.empty()) text += " " + machine;
    if (name.empty()) return text;
    return text.empty() ? name : name + ", " + text;
}

// The name is worked out on the first call and kept for the life of the program; initialization of
// a local static is thread-safe. The second os-release path is tried only when the first gives no
// text. If uname fails, the distribution's name stands alone.
std::string GetOperatingSystemName()
{
    static const std::string name = [] {
        std::string osRelease = ReadSmallFile("/etc/os-release");
        if (osRelease.empty()) osRelease = ReadSmallFile("/usr/lib/os-release");
        utsname names{};
        if (uname(&names) != 0) return OperatingSystemName(osRelease, "", "", "");
        return OperatingSystemName(osRelease, names.sysname, names.release, names.machine);
    }();
    return name;
}

std::string ProcessorName(const std::string& cpuinfo, const std::string& machine)
{
    std::istringstream lines(cpuinfo);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The comparison below respects case, which matters here: on x86 the "processor : 0" lines
        // hold only an index and must not be taken for "Processor".
        const std::string key = Trim(line.substr(0, colon));
        // x86 says "model name"; other processors "Processor", "cpu model" or "Model".
        if (key == "model name" || key == "cpu model" || key == "Processor" || key == "Model") {
            const std::string value = Trim(line.substr(colon + 1));
            // The first non-empty value in file order is taken, whichever of the four keys it has.
            // A key with nothing after its colon is passed over and the search goes on.
            if (!value.empty()) return value;
        }
    }
    return machine.empty() ? "Unknown processor" : machine;
}

std::string GetProcessorName()
{
    static const std::string name = [] {
        utsname names{};
        return ProcessorName(ReadSmallFile("/proc/cpuinfo"), uname(&names) == 0 ? names.machine : "");
    }();
    return name;
}

// The colon counts as a separator too, so "D:GLO_Foo.cpp" loses its drive letter. Only a to z are
// raised, independent of the locale; other bytes stay as they are.
std::string SourceFileName(const std::string& recorded)
{
    const auto slash = recorded.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? recorded : recorded.substr(slash + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

ProgramData_t RunningProgramData()
{
    const win::AppMetaData_t& meta = win::GetAppMetaData();
    ProgramData_t program;
    program.productName = meta.GetProductName();
    const win::Version_t& version = meta.GetFileVersion();
    // The names differ between the two version types: build becomes buildMajor and revision
    // becomes buildMinor.
    program.version = {version.GetMajor(), version.GetMinor(), version.GetBuild(), version.GetRevision()};
    program.buildType = meta.GetBuildType();
    program.buildTime = meta.GetBuildDate() + ", " + meta.GetBuildTime();
    program.builder = meta.GetBuilder();
    program.languageId = meta.GetResourceLanguage();
    program.partNumber = meta.GetPartNumber();
    return program;
}

ComputerData_t ThisComputer()
{
    ComputerData_t computer;
    computer.operatingSystem = GetOperatingSystemName();
    computer.processor = GetProcessorName();
    struct sysinfo info{};
    // totalram counts units of mem_unit bytes, and the widening comes before the multiplication so
    // that it can't overflow 32 bits. 4194304 units of 4096 bytes are 17179869184 bytes, and
    // shifting by 10 gives 16777216 KiB. If the call fails, the size stays 0.
    if (sysinfo(&info) == 0)
        computer.ramKiB = (static_cast<std::uint64_t>(info.totalram) * info.mem_unit) >> 10;
    return computer;
}

ClientError_t::ClientError_t(const ErrorInfo_t& info)
    : ClientError_t(info, RunningProgramData(), ThisComputer(), static_cast<std::int64_t>(std::time(nullptr)))
{
}

// Builds the whole record from the values passed in; the other constructor only supplies the
// running program, this computer and the current time. A refused build type or part number throws
// out of here, and the half-filled record is freed with error_.
ClientError_t::ClientError_t(const ErrorInfo_t& info, const ProgramData_t& program, const ComputerData_t& computer,
                             std::int64_t utcSeconds)
    : error_(std::make_unique<ae1::Error_t>())
{
    ae1::Error_t& error = *error_;
    ae1::Exception_t& exception = error.exception;
    // Mind the names: info.extra becomes SubId, while info.message becomes the Extra element
    // further down. Empty texts leave both unset, so no element is written for them.
    if (!info.extra.empty()) exception.subId = info.extra;
    exception.location.fileName = SourceFileName(info.sourceFile);
    exception.location.line = static_cast<std::uint16_t>(info.line);
    if (info.hasProgramAddress) exception.programAddress = info.programAddress;
    if (!info.stackTrace.empty()) {
        // The module list is taken once and used for all addresses of the trace, and not at all
        // when there is no trace.
        const std::vector<Module_t> modules = LoadedModules();
        for (std::uintptr_t address : info.stackTrace) exception.stackTrace.push_back(Locate(address, modules));
    }
    if (!info.message.empty()) exception.extra = std::vector<std::string>{info.message};
    error.application.name = program.productName;
    error.application.build.version = program.version;
    error.application.build.type = ae1::CheckBuildType(program.buildType);
    error.application.build.time = program.buildTime;
    error.application.build.builder = program.builder;
    error.application.languageId = program.languageId;
    error.application.partNumber = ae1::CheckPartNumber(program.partNumber);
    error.computer = {computer.operatingSystem, computer.processor, computer.ramKiB};
    error.time = ae1::FormatUtcTime(utcSeconds);
}

ClientError_t::ClientError_t(const ae1::Error_t& error) : error_(std::make_unique<ae1::Error_t>(error)) {}

const ae1::Error_t& ClientError_t::GetError() const
{
    // error_ is null after the object has been moved from. GetSummary accepts that state and
    // returns an empty text.
    glo::Assert(error_ != nullptr, "ERR_ClientError", __LINE__);
    return *error_;
}

std::string ClientError_t::GetSummary() const
{
    if (!error_) return {};
    const ae1::Error_t& error = *error_;
    const ae1::Build_t& build = error.application.build;
    std::string text = "\nApp: " + error.application.name;
    text += "\nAt: " + UsTimeText(error.time);
    text += "\nOS: " + error.computer.operatingSystem;
    text += "\nProcessor: " + error.computer.processor + ", RAM: " + std::to_string(error.computer.ramSize);
    text += "\n" + error.exception.location.fileName + "-" + std::to_string(error.exception.location.line) + "-" +
            std::to_string(build.version.versionMajor) + "." + std::to_string(build.version.versionMinor) + "." +
            std::to_string(build.version.buildMajor);
    if (build.type == "Release") text += "." + std::to_string(build.version.buildMinor);
    if (build.type == "Internal" || build.type == "Alpha") {
        text += "\n" + build.time;
        if (build.type == "Internal") text += "(" + build.builder + ")";
    }
    if (error.exception.extra) {
        text += "\n";
        for (const std::string& part : *error.exception.extra) text += part;
    }
    return text;
}

} // namespace err
