#ifndef TESTS_SUPPORT_SUP_PRODUCTREGISTRY_H
#define TESTS_SUPPORT_SUP_PRODUCTREGISTRY_H
// SUP_ProductRegistry.h - registers map products as the maker's installers do: product and
// family sub-keys below the maker's machine key, in registry hives of a scratch folder (or in
// the standard hives, for demo data and benchmarks under VELMOR_REGISTRY_DIR).

#include "win/WIN_RegKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support {

// The values of one product sub-key; an absent value is not written.
struct ProductKeyValues_t {
    std::string keyName = "Product";
    std::optional<std::string> tdb, bmap, loc, notice;
    std::optional<bool> partialInstall;
    std::vector<std::string> startupPictures;  // "Logos\Startup", one value each
    std::vector<std::string> aboutPictures;    // "Logos\About"
};
void WriteProductKey(const win::RegKey_t& productsKey, const ProductKeyValues_t& values);

struct FamilyKeyValues_t {
    std::string keyName = "Family";
    std::optional<std::uint16_t> id;
    std::optional<std::string> mdr, idx, trf;
};
void WriteFamilyKey(const win::RegKey_t& familiesKey, const FamilyKeyValues_t& values);

class ProductInstallation_t {
public:
    // Fresh hives in the folder (which must exist); product files go there as well.
    explicit ProductInstallation_t(std::string folder);
    // The given hive roots.
    ProductInstallation_t(std::string folder, win::RegKey_t machineRoot, win::RegKey_t userRoot);

    const std::string& Folder() const { return folder_; }
    const win::RegKey_t& MachineRoot() const { return machineRoot_; }
    const win::RegKey_t& UserRoot() const { return userRoot_; }
    // Software\Velmor of the machine hive and Software\Velmor\Tarvik\Settings of the user hive,
    // created when missing.
    win::RegKey_t MakerMachineKey() const;
    win::RegKey_t AppSettingsKey() const;
    // ...\Dovenhall\Products, ...\Dovenhall\Families or FamiliesNT, created when missing.
    win::RegKey_t ProductsKey() const;
    win::RegKey_t FamiliesKey(bool nt = false) const;

    // Writes the product file to <folder>/<keyName>.tdb, makes the map folder <folder>/<keyName>-maps
    // and registers both with a base map path; returns the values written.
    ProductKeyValues_t AddProduct(const std::string& keyName, const std::string& productFile,
                                  bool partialInstall = false);

private:
    std::string folder_;
    win::RegKey_t machineRoot_;
    win::RegKey_t userRoot_;
};

// The registry of a test program that installs products while it runs: the process's hives
// (VELMOR_REGISTRY_DIR, a scratch folder from before the first test) get the maker's product and
// family keys, empty, before anything reads them. The catalogue keeps the keys it found when it
// was first read and reads their sub-keys anew, so a product installed later (below) is seen
// whichever test read the catalogue first.
void MakeProcessRegistryKeys();
// Copies everything below the maker's key of the hives in the folder (as velmor-mapgen and the
// demo leave them) into the process's hives.
void InstallIntoProcessRegistry(const std::string& registryFolder);

} // namespace support

#endif
