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

    // Reads every product the registry lists. Throws NoProductsInstalled_t, BadProductInstallation_t,
    // TdbFileError_t, the product file's format errors, and glo::Exception_t for two products of
    // one code.
    explicit ProductDir_t(const Registry_t& registry);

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
};

} // namespace tdb

#endif
