#ifndef TDB_PRODUCTDIR_H
#define TDB_PRODUCTDIR_H
// TDB_ProductDir.h - the directory of installed map products by product code, read once from
// the registry and the products' files, with the built-in product of code 0 that stands in when
// no installed product can be shown.

#include "glo/GLO_Exception.h"
#include "tdb/TDB_Product.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tdb {

class Registry_t;

class ProductDir_t {
public:
    using Map_t = std::map<std::uint32_t, Product_t>;
    using const_iterator = Map_t::const_iterator;

    // A product file that cannot be opened or fails its integrity check; the detail is its path.
    class TdbFileError_t : public glo::Exception_t {
    public:
        TdbFileError_t(const char* sourceFile, unsigned line, std::string path, std::string message = {})
            : glo::Exception_t(sourceFile, line,
                               message.empty() ? "the product file " + path + " cannot be read" : std::move(message),
                               std::move(path)) {}
    };
    // Message: "Product <code> not found.\n".
    class ProductNotFound_t : public glo::Exception_t {
    public:
        ProductNotFound_t(const char* sourceFile, unsigned line, std::uint32_t code);
    };

    // The process-wide directory over Registry_t::Instance, built on first use. When building
    // throws, nothing is kept and the next call tries again.
    static const ProductDir_t& Instance();

    // A registered product the directory leaves out: its product file (or the folder holding it)
    // is gone, or a product found before has the same code.
    struct LeftOut_t {
        enum Reason_t { kFileMissing, kSameCode };
        Reason_t reason = kFileMissing;
        std::string productFile;
        std::string name;             // kSameCode: the name in its product file
        std::uint32_t code = 0;       // kSameCode
        std::string keptProductFile;  // kSameCode: the product file of the product kept
    };

    // Reads every product the registry lists, in its order. A product whose file does not exist
    // and the later of two products of one code are left out (LeftOut). Throws
    // NoProductsInstalled_t, BadProductInstallation_t, TdbFileError_t for a file that exists but
    // cannot be read or fails its check, and the product file's format errors.
    explicit ProductDir_t(const Registry_t& registry);

    const std::vector<LeftOut_t>& LeftOut() const noexcept { return leftOut_; }

    const Product_t& GetProduct(std::uint32_t code) const;
    const Product_t* FindProduct(std::uint32_t code) const;
    std::size_t Count() const noexcept { return products_.size(); }
    // Ascending code; the built-in product of code 0 first.
    const_iterator begin() const noexcept { return products_.begin(); }
    const_iterator end() const noexcept { return products_.end(); }

    // Checks the product file against the signature read from it: the CRC-32 of every byte
    // before the signature record. Skipped for a file without integrity flag, signature and
    // format version 400. Throws TdbFileError_t.
    static void CheckIntegrity(const Product_t& product);

    static constexpr std::uint32_t kBuiltInCode = 0;

private:
    Map_t products_;
    std::vector<LeftOut_t> leftOut_;
};

} // namespace tdb

#endif
