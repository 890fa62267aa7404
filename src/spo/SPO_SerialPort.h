#ifndef SPO_SERIALPORT_H
#define SPO_SERIALPORT_H
// SPO_SerialPort.h - a serial port on termios, and the list of the computer's serial ports.
//
// Only terminal character devices under /dev are opened (never a controlling terminal), one
// owner at a time. A port the user may not open says so in the user's terms: on Debian serial
// ports belong to the group "dialout".

#include "spo/SPO_AnswerSpin.h"
#include "spo/SPO_Port.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace win {
class RegKey_t;
}

namespace spo {

struct LineSettings_t {
    std::uint32_t speed = 9600;
    std::uint8_t parity = 0;  // 0 none, 1 odd, 2 even
    std::uint8_t dataBits = 8;
    std::uint8_t stopBits = 0;  // 0 one, 2 two
    bool dsrFlow = false;
    bool ctsFlow = false;
    bool xonXoffFlow = false;
    std::uint32_t inputQueue = 16384;
    std::uint32_t outputQueue = 4096;
    std::uint8_t xonChar = 17;
    std::uint8_t xoffChar = 19;
    std::uint16_t xonLimit = 256;
    std::uint16_t xoffLimit = 256;
    // The first read after a write watches for the answer this long before it sleeps (0: never;
    // at most kMaxAnswerSpinUs).
    std::uint32_t answerSpinUs = kAnswerSpinUs;
};

// The device path a port name stands for: "COM<n>" is /dev/ttyS<n-1>; other names are kept.
std::string DevicePathOf(const std::string& portName);

class SerialPort_t : public PortIntf_t {
public:
    SerialPort_t() = default;
    ~SerialPort_t() override;
    SerialPort_t(const SerialPort_t&) = delete;
    SerialPort_t& operator=(const SerialPort_t&) = delete;

    // Throws CommFileError_t: the name is no terminal device under /dev, it cannot be opened
    // (missing, in use, no permission) or the line settings are refused.
    void Open(const std::string& portName, const LineSettings_t& settings);
    void Close() noexcept;
    bool IsOpen() const noexcept { return fd_ >= 0; }

    void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override;
    std::size_t Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort) override;
    // Rates without a termios constant (14400) are set as they are (BOTHER).
    void SetSpeed(std::uint32_t bitsPerSecond) override;

    // How the blocking first waits of the reads ended: bytes came, the line's tenth of a
    // second passed without one, or the abort event woke it (a read that polls from the start
    // counts in none).
    struct BlockingReads_t {
        std::uint32_t withBytes = 0;
        std::uint32_t timedOut = 0;
        std::uint32_t woken = 0;
    };
    const BlockingReads_t& GetBlockingReads() const noexcept { return blockingReads_; }
    // How the watches for an answer after a write ended (see LineSettings_t::answerSpinUs).
    struct AnswerSpins_t {
        std::uint32_t withBytes = 0;
        std::uint32_t ranOut = 0;
        std::uint32_t woken = 0;
        std::uint32_t leftOut = 0;  // after watches that ran out
    };
    const AnswerSpins_t& GetAnswerSpins() const noexcept { return answerSpins_; }

private:
    void ApplySettings(const std::string& path, const LineSettings_t& settings);
    void OpenReadDescriptor(const std::string& path, const struct stat& device);
    // Waits up to waitMs (-1: no limit) for the events on the port or for the abort event;
    // true when the port's events came.
    bool PollFor(short events, int waitMs, const thr::Event_t& abort);
    std::size_t ReadArrived(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort);
    // The watch for an answer at the start of a read: the bytes' count when it read some.
    std::size_t SpinForAnswer(std::uint32_t timeout, const thr::Event_t& abort);

    int fd_ = -1;
    // The same line opened once more, blocking: the first wait of a read reads it (see Read).
    int readFd_ = -1;
    BlockingReads_t blockingReads_;
    std::unique_ptr<AnswerSpin_t> spin_;
    std::uint32_t answerSpinUs_ = 0;
    // A write has gone out since the last read: its answer may be due within microseconds.
    // (A reading thread and a writing thread may share the port.)
    std::atomic<bool> answerDue_{false};
    bool lastReadFull_ = false;
    AnswerSpins_t answerSpins_;
    std::uint8_t buffer_[kReadChunk] = {};
};

struct PortInfo_t {
    std::string path;         // "/dev/ttyUSB0": what the settings store and the link opens
    std::string stableName;   // the /dev/serial/by-id name, empty when there is none
    std::string DisplayName() const { return stableName.empty() ? path : stableName + " (" + path + ")"; }
};

// The serial ports present, sorted by path: terminal devices under sysRoot/class/tty with a
// device behind them (legacy ttyS ports only when their hardware answers), with their stable
// names from devRoot/serial/by-id.
std::vector<PortInfo_t> EnumeratePortDetails(const std::string& sysRoot = "/sys", const std::string& devRoot = "/dev");
// The settings key below the maker's machine key whose value names are extra port names (ports
// whose devices the system does not list); a stored name that users' settings rely on.
extern const char* const kExtraPortsKey;
// The ports present and the names registered as values of the extra ports key, each once, sorted.
std::vector<std::string> EnumeratePorts();
// The same with the maker's machine key given (tests); extra names never fail the list.
std::vector<std::string> EnumeratePorts(const std::vector<PortInfo_t>& present, const win::RegKey_t* makerMachineKey);

} // namespace spo

#endif
