// AFX_ClipFormat.cpp - clipboard format registry and item layouts.
#include "afx/AFX_ClipFormat.h"

#include <algorithm>
#include <mutex>

namespace afx {

namespace {

// Keeps one process-wide list of format names and converts clipboard items to and from their byte
// blocks. A format's number is its name's position added to kFirstRegisteredClipFormat, so names
// are only ever appended: removing or reordering them would change numbers already handed out.
// Registration, listing and name lookup each take the table's mutex, and the MIME type and the
// binary decoder go through the name lookup, so none of these may be called with the mutex held.
struct ClipFormatTable_t {
    std::mutex mutex;
    std::vector<std::string> names;  // format kFirstRegisteredClipFormat + i
};

// Built on the first call, so a format can be registered even while other static objects are being
// initialised.
ClipFormatTable_t& ClipFormats()
{
    static ClipFormatTable_t table;
    return table;
}

// Spelled-out ranges keep the answer independent of the locale; accepted names go into the MIME
// type unescaped.
bool IsClipFormatNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

std::string ClipSizeText(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

void CheckClipBlockSize(std::size_t size, const std::string& what)
{
    // A block of exactly 64 MiB (67108864 bytes) still passes.
    if (size > kMaxClipItemSize)
        throw BadClipboardData_t(__FILE__, __LINE__,
                                 what + ": the item of " + ClipSizeText(size) + " is larger than the " +
                                     ClipSizeText(kMaxClipItemSize) + " accepted.");
}

} // namespace

BadClipboardData_t::BadClipboardData_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

std::uint32_t RegisterClipboardFormat(const std::string& name)
{
    // Checked before the table is touched, so a refused name uses up no number.
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), IsClipFormatNameChar))
        throw glo::OutOfRange_t(__FILE__, __LINE__, "Clipboard format name \"" + name + "\" is not allowed.");
    ClipFormatTable_t& table = ClipFormats();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = std::find(table.names.begin(), table.names.end(), name);
    // Taken before push_back, which may invalidate the iterator. For a new name the search ends at
    // end(), so the index is the old size, just where the name lands: with two names registered,
    // the third gets 0xC002.
    const std::size_t index = static_cast<std::size_t>(it - table.names.begin());
    if (it == table.names.end()) table.names.push_back(name);
    return kFirstRegisteredClipFormat + static_cast<std::uint32_t>(index);
}

std::vector<std::uint32_t> RegisteredClipboardFormats()
{
    ClipFormatTable_t& table = ClipFormats();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::vector<std::uint32_t> formats;
    for (std::size_t i = 0; i < table.names.size(); ++i) formats.push_back(kFirstRegisteredClipFormat + static_cast<std::uint32_t>(i));
    return formats;
}

std::string ClipboardFormatName(std::uint32_t format)
{
    if (format == kClipText) return "Text";
    ClipFormatTable_t& table = ClipFormats();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The lower bound is tested first, so the subtraction cannot wrap.
    if (format < kFirstRegisteredClipFormat || format - kFirstRegisteredClipFormat >= table.names.size())
        throw glo::OutOfRange_t(__FILE__, __LINE__, "Clipboard format " + std::to_string(format) + " is not registered.");
    // The copy is made under the lock, as a later registration may move the strings.
    return table.names[format - kFirstRegisteredClipFormat];
}

std::string ClipboardFormatMimeType(std::uint32_t format)
{
    if (format == kClipText) return "text/plain";
    return "application/x-velmor-" + ClipboardFormatName(format);
}

std::string EncodeClipText(const std::string& text)
{
    // A zero byte inside the text is kept here, but DecodeClipText stops at it.
    std::string block = text;
    block.push_back('\0');
    return block;
}

std::string EncodeClipBinary(const std::string& bytes)
{
    const auto n = static_cast<std::uint32_t>(bytes.size());
    std::string block(4, '\0');
    // Low byte first: a count of 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) block[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return block + bytes;
}

std::string DecodeClipBinary(const std::uint8_t* data, std::size_t size, std::uint32_t format)
{
    // An unregistered format throws glo::OutOfRange_t here, before the block is looked at.
    const std::string what = "Clipboard data \"" + ClipboardFormatName(format) + "\"";
    CheckClipBlockSize(size, what);
    if (size < 4)
        throw BadClipboardData_t(__FILE__, __LINE__, what + ": " + ClipSizeText(size) + " cannot hold the 4-byte length.");
    const std::uint32_t n = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    // The size test above keeps size - 4 from wrapping, and comparing this way round avoids an
    // overflow in n + 4. In a 10-byte block a count of 6 fits, 7 is refused, and 5 leaves one byte
    // ignored.
    if (n > size - 4)
        throw BadClipboardData_t(__FILE__, __LINE__,
                                 what + ": the length " + ClipSizeText(n) + " runs past the " + ClipSizeText(size - 4) +
                                     " after it.");
    return std::string(reinterpret_cast<const char*>(data) + 4, n);
}

std::string DecodeClipText(const std::uint8_t* data, std::size_t size)
{
    CheckClipBlockSize(size, "Clipboard text");
    const auto* begin = reinterpret_cast<const char*>(data);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

std::string DecodeClipItem(std::uint32_t format, const std::uint8_t* data, std::size_t size)
{
    return format == kClipText ? DecodeClipText(data, size) : DecodeClipBinary(data, size, format);
}

} // namespace afx
