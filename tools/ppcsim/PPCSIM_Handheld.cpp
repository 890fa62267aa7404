/*
 * Plays the device end of the remote interface in memory: calls arrive by library and function
 * name and are answered from one shared Handheld_t. A remote must be opened with Init first; a
 * call is then logged, passes Check, and goes on to Answer or, for streams, yields a writer that
 * appends to the same handheld. Remotes and streams hold the handheld by shared pointer and lock
 * its mutex around their access to it. Attach installs the factory through which new connections
 * reach it.
 */
#include "PPCSIM_Handheld.h"

#include <algorithm>
#include <cstring>

namespace ppcsim {

namespace {

// Little-endian: 2C 01 00 00 reads as 300. The top byte is widened before its shift because a
// value of 0x80 or more would otherwise reach the sign bit of int.
std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

std::vector<std::uint8_t> Bytes32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Keeps the low byte of each UTF-16 unit, so ASCII function names come through unchanged and
// others do not.
std::string Narrow(const std::u16string& s)
{
    std::string n;
    for (char16_t c : s) n.push_back(static_cast<char>(c));
    return n;
}

class Stream_t : public ppc::RemoteStream_t {
public:
    explicit Stream_t(std::shared_ptr<Handheld_t> h) : h_(std::move(h)) {}
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) override
    {
        std::lock_guard<std::mutex> hold(h_->mutex);
        h_->written.insert(h_->written.end(), bytes, bytes + count);
        written = count;
        return true;
    }
    void Release() override
    {
        std::lock_guard<std::mutex> hold(h_->mutex);
        h_->released = true;
    }

private:
    std::shared_ptr<Handheld_t> h_;
};

// Check and Answer run with the handheld's mutex already held by Invoke or InvokeStream. They must
// not lock it again, as std::mutex is not recursive.
class Remote_t : public ppc::Remote_t {
public:
    explicit Remote_t(std::shared_ptr<Handheld_t> h) : h_(std::move(h)) {}
    ~Remote_t() override { Uninit(); }

    std::int32_t Init(std::uint32_t) override
    {
        std::lock_guard<std::mutex> hold(h_->mutex);
        if (!h_->attached) return last_ = ppc::kErrorTimeout, -1;
        ++h_->connections;
        open_ = true;
        return 0;
    }
    void Uninit() override
    {
        std::lock_guard<std::mutex> hold(h_->mutex);
        // The open_ test keeps the count right when the destructor calls Uninit after an explicit
        // one, or after an Init that timed out.
        if (open_) --h_->connections;
        open_ = false;
    }
    std::int32_t Invoke(const std::u16string& library, const std::u16string& function, const std::vector<std::uint8_t>& input,
                        std::vector<std::uint8_t>& reply) override
    {
        std::lock_guard<std::mutex> hold(h_->mutex);
        // Logged before Check, so calls that are refused or made without a connection appear in
        // the list too.
        h_->calls.push_back(Narrow(function));
        if (!Check(library, function)) return -1;
        reply = Answer(Narrow(function), input);
        // A refusal is not a failure: PutWaypoint answering the byte 1 still returns 0 here. Only
        // failed_ turns the result into -1, with the reason in last_.
        return failed_ ? -1 : 0;
    }
    std::int32_t InvokeStream(const std::u16string& library, const std::u16string& function, const std::vector<std::uint8_t>& input,
                              std::unique_ptr<ppc::RemoteStream_t>& stream) override
    {
        {
            std::lock_guard<std::mutex> hold(h_->mutex);
            h_->calls.push_back(Narrow(function));
            if (!Check(library, function)) return -1;
            h_->openRequest = input;
            // Opening a stream starts a new image: bytes and the released mark left by an earlier
            // stream are dropped.
            h_->written.clear();
            h_->released = false;
        }
        stream = std::make_unique<Stream_t>(h_);
        return 0;
    }
    std::uint32_t LastError() const override { return last_; }

private:
    bool Check(const std::u16string& library, const std::u16string& function)
    {
        // The tests go from connection to library to injected fault, and the first that fails sets
        // last_. Success leaves last_ alone, so LastError can still show an older error.
        failed_ = false;
        if (!open_) return last_ = ppc::kErrorNotConnected, false;
        if (library != u"PeltoRAPI") return last_ = ppc::kErrorFileNotFound, false;
        const auto fault = h_->faults.find(function);
        if (fault != h_->faults.end()) return last_ = fault->second, false;
        return true;
    }

    std::size_t WaypointSize() const { return h_->version == 100 ? 312 : 324; }

    std::vector<std::uint8_t> Answer(const std::string& f, const std::vector<std::uint8_t>& in)
    {
        if (f == "GetPeltoRAPIVersion") return Bytes32(h_->version);
        if (f == "GetUnitInfo") {
            std::vector<std::uint8_t> r(44, 0);
            r[0] = 42;
            // At most 31 bytes are copied to offsets 4 to 34, so a zero at 35 still ends the
            // longest name.
            std::memcpy(r.data() + 4, h_->unitName.data(), std::min<std::size_t>(h_->unitName.size(), 31));
            r[36] = 3;
            return r;
        }
        if (f == "GetStorageLocations") {
            std::vector<std::uint8_t> r;
            for (const auto& s : h_->storage) r.insert(r.end(), s.begin(), s.end());
            return r;
        }
        if (f == "GetLocationDVH") return h_->mapSet;
        if (f == "GetWaypointCount") return Bytes32(static_cast<std::uint32_t>(h_->waypoints.size()));
        if (f == "GetWaypoint") {
            // A request of the wrong size becomes the index 0xFFFFFFFF and fails the range test
            // below like an index past the end.
            const std::uint32_t i = in.size() == 4 ? Get32(in.data()) : ~0u;
            if (i >= h_->waypoints.size()) return failed_ = true, last_ = ppc::kErrorRemoteFailed, std::vector<std::uint8_t>{};
            return h_->waypoints[i];
        }
        if (f == "PutWaypoint") {
            // Counts the puts of this remote object, those of the wrong size included. With
            // refuseWaypointFrom at 2, puts 0 and 1 can be stored and the third is refused.
            const int n = static_cast<int>(puts_++);
            if (in.size() != WaypointSize() || (h_->refuseWaypointFrom >= 0 && n >= h_->refuseWaypointFrom)) return {1};
            h_->waypoints.push_back(in);
            return {0};
        }
        if (f == "GetWaypointCategories" || f == "PutWaypointCategories") {
            if (h_->version == 100) return failed_ = true, last_ = ppc::kErrorProcNotFound, std::vector<std::uint8_t>{};
            if (f == "GetWaypointCategories") return std::vector<std::uint8_t>(h_->categories.begin(), h_->categories.end());
            if (in.size() != h_->categories.size()) return {1};
            std::copy(in.begin(), in.end(), h_->categories.begin());
            return {0};
        }
        if (f == "GetTrackCount") return Bytes32(static_cast<std::uint32_t>(h_->tracks.size()));
        if (f == "GetTrackDescription") {
            const std::uint32_t i = in.size() == 4 ? Get32(in.data()) : ~0u;
            if (i >= h_->tracks.size()) return {};
            return std::vector<std::uint8_t>(h_->tracks[i].header.begin(), h_->tracks[i].header.end());
        }
        if (f == "GetTrackPoints") {
            if (in.size() != 12) return {};
            const std::uint32_t t = Get32(in.data()), first = Get32(in.data() + 4), count = Get32(in.data() + 8);
            // The sum is taken in 64 bits so that it cannot wrap: first 0xFFFFFFFF with count 2
            // gives 4294967297, not 1, and is turned away.
            if (t >= h_->tracks.size() || std::uint64_t(first) + count > h_->tracks[t].points.size()) return {};
            std::vector<std::uint8_t> r;
            for (std::uint32_t k = first; k < first + count; ++k)
                r.insert(r.end(), h_->tracks[t].points[k].begin(), h_->tracks[t].points[k].end());
            return r;
        }
        if (f == "PutTrack") {
            if (in.size() != 60) return {};
            Track_t track;
            std::copy(in.begin(), in.end(), track.header.begin());
            // Handle 255 stands for a refusal: the answer still goes out, but no track is stored.
            if (h_->trackHandle != 255) h_->tracks.push_back(track);
            return Bytes32(h_->trackHandle);
        }
        if (f == "PutTrackPoints") {
            if (in.size() < 8) return {0};
            const std::uint32_t handle = Get32(in.data()), n = Get32(in.data() + 4);
            // The size must match the count exactly: two points need 8 + 2 * 24 = 56 bytes.
            if (in.size() != 8 + std::size_t(n) * 24 || h_->refusePoints || h_->tracks.empty()) return {0};
            for (std::uint32_t k = 0; k < n; ++k) {
                std::array<std::uint8_t, 24> p{};
                std::copy_n(in.begin() + 8 + k * 24, 24, p.begin());
                // Points go to the track added last, whatever handle was sent; the handle only
                // selects the counter in trackPointsSent.
                h_->tracks.back().points.push_back(p);
            }
            h_->trackPointsSent[handle] += n;
            return {1};
        }
        failed_ = true;
        last_ = ppc::kErrorProcNotFound;
        return {};
    }

    std::shared_ptr<Handheld_t> h_;
    bool open_ = false;
    bool failed_ = false;
    std::uint32_t last_ = 0;
    std::size_t puts_ = 0;
};

} // namespace

// Builds the record in the layout of the current version, so version must be set before the call.
// The text limits leave a zero terminator: in the 76-byte form the name ends by byte 73, and in
// the 556-byte form the name ends by 42 and the path by 553. The 76-byte form has no room for the
// path and drops it. No lock is taken here.
void Handheld_t::AddLocation(std::uint8_t kind, std::uint32_t freeBytes, std::uint32_t presentBytes, const std::string& name,
                             const std::u16string& path)
{
    const bool v100 = version == 100;
    std::vector<std::uint8_t> r(v100 ? 76 : 556, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) r[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    r[v100 ? 1 : 0] = kind;
    put32(4, freeBytes);
    put32(8, presentBytes);
    if (v100) {
        for (std::size_t i = 0; i < name.size() && i < 31; ++i) r[12 + 2 * i] = static_cast<std::uint8_t>(name[i]);
    } else {
        std::memcpy(r.data() + 12, name.data(), std::min<std::size_t>(name.size(), 31));
        for (std::size_t i = 0; i < path.size() && i < 255; ++i) {
            r[44 + 2 * i] = static_cast<std::uint8_t>(path[i]);
            r[45 + 2 * i] = static_cast<std::uint8_t>(path[i] >> 8);
        }
    }
    storage.push_back(r);
}

std::unique_ptr<ppc::Remote_t> MakeRemote(std::shared_ptr<Handheld_t> handheld) { return std::make_unique<Remote_t>(std::move(handheld)); }

void Attach(std::shared_ptr<Handheld_t> handheld)
{
    // The lambda keeps its own shared pointer, so the handheld lives as long as the factory does,
    // and remotes made by it see the same state.
    ppc::SetRemoteFactory([handheld] { return MakeRemote(handheld); });
}

} // namespace ppcsim
