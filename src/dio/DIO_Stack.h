#ifndef DIO_STACK_H
#define DIO_STACK_H
// DIO_Stack.h - the byte stack of one cross-thread call. Push appends at the end, pop removes
// from the end, so each side pops in the reverse order of the other side's pushes. Numbers
// travel as their four bytes, least significant first; texts as a zero byte followed by the
// characters from the last to the first, so the first character ends on top.
//
// A stack never holds a pointer: the call's reply event is a shared handle that the access
// point attaches before posting.

#include "thr/THR_Event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dio {

class Stack_t {
public:
    Stack_t() = default;
    Stack_t(const Stack_t&) = delete;
    Stack_t& operator=(const Stack_t&) = delete;
    Stack_t(Stack_t&&) = default;
    Stack_t& operator=(Stack_t&&) = default;

    // Appends the bytes in memory order.
    void Push(const void* data, std::size_t length);
    void PushByte(std::uint8_t byte) { bytes_.push_back(byte); }
    void PushInt32(std::int32_t value) { PushUInt32(static_cast<std::uint32_t>(value)); }
    void PushUInt32(std::uint32_t value);
    void PushString(const std::string& text);

    // Removes the last length bytes into buffer, so that a value pushed with Push comes back
    // unchanged. Too few bytes: BadStackException_t with the caller's file and line.
    void Pop(void* buffer, std::size_t length, const char* sourceFile, unsigned line);
    std::int32_t PopInt32(const char* sourceFile, unsigned line)
    {
        return static_cast<std::int32_t>(PopUInt32(sourceFile, line));
    }
    std::uint32_t PopUInt32(const char* sourceFile, unsigned line);
    // Pops bytes and appends them to text until it pops a zero byte.
    void PopString(std::string& text);
    std::string PopString()
    {
        std::string text;
        PopString(text);
        return text;
    }

    std::size_t GetSize() const noexcept { return bytes_.size(); }
    bool IsEmpty() const noexcept { return bytes_.empty(); }
    const std::vector<std::uint8_t>& GetBytes() const noexcept { return bytes_; }

    // Set by a proxy before it pushes anything when the call must not wait for its results.
    bool oneWay = false;
    // Set with oneWay when the caller does not wait at all: the call is queued and the access
    // point returns at once (a failure on the user-interface side is reported there).
    bool posted = false;

    // The call's reply event, attached by the access point; null outside a call.
    void SetReplyEvent(std::shared_ptr<thr::Event_t> reply) { reply_ = std::move(reply); }
    bool HasReplyEvent() const noexcept { return reply_ != nullptr; }
    // Releases the waiting worker (a one-way target does this itself once it has taken its
    // arguments). Only the first signal counts; afterwards the stack belongs to the worker.
    void SignalReply();
    bool IsReplied() const noexcept { return replied_; }

    // Lines of 16 bytes: offset as 4 hexadecimal digits, ": ", each byte as 2 digits and a
    // blank; a line break after every 16th byte and at the end of an incomplete last line.
    static void DumpBytes(const std::uint8_t* first, const std::uint8_t* end, std::ostream& out);

private:
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<thr::Event_t> reply_;
    bool replied_ = false;
};

} // namespace dio

#endif
