#ifndef MAP_FEATURETEXT_H
#define MAP_FEATURETEXT_H
// MAP_FeatureText.h - the contents of the feature property dialogs: the address block, the rows
// of the extended point-of-interest list with its amenities, and the facility check boxes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace map {

// The address block: the name line, the street line, the city line (city, region behind the
// separator string 6073 when both exist, the postal code first when postalFirst - the map's
// information flag 0x2000 - else last) and the last line, joined by CR LF without empty lines.
std::string JoinAddress(const std::string& name, const std::string& street, const std::string& city,
                        const std::string& region, const std::string& postalCode, const std::string& last,
                        bool postalFirst);

// What the extended point-of-interest list shows of a point; the texts are already read from
// the map and converted.
struct PoiDetails_t {
    std::string name;
    std::string street;
    std::string city;
    std::string region;
    std::string postalCode;
    std::string phone;
    std::uint8_t detailFlags = 0;  // bit 0, 1: extra labels; bits 2-3, 4-5: size codes; bit 6: amenities
    std::string extraLabel1;
    std::string extraLabel2;
    std::uint8_t size1 = 0;
    std::uint8_t size2 = 0;
    std::uint32_t amenityMask = 0;
};
using NameValueRows_t = std::vector<std::pair<std::string, std::string>>;
NameValueRows_t PoiDetailRows(const PoiDetails_t& details);

// The check boxes of the facility dialog with their states: bits 0 to 11 on controls 4519 to
// 4530, bits 13 to 17 on 4531 to 4535.
std::vector<std::pair<std::int32_t, bool>> FacilityChecks(std::uint32_t flags);

// One text entity of a feature (a note, description or table of the map's label data) and how
// it is shown: its text with line breaks, its paragraph alignment and its font face.
struct TextEntity_t {
    std::string text;
    int type = 0;
};
struct TextEntityParagraph_t {
    enum Align_e { kLeft, kRight, kCentre };
    std::string text;  // lines joined by CR LF, ending in an empty line
    Align_e align = kLeft;
    bool fixedPitch = false;  // type 4: a table in a fixed-pitch face
};
// Byte 0x03 breaks a line; every entity ends with an empty line; the last one's trailing line
// breaks (at most two) are dropped.
std::vector<TextEntityParagraph_t> FormatTextEntities(const std::vector<TextEntity_t>& entities);

} // namespace map

#endif
