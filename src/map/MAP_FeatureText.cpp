// MAP_FeatureText.cpp - address blocks and property rows.

#include "map/MAP_FeatureText.h"

#include "glo/GLO_Exception.h"

namespace map {

namespace {

constexpr std::uint32_t kFeatSeparatorString = 6073;

std::string FeatSeparator()
{
    // Loaded on the first call and kept for the rest of the run; later calls only copy it, so a
    // string change after that does not reach the address block or the rows.
    static const std::string separator = glo::LoadString(kFeatSeparatorString);
    return separator;
}

// One amenity row of the list: the string id of its label, and the mask bits that feed it in the
// order their names are shown.
struct FeatAmenityRow_t {
    std::uint32_t label;
    std::vector<std::pair<unsigned, std::uint32_t>> bits;  // bit, name string
};

// Bits 0 to 27 each appear in exactly one row, and bits 28 to 31 have none. The order inside a row
// is display order, not bit order: row 6092 shows bits 22 and 23 between 9 and 10.
const std::vector<FeatAmenityRow_t>& FeatAmenityRows()
{
    static const std::vector<FeatAmenityRow_t> rows = {
        {6075, {{0, 6074}}},
        {6080, {{1, 6076}, {2, 6077}, {5, 6078}, {6, 6079}}},
        {6083, {{3, 6081}, {4, 6082}}},
        {6086, {{7, 6084}, {8, 6085}}},
        {6092, {{9, 6087}, {22, 6088}, {23, 6089}, {10, 6090}, {11, 6091}}},
        {6098, {{12, 6093}, {17, 6094}, {18, 6095}, {19, 6096}, {20, 6097}}},
        {6103, {{24, 6099}, {25, 6100}, {26, 6101}, {27, 6102}}},
        {6110, {{21, 6105}, {13, 6106}, {14, 6107}, {15, 6108}, {16, 6109}}},
    };
    return rows;
}

std::string FeatSizeText(unsigned code)
{
    switch (code) {
    case 1: return glo::LoadString(6111);
    case 2: return glo::LoadString(6112);
    case 3: return glo::LoadString(6113);
    default: return {};
    }
}

} // namespace

// Builds the city line first, then appends the non-empty parts to the name. With no name or
// region, street "Main St 1", city "Ulm", code "89073" and postalFirst, the result is "Main St 1",
// CR LF, "89073 Ulm".
std::string JoinAddress(const std::string& name, const std::string& street, const std::string& city,
                        const std::string& region, const std::string& postalCode, const std::string& last,
                        bool postalFirst)
{
    std::string cityLine = city;
    if (!region.empty()) cityLine += (city.empty() ? std::string() : FeatSeparator()) + region;
    if (!postalCode.empty()) {
        if (postalFirst) cityLine = cityLine.empty() ? postalCode : postalCode + " " + cityLine;
        else cityLine += (cityLine.empty() ? std::string() : std::string(" ")) + postalCode;
    }
    std::string block = name;
    const std::string* const parts[] = {&street, &cityLine, &last};
    for (const std::string* part : parts) {
        if (part->empty()) continue;
        // The block is still empty when there is no name, so the first part present must not be
        // preceded by a line break.
        if (!block.empty()) block += "\r\n";
        block += *part;
    }
    return block;
}

NameValueRows_t PoiDetailRows(const PoiDetails_t& d)
{
    NameValueRows_t rows;
    // Rows with an empty value are dropped here, so the calls below need no tests of their own for
    // missing texts.
    const auto add = [&rows](std::uint32_t label, const std::string& value) {
        if (!value.empty()) rows.emplace_back(glo::LoadString(label), value);
    };
    // Bypasses add on purpose of position and presence: the name row comes first even when the
    // name is empty.
    rows.emplace_back(glo::LoadString(4464), d.name);
    add(6065, d.street);
    // If either text is missing, plain concatenation gives the other one alone, without a stray
    // separator.
    add(6066, d.city.empty() || d.region.empty() ? d.city + d.region : d.city + FeatSeparator() + d.region);
    add(6067, d.postalCode);
    add(6068, d.phone);
    if (d.detailFlags & 1) add(6069, d.extraLabel1);
    if (d.detailFlags & 2) add(6070, d.extraLabel2);
    // Bits 4-5 belong to size2 and bits 2-3 to size1, and size2 is listed first. Flags 0x24 give
    // code2 = 2 and code1 = 1.
    const unsigned code2 = (d.detailFlags >> 4) & 3;
    const unsigned code1 = (d.detailFlags >> 2) & 3;
    if (code2 != 0) add(6071, std::to_string(d.size2) + " " + FeatSizeText(code2));
    if (code1 != 0) add(6072, std::to_string(d.size1) + " " + FeatSizeText(code1));
    // Without bit 6 the amenity mask is ignored, whatever it holds.
    if (d.detailFlags & 0x40) {
        for (const FeatAmenityRow_t& row : FeatAmenityRows()) {
            std::string value;
            for (const auto& [bit, nameId] : row.bits) {
                if (!(d.amenityMask >> bit & 1u)) continue;
                if (!value.empty()) value += FeatSeparator();
                value += glo::LoadString(nameId);
            }
            // A row with none of its bits set has an empty value and is left out by add.
            add(row.label, value);
        }
    }
    return rows;
}

// Bit 12 has no check box, yet the control numbers run on without a gap: bit 11 is on 4530 and bit
// 13 on 4531. The result has 17 entries.
std::vector<std::pair<std::int32_t, bool>> FacilityChecks(std::uint32_t flags)
{
    std::vector<std::pair<std::int32_t, bool>> checks;
    for (unsigned bit = 0; bit <= 11; ++bit) checks.emplace_back(4519 + std::int32_t(bit), (flags >> bit & 1u) != 0);
    for (unsigned bit = 13; bit <= 17; ++bit) checks.emplace_back(4531 + std::int32_t(bit - 13), (flags >> bit & 1u) != 0);
    return checks;
}

std::vector<TextEntityParagraph_t> FormatTextEntities(const std::vector<TextEntity_t>& entities)
{
    const auto endsWith = [](const std::string& s, const char* tail) {
        const std::size_t n = std::char_traits<char>::length(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
    };
    std::vector<TextEntityParagraph_t> out;
    for (const TextEntity_t& e : entities) {
        TextEntityParagraph_t p;
        for (const char c : e.text) {
            if (c == '\x03') p.text += "\r\n";
            else p.text += c;
        }
        // Tops the text up to two line breaks: "abc" gets both, "abc" with one gets one more. An
        // empty text becomes two breaks, while a text that is just one break stays as it is.
        if (p.text.size() < 2 || !endsWith(p.text, "\r\n")) p.text += "\r\n\r\n";
        else if (p.text.size() >= 4 && !endsWith(p.text, "\r\n\r\n")) p.text += "\r\n";
        p.align = e.type == 1 ? TextEntityParagraph_t::kRight
                              : (e.type == 2 ? TextEntityParagraph_t::kCentre : TextEntityParagraph_t::kLeft);
        p.fixedPitch = e.type == 4;
        out.push_back(std::move(p));
    }
    // The control ends without trailing line breaks: at most two are removed.
    std::size_t total = 0;
    for (const auto& p : out) total += p.text.size();
    // Only the last paragraph is trimmed, and the total over all paragraphs must be at least 3
    // characters. A single empty entity therefore shrinks from two breaks to one and stops there.
    for (int i = 0; i < 2 && !out.empty(); ++i) {
        std::string& last = out.back().text;
        if (total < 3 || !endsWith(last, "\r\n")) break;
        last.resize(last.size() - 2);
        total -= 2;
    }
    return out;
}

} // namespace map
