#ifndef AFX_CLIPBOARD_H
#define AFX_CLIPBOARD_H
// AFX_Clipboard.h - clipboard transactions: an output transaction collects items of several
// formats and puts them on the clipboard together when it ends; an input transaction takes
// the clipboard's items as they are when it begins and hands them out by format.
//
// Formats travel as MIME types (AFX_ClipFormat.h). Text goes out as plain text without its
// zero byte, so that other programs paste it as it is.
//
//   {
//       afx::OClipboard_t out;
//       out.AddText("Name\tLatitude\r\n");
//       out.AddBinary(waypointFormat, bytes);
//   }                                   // both on the clipboard now
//   afx::IClipboard_t in;
//   afx::IClipBinary_t item(in, waypointFormat);
//   if (in.IsAvailable()) item.ReadInto(stream);

#include "afx/AFX_ClipFormat.h"
#include "bin/BIN_Stream.h"
#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QMimeData;

namespace afx {

// One item being written: a zero-filled block of its final size.
class OClipData_t : public glo::NonCopyable_t {
public:
    explicit OClipData_t(std::size_t size);
    virtual ~OClipData_t() = default;
    std::uint8_t* Data() noexcept { return reinterpret_cast<std::uint8_t*>(block_.data()); }
    std::size_t Size() const noexcept { return block_.size(); }
    const std::string& Block() const noexcept { return block_; }

private:
    std::string block_;
};

// A text item: the characters and one zero byte.
class OClipText_t : public OClipData_t {
public:
    explicit OClipText_t(const std::string& text);
};

// A binary item: the byte count (4 bytes, little-endian) and the bytes.
class OClipBinary_t : public OClipData_t {
public:
    explicit OClipBinary_t(const std::string& bytes);
};

// The output transaction. Its destructor puts every item on the clipboard at once; it never
// throws (a failure leaves the clipboard as it was).
class OClipboard_t : public glo::NonCopyable_t {
public:
    OClipboard_t();
    ~OClipboard_t();
    void AddText(const std::string& text);
    // Adds an item under a registered format (a second item of one format replaces the first).
    void Cache(std::uint32_t format, const OClipData_t& item);
    void AddBinary(std::uint32_t format, const std::string& bytes) { Cache(format, OClipBinary_t(bytes)); }

private:
    std::unique_ptr<QMimeData> source_;
};

// The input transaction: a copy of the clipboard's text and registered items taken at
// construction. IsAvailable tells whether the last item asked for was there (true at first).
class IClipboard_t : public glo::NonCopyable_t {
public:
    IClipboard_t();
    ~IClipboard_t();
    bool IsAvailable() const noexcept { return available_; }
    bool Offers(std::uint32_t format) const { return blocks_.count(format) != 0; }
    // The raw block of a format, or null when the clipboard does not offer it.
    const std::string* Block(std::uint32_t format) const;
    // The clipboard's plain text (empty when it has none); sets the available flag.
    std::string GetText();

private:
    friend class IClipBinary_t;
    std::map<std::uint32_t, std::string> blocks_;
    bool available_ = true;
};

// One item read: its block, or nothing when the format was not offered.
class IClipData_t : public glo::NonCopyable_t {
public:
    virtual ~IClipData_t() = default;
    bool HasData() const noexcept { return has_; }
    const std::string& Block() const noexcept { return block_; }

protected:
    IClipData_t() = default;
    void Take(const std::string& block)
    {
        block_ = block;
        has_ = true;
    }

private:
    std::string block_;
    bool has_ = false;
};

// A binary item of a registered format.
class IClipBinary_t : public IClipData_t {
public:
    // Sets the clipboard's available flag to whether the format is offered.
    IClipBinary_t(IClipboard_t& clipboard, std::uint32_t format);
    // The item's n bytes; the item must hold data (glo::Assert_t). A block whose length does
    // not fit it throws BadClipboardData_t.
    std::string GetBytes() const;
    // Clears the stream's state and writes the item's n bytes into it (checked as GetBytes;
    // nothing is written when the item is refused).
    void ReadInto(bin::basic_iostream& stream) const;
    std::uint32_t GetFormat() const noexcept { return format_; }

private:
    std::uint32_t format_;
};

} // namespace afx

#endif
