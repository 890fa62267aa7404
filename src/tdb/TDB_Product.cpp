#include "tdb/TDB_Product.h"

#include "bin/BIN_Record.h"
#include "tdb/TDB_Payload.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_FoundFile.h"

#include <algorithm>
#include <ctime>

namespace tdb {

namespace {

constexpr std::uint32_t kRoutingExponentProduct = 0x20001;
constexpr std::uint8_t kRoutingExponentOfThatProduct = 24;

// Families whose headers predate the routing flag and whose maps are not meant for routing.
constexpr std::uint32_t kFamiliesWithoutRouting[] = {8, 11, 13, 27, 28, 29, 37, 38, 41, 42, 46, 49, 50, 58, 59, 60};

// The earliest products carry no family fields. A version below 100 is taken from the year of
// the product file's last change.
struct LegacyProduct_t {
    const char* productName;
    const char* familyName;
    std::uint16_t familyVersion;
};
constexpr LegacyProduct_t kLegacyProducts[] = {
    {"Roadway Atlas", "Roadway Atlas", 0},
    {"Roadway Atlas Europe", "Roadway Atlas", 0},
    {"Roadway Atlas North America", "Roadway Atlas", 0},
    {"Harbour Charts West", "Harbour Charts", 100},
    {"Harbour Charts East", "Harbour Charts", 100},
    {"Harbour Charts North", "Harbour Charts", 100},
    {"Trail Topo", "Trail Topo", 101},
    {"Trail Topo Alps", "Trail Topo", 101},
};

[[noreturn]] void CutShort(unsigned line, const char* what)
{
    detail::ThrowBadRecord(__FILE__, line, std::string("the product header ends inside ") + what);
}

// Reads a restriction value: 0 leaves it absent.
void StoreNonZero(glo::Optional_t<std::uint32_t>& value, std::uint32_t read)
{
    if (read != 0) value.Assign(read);
}

} // namespace

Product_t::Product_t(std::uint32_t code) : code_(code), name_(glo::LoadString(kDefaultNameId)), regions_(new RegionDir_t)
{
}

Product_t::Product_t(std::string mapImageFolder, std::string baseMapImage, std::string productFile,
                     std::string noticePath, std::vector<std::string> startupPictures,
                     std::vector<std::string> aboutPictures, bool partialInstall)
    : mapImageFolder_(std::move(mapImageFolder)),
      baseMapImage_(std::move(baseMapImage)),
      productFile_(std::move(productFile)),
      startupPictures_(std::move(startupPictures)),
      aboutPictures_(std::move(aboutPictures)),
      noticePath_(std::move(noticePath)),
      regions_(new RegionDir_t),
      partialInstall_(partialInstall)
{
}

void Product_t::Read(bin::basic_istream& stream, bool signatureFirst)
{
    bin::oldrecord_t header;
    bin::ReadOldRecord(stream, header);
    if (stream.bad()) detail::ThrowBadRecord(__FILE__, __LINE__, "the product header runs past the end of the file");
    if (stream.fail() || header.GetType() != 'P')
        throw glo::Exception_t(__FILE__, __LINE__, "the product file does not start with its header record", {});
    try {
        ReadHeader(header);
        if (signatureFirst && NeedsSignature()) CheckTrailingSignature(stream);
        regions_->SetProductKey(code_);
        ReadRecords(stream);
    } catch (const glo::OutOfRange_t& e) {
        // A position of the file beyond the poles: said as the product file's damage.
        throw glo::OutOfRange_t(e.GetSourceFile(), e.GetLine(), std::string("the product file gives ") + e.what());
    }
    if (copyright_.IsEmpty()) copyright_.Add(Copyright_t::kDefaultLine);
}

void Product_t::ReadHeader(bin::basic_istream& header)
{
    bin::ReadLE(header, code_);
    bin::ReadLE(header, formatVersion_);
    bin::ReadZString(header, name_);
    if (header.fail()) throw glo::Exception_t(__FILE__, __LINE__, "the product header is cut short", {});
    if (formatVersion_ / 100 > 4) throw UnsupportedFormatVersion_t(__FILE__, __LINE__, formatVersion_);

    routingSizeExponent_ = code_ == kRoutingExponentProduct ? kRoutingExponentOfThatProduct : 0;
    routingFlag_ = 1;
    for (std::uint32_t family : kFamiliesWithoutRouting)
        if (ProductKeyHigh(code_) == family) routingFlag_ = 0;

    if (detail::BytesLeft(header) == 0) {
        ApplyLegacyRule();
        return;
    }
    bin::ReadLE(header, familyVersion_);
    bin::ReadZString(header, familyName_);
    if (header.fail()) CutShort(__LINE__, "the family name");
    ReadOptionalGroups(header);
}

void Product_t::ReadOptionalGroups(bin::basic_istream& header)
{
    const auto present = [&header] { return detail::BytesLeft(header) > 0; };
    const auto check = [&header](unsigned line, const char* group) {
        if (header.fail()) CutShort(line, group);
    };

    if (!present()) return;
    std::uint32_t unused = 0;
    bin::ReadLE(header, integrityFlag_);
    bin::ReadLE(header, detailThreshold_);
    bin::ReadLE(header, baseMapFlag1_);
    bin::ReadLE(header, baseMapFlag2_);
    bin::ReadLE(header, baseMapFlag3_);
    bin::ReadLE(header, windowFlag_);
    bin::ReadLE(header, unused);
    check(__LINE__, "the integrity and base map flags");

    if (!present()) return;
    bin::ReadLE(header, routingSizeExponent_);

    if (!present()) return;
    std::int32_t edges[4] = {0, 0, 0, 0};  // north, east, south, west
    bin::ReadLE(header, displayFlag1_);
    bin::ReadLE(header, displayFlag2_);
    bin::ReadLE(header, displayFlag3_);
    for (std::int32_t& edge : edges) bin::ReadLE(header, edge);
    check(__LINE__, "the display flags and the product box");
    if (edges[0] != 0 || edges[1] != 0 || edges[2] != 0 || edges[3] != 0)
        box_ = geo::Box_t(geo::Position_t(edges[0], edges[1]), geo::Position_t(edges[2], edges[3]));

    if (!present()) return;
    bin::ReadLE(header, codePage_);
    check(__LINE__, "the code page");

    if (!present()) return;
    bin::ReadLE(header, parameter10000_);
    check(__LINE__, "parameter 10000");

    if (!present()) return;
    bin::ReadLE(header, routingFlag_);

    if (!present()) return;
    bin::ReadLE(header, profileFlag_);
    bin::ReadLE(header, profileFlag2_);
    check(__LINE__, "the profile flags");

    std::uint32_t a = 0, b = 0;
    if (!present()) return;
    bin::ReadLE(header, a);
    bin::ReadLE(header, b);
    check(__LINE__, "the first restriction pair");
    StoreNonZero(firstRestriction_.a, a);
    StoreNonZero(firstRestriction_.b, b);

    if (!present()) return;
    bin::ReadLE(header, restrictionFlag_);
    bin::ReadLE(header, a);
    bin::ReadLE(header, b);
    check(__LINE__, "the second restriction pair");
    StoreNonZero(secondRestriction_.a, a);
    StoreNonZero(secondRestriction_.b, b);
}

void Product_t::ApplyLegacyRule()
{
    const LegacyProduct_t* legacy = nullptr;
    for (const LegacyProduct_t& entry : kLegacyProducts)
        if (name_ == entry.productName) legacy = &entry;
    if (legacy == nullptr)
        detail::ThrowBadRecord(__FILE__, __LINE__, "the product header has no family, and \"" + name_ +
                                                        "\" is not one of the products that may omit it");
    familyName_ = legacy->familyName;
    if (legacy->familyVersion / 100 != 0) {
        familyVersion_ = legacy->familyVersion;
        return;
    }
    win::FoundFile_t found(productFile_);
    glo::Assert(found.IsOpen(), __FILE__, __LINE__);
    const std::time_t seconds = static_cast<std::time_t>(found.GetData().lastWriteTime / 1000000000);
    std::tm fields{};
    glo::Assert(::gmtime_r(&seconds, &fields) != nullptr, __FILE__, __LINE__);
    switch (fields.tm_year + 1900) {
    case 1998: familyVersion_ = 200; break;
    case 1999: familyVersion_ = 201; break;
    default: throw glo::Exception_t(__FILE__, __LINE__, "the product file's date belongs to no known family version", {});
    }
}

void Product_t::CheckTrailingSignature(bin::basic_istream& stream) const
{
    const auto start = stream.tellg();
    stream.seekg(0, std::ios_base::end);
    const auto end = stream.tellg();
    bool found = false;
    const auto record = static_cast<std::streamoff>(Signature_t::kRecordSize);
    if (start >= 0 && end >= start && end - start >= record) {
        stream.seekg(end - record);
        char tag[3] = {};
        stream.read(tag, sizeof tag);
        found = !stream.fail() && tag[0] == 'T' && static_cast<unsigned char>(tag[1]) == Signature_t::kSize && tag[2] == 0;
    }
    stream.clear();
    stream.seekg(start);
    if (!found || stream.fail())
        throw ProductDir_t::TdbFileError_t(__FILE__, __LINE__, productFile_,
                                           "the product file does not end with its signature");
}

namespace {

// Steps over a record of a type this reader does not know, through a fixed buffer: a file of
// many small unknown records (zero padding) costs no allocation per record.
void SkipUnknownProductRecord(bin::basic_istream& stream)
{
    char head[3];
    stream.read(head, sizeof head);
    std::size_t left = stream.fail() ? 0 : static_cast<unsigned char>(head[1]) | static_cast<unsigned char>(head[2]) << 8;
    char chunk[4096];
    while (!stream.fail() && left > 0) {
        const std::size_t want = std::min(left, sizeof chunk);
        if (stream.read_upto(chunk, static_cast<std::streamsize>(want)) < static_cast<std::streamsize>(want)) break;
        left -= want;
    }
    if (stream.fail())
        detail::ThrowBadRecord(__FILE__, __LINE__, "a record runs past the end of the product file");
}

} // namespace

void Product_t::ReadRecords(bin::basic_istream& stream)
{
    for (;;) {
        const auto next = stream.peek();
        if (next == bin::basic_istream::traits_type::eof()) return;
        switch (next) {
        case 'B':
        case 'L':
            if (regions_->GetSize() != 0)
                throw glo::Exception_t(__FILE__, __LINE__, "the product file holds a second region directory", {});
            regions_->Read(stream);
            break;
        case 'C':
        case 'D':
            if (!copyright_.IsEmpty())
                throw glo::Exception_t(__FILE__, __LINE__, "the product file holds a second copyright record", {});
            copyright_.Read(stream);
            break;
        case 'R': regionNames_.Read(stream); break;
        case 'S': subRegionNames_.Read(stream); break;
        case 'T': signature_.Read(stream); break;
        default: SkipUnknownProductRecord(stream); break;
        }
        if (stream.fail()) return;
    }
}

bool Product_t::HasProfileData() const
{
    if (code_ >= 6 && code_ <= 9) return true;
    const std::uint32_t family = ProductKeyHigh(code_);
    if (family == 30 || family == 43 || family == 52) return true;
    return profileFlag2_ != 0;
}

bool Product_t::HasRestrictions() const
{
    return restrictionFlag_ != 0 || firstRestriction_.IsComplete() || secondRestriction_.IsComplete();
}

} // namespace tdb
