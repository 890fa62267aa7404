#include "VDX_DcpMedia.h"

#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"

#include <algorithm>
#include <cstring>

namespace vdx {

namespace {
constexpr const char* kMediaSource = "VDX_DcpMedia";
}

DcpMedia_t::DcpMedia_t(const std::string& path, const thr::Event_t& terminate, bool readOnly)
    : terminate_(terminate),
      card_(terminate, path, true, readOnly ? usb::CardAccess_t::kRead : usb::CardAccess_t::kWrite),
      name_(path),
      readOnly_(readOnly),
      blockSize_(card_.BlockSize())
{
}

DcpMedia_t::~DcpMedia_t()
{
    // The last resort: a transfer flushes first and learns of failures there.
    if (terminate_.Wait(0)) return;
    try {
        Flush();
    } catch (...) {
    }
}

std::uint32_t DcpMedia_t::GetSize()
{
    return card_.Capacity();
}

void DcpMedia_t::WriteBack(Block_t& block)
{
    if (!block.changed) return;
    if (terminate_.Wait(0)) throw glo::Terminate_t(kMediaSource, __LINE__);
    card_.EraseBytes(block.address, blockSize_);
    card_.WriteBytes(block.address, block.data.data(), blockSize_);
    block.changed = false;
}

DcpMedia_t::Block_t& DcpMedia_t::BlockAt(std::uint32_t address)
{
    if (Block_t* hit = frequent_.Find(address)) return *hit;
    const auto recent = std::find_if(recent_.begin(), recent_.end(), [&](const Block_t& b) { return b.address == address; });
    if (recent != recent_.end()) {
        recent_.splice(recent_.begin(), recent_, recent);
        return recent_.front();
    }
    Block_t block;
    block.address = address;
    block.data.resize(blockSize_);
    card_.ReadBytes(address, block.data.data(), blockSize_);
    ++blockReads_;
    std::optional<std::pair<std::uint32_t, Block_t>> evicted;
    auto [entry, taken] = frequent_.Insert(address, std::move(block), evicted);
    if (evicted) WriteBack(evicted->second);
    if (taken) return *entry;
    if (recent_.size() >= kRecentBlocks) {
        WriteBack(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(std::move(block));
    return recent_.front();
}

template <class Copy>
void DcpMedia_t::Walk(std::uint32_t count, Copy copy)
{
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t offset = position_ % blockSize_;
        const std::uint32_t chunk = std::min(count - done, blockSize_ - offset);
        copy(BlockAt(position_ - offset), offset, done, chunk);
        position_ += chunk;
        done += chunk;
    }
}

void DcpMedia_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    glo::Assert(!readOnly_, kMediaSource, __LINE__);
    Walk(count, [&](Block_t& block, std::uint32_t offset, std::uint32_t done, std::uint32_t chunk) {
        block.changed = true;
        std::memcpy(block.data.data() + offset, bytes + done, chunk);
    });
}

std::uint32_t DcpMedia_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    Walk(count, [&](Block_t& block, std::uint32_t offset, std::uint32_t done, std::uint32_t chunk) {
        std::memcpy(bytes + done, block.data.data() + offset, chunk);
    });
    return count;
}

void DcpMedia_t::Flush()
{
    for (Block_t& block : recent_) WriteBack(block);
    frequent_.ForEach([&](const std::uint32_t&, Block_t& block) { WriteBack(block); });
}

void DcpMedia_t::Discard()
{
    recent_.clear();
    frequent_.Drain([](const std::uint32_t&, Block_t&) {});
}

} // namespace vdx
