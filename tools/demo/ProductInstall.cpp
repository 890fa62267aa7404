// ProductInstall.cpp - copying a product folder's own registration into the user's or the
// machine's settings, and taking it out again.

#include "ProductInstall.h"

#include "bin/BIN_FileStream.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Registry.h"
#include "support/SUP_ProductRegistry.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_Registry.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegValue.h"

#include <filesystem>
#include <memory>
#include <set>

#include <unistd.h>

namespace demo {

namespace {

using PiCreator = win::RegKey_t::KeyCreator_t;
using PiReader = win::RegKey_t::KeyReader_t;

constexpr const char* kPiProductsPath = "Software\\Velmor\\Dovenhall\\Products";
constexpr const char* kPiFamiliesPath = "Software\\Velmor\\Dovenhall\\Families";

// The file's name alone decides which root it stands for: "user-registry.db" is opened as the
// user's hive, and a file of any other name as the machine's.
win::RegKey_t PiHiveRoot(const std::string& hivePath)
{
    const bool user = std::filesystem::path(hivePath).filename() == "user-registry.db";
    return win::RegKey_t(std::make_shared<pal::Registry_t>(hivePath, user), user ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE");
}

// Works on the text of the path alone: "/maps/x/../town/" becomes "/maps/town". The file need not
// exist, and symbolic links are not followed. If the working directory cannot be found, the path
// is normalised as given. The length test below keeps "/" from becoming empty.
std::string PiNormal(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string normal = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// A file path inside the folder (both made absolute and normal first).
bool PiInside(const std::string& file, const std::string& folder)
{
    const std::string f = PiNormal(file), d = PiNormal(folder);
    // The character after the folder's name must be a slash, otherwise "/maps/town2/a.tdb" would
    // count as inside "/maps/town". The root is the exception, since its own slash already ends
    // the prefix. The folder itself is not inside itself.
    return f.size() > d.size() && f.compare(0, d.size(), d) == 0 && (d == "/" || f[d.size()] == '/');
}

// Tells apart a missing value, which gives nullopt, and one of another type, which throws. Callers
// that must go on past a damaged entry catch that exception. The text ends at its first NUL, so a
// stored terminator does not become part of a path.
std::optional<std::string> PiText(const win::RegKey_t& key, const char* name)
{
    const auto data = key.TryQueryValue(name);
    if (!data) return std::nullopt;
    if (data->type != pal::kRegString) throw InstallError_t(std::string("the value \"") + name + "\" is not a text");
    std::string text = data->bytes;
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

// A sub-key name made of a product name: no backslash (the path separator), within the store's limit.
std::string PiKeyName(std::string name)
{
    for (char& c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '/';
    if (name.size() > 200) name.resize(200);
    return name.empty() ? std::string("Product") : name;
}

// A family sub-key's "ID" (two bytes, least significant first); empty when it has none.
std::optional<std::uint16_t> PiFamilyNumber(const win::RegKey_t& family)
{
    const auto id = family.TryQueryValue("ID");
    if (!id || id->bytes.size() != 2) return std::nullopt;
    // Each byte is made unsigned before they are joined, so a high byte does not spread its sign.
    // The bytes 2A 01 give 0x012A, which is 298.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(id->bytes[0]) | static_cast<std::uint8_t>(id->bytes[1]) << 8);
}

// A hive that cannot be written, in words: mostly a machine hive of a user who is not root.
[[noreturn]] void PiCannotWrite(const std::string& hivePath, const win::RegError_t& e)
{
    throw InstallError_t("cannot write " + hivePath +
                         (e.GetCode() == pal::kRegAccessDenied ? std::string(": permission denied")
                                                               : ": " + std::string(e.what())));
}

} // namespace

// Writes the product key and its family key, making the parent keys if they are missing.
// InstallProduct calls it inside a batch, so that both are committed along with the removal of the
// earlier registration.
void WriteRegistration(const win::RegKey_t& hiveRoot, const ProductRegistration_t& r)
{
    support::ProductKeyValues_t product;
    product.keyName = r.keyName;
    product.tdb = r.tdb;
    product.bmap = r.bmap;
    product.loc = r.loc;
    product.notice = r.notice;
    product.partialInstall = r.partialInstall;
    product.startupPictures = r.startupPictures;
    product.aboutPictures = r.aboutPictures;
    support::WriteProductKey(win::RegKey_t(hiveRoot, kPiProductsPath, PiCreator()), product);
    support::FamilyKeyValues_t family;
    family.keyName = r.familyKeyName;
    family.id = r.familyId;
    family.mdr = r.mdr;
    family.idx = r.idx;
    family.trf = r.trf;
    support::WriteFamilyKey(win::RegKey_t(hiveRoot, kPiFamiliesPath, PiCreator()), family);
}

// Finds the folder's one product, checks that its file can be read and adds the family it belongs
// to. Anything that goes wrong leaves as InstallError_t with the folder in the message. On return,
// r.tdb names a file that was read successfully, which InstallProduct relies on.
ProductRegistration_t ReadFolderRegistration(const std::string& folder)
{
    const std::string hive = PiNormal(folder) + "/registry/machine-registry.db";
    if (!std::filesystem::is_regular_file(hive))
        throw InstallError_t(PiNormal(folder) + " holds no map product (no registry/machine-registry.db; make one with "
                             "velmor-mapgen EXTRACT " + folder + ")");
    try {
        const win::RegKey_t root = PiHiveRoot(hive);
        // The count is checked as well as the key, so the loop below runs at least once and chosen
        // is set when it is dereferenced.
        if (!root.HasSubKey(kPiProductsPath) || win::RegKey_t(root, kPiProductsPath, PiReader()).CountSubKeys() == 0)
            throw InstallError_t("the registry of " + PiNormal(folder) + " lists no product");
        const win::RegKey_t products(root, kPiProductsPath, PiReader());
        // Made again under another name, a folder may list its one product file twice.
        std::optional<win::RegKey_t> chosen;
        for (std::uint32_t i = 0, n = products.CountSubKeys(); i < n; ++i) {
            const win::RegKey_t key = win::RegKey_t::OpenSubKeyAtReadOnly(products, i);
            if (!chosen) {
                chosen = key;
            } else if (PiText(key, "TDB") != PiText(*chosen, "TDB")) {
                throw InstallError_t("the registry of " + PiNormal(folder) + " lists more than one product");
            }
        }
        const win::RegKey_t& key = *chosen;
        ProductRegistration_t r;
        r.keyName = key.GetName();
        tdb::ProductRegistryEntry_t entry;
        try {
            entry = tdb::ProductRegistryEntry_t::Read(key);
        } catch (const tdb::BadProductInstallation_t&) {
            throw InstallError_t("the product \"" + r.keyName + "\" of " + PiNormal(folder) + " lacks its TDB, Bmap or Loc value");
        }
        r.tdb = entry.tdb;
        r.bmap = entry.bmap;
        r.loc = entry.loc;
        if (entry.notice.IsSet()) r.notice = entry.notice.Get();
        // A missing value counts as a complete installation.
        r.partialInstall = entry.partialInstall.IsSet() && entry.partialInstall.Get();
        r.startupPictures = entry.startupPictures;
        r.aboutPictures = entry.aboutPictures;
        const std::optional<RegisteredProduct_t> file = ReadProductFile(r.tdb);
        if (!file) throw InstallError_t("the product file " + r.tdb + " cannot be read");
        // The name in the product file takes precedence over the name of the registry key, which
        // was good enough for the messages until here.
        if (!file->name.empty()) r.keyName = file->name;
        // The family whose number the product code carries.
        r.familyId = static_cast<std::uint16_t>(*file->code >> 16);
        bool found = false;
        if (root.HasSubKey(kPiFamiliesPath)) {
            const win::RegKey_t families(root, kPiFamiliesPath, PiReader());
            for (std::uint32_t i = 0, n = families.CountSubKeys(); i < n && !found; ++i) {
                const win::RegKey_t family = win::RegKey_t::OpenSubKeyAtReadOnly(families, i);
                // A family without a usable ID compares unequal to any number and is passed over.
                // The first match ends the loop.
                if (PiFamilyNumber(family) != r.familyId) continue;
                found = true;
                r.familyKeyName = family.GetName();
                r.mdr = PiText(family, "MDR");
                r.idx = PiText(family, "IDX");
                r.trf = PiText(family, "TRF");
            }
        }
        // A product whose family is not listed can still be installed: its family gets a made-up
        // name such as "Family 298", and MDR, IDX and TRF stay unset.
        if (!found) r.familyKeyName = "Family " + std::to_string(r.familyId);
        return r;
    } catch (const InstallError_t&) {
        // Passed on unchanged, because the handler below would otherwise put a second introduction
        // before a message that is already complete.
        throw;
    } catch (const std::exception& e) {
        throw InstallError_t("reading the registry of " + PiNormal(folder) + ": " + e.what());
    }
}

bool IsInFolder(const std::string& file, const std::string& folder) { return PiInside(file, folder); }

// The effective user decides, so a run through sudo counts as root and goes to the machine's hive.
InstallHive_t DefaultInstallHive() { return ::geteuid() == 0 ? InstallHive_t::Machine : InstallHive_t::User; }

std::string InstallHivePath(InstallHive_t hive)
{
    return pal::Registry_t::HivePath(hive == InstallHive_t::User ? pal::Hive_t::User : pal::Hive_t::Machine);
}

// Takes code and name from the product file itself, since the registry's copy of the name may
// differ. Every standard exception while reading becomes nullopt, so one damaged file does not
// stop a walk through a whole hive.
std::optional<RegisteredProduct_t> ReadProductFile(const std::string& tdb)
{
    try {
        bin::basic_ifstream file(tdb);
        if (!file.is_open() || file.fail()) return std::nullopt;
        tdb::Product_t product(std::string(), std::string(), tdb, std::string(), {}, {}, false);
        product.Read(file, true);
        RegisteredProduct_t r;
        r.tdb = tdb;
        r.code = product.GetCode();
        // The name is stored in the product's own code page and is converted to UTF-8, the form
        // used for messages and key names.
        r.name = pal::ToUtf8(product.GetCodePage(), product.GetName());
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Lists every product key of a hive, including those whose file is gone or whose TDB value is
// unusable. Such entries have no code and no name, so callers must test the code before using it.
// A missing hive file or products key gives an empty list, and the hive is not created.
std::vector<RegisteredProduct_t> RegisteredProducts(const std::string& hivePath)
{
    std::vector<RegisteredProduct_t> list;
    if (!std::filesystem::is_regular_file(hivePath)) return list;
    const win::RegKey_t root = PiHiveRoot(hivePath);
    if (!root.HasSubKey(kPiProductsPath)) return list;
    const win::RegKey_t products(root, kPiProductsPath, PiReader());
    for (std::uint32_t i = 0, n = products.CountSubKeys(); i < n; ++i) {
        const win::RegKey_t key = win::RegKey_t::OpenSubKeyAtReadOnly(products, i);
        RegisteredProduct_t r;
        r.keyName = key.GetName();
        try {
            r.tdb = PiText(key, "TDB").value_or(std::string());
        } catch (const InstallError_t&) {
        }
        if (const auto file = ReadProductFile(r.tdb)) {
            r.code = file->code;
            r.name = file->name;
        }
        list.push_back(r);
    }
    return list;
}

// First reads the folder and looks for conflicts in all the hives, and only then writes, so a
// refused installation leaves the hives as they were. Installing the same folder again replaces
// its entry.
InstallReport_t InstallProduct(const std::string& folder, const std::string& hivePath,
                               const std::vector<std::string>& otherHives)
{
    const ProductRegistration_t registration = ReadFolderRegistration(folder);
    // ReadFolderRegistration has just read this same file and throws when it cannot, so the result
    // is dereferenced directly.
    const RegisteredProduct_t product = *ReadProductFile(registration.tdb);
    InstallReport_t report;
    report.productName = product.name;
    report.code = *product.code;
    report.hivePath = hivePath;

    // Another hive may not list the product at all (Tarvik would read it twice), the chosen one
    // only as this folder's earlier registration.
    std::vector<std::string> hives = otherHives;
    hives.push_back(hivePath);
    for (const std::string& hive : hives)
        for (const RegisteredProduct_t& other : RegisteredProducts(hive)) {
            // The new product has a code, so entries whose file could not be read do not match and
            // cannot block the installation.
            if (other.code != product.code) continue;
            const bool ours = PiInside(other.tdb, folder);
            // This folder's entry in the chosen hive is the one replaced below. The paths are
            // normalised, so that two spellings of the same hive file count as one.
            if (ours && PiNormal(hive) == PiNormal(hivePath)) continue;
            if (ours)
                throw InstallError_t("\"" + product.name + "\" is already registered in " + hive +
                                     "; remove it there first (--uninstall with the same choice of --user or --system)");
            throw InstallError_t("the product code " + std::to_string(report.code) + " of \"" + product.name +
                                 "\" is already used by \"" + other.name + "\" (" + other.tdb + ", registered in " +
                                 hive + "); make the product again with --install, which chooses a free code");
        }

    try {
        const win::RegKey_t root = PiHiveRoot(hivePath);
        // The removal of the old entry and the writing of the new one belong to one batch, so that
        // a failure between them does not leave the product unregistered.
        win::RegBatch_t writes(root);
        // An earlier registration of this folder goes, whatever its name; a name another folder
        // holds gets a number.
        std::set<std::string> taken;
        if (root.HasSubKey(kPiProductsPath)) {
            const win::RegKey_t products(root, kPiProductsPath, PiReader());
            // The names are collected first and deleted after the loop: deleting while counting
            // would shift the indexes and skip entries.
            std::vector<std::string> ours;
            for (std::uint32_t i = 0, n = products.CountSubKeys(); i < n; ++i) {
                const win::RegKey_t key = win::RegKey_t::OpenSubKeyAtReadOnly(products, i);
                std::optional<std::string> tdb;
                try {
                    // An entry whose TDB value is not a text cannot be shown to belong to this
                    // folder, so it is left alone and its name counts as taken.
                    tdb = PiText(key, "TDB");
                } catch (const InstallError_t&) {
                }
                if (tdb && PiInside(*tdb, folder))
                    ours.push_back(key.GetName());
                else
                    taken.insert(pal::FoldRegistryName(key.GetName()));
            }
            report.replaced = !ours.empty();
            const win::RegKey_t writable(root, kPiProductsPath, PiCreator());
            for (const std::string& name : ours) writable.DeleteSubKeyTree(name);
        }
        ProductRegistration_t r = registration;
        const std::string base = PiKeyName(registration.keyName);
        r.keyName = base;
        // If "Town" is held by another folder, "Town (2)" is tried, then "Town (3)", until a name
        // is free. The number is added to the base each time, so the suffixes do not pile up.
        for (int n = 2; taken.count(pal::FoldRegistryName(r.keyName)) != 0; ++n) r.keyName = base + " (" + std::to_string(n) + ")";
        WriteRegistration(root, r);
        writes.Commit();
        // The name is reported only after the commit, since it may differ from the product's own
        // name.
        report.keyName = r.keyName;
    } catch (const win::RegError_t& e) {
        PiCannotWrite(hivePath, e);
    }
    return report;
}

// Removes this folder's products and those families that only they used, and returns the number of
// products removed. The folder's files are not touched, and zero means that there was nothing to
// remove.
std::size_t UninstallProduct(const std::string& folder, const std::string& hivePath)
{
    if (!std::filesystem::is_regular_file(hivePath)) return 0;
    std::vector<std::string> ours;
    // Numbers of the families of the products to remove, and of those that stay. A family used by
    // both is kept: removing 0x012A0001 leaves family 298 in place while another folder has
    // 0x012A0002.
    std::set<std::uint16_t> families, keptFamilies;
    for (const RegisteredProduct_t& p : RegisteredProducts(hivePath)) {
        if (PiInside(p.tdb, folder)) {
            ours.push_back(p.keyName);
            if (p.code) families.insert(static_cast<std::uint16_t>(*p.code >> 16));
        } else if (p.code) {
            keptFamilies.insert(static_cast<std::uint16_t>(*p.code >> 16));
        }
    }
    // Leaves before the hive is opened for writing, so a user without write permission gets no
    // error when there is nothing to remove.
    if (ours.empty()) return 0;
    try {
        const win::RegKey_t root = PiHiveRoot(hivePath);
        win::RegBatch_t writes(root);
        const win::RegKey_t products(root, kPiProductsPath, PiCreator());
        for (const std::string& name : ours) products.DeleteSubKeyTree(name);
        if (root.HasSubKey(kPiFamiliesPath)) {
            const win::RegKey_t list(root, kPiFamiliesPath, PiCreator());
            // Collected first and deleted afterwards, because deleting within the loop would shift
            // the indexes it counts through.
            std::vector<std::string> unused;
            for (std::uint32_t i = 0, n = list.CountSubKeys(); i < n; ++i) {
                const win::RegKey_t family = win::RegKey_t::OpenSubKeyAtReadOnly(list, i);
                const std::optional<std::uint16_t> number = PiFamilyNumber(family);
                // A family that belongs to none of the removed products also stays, even if no
                // product seems to use it.
                if (number && families.count(*number) != 0 && keptFamilies.count(*number) == 0)
                    unused.push_back(family.GetName());
            }
            for (const std::string& name : unused) list.DeleteSubKeyTree(name);
        }
        writes.Commit();
    } catch (const win::RegError_t& e) {
        PiCannotWrite(hivePath, e);
    }
    return ours.size();
}

// Gives the wanted code if it is free, or else the next free one above it. With 0x012A0001 wanted
// and both that and 0x012A0002 in use, the result is 0x012A0003. If a hive already lists a product
// of this folder with a readable code, that code is returned whatever was wanted.
std::uint32_t FreeProductCode(std::uint32_t wanted, const std::string& folder, const std::vector<std::string>& hives)
{
    std::set<std::uint32_t> used;
    for (const std::string& hive : hives)
        for (const RegisteredProduct_t& p : RegisteredProducts(hive)) {
            if (!p.code) continue;
            if (PiInside(p.tdb, folder)) return *p.code;  // made again in place: the same product
            used.insert(*p.code);
        }
    std::uint32_t code = wanted;
    while (used.count(code) != 0 && (code & 0xFFFF) != 0xFFFF) ++code;
    // The search stops at 0xFFFF in the lower half, because one more step would carry into the
    // upper half and change the family: 0x012AFFFF would become 0x012B0000. A code still in use
    // here means that nothing from the wanted one upwards was free.
    if (used.count(code) != 0) throw InstallError_t("every product code of the family is in use");
    return code;
}

} // namespace demo
