#ifndef TDB_PRODUCTNOTICE_H
#define TDB_PRODUCTNOTICE_H
// TDB_ProductNotice.h - what the product notice tells the user when a product with restrictions
// is selected, and whether it is due. The notice dialog shows these lines and stores the user's
// choice; the product is used whatever the answer.

#include <cstdint>
#include <vector>

namespace tdb {

class Product_t;
class Registry_t;

namespace notice {

// String ids of the language resource file.
constexpr std::uint32_t kHeading = 10506;             // %0: the product name
constexpr std::uint32_t kRestrictionFlagLine = 10507;
constexpr std::uint32_t kFirstPairLine = 10508;
constexpr std::uint32_t kSecondPairLine = 10509;
constexpr std::uint32_t kNoRoutingLine = 10515;       // the navigation program only

} // namespace notice

// Which program asks: the navigation program also warns of products not meant for routing.
enum class NoticeProgram_t { Common, Navigation };

// The string ids of the notice's lines, in the order shown.
std::vector<std::uint32_t> GetRestrictionLines(const Product_t& product, NoticeProgram_t program);

// The user has not turned the notice off for the product, and it has something to say.
bool IsProductNoticeDue(const Product_t& product, const Registry_t& registry, NoticeProgram_t program);

// Stores the notice's check box: ticked means not to show the notice for the product again.
void StoreProductNoticeChoice(std::uint32_t productCode, bool doNotShowAgain, const Registry_t& registry);

} // namespace tdb

#endif
