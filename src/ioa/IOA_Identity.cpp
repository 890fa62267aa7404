// IOA_Identity.cpp - product data, protocol lists, unit id and name, region information.

#include "ioa/IOA_Identity.h"


#include <cctype>
#include <sstream>

namespace ioa {

// Turns the payloads of the identification packets into fields and back, and answers questions
// about the protocol list. The Read methods let the base class take the frame first, then fill the
// fields; those that use a stream check it before they rely on the values. The protocol list keeps
// its entries in the order received, since the 'D' entries behind a protocol belong to it.
// Built-in lists written as text become the same entries through ParseProtocolText.
void ProductData_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    stream.Get(productId).Get(softwareVersion);
    CheckRead(stream, frame, __FILE__, __LINE__);
    descriptions.clear();
    const auto& bytes = frame.GetBytes();
    // The product id and software version take the first 4 bytes, so the texts start at offset 4.
    // A text is stored when its terminator is met; bytes after the last 0 are not kept.
    std::size_t start = 4;
    for (std::size_t i = 4; i < bytes.size(); ++i) {
        if (bytes[i] != 0) continue;
        descriptions.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(i));
        start = i + 1;
    }
}

iol::Frame_t ProductData_t::Write() const
{
    iol::FrameStream_t stream;
    stream.Put(productId).Put(softwareVersion);
    for (const auto& text : descriptions) stream.PutZString(text);
    return MakeFrame(stream);
}

std::string ProductData_t::GetModelName() const
{
    if (descriptions.empty()) return {};
    const std::string& first = descriptions.front();
    // The capitalised form is looked for first and decides the cut when both occur. "Unit Software
    // Version 2" gives "Unit"; a text with neither form is returned whole.
    std::size_t cut = first.find(" Software");
    if (cut == std::string::npos) cut = first.find(" software");
    return cut == std::string::npos ? first : first.substr(0, cut);
}

void Protocols_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    entries.clear();
    const auto& bytes = frame.GetBytes();
    // The number is little-endian: bytes 65, 44, 1 give 'A' and 44 + 256 = 300. One or two bytes
    // left over at the end form no entry and are ignored.
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3)
        entries.push_back({static_cast<char>(bytes[i]), static_cast<std::uint16_t>(bytes[i + 1] | bytes[i + 2] << 8)});
}

iol::Frame_t Protocols_t::Write() const
{
    iol::FrameStream_t stream;
    for (const auto& entry : entries) stream.Put(static_cast<std::uint8_t>(entry.tag)).Put(entry.number);
    return MakeFrame(stream);
}

bool Protocols_t::Holds(const Protocol_t& entry) const
{
    for (const auto& listed : entries)
        if (listed == entry) return true;
    return false;
}

bool Protocols_t::Supports(const Protocol_t& protocol, const std::vector<std::set<std::uint16_t>>& dataTypes) const
{
    // The search stops at the first listing of the protocol, and only the entries right behind
    // that one are examined.
    std::size_t at = 0;
    while (at < entries.size() && !(entries[at] == protocol)) ++at;
    if (at == entries.size()) return false;
    // For A200 D200 D100, the sets {200, 201} and {100} match the two 'D' entries in turn. A
    // number outside its set ends the check with false before later entries are looked at. With no
    // sets, being listed is enough.
    for (const auto& accepted : dataTypes) {
        ++at;
        if (at == entries.size() || entries[at].tag != 'D')
            throw Exception_t(__FILE__, __LINE__, "the unit's protocol list is malformed");
        if (accepted.count(entries[at].number) == 0) return false;
    }
    return true;
}

std::vector<Protocol_t> ParseProtocolText(const std::string& text)
{
    std::vector<Protocol_t> entries;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // A word is one letter and one to five digits.
        if (word.size() < 2 || !std::isalpha(static_cast<unsigned char>(word[0])) ||
            word.find_first_not_of("0123456789", 1) != std::string::npos || word.size() > 6)
            throw glo::OutOfRange_t(__FILE__, __LINE__, "bad protocol entry " + word);
        // stoul reads base ten, so the leading zero in A010 does no harm: the entry is {'A', 10}.
        entries.push_back({word[0], static_cast<std::uint16_t>(std::stoul(word.substr(1)))});
    }
    return entries;
}

void UnitIdPacket_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    stream.Get(unitId);
    CheckRead(stream, frame, __FILE__, __LINE__);
}

iol::Frame_t UnitIdPacket_t::Write() const
{
    iol::FrameStream_t stream;
    stream.Put(unitId);
    return MakeFrame(stream);
}

void UnitNamePacket_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    stream.GetZString(name);
    CheckRead(stream, frame, __FILE__, __LINE__);
}

iol::Frame_t UnitNamePacket_t::Write() const
{
    iol::FrameStream_t stream;
    stream.PutZString(name);
    return MakeFrame(stream);
}

void VmapRgnInfo_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    stream.Get(first).Get(second).Get(third);
    CheckRead(stream, frame, __FILE__, __LINE__);
    // The first three fields take 8 bytes, so a kind is read only from a longer frame. Resetting
    // it first keeps a reused object from showing the kind of an earlier frame.
    kind = 0;
    if (frame.GetLength() > 8) stream.Get(kind);
    if (kind > 4) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
}

iol::Frame_t VmapRgnInfo_t::Write() const
{
    iol::FrameStream_t stream;
    // The kind is always written, so a frame read without one comes back a byte longer.
    stream.Put(first).Put(second).Put(third).Put(kind);
    return MakeFrame(stream);
}

} // namespace ioa
