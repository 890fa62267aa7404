#ifndef PS1_PDASTATUS_H
#define PS1_PDASTATUS_H
// PS1_PdaStatus.h - the device-status document: an identified unit's protocol capabilities,
// product data, unit id and display name, in the status namespace:
//   <PdaStatus xmlns="http://www.velmor.com/xmlschemas/PdaStatus/v1">
//     <ProtocolCapabilities> <Link Id=".."/> <Application Id=".."> <Data Id=".."/>.. </Application>..
//                            <Transport Id=".."/> </ProtocolCapabilities>
//     <ProductData> <ProductId/> <SoftwareVersion/> <ProductDescription/> </ProductData>
//     <UnitId/> <DisplayName/>
//   </PdaStatus>

#include "glo/GLO_Optional.h"
#include "ioa/IOA_Identity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ps1 {

extern const char* const kStatusNamespace;

struct Protocol_t {
    std::uint16_t id = 0;
};

struct AppProtocol_t {
    std::uint16_t id = 0;
    std::vector<Protocol_t> data;
};

struct ProtocolCapabilities_t {
    glo::Optional_t<Protocol_t> link;
    std::vector<AppProtocol_t> applications;
    glo::Optional_t<Protocol_t> transport;
};

struct ProductData_t {
    std::uint16_t productId = 0;
    std::uint16_t softwareVersion = 0;
    std::string description;
};

struct PdaStatus_t {
    ProtocolCapabilities_t capabilities;
    ProductData_t productData;
    std::uint32_t unitId = 0;
    glo::Optional_t<std::string> displayName;

    // The whole document, UTF-8, pretty-printed.
    std::string ToXml() const;
};

// Entries the document has no place for (other tags, a second link or transport, data types
// before any application) are left out.
ProtocolCapabilities_t BuildProtocolCapabilities(const std::vector<ioa::Protocol_t>& entries);
PdaStatus_t BuildPdaStatus(const ioa::Protocols_t& protocols, const ioa::ProductData_t& productData,
                           std::uint32_t unitId, const glo::Optional_t<std::string>& displayName);

} // namespace ps1

#endif
