#ifndef VDX_SERIALSEARCH_H
#define VDX_SERIALSEARCH_H
// VDX_SerialSearch.h - the search for GPS units on the serial ports: one thread per port asks
// for the unit's identity at 9600 bits per second (a quick search gives each answer 667 ms, a
// full one the link's 3000 ms) while the caller looks for other devices; collecting waits for
// all of them (3 s quick, 10 s full in all), stops those still asking, and makes a target of
// every port that answered.
//
// Each thread owns its record together with the search, so a thread that outlives the wait
// writes only into memory it still holds, and only before it was told to stop.

#include "VDX_Gps.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdx {

struct SerialSearchRecord_t {
    std::mutex mutex;  // guards the answer and the stop against each other
    bool stopped = false;
    thr::Event_t ended{true, false};  // set when the thread is about to return
    bool answered = false;
    bool unreadable = false;  // something answered, but not as a unit the program reads
    bool quick = false;
    thr::Event_t done{true, false};
    thr::Event_t stop{true, false};
    std::string portName;
    std::string displayName;
    ioa::Protocols_t protocols;
    ioa::ProductData_t productData;
};

class SerialSearch_t {
public:
    explicit SerialSearch_t(bool quick) : quick_(quick) {}
    ~SerialSearch_t();
    SerialSearch_t(const SerialSearch_t&) = delete;
    SerialSearch_t& operator=(const SerialSearch_t&) = delete;

    // Starts one thread per port; returns at once.
    void Start(const std::vector<std::string>& ports);
    // Waits for the threads, stops them and appends a target for every port that answered, in
    // port order, and to unreadable (when given) every port where bytes came back that made no
    // answer of a unit (a device of another kind, a unit set to another format or speed).
    void Collect(std::vector<std::unique_ptr<SerialGps_t>>& found, std::vector<std::string>* unreadable = nullptr);

    // The whole wait of Collect, and the wait for a stopped thread to end (tests shorten them).
    std::uint32_t collectMs = 0;  // 0: 3000 quick, 10000 full
    std::uint32_t stopMs = 3000;

private:
    void StopThreads();

    bool quick_;
    std::vector<std::shared_ptr<SerialSearchRecord_t>> records_;
    std::vector<std::thread> threads_;
};

// The serial ports to search: those the system lists and the registry adds, and the paths in
// VELMOR_SERIAL_PORTS (colon separated; a pseudo-terminal of a simulated unit, say).
std::vector<std::string> SerialPortsToSearch();

} // namespace vdx

#endif
