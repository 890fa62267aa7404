// SIM_RegionFile.cpp - a received region kept as a file.

#include "SIM_RegionFile.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

// Gathered bytes go to the file once they reach this size, 1 MiB.
constexpr std::size_t kGather = std::size_t{1} << 20;

} // namespace

RegionFile_t::RegionFile_t(const std::string& path) : path_(path), temporary_(path.empty())
{
    if (temporary_) {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/velmor-unit-region-XXXXXX";
        // mkstemp replaces the X's in name itself, so the path is taken from it afterwards.
        fd_ = ::mkstemp(name.data());
        path_ = name;
    } else {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd_ < 0) throw glo::FileError_t(__FILE__, __LINE__, path_);
    pending_.reserve(kGather);
}

RegionFile_t::~RegionFile_t()
{
    // A temporary file is about to be removed, so its gathered bytes need not be written.
    if (!temporary_) Flush();
    ::close(fd_);
    if (temporary_) ::unlink(path_.c_str());
}

void RegionFile_t::Clear()
{
    // Gathered bytes are dropped, not flushed, as they belong to the old content.
    pending_.clear();
    size_ = 0;
    if (::ftruncate(fd_, 0) != 0) {
        // the next write starts at the beginning all the same
    }
}

bool RegionFile_t::WriteOut(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    // pwrite may take only part of the bytes, so the loop goes on from where it stopped.
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(offset));
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool RegionFile_t::Flush()
{
    const bool written = pending_.empty() || WriteOut(pendingAt_, pending_.data(), pending_.size());
    pending_.clear();
    return written;
}

bool RegionFile_t::Write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    if (offset > size_) {
        // The gap reads as erased memory.
        const std::vector<std::uint8_t> erased(std::min<std::uint64_t>(offset - size_, kGather), 0xFF);
        // Each inner Write starts exactly at size_, so it is a plain append and does not come back
        // here. With size_ 100 and offset 150, 50 bytes of 0xFF go in first.
        while (size_ < offset) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(offset - size_, erased.size()));
            if (!Write(size_, erased.data(), n)) return false;
        }
    }
    // Gathered bytes are one unbroken run ending at size_; only a write that continues it may
    // join.
    if (offset == size_ && (pending_.empty() || pendingAt_ + pending_.size() == offset)) {
        if (pending_.empty()) pendingAt_ = offset;
        pending_.insert(pending_.end(), bytes, bytes + count);
        size_ = offset + count;
        return pending_.size() < kGather || Flush();
    }
    // The gathered bytes go out first: written later, they could overwrite newer bytes at the same
    // offsets.
    if (!Flush() || !WriteOut(offset, bytes, count)) return false;
    // A rewrite inside the file leaves the size alone; one that runs past the end extends it.
    size_ = std::max<std::uint64_t>(size_, offset + count);
    return true;
}

std::vector<std::uint8_t> RegionFile_t::Read()
{
    std::vector<std::uint8_t> bytes;
    // pread sees only what is in the file, so gathered bytes must go out first; if that fails the
    // result is empty.
    if (!Flush()) return bytes;
    bytes.resize(static_cast<std::size_t>(size_));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    // Cuts the result to what was really read when the loop ended early.
    bytes.resize(at);
    return bytes;
}

} // namespace sim
