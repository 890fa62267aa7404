// DemoUnit.cpp - a simulated GPS unit on a pseudo-terminal until interrupted.

#include "DemoUnit.h"

#include "DemoImage.h"
#include "SIM_DemoScreen.h"
#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace demo {

namespace {

// Runs a simulated GPS unit on a pseudo-terminal until SIGINT or SIGTERM. RunUnit turns the
// options into a fault plan and a unit configuration, builds the track and the port, and gives
// both to a serial unit. It then prints the port's path and polls this flag, which the signal
// handler sets, while switching the unit's presence if asked. FileOfImage is handed to the unit as
// a callback for reading the map image.
volatile std::sig_atomic_t gStop = 0;

// Only sets the flag, since little else is allowed in a signal handler; the loop in RunUnit sees
// it after its current sleep.
void OnSignal(int)
{
    gStop = 1;
}

int UnitUsage()
{
    std::cerr << "usage: velmor-demo unit --pty [--gpx FILE] [--period MS] [--corrupt N] [--drop N]\n"
                 "                          [--split] [--delay MS] [--away SECONDS] [--no-protocols]\n"
                 "                          [--protocols TEXT] [--map-memory MB] [--region-file FILE] [--screen]\n"
                 "  Prints the port to give the program (settings: serial port), then reports a fix\n"
                 "  every period from the GPX file's track (or a small circle) until Ctrl-C.\n"
                 "  --corrupt/--drop N damage every N-th block, --split writes blocks in pieces,\n"
                 "  --delay pauses before blocks, --away makes the unit vanish and return every SECONDS.\n"
                 "  --protocols gives the unit's protocol list (\"A010 A100 D110 ...\"); --map-memory makes it\n"
                 "  a unit that takes maps (of at most MB megabytes) and routes and tracks; the map image it\n"
                 "  receives is kept in FILE with --region-file (else in a temporary file removed when the\n"
                 "  unit ends); --screen gives it a screen to capture.\n";
    return 2;
}

// A file of the map image the unit holds, read through the image file system as the unit would
// (the map-set file DOVENHAL.DVH lists the maps it was sent); none when the image has no such
// file or cannot be read.
std::optional<std::vector<std::uint8_t>> FileOfImage(const std::string& imagePath, const std::string& name)
{
    try {
        const ImageFiles_t files(imagePath);
        const auto file = files.OpenFile(name);
        if (!file) return std::nullopt;
        std::vector<std::uint8_t> bytes(file->Size());
        // An empty file skips the read and comes back as an empty vector, which differs from no
        // file at all.
        if (!bytes.empty() && !file->ReadAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Accepts whole decimal numbers from 0 to 999999: 250 passes, while an empty text, 12x and -5
// fail. A number too large for long is clamped by strtol and fails the upper limit. value is
// overwritten even on failure.
bool ReadNumber(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == 0 && value >= 0 && value < 1000000;
}

} // namespace

int RunUnit(int argc, char** argv)
{
    bool pty = false;
    std::string gpx;
    long period = 1000, away = 0, number = 0;
    sim::Faults_t faults;
    sim::UnitConfig_t config;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // The conditions below read the value with argv[++i] themselves, and --period and --away
        // store it there too, hence their empty bodies. A bad value fails its condition, matches
        // no later option and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (word == "--pty") {
            pty = true;
        } else if (word == "--gpx" && hasValue) {
            gpx = argv[++i];
        } else if (word == "--period" && hasValue && ReadNumber(argv[++i], period) && period > 0) {
        } else if (word == "--corrupt" && hasValue && ReadNumber(argv[++i], number)) {
            faults.corruptEvery = static_cast<int>(number);
        } else if (word == "--drop" && hasValue && ReadNumber(argv[++i], number)) {
            faults.dropEvery = static_cast<int>(number);
        } else if (word == "--delay" && hasValue && ReadNumber(argv[++i], number)) {
            faults.delayMs = static_cast<int>(number);
        } else if (word == "--away" && hasValue && ReadNumber(argv[++i], away)) {
        } else if (word == "--split") {
            faults.split = true;
        } else if (word == "--region-file" && hasValue) {
            config.regionFile = argv[++i];
        } else if (word == "--screen") {
            config.screenPackets = sim::DemoScreenPackets();
        } else if (word == "--no-protocols") {
            config.protocols.clear();
        } else if (word == "--protocols" && hasValue) {
            config.protocols = argv[++i];
        } else if (word == "--map-memory" && hasValue && ReadNumber(argv[++i], number) && number > 0 && number <= 4000) {
            // Replaces the whole protocol list. Options apply from left to right, so a later
            // --protocols or --no-protocols changes the list again but leaves the region settings
            // below.
            config.protocols = "P000 L001 A001 A010 A100 D110 A101 D120 A201 D202 D110 D210 A301 D312 D301 A500 D501 "
                               "A600 D600 A700 D700 A800 D800 A900";
            config.regionInfoStatus = 0;
            // Megabytes to bytes: 64 becomes 67108864. The limit of 4000 gives 4194304000, which
            // still fits 32 bits; 4096 would wrap to 0.
            config.regionMemory = static_cast<std::uint32_t>(number) << 20;
            config.regionMaximumMaps = 2048;
            config.imageFile = &FileOfImage;
        } else {
            return UnitUsage();
        }
    }
    if (!pty) return UnitUsage();
    try {
        const sim::Track_t track = gpx.empty() ? sim::Track_t::Circle() : sim::Track_t::FromGpx(gpx);
        auto port = std::make_unique<sim::PtyPort_t>();
        // Read before the port is moved into the unit, which leaves this pointer null.
        const std::string path = port->GetSlavePath();
        sim::SerialUnit_t unit(sim::Unit_t(config, track), std::move(port), static_cast<std::uint32_t>(period));
        unit.SetFaults(faults);
        // Installed before the path is printed, so a caller that signals as soon as it has read
        // the path still gets an orderly end.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Standard output carries the path alone, flushed at once, so a script can read it; the
        // messages go to standard error.
        std::cout << path << std::endl;
        std::cerr << "Simulated unit on " << path << " (" << track.Points().size() << " track points); Ctrl-C ends it."
                  << std::endl;
        auto lastToggle = std::chrono::steady_clock::now();
        bool present = true;
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // With --away 5 the unit goes after about 5 seconds and is back after about 10. The
            // steady clock keeps this free of changes to the system time, and 0 turns it off.
            if (away > 0 && std::chrono::steady_clock::now() - lastToggle >= std::chrono::seconds(away)) {
                present = !present;
                unit.SetPresent(present);
                std::cerr << (present ? "The unit is back." : "The unit has gone away.") << std::endl;
                lastToggle = std::chrono::steady_clock::now();
            }
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "velmor-demo unit: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace demo
