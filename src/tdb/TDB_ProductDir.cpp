/*
 * Builds the table of products from the registry's entries and answers lookups by product code.
 * The constructor takes each entry through the existence test, Product_t::Read and CheckIntegrity
 * before it inserts the product, so an installed product is listed only once its signature has
 * matched or none was called for. Missing files and repeated codes are noted in leftOut_ and the
 * loop goes on; other failures throw and end the whole build. After construction nothing here
 * changes the table.
 */
#include "tdb/TDB_ProductDir.h"

#include "bin/BIN_FileStream.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_Registry.h"
#include "win/WIN_File.h"
#include "win/WIN_MappedFile.h"
#include "win/WIN_MappedFileView.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace tdb {

ProductDir_t::ProductNotFound_t::ProductNotFound_t(const char* sourceFile, unsigned line, std::uint32_t code)
    : glo::Exception_t(sourceFile, line, "Product " + std::to_string(code) + " not found.\n", {})
{
}

const ProductDir_t& ProductDir_t::Instance()
{
    // The lock is held while the directory is built, so threads that arrive meanwhile wait and
    // then get the same object. Code run by the constructor must not call Instance: one thread
    // cannot lock a std::mutex twice.
    static std::mutex mutex;
    static std::unique_ptr<const ProductDir_t> instance;
    std::lock_guard<std::mutex> lock(mutex);
    if (!instance) instance = std::make_unique<const ProductDir_t>(Registry_t::Instance());
    return *instance;
}

ProductDir_t::ProductDir_t(const Registry_t& registry)
{
    const std::vector<ProductRegistryEntry_t> entries = registry.ReadProductEntries();
    if (entries.empty()) throw NoProductsInstalled_t(__FILE__, __LINE__);
    for (const ProductRegistryEntry_t& entry : entries) {
        // A product the user deleted (file or folder) without taking its registration away.
        std::error_code error;
        // The error_code overload reports failure without throwing. Only a definite not_found
        // leaves the product out; a status that fails for another reason falls through to the open
        // below, which throws if the file cannot be read.
        if (std::filesystem::status(entry.tdb, error).type() == std::filesystem::file_type::not_found) {
            LeftOut_t missing;
            missing.productFile = entry.tdb;
            leftOut_.push_back(std::move(missing));
            continue;
        }
        bin::basic_ifstream file(entry.tdb);
        if (!file.is_open() || file.fail())
            throw TdbFileError_t(__FILE__, __LINE__, entry.tdb, "the product file " + entry.tdb + " cannot be opened");
        Product_t product(entry.loc, entry.bmap, entry.tdb, entry.notice.IsSet() ? entry.notice.Get() : std::string(),
                          entry.startupPictures, entry.aboutPictures,
                          entry.partialInstall.IsSet() && entry.partialInstall.Get());
        // A file that cannot carry its signature is refused before its records are read.
        product.Read(file, true);
        // CheckIntegrity opens the file again by its path, so the stream is no longer needed.
        file.close();
        CheckIntegrity(product);
        // emplace keeps the entry already there, so of two products with one code the first in
        // registry order stays. found then points to the kept product, which supplies
        // keptProductFile, while productFile names the rejected one.
        const auto [found, added] = products_.emplace(product.GetCode(), product);
        if (!added) {
            LeftOut_t same;
            same.reason = LeftOut_t::kSameCode;
            same.productFile = entry.tdb;
            same.name = product.GetName();
            same.code = product.GetCode();
            same.keptProductFile = found->second.GetProductFile();
            leftOut_.push_back(std::move(same));
        }
    }
    // Added after the loop, so the directory holds a product even when every registered one was
    // left out.
    products_.emplace(kBuiltInCode, Product_t(kBuiltInCode));
    glo::Assert(!products_.empty(), __FILE__, __LINE__);
}

// The pointer leads into the map and is valid as long as the directory; an unknown code gives null
// here and an exception in GetProduct.
const Product_t* ProductDir_t::FindProduct(std::uint32_t code) const
{
    const auto found = products_.find(code);
    return found == products_.end() ? nullptr : &found->second;
}

const Product_t& ProductDir_t::GetProduct(std::uint32_t code) const
{
    if (const Product_t* product = FindProduct(code)) return *product;
    throw ProductNotFound_t(__FILE__, __LINE__, code);
}

void ProductDir_t::CheckIntegrity(const Product_t& product)
{
    const Signature_t& signature = product.GetSignature();
    // A signature that is present is checked even if the header does not ask for one: format
    // version 300 with flag 0 returns here only when it has no signature.
    if (!product.NeedsSignature() && signature.IsEmpty()) return;
    const std::string& path = product.GetProductFile();
    if (signature.GetBytes().size() != Signature_t::kSize)
        throw TdbFileError_t(__FILE__, __LINE__, path,
                             signature.IsEmpty() ? "the product file has no signature"
                                                 : "the product file's signature has the wrong length");

    win::File_t file(path, win::kGenericRead, win::kOpenExisting, win::kFileAttributeNormal,
                     win::kFileShareRead | win::kFileShareWrite);
    const std::uint64_t size = file.GetSize64();
    // Without this test the unsigned subtraction for covered would wrap around for a short file.
    if (size < Signature_t::kRecordSize)
        throw TdbFileError_t(__FILE__, __LINE__, path, "the product file is shorter than its signature");
    const win::MappedFile_t mapping(file, nullptr, win::kPageReadOnly, 0, 0, nullptr);
    win::MappedFileView_t view;
    // Zero offset and zero length map the file from its start to its end.
    view.Map(mapping, win::kFileMapRead, 0, 0, 0);
    const auto* bytes = static_cast<const std::uint8_t*>(view.GetAddress());
    // Both the offset of the signature record and the number of bytes the CRC runs over. The
    // record starts with its type byte and a u16 length, low byte first, so kSize stands in the
    // second byte and 0 in the third.
    const std::uint64_t covered = size - Signature_t::kRecordSize;
    // The signature must be the file's last record, else the CRC covers the wrong bytes.
    const bool lastRecord = bytes[covered] == 'T' && bytes[covered + 1] == Signature_t::kSize && bytes[covered + 2] == 0;
    const bool matches = lastRecord && Crc32(bytes, static_cast<std::size_t>(covered)) == signature.GetCrc();
    // The results are already in the two flags, so the view can go before either throw.
    view.Unmap();
    if (!lastRecord)
        throw TdbFileError_t(__FILE__, __LINE__, path, "the product file does not end with its signature");
    if (!matches) throw TdbFileError_t(__FILE__, __LINE__, path, "the product file's bytes do not match its signature");
}

} // namespace tdb
