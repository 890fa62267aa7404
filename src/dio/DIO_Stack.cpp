/*
 * Keeps a call's bytes in a vector whose end is the top of the stack. Every removal goes through
 * Pop, the one place that checks the size, so the number and text readers fail with the same
 * exception.
 */
#include "dio/DIO_Stack.h"

#include "dio/DIO_Exception.h"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace dio {

void Stack_t::Push(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + length);
}

void Stack_t::PushUInt32(std::uint32_t value)
{
    // 0x01020304 is stored as 04 03 02 01, whatever the machine's byte order.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Stack_t::PushString(const std::string& text)
{
    // The zero goes in first and so lies deepest: "ab" becomes 00 62 61 and pops as a, b, end. The
    // text must hold no zero byte, since a pop stops at the first one.
    bytes_.push_back(0);
    for (auto it = text.rbegin(); it != text.rend(); ++it) bytes_.push_back(static_cast<std::uint8_t>(*it));
}

void Stack_t::Pop(void* buffer, std::size_t length, const char* sourceFile, unsigned line)
{
    // Checked before anything is removed, so a failed pop leaves the stack unchanged.
    if (length > bytes_.size()) {
        std::ostringstream message;
        message << "Requested Data Size: " << length << "\nStack Size: " << bytes_.size() << "\nStack Contents:\n";
        DumpBytes(bytes_.data(), bytes_.data() + bytes_.size(), message);
        throw BadStackException_t(sourceFile, line, message.str());
    }
    const std::size_t start = bytes_.size() - length;
    if (length != 0) std::memcpy(buffer, bytes_.data() + start, length);
    bytes_.resize(start);
}

std::uint32_t Stack_t::PopUInt32(const char* sourceFile, unsigned line)
{
    std::uint8_t bytes[4];
    Pop(bytes, sizeof bytes, sourceFile, line);
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void Stack_t::PopString(std::string& text)
{
    for (;;) {
        char c = 0;
        Pop(&c, 1, __FILE__, __LINE__);
        if (c == 0) return;
        text.push_back(c);
    }
}

void Stack_t::SignalReply()
{
    if (replied_ || reply_ == nullptr) return;
    // Raised before the event is set, because the worker may take the stack over the moment it
    // wakes.
    replied_ = true;
    reply_->Set();
}

void Stack_t::DumpBytes(const std::uint8_t* first, const std::uint8_t* end, std::ostream& out)
{
    out << std::hex << std::setfill('0');
    std::uint16_t offset = 0;
    for (const std::uint8_t* p = first; p != end; ++p, ++offset) {
        if (offset % 16 == 0) out << std::setw(4) << offset << ": ";
        out << std::setw(2) << static_cast<unsigned>(*p) << ' ';
        if (offset % 16 == 15) out << '\n';
    }
    if (offset % 16 != 0) out << '\n';
}

} // namespace dio
