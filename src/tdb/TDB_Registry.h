#ifndef TDB_REGISTRY_H
#define TDB_REGISTRY_H
// TDB_Registry.h - where the installed map products are recorded. The maker's installers write,
// below the maker's machine key (read only here):
//
//   Dovenhall\Products              "InstallDir"; one sub-key per product: "TDB", "Bmap", "Loc"
//                                   (texts, required), "Notice" (text), "Partial Install" (bool),
//                                   sub-keys "Logos\Startup" and "Logos\About" (a text per value)
//   Dovenhall\Families, FamiliesNT  one sub-key per family: "ID" (u16, required), "MDR", "IDX"
//                                   (required with "MDR"), "TRF" (texts)
//
// Products a user registered for themselves alone (velmor-mapgen --install as a user) have the
// same layout below the maker's user key; they are listed after the machine's.
//
// The navigation program keeps per product, below its settings key + "Products\<code in
// decimal>": "MRUCenter" (two doubles, longitude first, in semicircles), "MRUScale" (a double)
// and "RestrictionMessage" (bool, absent = true).

#include "glo/GLO_Optional.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tdb {

// The values of one product sub-key.
struct ProductRegistryEntry_t {
    std::string tdb;
    std::string bmap;
    std::string loc;
    glo::Optional_t<std::string> notice;
    glo::Optional_t<bool> partialInstall;
    std::vector<std::string> startupPictures;  // in the order of the value indexes
    std::vector<std::string> aboutPictures;

    // Throws BadProductInstallation_t when "TDB", "Bmap" or "Loc" is missing, and
    // win::RegError_t for a value of the wrong type or size.
    static ProductRegistryEntry_t Read(const win::RegKey_t& productKey);
};

class Registry_t {
public:
    struct FamilyFiles_t {
        std::uint16_t family = 0;
        glo::Optional_t<std::string> mdr;
        glo::Optional_t<std::string> idx;
        glo::Optional_t<std::string> trf;
    };
    using FamilyFileTable_t = std::map<std::uint16_t, FamilyFiles_t>;

    struct ProductViewData_t {
        geo::Position_t center;
        double scale = 0.0;
    };

    // The family sub-key the family table never reads from "Families".
    static constexpr const char* kSkippedFamily = "Orbalis v3.02";

    // The process-wide reader over the standard keys, built on first use.
    static Registry_t& Instance();

    // The layout below the given maker's machine key (absent: no product installed) and the
    // program's settings key, whose "Products" sub-key is created when missing.
    Registry_t(const glo::Optional_t<win::RegKey_t>& makerMachineKey, const win::RegKey_t& appSettingsKey);
    // The same, with the products and families registered below the maker's user key besides.
    Registry_t(const glo::Optional_t<win::RegKey_t>& makerMachineKey, const glo::Optional_t<win::RegKey_t>& makerUserKey,
               const win::RegKey_t& appSettingsKey);
    Registry_t(const Registry_t&) = delete;
    Registry_t& operator=(const Registry_t&) = delete;

    const glo::Optional_t<win::RegKey_t>& GetProductsKey() const noexcept { return products_; }
    // Every product sub-key in enumeration order, the machine's then the user's; none without a
    // "Products" key.
    std::vector<ProductRegistryEntry_t> ReadProductEntries() const;

    // "InstallDir"; its absence is an assertion failure.
    const std::string& GetInstallDir() const;
    bool HasInstallDir() const noexcept { return installDir_.IsSet(); }

    // Built on the first call that finds any family; a family sub-key without "ID", or with
    // "MDR" and no "IDX", throws BadProductInstallation_t naming it (the records stored before
    // stay and are returned by the next call). A family the machine registers is not replaced
    // by the user's family of the same number.
    FamilyFileTable_t ReadProductFiles();

    // Empty when the product's sub-key, "MRUCenter" or "MRUScale" is missing. A centre out of
    // range throws glo::OutOfRange_t; a value of another size win::RegError_t.
    glo::Optional_t<ProductViewData_t> ReadProductViewData(std::uint32_t code) const;
    void WriteProductViewData(std::uint32_t code, const ProductViewData_t& view) const;
    // True when the product's sub-key or the value is missing; nothing is created.
    bool GetShowRestrictionMessage(std::uint32_t code) const;
    void SetShowRestrictionMessage(std::uint32_t code, bool show) const;

private:
    void ReadFamilies(const win::RegKey_t& families, bool skipOld, unsigned idLine, unsigned idxLine);
    glo::Optional_t<win::RegKey_t> OpenUserProduct(std::uint32_t code) const;
    win::RegKey_t CreateUserProduct(std::uint32_t code) const;

    glo::Optional_t<win::RegKey_t> dovenhall_;
    glo::Optional_t<win::RegKey_t> products_;
    glo::Optional_t<std::string> installDir_;
    glo::Optional_t<win::RegKey_t> families_;
    glo::Optional_t<win::RegKey_t> familiesNT_;
    glo::Optional_t<win::RegKey_t> userInstalled_;  // the user's ...\Dovenhall\Products
    glo::Optional_t<win::RegKey_t> userFamilies_;
    win::RegKey_t userProducts_;

    std::mutex familyMutex_;
    FamilyFileTable_t familyFiles_;
};

} // namespace tdb

#endif
