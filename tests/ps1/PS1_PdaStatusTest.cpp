// The device-status document: protocol capabilities and the written XML.

#include "ps1/PS1_PdaStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(Ps1PdaStatus, CapabilitiesGroupDataTypesUnderTheirApplication)
{
    // A D entry belongs to the A entry before it, so D100 lands under application 100 and
    // applications[1] holds that one data type, without D010.
    const auto capabilities = ps1::BuildProtocolCapabilities(ioa::ParseProtocolText("P000 L001 A010 D010 A100 D100 T001"));
    ASSERT_TRUE(capabilities.link.IsSet());
    EXPECT_EQ(capabilities.link.Get().id, 1);
    ASSERT_EQ(capabilities.applications.size(), 2u);
    EXPECT_EQ(capabilities.applications[0].id, 10);
    ASSERT_EQ(capabilities.applications[1].data.size(), 1u);
    EXPECT_EQ(capabilities.applications[1].data[0].id, 100);
    EXPECT_EQ(capabilities.transport.Get().id, 1);

    // Entries with no place in the document leave no trace.
    const auto odd = ps1::BuildProtocolCapabilities(ioa::ParseProtocolText("D005 A200 X009 L002 L003"));
    // D005 comes before any A entry, so no application can take it; X009 has no matching kind;
    // L003 finds the link already set to 2 and does not replace it.
    EXPECT_EQ(odd.applications.size(), 1u);
    EXPECT_TRUE(odd.applications[0].data.empty());
    EXPECT_EQ(odd.link.Get().id, 2);
    EXPECT_FALSE(odd.transport.IsSet());
}

TEST(Ps1PdaStatus, TheDocumentEscapesTextAndKeepsUtf8)
{
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText("A100");
    ioa::ProductData_t product;
    product.productId = 160;
    product.softwareVersion = 320;
    // XML 1.0 does not allow the byte 0x01, even as a character reference, so the element expected
    // below ends right after the quoted Co.
    product.descriptions = {"Tr\xC3\xA4il <60> & \"Co\"\x01"};
    // The byte 0xFF cannot occur in UTF-8 and is expected back as EF BF BD, the replacement
    // character. Unit id 0 still gets its element.
    const std::string xml = ps1::BuildPdaStatus(protocols, product, 0, std::string("Boat \xFF")).ToXml();
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
    EXPECT_NE(xml.find("<PdaStatus xmlns=\"http://www.velmor.com/xmlschemas/PdaStatus/v1\">"), std::string::npos);
    EXPECT_NE(xml.find("<Application Id=\"100\"/>"), std::string::npos);
    EXPECT_EQ(xml.find("<Link"), std::string::npos);
    EXPECT_NE(xml.find("<ProductDescription>Tr\xC3\xA4il &lt;60&gt; &amp; &quot;Co&quot;</ProductDescription>"), std::string::npos);
    EXPECT_NE(xml.find("<UnitId>0</UnitId>"), std::string::npos);
    EXPECT_NE(xml.find("<DisplayName>Boat \xEF\xBF\xBD</DisplayName>"), std::string::npos);
}

} // namespace
