// Serial ports over a pseudo-terminal, the names refused before anything is opened, the
// line-error texts and the port list over a made-up /sys and /dev tree.

#include "spo/SPO_Exception.h"
#include "spo/SPO_LineSpeed.h"
#include "spo/SPO_SerialPort.h"

#include "iol/IOL_Link.h"
#include "pal/PAL_Registry.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Holds the master end, which plays the device on the line, while the port under test opens the
// other end by its path.
struct Pty_t {
    Pty_t()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        path = name;
        ::close(slave);
        // The slave end is closed at once so that the port under test is the one that has it open;
        // the path stays valid as long as master is open.
        slave = -1;
    }
    ~Pty_t() { ::close(master); }
    int master = -1;
    int slave = -1;
    std::string path;
};

TEST(SpoSerialPort, SetsRatesWithAndWithoutATermiosConstant)
{
    Pty_t pty;
    spo::SerialPort_t port;
    port.Open(pty.path, spo::LineSettings_t{});
    // Linux termios has no constant for 14400, while 57600 and 9600 have one. Putting 14400 first
    // also checks that a port can go back from a custom rate to a standard one.
    for (const std::uint32_t rate : {14400u, 57600u, 9600u}) {
        port.SetSpeed(rate);
        EXPECT_EQ(spo::GetLineSpeed(pty.master), rate);  // a pseudo-terminal's two ends share one line
    }
}

TEST(SpoSerialPort, ReadsAndWritesThroughAPseudoTerminal)
{
    Pty_t pty;
    spo::SerialPort_t port;
    port.Open(pty.path, spo::LineSettings_t{});
    thr::Event_t abort;
    const std::uint8_t out[] = {0x10, 0x03, 0x00, 0xFF};
    port.Write(out, sizeof out, 1000, abort);
    std::uint8_t got[8] = {};
    // The single read below must find all four bytes, so they get time to pass through the
    // pseudo-terminal.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::read(pty.master, got, sizeof got), 4);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 4), std::vector<std::uint8_t>(out, out + 4));

    // More than one chunk queued: a read never returns more than a chunk, and nothing is lost.
    std::vector<std::uint8_t> many(2 * spo::kReadChunk + 600);
    // 13 is odd, so i * 13 runs through all 256 byte values. Among them are carriage return, the
    // interrupt character and XON/XOFF, which a terminal not in raw mode would change or swallow.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_EQ(::write(pty.master, many.data(), many.size()), static_cast<ssize_t>(many.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint8_t* bytes = nullptr;
    std::vector<std::uint8_t> read;
    // Read sets bytes to point at what it received, so each piece is copied before the next call.
    while (read.size() < many.size()) {
        const std::size_t n = port.Read(bytes, 1000, abort);
        EXPECT_LE(n, spo::kReadChunk);
        read.insert(read.end(), bytes, bytes + n);
    }
    EXPECT_EQ(read, many);
}

// A read's first wait is a blocking read of up to a tenth of a second, the rest polls: the
// time-out and the abort event hold in both, and each row's first wait ends as it should (a
// port that polled from the start would keep the times as well).
TEST(SpoSerialPort, ReadEndsByTimeOutOrPromptlyByTheAbortEvent)
{
    using Ms_t = std::chrono::milliseconds;
    using Counts_t = spo::SerialPort_t::BlockingReads_t;
    Pty_t pty;
    spo::SerialPort_t port;
    port.Open(pty.path, spo::LineSettings_t{});
    const std::uint8_t* bytes = nullptr;
    // The blocking waits the row added: with bytes, timed out, woken.
    const auto added = [&port](const Counts_t& before) {
        // The counters run on for as long as the port is open, so each row is judged by the
        // difference from a copy taken before it.
        const Counts_t& now = port.GetBlockingReads();
        return std::vector<std::uint32_t>{now.withBytes - before.withBytes, now.timedOut - before.timedOut, now.woken - before.woken};
    };
    using V = std::vector<std::uint32_t>;
    // The first wait is the one that blocks. With 250 ms it runs out after about 100 ms and the
    // other 150 ms are polled, so one timed-out wait is counted and not two.
    struct TimeoutRow_t {
        std::uint32_t timeout;
        V waits;
    } timeouts[] = {
        {30, V{0, 0, 0}},  // shorter than the blocking read's tenth: polls at once
        {150, V{0, 1, 0}},
        {250, V{0, 1, 0}},
    };
    for (const auto& row : timeouts) {
        thr::Event_t abort;
        const Counts_t before = port.GetBlockingReads();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(port.Read(bytes, row.timeout, abort), glo::Timeout_t) << row.timeout;
        const auto waited = std::chrono::steady_clock::now() - start;
        // Ending early would be as wrong as ending late: a read may not give up before its full
        // time-out, and gets 100 ms of slack after it.
        EXPECT_GE(waited, Ms_t(row.timeout)) << row.timeout;
        EXPECT_LT(waited, Ms_t(row.timeout + 100)) << row.timeout;
        EXPECT_EQ(added(before), row.waits) << row.timeout;
    }
    struct AbortRow_t {
        int setAfter;
        V waits;
    } aborts[] = {
        {30, V{0, 0, 1}},   // during the blocking read
        {150, V{0, 1, 0}},  // during the poll after it
    };
    for (const auto& row : aborts) {
        thr::Event_t abort;
        const Counts_t before = port.GetBlockingReads();
        // As milliseconds this is more than 49 days, so within the test nothing but the abort
        // event can end the read.
        auto reader = std::async(std::launch::async, [&] { port.Read(bytes, 0xFFFFFFFFu, abort); });
        std::this_thread::sleep_for(Ms_t(row.setAfter));
        const auto set = std::chrono::steady_clock::now();
        abort.Set();
        // get() throws again here what Read threw on the other thread.
        EXPECT_THROW(reader.get(), glo::Terminate_t) << row.setAfter;
        EXPECT_LT(std::chrono::steady_clock::now() - set, Ms_t(100)) << row.setAfter;
        EXPECT_EQ(added(before), row.waits) << row.setAfter;
    }
    // Bytes that come while the read blocks end it at once.
    thr::Event_t abort;
    const Counts_t before = port.GetBlockingReads();
    auto reader = std::async(std::launch::async, [&] { return port.Read(bytes, 2000, abort); });
    std::this_thread::sleep_for(Ms_t(30));
    const std::uint8_t byte = 0x42;
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(pty.master, &byte, 1), 1);
    EXPECT_EQ(reader.get(), 1u);
    // The byte is sent about 30 ms into the blocking read, which would run for some 70 ms more.
    // Ending within 50 ms therefore shows that the byte woke it, not the end of the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, Ms_t(50));
    EXPECT_EQ(bytes[0], byte);
    EXPECT_EQ(added(before), (V{1, 0, 0}));
}

// The first read after a write watches for the answer before it sleeps. Over a watch of the
// longest length the same endings hold: the time-out (which also bounds the watch), bytes and
// the abort event end the read promptly, in the wait each row expects.
TEST(SpoSerialPort, AReadAfterAWriteEndsByTimeOutBytesOrTheAbortEventWhileItWatches)
{
    using Ms_t = std::chrono::milliseconds;
    using V = std::vector<std::uint32_t>;
    enum class Ending_t { kTimeOut, kBytes, kAbort };
    struct Row_t {
        const char* label;
        // Goes into answerSpinUs; 0 turns the watch off. The rows depend on the length of the
        // longest watch: it must outlast 30 ms, and for the abort at 150 ms to fall into the
        // blocking read of 100 ms that follows, it must last between 50 and 150 ms. Changing
        // kMaxAnswerSpinUs may mean changing these times.
        std::uint32_t watchUs;
        std::uint32_t timeout;
        Ending_t ending;
        int after;       // ms after the read begins: bytes or the abort come
        V watches;       // with bytes, ran out, woken
        V blocking;      // the blocking first waits: with bytes, timed out, woken
    } rows[] = {
        {"time-out inside the watch", spo::kMaxAnswerSpinUs, 30, Ending_t::kTimeOut, 0, V{0, 1, 0}, V{0, 0, 0}},
        {"time-out after watch and blocking read", spo::kMaxAnswerSpinUs, 250, Ending_t::kTimeOut, 0, V{0, 1, 0}, V{0, 1, 0}},
        {"bytes during the watch", spo::kMaxAnswerSpinUs, 2000, Ending_t::kBytes, 30, V{1, 0, 0}, V{0, 0, 0}},
        {"abort during the watch", spo::kMaxAnswerSpinUs, iol::kNoTimeout, Ending_t::kAbort, 30, V{0, 0, 1}, V{0, 0, 0}},
        {"abort after the watch", spo::kMaxAnswerSpinUs, iol::kNoTimeout, Ending_t::kAbort, 150, V{0, 1, 0}, V{0, 0, 1}},
        {"no watch: bytes in the blocking read", 0, 2000, Ending_t::kBytes, 30, V{0, 0, 0}, V{1, 0, 0}},
    };
    // Each row gets a new pseudo-terminal and port. The counters then start at zero and are
    // compared without a difference, and a watch that ran out in one row cannot cause one to be
    // left out in the next.
    for (const Row_t& row : rows) {
        Pty_t pty;
        spo::SerialPort_t port;
        spo::LineSettings_t settings;
        settings.answerSpinUs = row.watchUs;
        port.Open(pty.path, settings);
        thr::Event_t abort;
        const std::uint8_t request = 0x10;
        // The write is what makes the next read watch; a read with no write before it goes
        // straight to its usual waits.
        port.Write(&request, 1, 1000, abort);
        const std::uint8_t* bytes = nullptr;
        // Taken before the reader starts, so the measured time includes the whole read and cannot
        // come out shorter than it.
        const auto start = std::chrono::steady_clock::now();
        auto reader = std::async(std::launch::async, [&] { return port.Read(bytes, row.timeout, abort); });
        std::this_thread::sleep_for(Ms_t(row.after));
        const auto cause = std::chrono::steady_clock::now();
        const std::uint8_t answer = 0x06;
        if (row.ending == Ending_t::kBytes) ASSERT_EQ(::write(pty.master, &answer, 1), 1) << row.label;
        if (row.ending == Ending_t::kAbort) abort.Set();
        switch (row.ending) {
        case Ending_t::kTimeOut: {
            EXPECT_THROW(reader.get(), glo::Timeout_t) << row.label;
            const auto waited = std::chrono::steady_clock::now() - start;
            EXPECT_GE(waited, Ms_t(row.timeout)) << row.label;
            EXPECT_LT(waited, Ms_t(row.timeout + 60)) << row.label;
            break;
        }
        case Ending_t::kBytes:
            // get() comes first because the other thread sets bytes; once it has returned, bytes
            // can be read here.
            EXPECT_EQ(reader.get(), 1u) << row.label;
            EXPECT_EQ(bytes[0], answer) << row.label;
            EXPECT_LT(std::chrono::steady_clock::now() - cause, Ms_t(50)) << row.label;
            break;
        case Ending_t::kAbort:
            EXPECT_THROW(reader.get(), glo::Terminate_t) << row.label;
            EXPECT_LT(std::chrono::steady_clock::now() - cause, Ms_t(100)) << row.label;
            break;
        }
        const auto& w = port.GetAnswerSpins();
        const auto& b = port.GetBlockingReads();
        EXPECT_EQ((V{w.withBytes, w.ranOut, w.woken}), row.watches) << row.label;
        EXPECT_EQ((V{b.withBytes, b.timedOut, b.woken}), row.blocking) << row.label;
    }
}

// On a real line an answer takes milliseconds and no watch sees it: after watches that ran
// out, few of the following writes are watched; once answers come at once again, every write
// is watched again within the longest run left out.
TEST(SpoSerialPort, WatchesThatRunOutAreLeftOutUntilAnswersComeAtOnceAgain)
{
    Pty_t pty;
    spo::SerialPort_t port;
    spo::LineSettings_t settings;
    settings.answerSpinUs = spo::kMaxAnswerSpinUs;
    port.Open(pty.path, settings);
    thr::Event_t abort;
    const std::uint8_t request = 0x10;
    const std::uint8_t* bytes = nullptr;
    // Forty requests without an answer, each followed by a read that gives up after 1 ms. The
    // time-out cuts the watch short, and such a watch still counts as run out.
    constexpr std::uint32_t kUnanswered = 40;
    for (std::uint32_t i = 0; i < kUnanswered; ++i) {
        port.Write(&request, 1, 1000, abort);
        EXPECT_THROW(port.Read(bytes, 1, abort), glo::Timeout_t);
    }
    // A copy, since the port goes on counting in the rounds below.
    const spo::SerialPort_t::AnswerSpins_t unanswered = port.GetAnswerSpins();
    // Each write is counted once, as watched or as left out. Of the 40, at least two must be
    // watched, so that a quick answer can be noticed again, and at most eight, so at least 32 are
    // left out.
    EXPECT_EQ(unanswered.ranOut + unanswered.leftOut, kUnanswered);
    EXPECT_GE(unanswered.ranOut, 2u);
    EXPECT_LE(unanswered.ranOut, 8u);
    // The answer is on its way before the read: a watch sees it whenever it arrives.
    const auto answeredAtOnce = [&](std::uint32_t rounds) {
        for (std::uint32_t i = 0; i < rounds; ++i) {
            const std::uint8_t answer = static_cast<std::uint8_t>(i);
            // The answer is queued before the request goes out, so Write must not discard input
            // that is already waiting. The ASSERT macros in this lambda leave the lambda, not the
            // test.
            ASSERT_EQ(::write(pty.master, &answer, 1), 1);
            port.Write(&request, 1, 1000, abort);
            ASSERT_EQ(port.Read(bytes, 1000, abort), 1u);
            EXPECT_EQ(bytes[0], answer);
        }
    };
    // In the worst case a run of kMostWatchesLeftOut has just begun: that many writes go unwatched
    // and the one after them is watched, which the + 1 makes room for.
    answeredAtOnce(spo::kMostWatchesLeftOut + 1);
    const spo::SerialPort_t::AnswerSpins_t recovered = port.GetAnswerSpins();
    EXPECT_GE(recovered.withBytes, 1u);
    // With the answer already there, a watch ends with bytes, so the count of those that ran out
    // must stand still.
    EXPECT_EQ(recovered.ranOut, unanswered.ranOut);
    answeredAtOnce(10);
    // One success ends the leaving out altogether: ten more rounds add exactly ten watches with
    // bytes and none left out.
    EXPECT_EQ(port.GetAnswerSpins().withBytes, recovered.withBytes + 10);
    EXPECT_EQ(port.GetAnswerSpins().leftOut, recovered.leftOut);
}

TEST(SpoSerialPort, APortIsOpenedByOneOwnerOnly)
{
    Pty_t pty;
    spo::SerialPort_t first;
    first.Open(pty.path, spo::LineSettings_t{});
    spo::SerialPort_t second;
    try {
        // Caught by hand because the text matters as well: the user has to learn that the port is
        // in use, not merely that opening failed.
        second.Open(pty.path, spo::LineSettings_t{});
        FAIL() << "opened twice";
    } catch (const spo::CommFileError_t& failure) {
        EXPECT_NE(std::string(failure.what()).find("in use"), std::string::npos) << failure.what();
    }
}

TEST(SpoSerialPort, NamesThatAreNoTerminalDeviceAreRefused)
{
    // The process id in the name keeps test programs that run at the same time from sharing the
    // file.
    const fs::path regular = fs::temp_directory_path() / ("spo_not_a_port_" + std::to_string(getpid()));
    std::ofstream(regular) << "x";
    // Each name fails for its own reason: a regular file, a device that is no terminal, a path
    // that starts with /dev but leads out of it, a file outside /dev, a relative path and a device
    // that is not there.
    const std::string rows[] = {regular.string(), "/dev/null", "/dev/../etc/passwd", "/etc/passwd", "relative/tty",
                                "/dev/ttyDoesNotExist9"};
    for (const auto& name : rows) {
        spo::SerialPort_t port;
        EXPECT_THROW(port.Open(name, spo::LineSettings_t{}), spo::CommFileError_t) << name;
        EXPECT_FALSE(port.IsOpen()) << name;
    }
    fs::remove(regular);
}

// The failure text of opening path, in a child process that runs as an unprivileged user
// when the tests run as root (root opens everything).
std::string OpenFailureTextAsUser(const std::string& path)
{
    // The pipe carries the failure text from the child back to the parent. The text is "opened" if
    // the port could be opened, and empty if the child could not give up its rights.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string text = "opened";
        try {
            spo::SerialPort_t port;
            port.Open(path, spo::LineSettings_t{});
        } catch (const spo::CommFileError_t& failure) {
            text = failure.what();
        }
        if (::write(pipeEnds[1], text.data(), text.size()) < 0) _exit(3);
        // _exit ends the child here without running the exit handlers or flushing the output
        // buffers it inherited, which would print the parent's pending text twice.
        _exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own copy of the write end by now; while that stayed open, the loop
    // below would not see end of file after the child is done.
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // Collects the child so that no zombie stays behind. The status is not looked at: a child that
    // failed early leaves the text empty, and the caller's checks then fail.
    waitpid(child, &status, 0);
    return text;
}

TEST(SpoSerialPort, APortTheUserMayNotOpenNamesTheGroup)
{
    Pty_t pty;
    // Run as root, 0600 is enough, since the child gives up root and is then neither owner nor
    // group. Run as an ordinary user, the child still owns the device, so the owner's rights have
    // to go too.
    ASSERT_EQ(chmod(pty.path.c_str(), 0600), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(pty.path.c_str(), 0), 0);
    }
    const std::string text = OpenFailureTextAsUser(pty.path);
    EXPECT_NE(text.find("You may not use the serial port " + pty.path), std::string::npos) << text;
    EXPECT_NE(text.find("group \""), std::string::npos) << text;
    EXPECT_NE(text.find("adduser"), std::string::npos) << text;
}

TEST(SpoSerialPort, ComNamesStandForTheLegacyPorts)
{
    // COMn stands for /dev/ttyS(n-1), as the legacy ports count from zero: COM12 is ttyS11. COM0
    // would give -1, so it is returned unchanged, like a name that is already a path.
    EXPECT_EQ(spo::DevicePathOf("COM1"), "/dev/ttyS0");
    EXPECT_EQ(spo::DevicePathOf("COM12"), "/dev/ttyS11");
    EXPECT_EQ(spo::DevicePathOf("COM0"), "COM0");
    EXPECT_EQ(spo::DevicePathOf("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

TEST(SpoCommError, TheFirstErrorOfTheMaskNamesIt)
{
    // With two bits set, the order of the checks decides: framing goes before receive overflow,
    // and mode before a full transmit queue. A mask with no known bit is printed in decimal, so
    // 0x40 reads 64.
    struct Row_t {
        std::uint32_t mask;
        const char* text;
    } rows[] = {
        {0, "Unknown Communications Error: 0"},
        {0x40, "Unknown Communications Error: 64"},
        {spo::kCeRxOverflow | spo::kCeFrame, "The hardware detected a framing error."},
        {spo::kCeTxFull | spo::kCeMode, "The requested mode is not supported, or the hFile parameter is invalid."},
        {spo::kCeRxParity, "The hardware detected a parity error."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(spo::CommError_t(__FILE__, __LINE__, row.mask).what(), std::string(row.text));
    }
}

TEST(SpoEnumeratePorts, ListsPortsWithHardwareAndTheirStableNames)
{
    const fs::path root = fs::temp_directory_path() / ("spo_tree_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(root);
    const fs::path tty = root / "sys/class/tty";
    // Builds one entry of the tree. The device folder marks a port with hardware behind it; a null
    // type writes no type file, as for the USB ports, which must be listed all the same.
    auto port = [&](const std::string& name, bool device, const char* type) {
        fs::create_directories(tty / name);
        if (device) fs::create_directories(tty / name / "device");
        if (type) std::ofstream(tty / name / "type") << type << "\n";
    };
    port("ttyUSB0", true, nullptr);
    port("ttyACM1", true, nullptr);
    port("ttyS0", true, "4");
    port("ttyS1", true, "0");  // no hardware answered
    port("tty5", false, nullptr);
    port("pts", false, nullptr);
    fs::create_directories(root / "dev/serial/by-id");
    // The target is relative to the by-id folder and is not created in this tree, so the stable
    // name must be matched from the link itself.
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Maker_Receiver_1234-if00-port0");

    const auto ports = spo::EnumeratePortDetails((root / "sys").string(), (root / "dev").string());
    // ttyS1 drops out because of its type 0, tty5 and pts because they have no device folder. The
    // other three come sorted by path, and as /dev paths although the tree lies elsewhere.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].path, "/dev/ttyACM1");
    EXPECT_EQ(ports[1].path, "/dev/ttyS0");
    EXPECT_EQ(ports[2].path, "/dev/ttyUSB0");
    EXPECT_EQ(ports[2].stableName, "usb-Maker_Receiver_1234-if00-port0");
    EXPECT_EQ(ports[2].DisplayName(), "usb-Maker_Receiver_1234-if00-port0 (/dev/ttyUSB0)");
    EXPECT_EQ(ports[0].DisplayName(), "/dev/ttyACM1");
    fs::remove_all(root);
}

TEST(SpoEnumeratePorts, RegisteredNamesJoinThePresentPortsOnceEach)
{
    const fs::path dir = fs::temp_directory_path() / ("spo_registry_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block lets the keys and the store go before the folder with the database is
        // removed.
        auto store = std::make_shared<pal::Registry_t>((dir / "machine.db").string());
        const win::RegKey_t maker(win::RegKey_t(store, "HKEY_LOCAL_MACHINE"), "Software\\Velmor", win::RegKey_t::KeyCreator_t());
        // Deliberately not in order: the result is sorted whatever order the ports come in.
        const std::vector<spo::PortInfo_t> present{{"/dev/ttyUSB0", ""}, {"/dev/ttyS0", ""}};
        EXPECT_EQ(spo::EnumeratePorts(present, &maker), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
        const win::RegKey_t extra(maker, spo::kExtraPortsKey, win::RegKey_t::KeyCreator_t());
        // A port is registered by the name of a value, whose data stays empty. ttyUSB0 is also
        // present, so it must appear once and not twice.
        extra.SetString("/dev/ttyAMA0", "");
        extra.SetString("/dev/ttyUSB0", "");
        EXPECT_EQ(spo::EnumeratePorts(present, &maker),
                  (std::vector<std::string>{"/dev/ttyAMA0", "/dev/ttyS0", "/dev/ttyUSB0"}));
        // Without a key nothing is added, and the two present ports remain.
        EXPECT_EQ(spo::EnumeratePorts(present, nullptr).size(), 2u);
    }
    fs::remove_all(dir);
}

} // namespace
