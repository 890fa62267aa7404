// PS1_PdaStatus.cpp - building and writing the device-status document.

#include "ps1/PS1_PdaStatus.h"

#include <sstream>

namespace ps1 {

// Turns an identified unit's protocol list and product data into a PdaStatus_t and writes that as
// XML text. BuildPdaStatus fills the structure, leaving the protocols to
// BuildProtocolCapabilities, which folds the flat tagged list into a link, a transport and
// applications with their data types. ToXml prints the result in a fixed element order. The
// description and the display name pass through Escape; the other values are numbers.
const char* const kStatusNamespace = "http://www.velmor.com/xmlschemas/PdaStatus/v1";

namespace {

// Text as XML character data; bytes that cannot stand in XML 1.0 (control characters) are
// dropped, invalid UTF-8 is replaced so the document always parses.
std::string Escape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The length test comes first, so the continuation bytes checked next lie within text.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(text, i, static_cast<std::size_t>(length));
            // The loop's own ++i steps past the last byte: a three-byte character at i = 4 leaves
            // 6 here and 7 for the next round.
            i += static_cast<std::size_t>(length) - 1;
        } else {
            // U+FFFD in UTF-8. Only one byte is consumed, so the bytes after a bad lead are judged
            // on their own: E2 82 followed by 'A' gives two replacement characters and then the
            // 'A'.
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

} // namespace

// The order of the entries carries meaning: a 'D' belongs to the nearest 'A' before it. L 0, A
// 100, D 300, D 301, A 101 gives application 100 with data 300 and 301, and application 101 with
// none.
ProtocolCapabilities_t BuildProtocolCapabilities(const std::vector<ioa::Protocol_t>& entries)
{
    ProtocolCapabilities_t capabilities;
    for (const auto& entry : entries) {
        switch (entry.tag) {
        case 'L':
            if (!capabilities.link.IsSet()) capabilities.link = Protocol_t{entry.number};
            break;
        case 'T':
            if (!capabilities.transport.IsSet()) capabilities.transport = Protocol_t{entry.number};
            break;
        case 'A': capabilities.applications.push_back({entry.number, {}}); break;
        case 'D':
            if (!capabilities.applications.empty()) capabilities.applications.back().data.push_back({entry.number});
            break;
        default: break;
        }
    }
    return capabilities;
}

PdaStatus_t BuildPdaStatus(const ioa::Protocols_t& protocols, const ioa::ProductData_t& productData,
                           std::uint32_t unitId, const glo::Optional_t<std::string>& displayName)
{
    PdaStatus_t status;
    status.capabilities = BuildProtocolCapabilities(protocols.entries);
    status.productData.productId = productData.productId;
    status.productData.softwareVersion = static_cast<std::uint16_t>(productData.softwareVersion);
    // The document holds a single description, so the first is taken; with none, the element is
    // written empty.
    if (!productData.descriptions.empty()) status.productData.description = productData.descriptions.front();
    status.unitId = unitId;
    status.displayName = displayName;
    return status;
}

// An unset link, transport or display name gives no element at all, whereas the product data and
// the unit id are written in every case. The ids are 16-bit integers, which the stream prints as
// decimal numbers.
std::string PdaStatus_t::ToXml() const
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
    out << "<PdaStatus xmlns=\"" << kStatusNamespace << "\">\n";
    out << "  <ProtocolCapabilities>\n";
    if (capabilities.link.IsSet()) out << "    <Link Id=\"" << capabilities.link.Get().id << "\"/>\n";
    for (const auto& application : capabilities.applications) {
        if (application.data.empty()) {
            out << "    <Application Id=\"" << application.id << "\"/>\n";
            continue;
        }
        out << "    <Application Id=\"" << application.id << "\">\n";
        for (const auto& data : application.data) out << "      <Data Id=\"" << data.id << "\"/>\n";
        out << "    </Application>\n";
    }
    if (capabilities.transport.IsSet()) out << "    <Transport Id=\"" << capabilities.transport.Get().id << "\"/>\n";
    out << "  </ProtocolCapabilities>\n";
    out << "  <ProductData>\n";
    out << "    <ProductId>" << productData.productId << "</ProductId>\n";
    out << "    <SoftwareVersion>" << productData.softwareVersion << "</SoftwareVersion>\n";
    out << "    <ProductDescription>" << Escape(productData.description) << "</ProductDescription>\n";
    out << "  </ProductData>\n";
    out << "  <UnitId>" << unitId << "</UnitId>\n";
    if (displayName.IsSet()) out << "  <DisplayName>" << Escape(displayName.Get()) << "</DisplayName>\n";
    out << "</PdaStatus>\n";
    return out.str();
}

} // namespace ps1
