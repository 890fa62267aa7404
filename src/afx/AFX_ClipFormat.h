#ifndef AFX_CLIPFORMAT_H
#define AFX_CLIPFORMAT_H
// AFX_ClipFormat.h - clipboard formats and the byte layouts of clipboard items, without Qt:
// the registered formats with the MIME types they travel under, and the checked readers of
// what another program may have put there.
//
// Text item:   the characters, then one zero byte.
// Binary item: u32 n (little-endian), then the n bytes. A block longer than n + 4 bytes is
//              accepted (the bytes after the item are ignored); a shorter one is refused.

#include "glo/GLO_Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace afx {

// Format numbers: kClipText is the plain text of every desktop program; registered formats
// get numbers from kFirstRegisteredClipFormat up, one per name for the life of the process.
enum : std::uint32_t { kClipText = 1, kFirstRegisteredClipFormat = 0xC000 };

// The largest clipboard item the readers accept (bytes); a bigger block is refused unread.
constexpr std::size_t kMaxClipItemSize = 64u << 20;

// Clipboard data that cannot be read: says which format and which check failed.
class BadClipboardData_t : public glo::Exception_t {
public:
    BadClipboardData_t(const char* sourceFile, unsigned line, std::string message);
};

// Registers a format name (letters, digits, '.', '-', '_'; 1 to 64 characters, else
// glo::OutOfRange_t) and returns its number; the same name gives the same number again.
std::uint32_t RegisterClipboardFormat(const std::string& name);
// Every registered format, in the order of registration (kClipText not among them).
std::vector<std::uint32_t> RegisteredClipboardFormats();
// "text/plain" for kClipText, "application/x-velmor-<name>" for a registered format;
// glo::OutOfRange_t for a number nobody registered.
std::string ClipboardFormatMimeType(std::uint32_t format);
// The name a format was registered with ("Text" for kClipText).
std::string ClipboardFormatName(std::uint32_t format);

// The block of a text item: the characters and one zero byte.
std::string EncodeClipText(const std::string& text);
// The block of a binary item: the byte count and the bytes.
std::string EncodeClipBinary(const std::string& bytes);

// The n bytes of a binary item. Refused (BadClipboardData_t): a block over kMaxClipItemSize,
// fewer than 4 bytes, or a count n with n + 4 beyond the block.
std::string DecodeClipBinary(const std::uint8_t* data, std::size_t size, std::uint32_t format);
// The characters of a text item: up to the first zero byte, or the whole block when it has
// none (other programs put text without one). Refused: a block over kMaxClipItemSize.
std::string DecodeClipText(const std::uint8_t* data, std::size_t size);
// DecodeClipText for kClipText, DecodeClipBinary for a registered format.
std::string DecodeClipItem(std::uint32_t format, const std::uint8_t* data, std::size_t size);

} // namespace afx

#endif
