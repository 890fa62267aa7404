/*
 * Gives callers a handle with its own position onto a FileBuffer_t, which holds the size and
 * blocks that the handles of one file share. Opening registers the handle with that state, reads
 * and writes pass it the position and then advance it, and closing lets go of the state. Peek
 * serves read handles from a window of 512 bytes that is filled again when the position leaves it.
 */
#include "dsk/DSK_File.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_FileBuffer.h"

#include <algorithm>

namespace dsk {

namespace {
constexpr std::uint32_t kWindowSize = 512;
}

File_t::File_t(FileBuffer_t& state) : state_(&state) {}

File_t::File_t(FileBuffer_t& state, int mode) { Open(state, mode); }

File_t::File_t(const std::string& name, Directory_t& directory, int mode)
{
    FileBuffer_t* state = directory.Find(name);
    if (!state) {
        if (mode == kRead) throw FileNotFound_t(__FILE__, __LINE__, name);
        state = &directory.Create(name, false);
    }
    Open(*state, mode);
}

File_t::~File_t() noexcept
{
    try {
        Close();
    } catch (...) {
    }
}

void File_t::Open(FileBuffer_t& state, int mode)
{
    glo::Assert(!open_, __FILE__, __LINE__);
    // Comes first because it can throw: the handle is then still closed, and its destructor does
    // not close a state it never opened.
    state.Open(mode != kRead);
    state_ = &state;
    mode_ = mode;
    open_ = true;
    position_ = mode == kAppend ? state.GetSize() : 0;
    windowStart_.Reset();
    if (mode == kRead)
        window_.assign(kWindowSize, 0);
    else
        window_.clear();
}

FileBuffer_t& File_t::State() const
{
    if (!state_) throw FileNotOpen_t(__FILE__, __LINE__, std::string());
    return *state_;
}

void File_t::RequireOpen() const
{
    if (!open_) throw FileNotOpen_t(__FILE__, __LINE__, state_ ? state_->GetName() : std::string());
}

void File_t::RequireWritable() const
{
    if (!open_ || mode_ == kRead || State().IsReadOnly())
        throw BadFile_t(__FILE__, __LINE__, state_ ? state_->GetName() : std::string());
}

std::uint32_t File_t::GetSize() const { return State().GetSize(); }
const std::string& File_t::GetName() const { return State().GetName(); }
bool File_t::IsReadOnly() const { return State().IsReadOnly(); }
bool File_t::IsDirectory() const { return State().IsDirectory(); }

bool File_t::IsAtEnd() const
{
    RequireOpen();
    return position_ == state_->GetSize();
}

void File_t::Close()
{
    if (!open_) {
        state_ = nullptr;
        return;
    }
    FileBuffer_t* state = state_;
    // The handle forgets the state before closing it: if that close throws, the destructor finds
    // nothing left to close a second time.
    open_ = false;
    state_ = nullptr;
    windowStart_.Reset();
    state->Close();
}

void File_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    RequireOpen();
    state_->Read(bytes, count, position_);
    position_ += count;
}

void File_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    RequireOpen();
    RequireWritable();
    state_->Write(bytes, count, position_);
    position_ += count;
}

std::uint32_t File_t::Tell() const
{
    RequireOpen();
    return position_;
}

void File_t::SeekRelative(std::int32_t offset)
{
    RequireOpen();
    // A negative offset works by wrapping at 32 bits: 100 with -20 gives 80. Going below 0 wraps
    // to a huge position, which SeekAbsolute refuses unless the file is that large.
    SeekAbsolute(position_ + static_cast<std::uint32_t>(offset));
}

void File_t::SeekAbsolute(std::uint32_t position)
{
    RequireOpen();
    if (position > state_->GetSize()) throw BadFilePosition_t(__FILE__, __LINE__, state_->GetName(), position);
    position_ = position;
}

std::uint32_t File_t::Peek(const std::uint8_t** bytes, std::uint32_t* count)
{
    *bytes = nullptr;
    if (!open_ || mode_ != kRead || window_.empty()) return 0;
    try {
        const std::uint32_t length = static_cast<std::uint32_t>(window_.size());
        // Windows start at multiples of their length. With size 1300 and position 1100, start is
        // 1024, offset 76 and available 276, so 200 is returned and count is 77.
        const std::uint32_t start = position_ / length * length;
        const std::uint32_t offset = position_ - start;
        const std::uint32_t available = std::min(state_->GetSize() - start, length);
        if (!windowStart_.IsSet() || windowStart_.Get() != start) {
            // Unset during the read, so that a failure partway leaves no window that passes for
            // loaded.
            windowStart_.Reset();
            state_->Read(window_.data(), available, start);
            windowStart_.Assign(start);
        }
        *bytes = window_.data() + offset;
        if (count) *count = offset + 1;
        return available - offset;
    } catch (const MediaUnavailable_t&) {
        throw;
    } catch (const glo::Exception_t&) {
        *bytes = nullptr;
        return 0;
    }
}

void File_t::TruncateHere()
{
    RequireWritable();
    if (state_->GetSize() > position_) state_->Truncate(position_);
}

} // namespace dsk
