#ifndef IOV_TEXT_H
#define IOV_TEXT_H
// IOV_Text.h - how the unit's records carry texts and numbers: fixed-width and bounded text
// fields in the unit's code page, free strings, the float that marks a value as not set, and the
// unit's clock (seconds since 1989-12-31 00:00:00 UTC).
//
// Database texts are in the program's runtime code page (UTF-8 here). A unit speaks a Windows code
// page of its own (1252 for most, 932 for Japanese units), which the transfer chooses: the texts are
// converted explicitly, never through the process locale. In a single-byte code page the fixed and
// bounded fields go out in upper case and come back with only printable ASCII kept and their
// trailing blanks and underscores removed; a multi-byte code page keeps every non-zero byte.

#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "iol/IOL_Frame.h"

#include <cstdint>
#include <string>

namespace iov {

// The code page of the unit's texts for the calling thread (default 1252), and a scope that
// selects another one for a transfer.
std::uint32_t GetUnitCodePage() noexcept;
class UnitCodePage_t {
public:
    explicit UnitCodePage_t(std::uint32_t codePage);
    ~UnitCodePage_t();
    UnitCodePage_t(const UnitCodePage_t&) = delete;
    UnitCodePage_t& operator=(const UnitCodePage_t&) = delete;

private:
    std::uint32_t saved_;
};
bool IsMultiByteUnitCodePage();

// Exactly width bytes: the text (cut without splitting a character), then blanks.
void WriteFixed(iol::FrameStream_t& out, const std::string& text, std::size_t width);
std::string ReadFixed(iol::FrameStream_t& in, std::size_t width);
// At most limit bytes including the terminating zero.
void WriteBounded(iol::FrameStream_t& out, const std::string& text, std::size_t limit);
std::string ReadBounded(iol::FrameStream_t& in, std::size_t limit);
// A zero-terminated string of any length, neither filtered nor upper-cased.
void WriteFree(iol::FrameStream_t& out, const std::string& text);
std::string ReadFree(iol::FrameStream_t& in);

// The database text without any blank.
std::string RemoveBlanks(const std::string& text);
// The first count characters of a database text; glo::InvalidMBCharacter_t (naming the bytes)
// when one of them cannot be decoded. Nothing past them is decoded.
std::string CutText(const std::string& text, std::size_t count);

// 1.0e25, compared by its bit pattern 0x69045951.
float UnsetFloat() noexcept;
bool IsUnset(float value) noexcept;
float ToUnitFloat(const glo::Optional_t<double>& value) noexcept;
glo::Optional_t<double> FromUnitFloat(float value);

// The unit's clock (seconds since 1989-12-31 UTC). ToUnitTime asserts a time before the epoch;
// the form for a record's optional time gives none for it as for no time. FromUnitTime gives no
// time for 0, 0x7FFFFFFF and 0xFFFFFFFF, and for a time our clock cannot hold (after 2038).
std::uint32_t ToUnitTime(const glo::Time_t& time);
glo::Optional_t<glo::Time_t> FromUnitTime(std::uint32_t seconds);
std::uint32_t ToUnitTime(const glo::Optional_t<glo::Time_t>& time, std::uint32_t none);

} // namespace iov

#endif
