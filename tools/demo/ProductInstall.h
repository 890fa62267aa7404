#ifndef TOOLS_DEMO_PRODUCTINSTALL_H
#define TOOLS_DEMO_PRODUCTINSTALL_H
// ProductInstall.h - registering a map product folder (made by velmor-demo or velmor-mapgen) in
// the settings of the user or of the machine, beside the products already registered there, so
// that Tarvik lists it. A folder carries its own registration in <folder>/registry; installing
// copies it into the chosen hive and replaces an earlier registration of the same folder.

#include "win/WIN_RegKey.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

// What one product sub-key and its family sub-key hold.
struct ProductRegistration_t {
    std::string keyName;  // the product's sub-key below ...\Dovenhall\Products
    std::string tdb, bmap, loc;
    std::optional<std::string> notice;
    bool partialInstall = false;
    std::vector<std::string> startupPictures, aboutPictures;
    std::string familyKeyName;
    std::uint16_t familyId = 0;
    std::optional<std::string> mdr, idx, trf;
};

// Writes the registration below the root of a hive (Software\Velmor\Dovenhall\Products\<keyName>
// and ...\Families\<familyKeyName>). The caller groups it into a batch when it wants one commit.
void WriteRegistration(const win::RegKey_t& hiveRoot, const ProductRegistration_t& registration);

// The registration a product folder carries in <folder>/registry/machine-registry.db. Throws
// InstallError_t when the folder holds no product or its registration lacks a value.
ProductRegistration_t ReadFolderRegistration(const std::string& folder);

class InstallError_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InstallHive_t { User, Machine };

// The machine's settings when the program runs as root, the user's otherwise.
InstallHive_t DefaultInstallHive();
// The hive file Tarvik reads for it (the settings store's rules: VELMOR_REGISTRY_DIR,
// VELMOR_MACHINE_REGISTRY_DIR, XDG_CONFIG_HOME, HOME).
std::string InstallHivePath(InstallHive_t hive);

// One product registered in a hive.
struct RegisteredProduct_t {
    std::string keyName;
    std::string tdb;
    std::optional<std::uint32_t> code;  // empty when the product file cannot be read
    std::string name;                   // the product file's name of the product
};
// Every product registered in the hive file (none when the file does not exist).
std::vector<RegisteredProduct_t> RegisteredProducts(const std::string& hivePath);

// Whether a file path lies inside the folder (both taken as absolute, normal paths; neither
// needs to exist).
bool IsInFolder(const std::string& file, const std::string& folder);

// The product code and name in a product file; empty when it cannot be read.
std::optional<RegisteredProduct_t> ReadProductFile(const std::string& tdb);

struct InstallReport_t {
    std::string productName;
    std::uint32_t code = 0;
    std::string keyName;
    std::string hivePath;
    bool replaced = false;  // the folder was registered there before
};

// Registers the product of folder in the hive file at hivePath, replacing any registration of
// the same product file there. otherHives are searched for a product of another folder with the
// same product code (Tarvik cannot list two products of one code): such a clash is refused with
// InstallError_t naming the other product, and nothing is written.
InstallReport_t InstallProduct(const std::string& folder, const std::string& hivePath,
                               const std::vector<std::string>& otherHives);

// Removes every registration of the product file of folder from the hive file, with its family
// when no other product of the family stays registered there; the number of products removed.
std::size_t UninstallProduct(const std::string& folder, const std::string& hivePath);

// The lowest product code from wanted upward in wanted's family that no product of another folder
// registered in the hives uses; the folder's own product keeps its code.
std::uint32_t FreeProductCode(std::uint32_t wanted, const std::string& folder, const std::vector<std::string>& hives);

} // namespace demo

#endif
