/*
 * Searches several serial ports at once, one thread for each, and turns those that answered into
 * GPS targets. Start launches the threads, Collect waits for them within one shared time limit,
 * stops them and reads their records, and the destructor stops whatever is still running. A thread
 * and the search share one record: its mutex orders the answer against the stop, so once stopped
 * is set the answer no longer changes.
 */
#include "VDX_SerialSearch.h"

#include "ioa/IOA_Channel.h"
#include "ios/IOS_SerialLink.h"
#include "spo/SPO_SerialPort.h"

#include <algorithm>
#include <cstdlib>

namespace vdx {

namespace {

constexpr std::uint32_t kQuickAnswerMs = 667;

// Sets done as soon as the result is known, with or without an answer, so Collect need not wait
// out its limit for a dead port. A thread that leaves by Terminate_t sets only ended.
void SearchPort(const std::shared_ptr<SerialSearchRecord_t>& record)
{
    SerialSearchRecord_t& r = *record;
    try {
        ios::SerialLink_t link(r.stop, r.portName, 9600);
        if (r.quick) link.timeout = kQuickAnswerMs;
        try {
            ioa::Channel_t channel(link);
            const std::string name = channel.GetUnitDescription(r.portName);
            std::lock_guard<std::mutex> hold(r.mutex);
            if (!r.stopped) {
                r.protocols = channel.GetProtocols();
                r.productData = channel.GetProductData();
                r.displayName = name;
                r.answered = true;
                r.done.Set();
            }
        } catch (const glo::Terminate_t&) {
            throw;
        } catch (...) {
            // Bytes came back, but no answer of a unit could be made of them.
            if (link.GetMachine().GetFed() > 0) {
                // Has to be recorded before the rethrow, because the outer handler sets done and
                // Collect may read the record after that.
                std::lock_guard<std::mutex> hold(r.mutex);
                if (!r.stopped) r.unreadable = true;
            }
            throw;
        }
    } catch (const glo::Terminate_t&) {
    } catch (...) {
        // A port that cannot be opened, a unit that does not answer or a bad frame: no device.
        std::lock_guard<std::mutex> hold(r.mutex);
        if (!r.stopped) r.done.Set();
    }
    r.ended.Set();
}

} // namespace

SerialSearch_t::~SerialSearch_t() { StopThreads(); }

void SerialSearch_t::Start(const std::vector<std::string>& ports)
{
    // Records and threads grow in step; StopThreads pairs them by index.
    records_.reserve(records_.size() + ports.size());
    for (const std::string& port : ports) {
        auto record = std::make_shared<SerialSearchRecord_t>();
        record->quick = quick_;
        record->portName = port;
        records_.push_back(record);
        threads_.emplace_back(&SearchPort, record);
    }
}

void SerialSearch_t::StopThreads()
{
    // All threads are told to stop before any is waited for, so they wind down side by side and
    // not one after the other.
    for (const auto& record : records_) {
        std::lock_guard<std::mutex> hold(record->mutex);
        record->stopped = true;
        record->stop.Set();
    }
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        if (!threads_[i].joinable()) continue;
        // A thread that does not end in time finishes on its own; it holds its record.
        if (records_[i]->ended.Wait(stopMs)) threads_[i].join();
        else
            threads_[i].detach();
    }
}

void SerialSearch_t::Collect(std::vector<std::unique_ptr<SerialGps_t>>& found, std::vector<std::string>* unreadable)
{
    const std::uint32_t total = collectMs ? collectMs : quick_ ? 3000 : 10000;
    const std::uint32_t start = iol::TickCount();
    // The limit covers all ports together: in a quick search, a first port that takes 1200 ms
    // leaves 1800 ms for the rest. The unsigned difference stays right when the tick count wraps,
    // and testing spent first keeps total - spent above zero.
    for (const auto& record : records_) {
        const std::uint32_t spent = iol::TickCount() - start;
        if (spent >= total || !record->done.Wait(total - spent)) break;
    }
    StopThreads();
    // Needs no lock, since StopThreads has marked each record stopped. Ports the wait never
    // reached are looked at too, and count if they answered in time.
    for (const auto& record : records_) {
        if (!record->answered) {
            if (record->unreadable && unreadable) unreadable->push_back(record->portName);
            continue;
        }
        try {
            found.push_back(std::make_unique<SerialGps_t>(record->displayName, record->protocols, record->productData,
                                                          record->portName));
        } catch (const ioa::Exception_t&) {
            // a protocol list too short to tell what the unit takes: that unit is left out
        }
    }
    records_.clear();
    threads_.clear();
}

std::vector<std::string> SerialPortsToSearch()
{
    std::vector<std::string> ports = spo::EnumeratePorts();
    if (const char* extra = std::getenv("VELMOR_SERIAL_PORTS")) {
        std::string text = extra;
        // The last piece has no colon, so its end is the text's size and from then passes it,
        // which ends the loop. Empty pieces and ports already listed are skipped.
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t colon = std::min(text.find(':', from), text.size());
            const std::string path = text.substr(from, colon - from);
            if (!path.empty() && std::find(ports.begin(), ports.end(), path) == ports.end()) ports.push_back(path);
            from = colon + 1;
        }
    }
    return ports;
}

} // namespace vdx
