// IOV_Text.cpp - the unit's text fields, unset floats and clock.

#include "transfertool/iov/IOV_Text.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "glo/GLO_StrictMBString.h"
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Thread.h"

#include <cstring>

namespace iov {
namespace {

constexpr std::uint32_t kDefaultUnitCodePage = 1252;
thread_local std::uint32_t t_unitCodePage = kDefaultUnitCodePage;
// A kept thread's next entry starts with the default unit code page.
[[maybe_unused]] const bool g_unitCodePageReset =
    (pal::AddThreadEntryReset([] { t_unitCodePage = kDefaultUnitCodePage; }), true);

constexpr std::int64_t kUnitEpoch = 631065600;  // 1989-12-31 00:00:00 UTC since 1970

bool IsAscii(const std::string& text) noexcept
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// True when the code page reads and writes every byte below 0x80 as that character, as the
// code pages units use do; such text then needs no conversion (most names and comments). Known
// per thread for the last code page asked about.
bool KeepsAscii(std::uint32_t codePage)
{
    thread_local std::uint32_t t_codePage = 0;
    thread_local bool t_keeps = false;
    if (codePage == pal::kUtf8CodePage) return true;
    if (codePage != t_codePage) {
        std::string ascii(0x80, '\0');
        for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i);
        t_keeps = pal::ToUtf8(codePage, ascii) == ascii && pal::FromUtf8(codePage, ascii) == ascii;
        t_codePage = codePage;
    }
    return t_keeps;
}

// Database text -> the unit's bytes.
std::string ToUnit(const std::string& text)
{
    const std::uint32_t from = glo::GetRuntimeCodePage();
    if (IsAscii(text) && KeepsAscii(from) && KeepsAscii(GetUnitCodePage())) return text;
    const std::string utf8 = from == pal::kUtf8CodePage ? text : pal::ToUtf8(from, text);
    return pal::FromUtf8(GetUnitCodePage(), utf8);
}

std::string FromUnit(const std::string& bytes)
{
    const std::uint32_t to = glo::GetRuntimeCodePage();
    if (IsAscii(bytes) && KeepsAscii(to) && KeepsAscii(GetUnitCodePage())) return bytes;
    const std::string utf8 = pal::ToUtf8(GetUnitCodePage(), bytes);
    return to == pal::kUtf8CodePage ? utf8 : pal::FromUtf8(to, utf8);
}

// Upper case in a single-byte code page: each byte whose upper-case letter the code page holds.
std::string UpperCase(const std::string& bytes)
{
    if (IsMultiByteUnitCodePage()) return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const pal::DecodedChar_t d = pal::DecodeChar(GetUnitCodePage(), std::string_view(&c, 1));
        std::string upper;
        if (d.length == 1 && pal::EncodeChar(GetUnitCodePage(), pal::ToUpper(d.ch), upper) && upper.size() == 1)
            out += upper;
        else
            out += c;
    }
    return out;
}

// The longest start of bytes of at most limit bytes that splits no character.
std::string CutBytes(const std::string& bytes, std::size_t limit)
{
    std::size_t end = 0;
    while (end < bytes.size()) {
        const pal::DecodedChar_t d = pal::DecodeChar(GetUnitCodePage(), std::string_view(bytes).substr(end));
        const std::size_t length = d.length == 0 ? 1 : d.length;
        if (end + length > limit) break;
        end += length;
    }
    return bytes.substr(0, end);
}

// Keeps what a unit's field may hold and trims it (see the header).
std::string Filter(const std::string& raw)
{
    const bool multiByte = IsMultiByteUnitCodePage();
    std::string kept;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if ((multiByte && byte != 0) || (byte >= 0x20 && byte <= 0x7E)) kept += c;
    }
    if (!multiByte) {
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
        while (!kept.empty() && kept.back() == '_') kept.pop_back();
    }
    return FromUnit(kept);
}

} // namespace

std::uint32_t GetUnitCodePage() noexcept
{
    return t_unitCodePage;
}

UnitCodePage_t::UnitCodePage_t(std::uint32_t codePage) : saved_(t_unitCodePage)
{
    glo::Assert(pal::IsKnownCodePage(codePage) && codePage != pal::kUtf8CodePage, "IOV_Text", __LINE__);
    t_unitCodePage = codePage;
}

UnitCodePage_t::~UnitCodePage_t()
{
    t_unitCodePage = saved_;
}

bool IsMultiByteUnitCodePage()
{
    return pal::GetCodePageInfo(GetUnitCodePage()).maxCharSize > 1;
}

void WriteFixed(iol::FrameStream_t& out, const std::string& text, std::size_t width)
{
    std::string bytes = CutBytes(UpperCase(ToUnit(text)), width);
    bytes.resize(width, ' ');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFixed(iol::FrameStream_t& in, std::size_t width)
{
    std::string raw(width, '\0');
    in.read(raw.data(), static_cast<std::streamsize>(width));
    return in.fail() ? std::string() : Filter(raw);
}

void WriteBounded(iol::FrameStream_t& out, const std::string& text, std::size_t limit)
{
    const std::string bytes = CutBytes(UpperCase(ToUnit(text)), limit - 1);
    out.write(bytes.c_str(), static_cast<std::streamsize>(bytes.size() + 1));
}

std::string ReadBounded(iol::FrameStream_t& in, std::size_t limit)
{
    std::string raw;
    for (std::size_t i = 0; i < limit; ++i) {
        std::uint8_t byte = 0;
        in.Get(byte);
        if (in.fail() || byte == 0) break;
        raw += static_cast<char>(byte);
    }
    return in.fail() ? std::string() : Filter(raw);
}

void WriteFree(iol::FrameStream_t& out, const std::string& text)
{
    out.PutZString(ToUnit(text));
}

std::string ReadFree(iol::FrameStream_t& in)
{
    std::string raw;
    in.GetZString(raw);
    return in.fail() ? std::string() : FromUnit(raw);
}

std::string RemoveBlanks(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

std::string CutText(const std::string& text, std::size_t count)
{
    return glo::StrictMbSubstring(text, 0, count);
}

float UnsetFloat() noexcept
{
    constexpr std::uint32_t bits = 0x69045951u;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool IsUnset(float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0x69045951u;
}

float ToUnitFloat(const glo::Optional_t<double>& value) noexcept
{
    return value.IsSet() ? static_cast<float>(value.Get()) : UnsetFloat();
}

glo::Optional_t<double> FromUnitFloat(float value)
{
    if (IsUnset(value)) return {};
    return static_cast<double>(value);
}

std::uint32_t ToUnitTime(const glo::Time_t& time)
{
    const std::int64_t seconds = static_cast<std::int64_t>(time.GetSeconds()) - kUnitEpoch;
    glo::Assert(seconds >= 0, "IOA_Time", __LINE__);
    if (seconds > 4294967295LL) throw glo::OutOfRange_t("IOA_Time", __LINE__);
    return static_cast<std::uint32_t>(seconds);
}

// A stored time before the unit's epoch (a logger whose clock was never set records 1970) has no
// form on the unit: the record goes without a time rather than the whole transfer failing.
std::uint32_t ToUnitTime(const glo::Optional_t<glo::Time_t>& time, std::uint32_t none)
{
    if (!time.IsSet() || static_cast<std::int64_t>(time.Get().GetSeconds()) < kUnitEpoch) return none;
    return ToUnitTime(time.Get());
}

glo::Optional_t<glo::Time_t> FromUnitTime(std::uint32_t seconds)
{
    if (seconds == 0 || seconds == 0x7FFFFFFFu || seconds == 0xFFFFFFFFu) return {};
    const std::int64_t since1970 = kUnitEpoch + static_cast<std::int64_t>(seconds);
    if (since1970 > 2147483647LL) return {};
    return glo::Time_t::FromSeconds(since1970);
}

} // namespace iov
