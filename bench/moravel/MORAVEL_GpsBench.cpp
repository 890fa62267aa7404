// GPS units. A map image sent as a region to the simulated unit over the in-process USB link
// and over a pseudo-terminal, beside the same bytes written straight to the simulated device
// (USB) or the pseudo-terminal (serial) in the same run: the peers are the carriers alone. Over
// the pseudo-terminal every 250-byte chunk waits for its acknowledgement, so beside the carrier
// run bare exchanges of the same block and acknowledgement sizes between two threads, waiting
// in poll or in blocking reads: the cheaper is the floor of any acknowledged upload on this
// machine that sleeps while it waits; the same bare exchange watching for each answer first
// (spo::AnswerSpin_t, as both ends of the upload do) is the floor of ours; the upload with the
// watch off on both ends shows what the watch brings; the same exchange over two pipes shows
// what the pseudo-terminal's own passing on of every write costs. Every chunk of every round is timed as well: on a loaded machine the round
// totals carry its stalls, the median single chunk shows what one exchange costs. Goals:
// 200 MB/s through the USB path, 5 MB/s over the pseudo-terminal. And the conversions of
// 10,000 waypoints (D110) and a 100,000-point track (D301) from the database's records to the
// unit's frames and back, best of five. Goal: each under 20 ms.
//
//   bench_gps [USB-MEGABYTES [PTY-MEGABYTES]]   (100 and 4 when not given; 0 leaves a part out)
//   BENCH_GPS_PIN=HOST,UNIT puts the two ends of the pseudo-terminal on those cores.

#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"
#include "SIM_UsbUnit.h"
#include "ioa/upload/IOA_FileSender.h"
#include "ios/IOS_SerialLink.h"
#include "iou/IOU_UsbLink.h"
#include "spo/SPO_AnswerSpin.h"
#include "spo/SPO_SerialPort.h"
#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Waypoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

double Seconds(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An image without 0xFF runs (nothing is left out of the upload).
std::string Image(std::size_t bytes)
{
    std::string image(bytes, '\0');
    std::mt19937 random(7);
    for (char& c : image) c = static_cast<char>(random() % 255);
    return image;
}

sim::UnitConfig_t MapUnit()
{
    sim::UnitConfig_t config;
    config.protocols = "P000 L001 A001 A010 A100 D110 A900";
    return config;
}

// When each chunk was done: the gaps between them show what one chunk takes apart from the
// stalls a loaded machine puts into a round (kept across rounds, the median of them counts).
class ChunkTimes_t {
public:
    void Reserve(std::size_t n) { stamps_.reserve(stamps_.size() + n); }
    void Start() { last_ = Clock_t::now(); }
    void Done()
    {
        const auto now = Clock_t::now();
        stamps_.push_back(std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    // Chunks that took longer than seconds: stalls of our own (a wake-up lost until a
    // time-out) would show here beside those of the machine's load in the bare exchanges.
    std::size_t CountOver(double seconds) const
    {
        return static_cast<std::size_t>(std::count_if(stamps_.begin(), stamps_.end(), [seconds](double s) { return s > seconds; }));
    }
    double MedianSeconds() const
    {
        if (stamps_.empty()) return 0;
        std::vector<double> sorted = stamps_;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    std::vector<double> stamps_;
    Clock_t::time_point last_;
};

// The upload's progress, timing every chunk the link reports done.
class TimedProgress_t : public ioa::Progress_t {
public:
    explicit TimedProgress_t(ChunkTimes_t* times) : ioa::Progress_t(0, ioa::Phase_t::kStart), times_(times) {}

protected:
    void OnChange() override
    {
        const std::uint32_t done = GetDone();
        if (times_ && GetPhase() == ioa::Phase_t::kMapStep && done > lastDone_) times_->Done();
        lastDone_ = done;
    }

private:
    ChunkTimes_t* times_;
    std::uint32_t lastDone_ = 0;
};

double UploadSeconds(iol::Link_t& link, const std::string& image, ChunkTimes_t* times = nullptr)
{
    ioa::Channel_t channel(link);
    std::istringstream file(image);
    TimedProgress_t progress(times);
    const auto start = Clock_t::now();
    if (times) times->Start();
    ioa::SendRegionFile(channel, 1, file, progress);
    return Seconds(start, Clock_t::now());
}

void Usb(std::size_t megabytes)
{
    const std::string image = Image(megabytes << 20);
    sim::UsbUnit_t unit(sim::Unit_t(MapUnit()), 1000);
    const thr::Event_t terminate(true, false);
    double ours = 1e9, peer = 1e9;
    for (int round = 0; round < 3; ++round) {
        {
            iou::UsbLink_t link(terminate, unit.OpenHandle());
            ours = std::min(ours, UploadSeconds(link, image));
        }
        // The carrier alone: the same bytes in 4 KiB bulk writes to the simulated device, as
        // packets it does not answer.
        auto device = unit.OpenHandle();
        const std::size_t chunk = 4096;
        std::vector<std::uint8_t> packet = iou::EncodePacket(20, 36, nullptr, 0);
        const auto start = Clock_t::now();
        for (std::size_t at = 0; at < image.size(); at += chunk) {
            const std::size_t n = std::min(chunk, image.size() - at);
            packet = iou::EncodePacket(20, 999, reinterpret_cast<const std::uint8_t*>(image.data() + at), n);
            device->WriteBulk(packet.data(), packet.size(), 3000, terminate);
        }
        peer = std::min(peer, Seconds(start, Clock_t::now()));
    }
    const double mb = double(megabytes);
    std::printf("region upload over USB, %zu MB: %.0f MB/s (goal 200 MB/s: %s); the simulated device's bulk writes alone %.0f MB/s\n",
                megabytes, mb / ours, mb / ours >= 200 ? "met" : "NOT met", mb / peer);
}

// Where the two ends of the pseudo-terminal run: -1 leaves it to the scheduler. Set from
// BENCH_GPS_PIN="HOST,UNIT" (a measurement only; the program never pins its threads).
struct Pinning_t {
    int host = -1;
    int unit = -1;
};

Pinning_t PinningFromEnvironment()
{
    Pinning_t pin;
    if (const char* text = std::getenv("BENCH_GPS_PIN")) {
        if (std::sscanf(text, "%d,%d", &pin.host, &pin.unit) != 2) pin = Pinning_t();
    }
    return pin;
}

// Puts the calling thread on one core, or back on every core the process may use.
void RunOn(int core, const cpu_set_t& all)
{
    if (core < 0) {
        pthread_setaffinity_np(pthread_self(), sizeof all, &all);
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

// One region upload to the simulated unit over a pseudo-terminal. The unit's thread is the
// peer as a real unit would be: it reads what has arrived, acknowledges a block as soon as it
// is whole and only then stores its data. The unit's thread takes the core the calling thread
// is on when it starts. Unwatched, neither end watches for an answer before it sleeps.
double PtyUploadSeconds(const std::string& image, bool watch, const Pinning_t& pin, const cpu_set_t& all, ChunkTimes_t& times)
{
    RunOn(pin.unit, all);
    auto pty = std::make_unique<sim::PtyPort_t>();
    if (!watch) pty->SetAnswerSpin(0);
    const std::string path = pty->GetSlavePath();
    sim::SerialUnit_t unit(sim::Unit_t(MapUnit()), std::move(pty), 1000);
    RunOn(pin.host, all);
    const thr::Event_t terminate(true, false);
    if (watch) {
        ios::SerialLink_t link(terminate, path, 9600);
        return UploadSeconds(link, image, &times);
    }
    auto port = std::make_unique<spo::SerialPort_t>();
    spo::LineSettings_t settings = ios::LinkLineSettings(9600);
    settings.answerSpinUs = 0;
    port->Open(path, settings);
    ios::SerialLink_t link(terminate, std::move(port), path);
    return UploadSeconds(link, image, &times);
}

// The ways a thread can wait for the far end's bytes on a pseudo-terminal.
enum class Wait_t {
    kPoll,      // poll, then a non-blocking read
    kBlocking,  // one blocking read (VMIN 1)
    kWatched,   // the answer watched for (spo::kAnswerSpinUs at most), then as kPoll
};

void PrepareForWait(int fd, Wait_t wait)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, wait == Wait_t::kBlocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
    termios line{};
    tcgetattr(fd, &line);
    line.c_cc[VMIN] = wait == Wait_t::kBlocking ? 1 : 0;
    line.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &line);
}

// The watch, when given, comes first: the read that waits for the answer to a write.
std::size_t ReadSome(int fd, std::uint8_t* bytes, std::size_t size, Wait_t wait, spo::AnswerSpin_t* watch = nullptr)
{
    if (watch) {
        static const thr::Event_t never(true, false);
        watch->Spin(spo::kAnswerSpinUs, never);
    }
    for (;;) {
        if (wait != Wait_t::kBlocking) {
            pollfd entry{fd, POLLIN, 0};
            ::poll(&entry, 1, 3000);
        }
        const ssize_t n = ::read(fd, bytes, size);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("pseudo-terminal read failed");
    }
}

// The two ends of a bare exchange: where each writes and reads.
struct Ends_t {
    int hostOut, hostIn, unitIn, unitOut;
};

// One thread writes a block of a region packet's size and waits for an acknowledgement's 8
// bytes, the other reads until the block is whole and answers; nothing else is done on
// either side.
double ExchangeSeconds(const Ends_t& ends, std::size_t exchanges, std::size_t blockBytes, Wait_t wait, const Pinning_t& pin,
                       const cpu_set_t& all, ChunkTimes_t& times)
{
    const bool watched = wait == Wait_t::kWatched;
    std::thread peer([&] {
        RunOn(pin.unit, all);
        std::uint8_t bytes[4096];
        const std::uint8_t ack[8] = {};
        spo::AnswerSpin_t watch(ends.unitIn);
        for (std::size_t i = 0; i < exchanges; ++i) {
            // The first block comes before the unit has written anything.
            spo::AnswerSpin_t* first = watched && i > 0 ? &watch : nullptr;
            for (std::size_t got = 0; got < blockBytes; first = nullptr) got += ReadSome(ends.unitIn, bytes, sizeof bytes, wait, first);
            if (::write(ends.unitOut, ack, sizeof ack) != sizeof ack) throw std::runtime_error("exchange write failed");
        }
    });
    RunOn(pin.host, all);
    const std::vector<std::uint8_t> block(blockBytes, 0x41);
    std::uint8_t answer[4096];
    spo::AnswerSpin_t watch(ends.hostIn);
    const auto start = Clock_t::now();
    times.Start();
    for (std::size_t i = 0; i < exchanges; ++i) {
        if (::write(ends.hostOut, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            throw std::runtime_error("exchange write failed");
        spo::AnswerSpin_t* first = watched ? &watch : nullptr;
        for (std::size_t got = 0; got < 8; first = nullptr) got += ReadSome(ends.hostIn, answer, sizeof answer, wait, first);
        times.Done();
    }
    const double seconds = Seconds(start, Clock_t::now());
    peer.join();
    return seconds;
}

// The floor under any acknowledged exchange over a pseudo-terminal.
double PtyPingPongSeconds(std::size_t exchanges, std::size_t blockBytes, Wait_t wait, const Pinning_t& pin,
                          const cpu_set_t& all, ChunkTimes_t& times)
{
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) throw std::runtime_error("no pseudo-terminal");
    PrepareForWait(master, wait);
    PrepareForWait(slave, wait);
    const double seconds = ExchangeSeconds({slave, slave, master, master}, exchanges, blockBytes, wait, pin, all, times);
    ::close(slave);
    ::close(master);
    return seconds;
}

// The same exchange over two pipes, which hand bytes straight to the reader: the difference
// is what the terminal layer of a pseudo-terminal (a kernel worker that passes every write
// on to the reading end) adds to each exchange on this machine.
double PipePingPongSeconds(std::size_t exchanges, std::size_t blockBytes, const Pinning_t& pin, const cpu_set_t& all,
                           ChunkTimes_t& times)
{
    int toUnit[2], toHost[2];
    if (::pipe(toUnit) != 0) throw std::runtime_error("no pipe");
    if (::pipe(toHost) != 0) throw std::runtime_error("no pipe");
    const double seconds =
        ExchangeSeconds({toUnit[1], toHost[0], toUnit[0], toHost[1]}, exchanges, blockBytes, Wait_t::kBlocking, pin, all, times);
    for (const int fd : {toUnit[0], toUnit[1], toHost[0], toHost[1]}) ::close(fd);
    return seconds;
}

double PtyCarrierSeconds(const std::string& image)
{
    // The carrier alone: the bytes written to the pseudo-terminal and read at its other end.
    sim::PtyPort_t pty;
    const int fd = ::open(pty.GetSlavePath().c_str(), O_RDWR | O_NOCTTY);
    const thr::Event_t terminate(true, false);
    std::thread reader([&] {
        std::size_t got = 0;
        while (got < image.size()) {
            const std::uint8_t* bytes = nullptr;
            got += pty.Read(bytes, 3000, terminate);
        }
    });
    const auto start = Clock_t::now();
    for (std::size_t at = 0; at < image.size();) {
        const ssize_t n = ::write(fd, image.data() + at, std::min<std::size_t>(4096, image.size() - at));
        if (n > 0) at += static_cast<std::size_t>(n);
    }
    reader.join();
    const double seconds = Seconds(start, Clock_t::now());
    ::close(fd);
    return seconds;
}

// User and system CPU seconds of the whole process (every thread; the kernel's work queue
// threads that move the bytes between the two ends are not counted).
std::pair<double, double> ProcessCpuSeconds()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(used.ru_utime), seconds(used.ru_stime)};
}

// Every round's wall-clock time with the CPU time (user, system) it took.
struct Timing_t {
    struct Round_t {
        double seconds;
        double user;
        double system;
    };
    std::vector<Round_t> rounds;
    template <class Body_t>
    void Round(Body_t body)
    {
        const auto before = ProcessCpuSeconds();
        const double wall = body();
        const auto after = ProcessCpuSeconds();
        rounds.push_back({wall, after.first - before.first, after.second - before.second});
    }
    // The round of median wall-clock time, and the best.
    Round_t Median() const
    {
        std::vector<Round_t> sorted = rounds;
        std::sort(sorted.begin(), sorted.end(), [](const Round_t& a, const Round_t& b) { return a.seconds < b.seconds; });
        return sorted[sorted.size() / 2];
    }
    double Best() const
    {
        double best = 1e9;
        for (const Round_t& round : rounds) best = std::min(best, round.seconds);
        return best;
    }
};

// Rounds of ours and of the bare exchanges alternate, so that all see the same load; the
// medians count, the best rounds are shown beside them.
void Pty(std::size_t megabytes)
{
    const std::string image = Image(megabytes << 20);
    constexpr std::size_t kChunk = 250;
    const std::size_t chunks = (image.size() + kChunk - 1) / kChunk;
    // A region packet on the line: offset and 250 bytes, framed (about one byte in 255 of the
    // image is a DLE and doubled).
    const std::size_t blockBytes = ios::EncodeBlock(iol::Frame_t(36, std::vector<std::uint8_t>(4 + kChunk, 0))).size() + 1;
    const Pinning_t pin = PinningFromEnvironment();
    cpu_set_t all;
    pthread_getaffinity_np(pthread_self(), sizeof all, &all);
    Timing_t ours, unwatched, polled, blocking, watched, piped;
    constexpr int kRounds = 7;
    ChunkTimes_t ourChunks, unwatchedChunks, polledChunks, blockingChunks, watchedChunks, pipedChunks;
    for (ChunkTimes_t* times : {&ourChunks, &unwatchedChunks, &polledChunks, &blockingChunks, &watchedChunks, &pipedChunks})
        times->Reserve(kRounds * (chunks + 2));
    // The machine's load moves all of them by tens of microseconds from round to round.
    for (int round = 0; round < kRounds; ++round) {
        ours.Round([&] { return PtyUploadSeconds(image, true, pin, all, ourChunks); });
        polled.Round([&] { return PtyPingPongSeconds(chunks, blockBytes, Wait_t::kPoll, pin, all, polledChunks); });
        blocking.Round([&] { return PtyPingPongSeconds(chunks, blockBytes, Wait_t::kBlocking, pin, all, blockingChunks); });
        watched.Round([&] { return PtyPingPongSeconds(chunks, blockBytes, Wait_t::kWatched, pin, all, watchedChunks); });
        unwatched.Round([&] { return PtyUploadSeconds(image, false, pin, all, unwatchedChunks); });
        piped.Round([&] { return PipePingPongSeconds(chunks, blockBytes, pin, all, pipedChunks); });
    }
    RunOn(-1, all);
    const double carrier = PtyCarrierSeconds(image);
    const double mb = double(megabytes);
    const auto us = [chunks](double seconds) { return seconds / double(chunks) * 1e6; };
    const Timing_t::Round_t mine = ours.Median();
    const Timing_t& floorTiming = polled.Median().seconds <= blocking.Median().seconds ? polled : blocking;
    const Timing_t::Round_t bare = floorTiming.Median();
    const auto rate = [](double chunkUs) { return double(kChunk) / (chunkUs / 1e6) / double(1 << 20); };
    if (pin.host >= 0) std::printf("(host thread on core %d, unit thread on core %d)\n", pin.host, pin.unit);
    std::printf("region upload over a pseudo-terminal, %zu MB: %.2f MB/s (goal 5 MB/s: %s), %.1f us per 250-byte chunk "
                "(median of %zu rounds; best %.1f us)\n",
                megabytes, mb / mine.seconds, mb / mine.seconds >= 5 ? "met" : "NOT met", us(mine.seconds), ours.rounds.size(),
                us(ours.Best()));
    std::printf("  the same upload with neither end watching for answers: %.2f MB/s, %.1f us (best %.1f)\n",
                mb / unwatched.Median().seconds, us(unwatched.Median().seconds), us(unwatched.Best()));
    std::printf("  bare exchanges of the same sizes: waiting in poll %.1f us (best %.1f), in a blocking read %.1f us (best %.1f); "
                "the cheaper at most %.2f MB/s (5 MB/s needs %.1f us); ours at %.0f %% of it\n",
                us(polled.Median().seconds), us(polled.Best()), us(blocking.Median().seconds), us(blocking.Best()),
                rate(us(bare.seconds)), double(kChunk) / (5.0 * (1 << 20)) * 1e6, 100 * bare.seconds / mine.seconds);
    std::printf("  the bare exchange watching for each answer first (up to %u us, then poll): %.1f us (best %.1f), at most "
                "%.2f MB/s; ours at %.0f %% of it\n",
                spo::kAnswerSpinUs, us(watched.Median().seconds), us(watched.Best()), rate(us(watched.Median().seconds)),
                100 * watched.Median().seconds / mine.seconds);
    const double ourChunk = ourChunks.MedianSeconds() * 1e6;
    std::printf("  the median single chunk of every round: ours %.1f us (%.1f without watching), the bare exchange %.1f us in "
                "poll, %.1f us in a blocking read, %.1f us watched first\n",
                ourChunk, unwatchedChunks.MedianSeconds() * 1e6, polledChunks.MedianSeconds() * 1e6,
                blockingChunks.MedianSeconds() * 1e6, watchedChunks.MedianSeconds() * 1e6);
    std::printf("  chunks over 5 ms: ours %zu (%zu without watching), the bare exchange %zu in poll, %zu in a blocking read, %zu "
                "watched first (of %zu each)\n",
                ourChunks.CountOver(5e-3), unwatchedChunks.CountOver(5e-3), polledChunks.CountOver(5e-3),
                blockingChunks.CountOver(5e-3), watchedChunks.CountOver(5e-3), kRounds * chunks);
    const auto cpu = [&us](const char* label, const Timing_t::Round_t& round) {
        std::printf("  CPU per chunk, both ends (user + system), %s: %.1f + %.1f us\n", label, us(round.user), us(round.system));
    };
    cpu("the upload", mine);
    cpu("the upload without watching", unwatched.Median());
    cpu("the bare exchange waiting in poll", polled.Median());
    cpu("the bare exchange in blocking reads", blocking.Median());
    cpu("the bare exchange watched first", watched.Median());
    std::printf("  the same bare exchange over two pipes: %.1f us a round's chunk (median; single chunk %.1f us): the rest of "
                "the pseudo-terminal's is its terminal layer\n",
                us(piped.Median().seconds), pipedChunks.MedianSeconds() * 1e6);
    std::printf("  the pseudo-terminal alone %.0f MB/s\n", mb / carrier);
}

template <class Body_t>
double BestMs(Body_t body)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock_t::now();
        body();
        best = std::min(best, Seconds(start, Clock_t::now()) * 1000);
    }
    return best;
}

void Conversions()
{
    std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>> waypoints;
    for (int i = 0; i < 10000; ++i) {
        udb::Waypoint_t w;
        w.position = geo::Position_t(564082631 + i * 1000, 113715720 - i * 500);
        waypoints.emplace_back(udb::WaypointId_t{udb::Name_t("WPT" + std::to_string(i))}, w);
    }
    std::vector<iol::Frame_t> frames(waypoints.size());
    const double toUnit = BestMs([&] {
        iov::D110Wpt_t record;
        record.SetProtocol({'A', 100});
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            record.FromUdb(waypoints[i].first, waypoints[i].second);
            frames[i] = record.Write();
        }
    });
    const double back = BestMs([&] {
        iov::D110Wpt_t record;
        record.SetProtocol({'A', 100});
        udb::WaypointId_t key;
        udb::Waypoint_t w;
        for (const iol::Frame_t& frame : frames) {
            record.Read(frame);
            record.ToUdb(key, w);
        }
    });
    std::vector<udb::Trackpoint_t> points;
    for (int i = 0; i < 100000; ++i)
        points.emplace_back(geo::Position_t(564000000 + i * 100, 113700000), glo::Time_t::FromSeconds(1300000000 + i));
    std::vector<iol::Frame_t> pointFrames(points.size());
    const double trackToUnit = BestMs([&] {
        iov::D301TrkPt_t record;
        for (std::size_t i = 0; i < points.size(); ++i) {
            record.FromUdb(points[i], i == 0);
            pointFrames[i] = record.Write();
        }
    });
    const double trackBack = BestMs([&] {
        iov::D301TrkPt_t record;
        udb::Trackpoint_t point;
        bool newTrack = false;
        for (const iol::Frame_t& frame : pointFrames) {
            record.Read(frame);
            record.ToUdb(point, newTrack);
        }
    });
    const auto verdict = [](double ms) { return ms < 20 ? "met" : "NOT met"; };
    std::printf("10,000 waypoints to D110 frames %.1f ms (%s), back %.1f ms (%s); goal 20 ms each\n", toUnit, verdict(toUnit), back,
                verdict(back));
    std::printf("100,000 track points to D301 frames %.1f ms (%s), back %.1f ms (%s); goal 20 ms each\n", trackToUnit,
                verdict(trackToUnit), trackBack, verdict(trackBack));
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t usb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const std::size_t pty = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4;
    try {
        Conversions();
        if (usb > 0) Usb(usb);
        if (pty > 0) Pty(pty);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gps: %s\n", e.what());
        return 1;
    }
    return 0;
}
