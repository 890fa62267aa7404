/*
 * Turns a product's restriction data into string ids and decides, with a setting kept per product
 * in the registry, whether the notice is due. GetRestrictionLines and IsProductNoticeDue must test
 * the same conditions, or a notice could be due with no lines to show.
 */
#include "tdb/TDB_ProductNotice.h"

#include "tdb/TDB_Product.h"
#include "tdb/TDB_Registry.h"

namespace tdb {

std::vector<std::uint32_t> GetRestrictionLines(const Product_t& product, NoticeProgram_t program)
{
    std::vector<std::uint32_t> lines;
    if (product.GetRestrictionFlag() != 0) lines.push_back(notice::kRestrictionFlagLine);
    if (product.GetFirstRestrictionPair().IsComplete()) lines.push_back(notice::kFirstPairLine);
    if (product.GetSecondRestrictionPair().IsComplete()) lines.push_back(notice::kSecondPairLine);
    if (program == NoticeProgram_t::Navigation && product.GetRoutingFlag() == 0)
        lines.push_back(notice::kNoRoutingLine);
    return lines;
}

bool IsProductNoticeDue(const Product_t& product, const Registry_t& registry, NoticeProgram_t program)
{
    const bool hasSomething =
        product.HasRestrictions() || (program == NoticeProgram_t::Navigation && product.GetRoutingFlag() == 0);
    // The registry is asked only when there is something to say.
    return hasSomething && registry.GetShowRestrictionMessage(product.GetCode());
}

void StoreProductNoticeChoice(std::uint32_t productCode, bool doNotShowAgain, const Registry_t& registry)
{
    // The registry keeps "show" and the box means "do not show", hence the negation: ticked stores
    // false.
    registry.SetShowRestrictionMessage(productCode, !doNotShowAgain);
}

} // namespace tdb
