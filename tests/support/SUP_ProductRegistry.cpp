/*
 * Registers map products and families in registry hives kept as database files in a folder, and
 * copies such hives into those of the process. ProductInstallation_t holds the two hive roots and
 * opens the keys below them on request, creating what is missing; AddProduct writes the product
 * file and makes the map folder before it registers them. InstallIntoProcessRegistry opens the
 * hives by the same file names and copies the maker's subtree value by value.
 */
#include "support/SUP_ProductRegistry.h"

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace support {

namespace {

using Creator = win::RegKey_t::KeyCreator_t;

win::RegKey_t ScratchHive(const std::string& path, bool wal, const char* name)
{
    return win::RegKey_t(std::make_shared<pal::Registry_t>(path, wal), name);
}

void WritePictures(const win::RegKey_t& product, const char* list, const std::vector<std::string>& pictures)
{
    // Without pictures the list's sub-key is not created at all, which differs from a key without
    // values.
    if (pictures.empty()) return;
    const win::RegKey_t key(product, std::string("Logos\\") + list, Creator());
    for (std::size_t i = 0; i < pictures.size(); ++i) key.SetString("Picture " + std::to_string(i), pictures[i]);
}

} // namespace

void WriteProductKey(const win::RegKey_t& productsKey, const ProductKeyValues_t& values)
{
    const win::RegKey_t key(productsKey, values.keyName, Creator());
    if (values.tdb) key.SetString("TDB", *values.tdb);
    if (values.bmap) key.SetString("Bmap", *values.bmap);
    if (values.loc) key.SetString("Loc", *values.loc);
    if (values.notice) key.SetString("Notice", *values.notice);
    // Three states are kept apart: an absent option writes no value, false writes a byte 0 and
    // true a byte 1.
    if (values.partialInstall) {
        const std::uint8_t flag = *values.partialInstall ? 1 : 0;
        key.SetValue("Partial Install", win::kRegBinary, &flag, 1);
    }
    WritePictures(key, "Startup", values.startupPictures);
    WritePictures(key, "About", values.aboutPictures);
}

void WriteFamilyKey(const win::RegKey_t& familiesKey, const FamilyKeyValues_t& values)
{
    const win::RegKey_t key(familiesKey, values.keyName, Creator());
    if (values.id) {
        // The number is stored as two bytes, low byte first: 0x1234 becomes 34 12.
        const std::uint8_t id[2] = {static_cast<std::uint8_t>(*values.id & 0xFF),
                                    static_cast<std::uint8_t>(*values.id >> 8)};
        key.SetValue("ID", win::kRegBinary, id, 2);
    }
    if (values.mdr) key.SetString("MDR", *values.mdr);
    if (values.idx) key.SetString("IDX", *values.idx);
    if (values.trf) key.SetString("TRF", *values.trf);
}

// The hive paths are built from folder_, as the parameter has been moved from by then. This relies
// on folder_ being declared before the two roots.
ProductInstallation_t::ProductInstallation_t(std::string folder)
    : folder_(std::move(folder)),
      machineRoot_(ScratchHive(folder_ + "/machine-registry.db", false, "HKEY_LOCAL_MACHINE")),
      userRoot_(ScratchHive(folder_ + "/user-registry.db", true, "HKEY_CURRENT_USER"))
{
}

ProductInstallation_t::ProductInstallation_t(std::string folder, win::RegKey_t machineRoot, win::RegKey_t userRoot)
    : folder_(std::move(folder)), machineRoot_(std::move(machineRoot)), userRoot_(std::move(userRoot))
{
}

win::RegKey_t ProductInstallation_t::MakerMachineKey() const
{
    return win::RegKey_t(machineRoot_, "Software\\Velmor", Creator());
}

win::RegKey_t ProductInstallation_t::AppSettingsKey() const
{
    return win::RegKey_t(userRoot_, "Software\\Velmor\\Tarvik\\Settings", Creator());
}

win::RegKey_t ProductInstallation_t::ProductsKey() const
{
    return win::RegKey_t(MakerMachineKey(), "Dovenhall\\Products", Creator());
}

win::RegKey_t ProductInstallation_t::FamiliesKey(bool nt) const
{
    return win::RegKey_t(MakerMachineKey(), nt ? "Dovenhall\\FamiliesNT" : "Dovenhall\\Families", Creator());
}

ProductKeyValues_t ProductInstallation_t::AddProduct(const std::string& keyName, const std::string& productFile,
                                                     bool partialInstall)
{
    ProductKeyValues_t values;
    values.keyName = keyName;
    values.tdb = folder_ + "/" + keyName + ".tdb";
    values.bmap = folder_ + "/" + keyName + "-base.img";
    values.loc = folder_ + "/" + keyName + "-maps";
    // A full installation leaves the value absent instead of writing a zero. The base map path
    // above is registered too, but no file is made for it here.
    if (partialInstall) values.partialInstall = true;
    WriteFile(*values.tdb, productFile);
    ::mkdir(values.loc->c_str(), 0755);
    WriteProductKey(ProductsKey(), values);
    return values;
}

namespace {

constexpr const char* kMakerKey = "Software\\Velmor";

// Copies the values with their type and raw bytes, then descends into each sub-key, creating it in
// the target. Nothing is deleted from the target, so keys and values that the source lacks stay
// there.
void CopyKeyTree(const win::RegKey_t& from, const win::RegKey_t& to)
{
    for (std::uint32_t v = 0; v < from.GetValueCount(); ++v) {
        const std::string name = from.GetValueName(v);
        if (const std::optional<pal::RegData_t> data = from.TryQueryValue(name))
            to.SetValue(name, data->type, data->bytes.data(), static_cast<std::uint32_t>(data->bytes.size()));
    }
    for (std::uint32_t k = 0; k < from.CountSubKeys(); ++k) {
        const std::string name = from.GetSubKeyName(k);
        CopyKeyTree(win::RegKey_t(from, name, win::RegKey_t::KeyReader_t()), win::RegKey_t(to, name, Creator()));
    }
}

} // namespace

void MakeProcessRegistryKeys()
{
    const win::RegKey_t machine(pal::Registry_t::ForHive(pal::Hive_t::Machine), "HKEY_LOCAL_MACHINE");
    for (const char* key : {"\\Dovenhall\\Products", "\\Dovenhall\\Families"})
        win::RegKey_t(machine, std::string(kMakerKey) + key, Creator());
}

void InstallIntoProcessRegistry(const std::string& registryFolder)
{
    const struct {
        pal::Hive_t hive;
        const char* file;
        const char* root;
        bool wal;
    } hives[] = {{pal::Hive_t::Machine, "/machine-registry.db", "HKEY_LOCAL_MACHINE", false},
                 {pal::Hive_t::User, "/user-registry.db", "HKEY_CURRENT_USER", true}};
    for (const auto& h : hives) {
        const win::RegKey_t from = ScratchHive(registryFolder + h.file, h.wal, h.root);
        // A hive without the maker's key is passed over, so that the process's hive does not get
        // an empty key from it.
        if (!from.HasSubKey(kMakerKey)) continue;
        const win::RegKey_t to(pal::Registry_t::ForHive(h.hive), h.root);
        CopyKeyTree(win::RegKey_t(from, kMakerKey, win::RegKey_t::KeyReader_t()), win::RegKey_t(to, kMakerKey, Creator()));
    }
}

} // namespace support
