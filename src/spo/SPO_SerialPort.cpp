// SPO_SerialPort.cpp - termios serial ports and their enumeration under /sys/class/tty.

#include "spo/SPO_SerialPort.h"

#include "spo/SPO_LineSpeed.h"

#include "iol/IOL_Link.h"
#include "pal/PAL_Error.h"
#include "spo/SPO_Exception.h"
#include "win/WIN_RegKey.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <optional>
#include <set>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace spo {

namespace {

// What is left of a time-out for poll() once spent milliseconds have passed: -1 waits without a
// limit.
int RemainingMs(std::uint32_t timeout, std::uint32_t spent)
{
    if (timeout == iol::kNoTimeout) return -1;
    // Without this test the unsigned subtraction below would wrap to a huge wait; 0 makes poll()
    // look once and return.
    if (spent >= timeout) return 0;
    // The extra millisecond carries the wait past the limit instead of just short of it: a
    // time-out of 500 with 120 spent gives 381.
    const std::uint32_t left = timeout - spent + 1;
    // A larger value would turn negative in the cast, which poll() takes as no limit. The callers
    // loop and compute the rest anew, so a capped wait is simply continued.
    return left > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
}

// The termios bound of a blocking read, in tenths of a second (VTIME).
constexpr cc_t kBlockingReadTenths = 1;
// ReadArrived makes its blocking read only for time-outs of at least this length, since VTIME
// cannot be cut shorter for a single call.
constexpr std::uint32_t kBlockingReadMs = 100 * kBlockingReadTenths;

int SerialRemainingMs(std::uint32_t start, std::uint32_t timeout)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    return RemainingMs(timeout, iol::TickCount() - start);
}

[[noreturn]] void ThrowReadFailure(int code)
{
    throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code),
                          "Reading from the serial port failed: " + pal::ErrorText(code) + ".");
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string UserName()
{
    if (const passwd* entry = getpwuid(getuid())) return entry->pw_name;
    // A user id without a passwd entry leaves the shell variable in the advice, and the shell
    // fills it in when the command is run.
    return "$USER";
}

std::string GroupOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        if (const group* entry = getgrgid(info.st_gid)) return entry->gr_name;
    // Used when the device cannot be examined or its group id has no name, so that the advice
    // still names a group.
    return "dialout";
}

// Chooses the advice by errno and keeps that errno as the exception's code. Open also comes here
// for a lock it cannot get, so codes that open() itself did not return can arrive.
[[noreturn]] void ThrowOpenFailure(const std::string& path, int code)
{
    std::string text;
    if (code == EACCES || code == EPERM) {
        const std::string groupName = GroupOf(path);
        text = "You may not use the serial port " + path + ". It belongs to the group \"" + groupName +
               "\"; add yourself to it (sudo adduser " + UserName() + " " + groupName +
               ") and log in again.";
    } else if (code == ENOENT || code == ENODEV || code == ENXIO) {
        text = "The serial port " + path + " does not exist. Check that the receiver is plugged in.";
    } else if (code == EBUSY || code == EWOULDBLOCK) {
        text = "The serial port " + path + " is in use by another program.";
    } else {
        text = "The serial port " + path + " cannot be opened: " + pal::ErrorText(code) + ".";
    }
    throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code), text);
}

// Terminal devices only: /dev/tty*, /dev/pts/* and the stable links of /dev/serial that
// resolve to one of them.
bool IsAcceptablePath(const std::string& path)
{
    if (!StartsWith(path, "/dev/") || path.find("/../") != std::string::npos || path.find("/./") != std::string::npos)
        return false;
    char resolved[PATH_MAX];
    // A path that cannot be resolved is judged by its spelling, so an unplugged /dev/ttyUSB0
    // passes and open() then reports that it does not exist.
    if (realpath(path.c_str(), resolved) == nullptr) return StartsWith(path, "/dev/tty") || StartsWith(path, "/dev/pts/");
    const std::string target = resolved;
    // The target counts, not the link's name: a link under /dev/serial/by-id passes when it leads
    // to /dev/ttyUSB0, and a /dev/tty name that leads elsewhere is refused.
    return StartsWith(target, "/dev/tty") || StartsWith(target, "/dev/pts/");
}

speed_t SpeedConstant(std::uint32_t speed)
{
    struct Row_t {
        std::uint32_t bits;
        speed_t constant;
    };
    // The rows must stay in ascending order, because the second loop below keeps the last one that
    // fits.
    static const Row_t kSpeeds[] = {{110, B110},     {300, B300},     {600, B600},       {1200, B1200},
                                    {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
                                    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
    for (const auto& row : kSpeeds)
        if (row.bits == speed) return row.constant;
    // 14400 and other rates termios does not name: the next lower standard one.
    speed_t best = B110;
    // For 14400 the rows up to 9600 fit and 19200 does not, so B9600 is left in best. A speed
    // under 110 keeps B110, and one over 230400 ends at B230400.
    for (const auto& row : kSpeeds)
        if (row.bits <= speed) best = row.constant;
    return best;
}

} // namespace

// COM names count from 1 and ttyS devices from 0, so "COM3" becomes "/dev/ttyS2". Names such as
// "COM0", "COM1000" or "COM1a" come back unchanged, and Open then refuses them because they do not
// start with /dev/.
std::string DevicePathOf(const std::string& portName)
{
    if (portName.size() > 3 && (portName.compare(0, 3, "COM") == 0 || portName.compare(0, 3, "com") == 0)) {
        const std::string digits = portName.substr(3);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 4) {
            const int number = std::atoi(digits.c_str());
            if (number >= 1) return "/dev/ttyS" + std::to_string(number - 1);
        }
    }
    return portName;
}

void SerialPort_t::SetSpeed(std::uint32_t bitsPerSecond)
{
    if (fd_ < 0) throw CommFileError_t(__FILE__, __LINE__, EBADF, "The serial port is not open.");
    // Goes through SetLineSpeed and so sets the exact rate, where ApplySettings can only choose
    // among the termios constants. The other line settings stay as they are.
    if (const int code = SetLineSpeed(fd_, bitsPerSecond))
        throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code),
                              "The speed " + std::to_string(bitsPerSecond) + " is refused: " + pal::ErrorText(code) + ".");
}

SerialPort_t::~SerialPort_t()
{
    Close();
}

// Each descriptor is tested on its own, so this also cleans up after an Open that failed halfway,
// and a second call does nothing. It can change errno, which is why callers save the code first.
void SerialPort_t::Close() noexcept
{
    // The epoll set watches fd_ and goes before that descriptor is closed. The two flags are
    // cleared so that the next port opened does not inherit them.
    spin_.reset();
    answerDue_ = false;
    lastReadFull_ = false;
    if (readFd_ >= 0) ::close(readFd_);
    readFd_ = -1;
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

// Any port already open is closed first, and a failure at any step leaves the object closed. The
// order of the steps matters: lock, second descriptor, exclusive mode, line settings, then the
// spin.
void SerialPort_t::Open(const std::string& portName, const LineSettings_t& settings)
{
    Close();
    const std::string path = DevicePathOf(portName);
    if (!IsAcceptablePath(path))
        throw CommFileError_t(__FILE__, __LINE__, EINVAL,
                              "\"" + portName + "\" is not a serial port: give a device such as /dev/ttyUSB0.");
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the line
    // from becoming the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) ThrowOpenFailure(path, errno);
    // Stored before the checks, so that Close() in their failure branches releases it.
    fd_ = fd;
    struct stat info {};
    // Looks at the file actually opened, whatever its path suggested: it must be a character
    // device and a terminal.
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(fd)) {
        Close();
        throw CommFileError_t(__FILE__, __LINE__, ENOTTY, "\"" + path + "\" is not a serial port.");
    }
    // The lock is advisory and belongs to this open file, so closing fd_ gives it up. A lock held
    // elsewhere fails at once instead of waiting, and is reported as a port in use.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        Close();
        ThrowOpenFailure(path, code == EWOULDBLOCK ? EBUSY : code);
    }
    // Must come before TIOCEXCL, which makes further opens of the terminal fail with EBUSY for a
    // process without privileges.
    OpenReadDescriptor(path, info);
    ::ioctl(fd, TIOCEXCL);
    ApplySettings(path, settings);
    answerSpinUs_ = std::min(settings.answerSpinUs, kMaxAnswerSpinUs);
    // With a setting of 0 spin_ stays empty, and SpinForAnswer then leaves the wait to the caller.
    if (answerSpinUs_ > 0) spin_ = std::make_unique<AnswerSpin_t>(fd_);
}

// A second open file of the line has flags of its own: blocking for reads, while writes stay
// non-blocking on the first. It must be the same device.
void SerialPort_t::OpenReadDescriptor(const std::string& path, const struct stat& device)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        Close();
        ThrowOpenFailure(path, code);
    }
    readFd_ = fd;
    struct stat info {};
    // The path may lead to another device by the second open, hence the comparison of device
    // numbers. F_SETFL with 0 then drops O_NONBLOCK, which was wanted only for the open; the
    // access mode is not affected.
    if (fstat(fd, &info) != 0 || info.st_rdev != device.st_rdev || ::fcntl(fd, F_SETFL, 0) != 0) {
        Close();
        throw CommFileError_t(__FILE__, __LINE__, ENOTTY, "\"" + path + "\" is not a serial port.");
    }
}

// Starts from the line's present settings and changes what the link needs. Settings belong to the
// terminal and not to a descriptor, so those made through fd_ hold for readFd_ too.
void SerialPort_t::ApplySettings(const std::string& path, const LineSettings_t& settings)
{
    termios line {};
    if (tcgetattr(fd_, &line) != 0) {
        const int code = errno;
        Close();
        throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code),
                              "The line settings of " + path + " cannot be read: " + pal::ErrorText(code) + ".");
    }
    cfmakeraw(&line);
    // The character size is a field of several bits, so it has to be cleared before a new size is
    // set with OR; the same start from zero serves parity, stop bits and flow control.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a missing carrier does not block the port; CREAD
    // turns the receiver on.
    line.c_cflag |= CLOCAL | CREAD;
    // Any value other than 5, 6 or 7 gives eight data bits.
    line.c_cflag |= settings.dataBits == 7 ? CS7 : settings.dataBits == 6 ? CS6 : settings.dataBits == 5 ? CS5 : CS8;
    if (settings.parity == 1) line.c_cflag |= PARENB | PARODD;
    // PARENB without PARODD is even parity; values other than 1 and 2 leave parity off.
    if (settings.parity == 2) line.c_cflag |= PARENB;
    if (settings.stopBits == 2) line.c_cflag |= CSTOPB;
    if (settings.ctsFlow) line.c_cflag |= CRTSCTS;
    // cfmakeraw clears IXON but neither IXOFF nor IXANY, so all three are cleared here before flow
    // control is chosen.
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (settings.xonXoffFlow) line.c_iflag |= IXON | IXOFF;
    line.c_cc[VSTART] = static_cast<cc_t>(settings.xonChar);
    line.c_cc[VSTOP] = static_cast<cc_t>(settings.xoffChar);
    // Reads are non-blocking but for the first wait of each (see Read): that one ends after
    // a tenth of a second without a byte.
    line.c_cc[VMIN] = 0;
    // With VMIN at 0, a blocking read returns as soon as a byte is there, or with 0 bytes once
    // this time has passed.
    line.c_cc[VTIME] = kBlockingReadTenths;
    const speed_t speed = SpeedConstant(settings.speed);
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    if (tcsetattr(fd_, TCSANOW, &line) != 0) {
        const int code = errno;
        Close();
        throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code),
                              "The line settings of " + path + " are refused: " + pal::ErrorText(code) + ".");
    }
    // Drops what was received or queued before these settings took effect, in both directions.
    tcflush(fd_, TCIOFLUSH);
}

// False means the time ran out or a signal came. True means some descriptor woke the wait, perhaps
// only the abort event's, so the caller's next read or write may still find nothing to do.
bool SerialPort_t::PollFor(short events, int waitMs, const thr::Event_t& abort)
{
    // The abort event's descriptor wakes the wait as soon as the event is set; the caller
    // looks at the event itself before its next read or write.
    pollfd entries[2] = {{fd_, events, 0}, {abort.Handle().PollDescriptor(), POLLIN, 0}};
    const int result = ::poll(entries, 2, waitMs);
    const pollfd& entry = entries[0];
    if (result < 0) {
        // An interrupted wait counts as nothing ready; the callers check their clock and come back
        // with the time that is left.
        if (errno == EINTR) return false;
        throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(errno), pal::ErrorText(errno));
    }
    if (result == 0) return false;
    if (entry.revents & (POLLERR | POLLNVAL))
        throw CommFileError_t(__FILE__, __LINE__, EIO, "The serial port failed.");
    // A hang-up with nothing left to read: the device is gone.
    if ((entry.revents & POLLHUP) && !(entry.revents & POLLIN))
        throw CommFileError_t(__FILE__, __LINE__, EIO, "The serial device has gone away.");
    return true;
}

// Hands the bytes to the driver in as many pieces as it takes. A time-out or an abort can
// therefore leave the first part of the block already written.
void SerialPort_t::Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort)
{
    glo::Assert(fd_ >= 0, __FILE__, __LINE__);
    // The clock is read once the port first cannot take everything at once.
    std::optional<std::uint32_t> start;
    std::size_t written = 0;
    while (written < count) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n > 0) {
            // If the driver takes 300 of 520 bytes, the next round offers the remaining 220 from
            // offset 300.
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw CommFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(errno),
                                  "Writing to the serial port failed: " + pal::ErrorText(errno) + ".");
        // Set once and not renewed on progress, so the time-out covers the rest of the block and
        // not each piece.
        if (!start) start = iol::TickCount();
        if (iol::HasTimedOut(*start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
        // The result is not needed: either way the loop checks the abort event and tries the write
        // again.
        PollFor(POLLOUT, SerialRemainingMs(*start, timeout), abort);
    }
    // Reached only when the whole block was taken; it lets the next Read begin with a spin.
    answerDue_ = true;
}

// Returns the bytes put into buffer_, or 0 when the caller must wait by other means. Only a real
// read error throws here.
std::size_t SerialPort_t::SpinForAnswer(std::uint32_t timeout, const thr::Event_t& abort)
{
    if (!spin_ || !spin_->CanSpin() || timeout == 0) return 0;
    // The spin never outlasts the read's own time-out. The product needs 64 bits, as 5,000,000 ms
    // is 5,000,000,000 microseconds; the minimum fits 32 bits again because answerSpinUs_ does.
    const auto bound = static_cast<std::uint32_t>(std::min<std::uint64_t>(answerSpinUs_, std::uint64_t {timeout} * 1000));
    switch (spin_->Spin(bound, abort)) {
    case AnswerSpin_t::End_t::kAborted:
        ++answerSpins_.woken;
        // No exception here: ReadArrived looks at the abort event right after the spin and throws
        // there.
        return 0;
    case AnswerSpin_t::End_t::kRanOut:
        ++answerSpins_.ranOut;
        return 0;
    case AnswerSpin_t::End_t::kLeftOut:
        ++answerSpins_.leftOut;
        return 0;
    case AnswerSpin_t::End_t::kBytes:
        break;
    }
    ++answerSpins_.withBytes;
    // fd_ is non-blocking, so if another read has already taken the announced bytes this ends with
    // EAGAIN and counts as 0.
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowReadFailure(errno);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t SerialPort_t::Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort)
{
    // Bytes left over from a read that filled the buffer have been announced already: the
    // next read takes them without a watch.
    if (lastReadFull_) answerDue_ = false;
    // Cleared before the read, so that one that throws does not leave the old value behind.
    lastReadFull_ = false;
    const std::size_t n = ReadArrived(bytes, timeout, abort);
    // A full buffer may mean that more bytes wait in the driver, and the edge-triggered set would
    // not announce those again.
    lastReadFull_ = n == sizeof buffer_;
    return n;
}

// Tries up to three waits in turn: the spin after a write, one blocking read, then polling until
// the time-out. All of them fill buffer_, so the bytes of one read are overwritten by the next.
std::size_t SerialPort_t::ReadArrived(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort)
{
    glo::Assert(fd_ >= 0, __FILE__, __LINE__);
    // Taken before the spin and the blocking read, so that both count against the time-out.
    const std::uint32_t start = iol::TickCount();
    if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    // The exchange uses the flag up: one write gives one spin, and a second Read goes on without
    // it.
    if (answerDue_.exchange(false)) {
        if (const std::size_t n = SpinForAnswer(timeout, abort)) {
            bytes = buffer_;
            return n;
        }
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
    }
    // A read is mostly made just after a block went out, when the answer is on its way: the
    // first wait is a blocking read, which wakes sooner and costs less than a poll and a read.
    // The line's VTIME ends it after a tenth of a second without a byte, the abort event at
    // once; waits for the rest of the time-out poll for the port and the abort event.
    if (timeout >= kBlockingReadMs) {
        // Uses readFd_, the blocking descriptor; the same read on fd_ would return at once when no
        // byte is there.
        const long n = abort.Handle().ReadUnlessSet(readFd_, buffer_, sizeof buffer_);
        if (n > 0) {
            ++blockingReads_.withBytes;
            bytes = buffer_;
            return static_cast<std::size_t>(n);
        }
        // These outcomes all go on to the polling loop, and so does EBUSY, uncounted. With a
        // time-out of 500 and 100 ms used up here, the loop's first poll waits up to 401 ms.
        if (n == 0) ++blockingReads_.timedOut;
        else if (errno == EAGAIN || errno == EINTR) ++blockingReads_.woken;
        else if (errno != EBUSY) ThrowReadFailure(errno);
    }
    // The clock is checked only after a poll and a read, so a time-out of 0 still returns bytes
    // that have already arrived.
    for (;;) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        if (PollFor(POLLIN, SerialRemainingMs(start, timeout), abort)) {
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n > 0) {
                bytes = buffer_;
                return static_cast<std::size_t>(n);
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowReadFailure(errno);
        }
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
    }
}

// The first pass collects the ports from the tty class directory, the second adds the stable names
// from the by-id links. A directory that cannot be opened is skipped, so the result may be empty.
std::vector<PortInfo_t> EnumeratePortDetails(const std::string& sysRoot, const std::string& devRoot)
{
    std::vector<PortInfo_t> ports;
    const std::string classDir = sysRoot + "/class/tty";
    if (DIR* dir = opendir(classDir.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            struct stat info {};
            // Virtual terminals and ptys have no device behind them.
            if (stat((classDir + "/" + name + "/device").c_str(), &info) != 0) continue;
            if (StartsWith(name, "ttyS")) {
                // The legacy driver lists every possible port; type 0 means no hardware answered.
                FILE* typeFile = std::fopen((classDir + "/" + name + "/type").c_str(), "r");
                // Stays 0 when the type file is missing or unreadable, and the port is then left
                // out.
                int type = 0;
                if (typeFile) {
                    if (std::fscanf(typeFile, "%d", &type) != 1) type = 0;
                    std::fclose(typeFile);
                }
                if (type == 0) continue;
            }
            ports.push_back({"/dev/" + name, {}});
        }
        closedir(dir);
    }
    const std::string byId = devRoot + "/serial/by-id";
    if (DIR* dir = opendir(byId.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            char target[PATH_MAX];
            // readlink does not end the text with a zero, so one byte is kept free for it. An
            // entry that is not a link gives -1 and is skipped.
            const ssize_t length = readlink((byId + "/" + name).c_str(), target, sizeof target - 1);
            if (length <= 0) continue;
            target[length] = 0;
            const char* slash = std::strrchr(target, '/');
            // Only the last part of the target counts: "../../ttyUSB0" becomes "/dev/ttyUSB0", the
            // form the first pass stored.
            const std::string device = "/dev/" + std::string(slash ? slash + 1 : target);
            // A link to a device the first pass left out matches nothing; of several links to one
            // device, the last one read stays.
            for (auto& port : ports)
                if (port.path == device) port.stableName = name;
        }
        closedir(dir);
    }
    // readdir promises no order. Paths compare as text, so ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end(), [](const PortInfo_t& a, const PortInfo_t& b) { return a.path < b.path; });
    return ports;
}

const char* const kExtraPortsKey = "SerialPortSpecification";

std::vector<std::string> EnumeratePorts(const std::vector<PortInfo_t>& present, const win::RegKey_t* makerMachineKey)
{
    // The set sorts the names and keeps a port once when it is both present and listed in the
    // registry.
    std::set<std::string> names;
    for (const auto& port : present) names.insert(port.path);
    if (makerMachineKey) {
        try {
            if (makerMachineKey->HasSubKey(kExtraPortsKey)) {
                const win::RegKey_t extra(*makerMachineKey, kExtraPortsKey, win::RegKey_t::KeyReader_t());
                const std::uint32_t count = extra.GetValueCount();
                // The port is the value's name, not its data. If a later value cannot be read, the
                // names inserted so far stay.
                for (std::uint32_t i = 0; i < count; ++i) names.insert(extra.GetValueName(i));
            }
        } catch (const glo::Exception_t&) {
            // A registry that cannot be read adds nothing.
        }
    }
    return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> EnumeratePorts()
{
    // Stays null when the key does not exist or the registry fails, and the list then holds only
    // the ports found on the machine.
    const win::RegKey_t* maker = nullptr;
    try {
        if (win::MakerMachineKeyExists()) maker = &win::MakerMachineKey();
    } catch (const glo::Exception_t&) {
    }
    return EnumeratePorts(EnumeratePortDetails(), maker);
}

} // namespace spo
