#ifndef TDB_PRODUCT_H
#define TDB_PRODUCT_H
// TDB_Product.h - one installed map product: the paths its registry entry names and what its
// product file holds. The file is a run of old-form records (u8 type, u16 length, payload):
//
//   'P' header, first and once     u32 code, u16 format version, z-text name,
//                                  [u16 family version, z-text family name], optional groups 1-9
//   'B' 'L' regions, in one run    (TDB_Region.h)
//   'C' or 'D' copyrights          'R' region names, 'S' sub-region names
//   'T' signature, last            (TDB_Signature.h)      anything else: skipped
//
// Each optional group of the header is present when the payload holds at least one byte at its
// start; an absent group leaves its defaults.

#include "bin/BIN_Stream.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_SmartPtr.h"
#include "tdb/TDB_Copyright.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "tdb/TDB_RegionDir.h"
#include "tdb/TDB_RegionNames.h"
#include "tdb/TDB_Signature.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tdb {

// The family number: the high 16 bits of a product code.
constexpr std::uint32_t ProductKeyHigh(std::uint32_t key) { return key >> 16; }
// The key's family number with value as the low half.
constexpr std::uint32_t ProductKeyWithLow(std::uint32_t key, std::uint16_t value)
{
    return (key & 0xFFFF0000u) | value;
}

// Two values of the header; a value is absent when the file holds 0.
struct RestrictionPair_t {
    glo::Optional_t<std::uint32_t> a;
    glo::Optional_t<std::uint32_t> b;

    bool IsComplete() const noexcept { return a.IsSet() && b.IsSet(); }
};

class Product_t {
public:
    class UnsupportedFormatVersion_t : public glo::Exception_t {
    public:
        UnsupportedFormatVersion_t(const char* sourceFile, unsigned line)
            : glo::Exception_t(sourceFile, line, "the product file is of a format version this program does not read", {}) {}
        UnsupportedFormatVersion_t(const char* sourceFile, unsigned line, std::uint32_t version)
            : glo::Exception_t(sourceFile, line,
                               "the product file is of format version " + std::to_string(version) +
                                   ", which this program does not read (versions up to 499)",
                               {}) {}
    };

    // The string of the built-in product's name.
    static constexpr std::uint32_t kDefaultNameId = 10505;

    // A product of that code named by string 10505, everything else at its defaults.
    explicit Product_t(std::uint32_t code);
    // The registry part of an installed product; the file part at its defaults.
    Product_t(std::string mapImageFolder, std::string baseMapImage, std::string productFile, std::string noticePath,
              std::vector<std::string> startupPictures, std::vector<std::string> aboutPictures, bool partialInstall);

    // Parses the product file from the stream's position. Format errors throw glo::Exception_t
    // (UnsupportedFormatVersion_t for a format version of 500 or more); every length, count and
    // offset is checked against the bytes really there. With signatureFirst, a header that asks
    // for a signature (NeedsSignature) makes the stream's last record be checked first: a file
    // that does not end with a signature record of the right length (padded, cut, appended to)
    // throws ProductDir_t::TdbFileError_t before its records are read.
    void Read(bin::basic_istream& stream, bool signatureFirst = false);
    // An integrity flag or format version 400 and later: the file must end with its signature.
    bool NeedsSignature() const noexcept { return integrityFlag_ != 0 || formatVersion_ >= 400; }

    const std::string& GetMapImageFolder() const noexcept { return mapImageFolder_; }
    const std::string& GetBaseMapImage() const noexcept { return baseMapImage_; }
    const std::string& GetProductFile() const noexcept { return productFile_; }
    const std::vector<std::string>& GetStartupPictures() const noexcept { return startupPictures_; }
    const std::vector<std::string>& GetAboutPictures() const noexcept { return aboutPictures_; }
    const std::string& GetNoticePath() const noexcept { return noticePath_; }
    std::uint32_t GetCode() const noexcept { return code_; }
    std::uint16_t GetFormatVersion() const noexcept { return formatVersion_; }
    const std::string& GetName() const noexcept { return name_; }
    // Shared by every copy of the product.
    const RegionDir_t& GetRegions() const noexcept { return *regions_; }
    const glo::SmartPtr_t<RegionDir_t>& GetRegionsPtr() const noexcept { return regions_; }
    const std::string& GetFamilyName() const noexcept { return familyName_; }
    std::uint16_t GetFamilyVersion() const noexcept { return familyVersion_; }
    const Copyright_t& GetCopyright() const noexcept { return copyright_; }
    std::uint8_t GetIntegrityFlag() const noexcept { return integrityFlag_; }
    std::uint8_t GetDetailThreshold() const noexcept { return detailThreshold_; }
    std::uint8_t GetBaseMapFlag1() const noexcept { return baseMapFlag1_; }
    std::uint8_t GetBaseMapFlag2() const noexcept { return baseMapFlag2_; }
    std::uint8_t GetBaseMapFlag3() const noexcept { return baseMapFlag3_; }
    std::uint8_t GetWindowFlag() const noexcept { return windowFlag_; }
    const RegionNames_t& GetRegionNames() const noexcept { return regionNames_; }
    const SubRegionNames_t& GetSubRegionNames() const noexcept { return subRegionNames_; }
    const Signature_t& GetSignature() const noexcept { return signature_; }
    std::uint8_t GetRoutingSizeExponent() const noexcept { return routingSizeExponent_; }
    bool IsPartialInstall() const noexcept { return partialInstall_; }
    std::uint8_t GetDisplayFlag1() const noexcept { return displayFlag1_; }
    std::uint8_t GetDisplayFlag2() const noexcept { return displayFlag2_; }
    std::uint8_t GetDisplayFlag3() const noexcept { return displayFlag3_; }
    const geo::Box_t& GetBox() const noexcept { return box_; }
    std::uint32_t GetCodePage() const noexcept { return codePage_; }
    std::uint32_t GetParameter10000() const noexcept { return parameter10000_; }
    // 0: the product is not meant for route calculation.
    std::uint8_t GetRoutingFlag() const noexcept { return routingFlag_; }
    std::uint8_t GetProfileFlag() const noexcept { return profileFlag_; }
    std::uint8_t GetProfileFlag2() const noexcept { return profileFlag2_; }
    std::uint8_t GetRestrictionFlag() const noexcept { return restrictionFlag_; }
    const RestrictionPair_t& GetFirstRestrictionPair() const noexcept { return firstRestriction_; }
    const RestrictionPair_t& GetSecondRestrictionPair() const noexcept { return secondRestriction_; }

    bool HasProfileData() const;
    // The restriction flag is set, or either restriction pair holds both values.
    bool HasRestrictions() const;

private:
    void ReadHeader(bin::basic_istream& header);
    void ReadOptionalGroups(bin::basic_istream& header);
    void ApplyLegacyRule();
    void CheckTrailingSignature(bin::basic_istream& stream) const;
    void ReadRecords(bin::basic_istream& stream);

    std::string mapImageFolder_;
    std::string baseMapImage_;
    std::string productFile_;
    std::vector<std::string> startupPictures_;
    std::vector<std::string> aboutPictures_;
    std::string noticePath_;
    std::uint32_t code_ = 0;
    std::uint16_t formatVersion_ = 0;
    std::string name_;
    glo::SmartPtr_t<RegionDir_t> regions_;
    std::string familyName_;
    std::uint16_t familyVersion_ = 0;
    Copyright_t copyright_;
    std::uint8_t integrityFlag_ = 0;
    std::uint8_t detailThreshold_ = 32;
    std::uint8_t baseMapFlag1_ = 1;
    std::uint8_t baseMapFlag2_ = 1;
    std::uint8_t baseMapFlag3_ = 1;
    std::uint8_t windowFlag_ = 0;
    RegionNames_t regionNames_;
    SubRegionNames_t subRegionNames_;
    Signature_t signature_;
    std::uint8_t routingSizeExponent_ = 0;
    bool partialInstall_ = false;
    std::uint8_t displayFlag1_ = 0;
    std::uint8_t displayFlag2_ = 0;
    std::uint8_t displayFlag3_ = 0;
    geo::Box_t box_;
    std::uint32_t codePage_ = 1252;
    std::uint32_t parameter10000_ = 10000;
    std::uint8_t routingFlag_ = 1;
    std::uint8_t profileFlag_ = 0;
    std::uint8_t profileFlag2_ = 0;
    std::uint8_t restrictionFlag_ = 0;
    RestrictionPair_t firstRestriction_;
    RestrictionPair_t secondRestriction_;
};

} // namespace tdb

#endif
