/*
 * Checks how installed products and product families are read from registry keys into a directory,
 * and which faults end that reading. Tests write keys and signed product files into a scratch
 * installation, then build a registry over it and a directory over the registry. Faults fall into
 * two groups: a bad registration or a damaged file throws, while a missing file or a repeated code
 * leaves that product out and records it. Further tests cover the view and notice choice stored
 * per product. The last test works on the process-wide directory and so needs the hive folder set
 * in the environment first.
 */
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using support::ProductFile_t;
using support::ProductHeader_t;

// Makes the smallest product used here: a header, one composite region and a signature, so that a
// directory accepts it and reports one region.
std::string SignedProduct(std::uint32_t code, const std::string& name = "Roads")
{
    ProductHeader_t header;
    header.code = code;
    header.name = name;
    return ProductFile_t(header).Composite(1, 0, {}).Signed();
}

// Scratch hives and product files of one test.
class Catalogue : public ::testing::Test {
protected:
    // The folder is declared before the installation that is built on its path, and is destroyed
    // after it.
    Catalogue() : install_(dir_.Path()) {}

    // Builds the registry on first use, so a test can write its keys beforehand. Later calls
    // return the same object, along with whatever it has stored; a test that needs an unused one
    // builds its own.
    tdb::Registry_t& Registry()
    {
        if (!registry_)
            registry_ = std::make_unique<tdb::Registry_t>(install_.MakerMachineKey(), install_.AppSettingsKey());
        return *registry_;
    }

    support::TempDir_t dir_;
    support::ProductInstallation_t install_;
    std::unique_ptr<tdb::Registry_t> registry_;
};

TEST_F(Catalogue, ReadsTheInstalledProductsInCodeOrder)
{
    // The higher code is registered first, so neither registration order nor the order in which
    // codes were added can produce the expected sequence.
    install_.AddProduct("Zeta", SignedProduct(0x00050001, "Coast"));
    // The values that come back name the files just written. They are extended below and the
    // product's key is written again with the notice and the pictures.
    auto values = install_.AddProduct("Alpha", SignedProduct(0x00030002, "Roads"), true);
    values.notice = dir_ / "notice.txt";
    // Sorting by name would put a.bmp first and fail the comparison further down.
    values.startupPictures = {"b.bmp;500", "a.bmp;700"};
    values.aboutPictures = {"about.bmp"};
    support::WriteProductKey(install_.ProductsKey(), values);
    install_.ProductsKey().SetString("InstallDir", "/opt/velmor");

    const tdb::ProductDir_t products(Registry());
    // Two installed products and the built-in one, which has code 0 and therefore comes first.
    ASSERT_EQ(products.Count(), 3u);
    auto it = products.begin();
    EXPECT_EQ(it->first, 0u);
    EXPECT_EQ(it->second.GetName(), glo::LoadString(tdb::Product_t::kDefaultNameId));
    EXPECT_EQ((++it)->first, 0x00030002u);
    EXPECT_EQ((++it)->first, 0x00050001u);

    const tdb::Product_t& roads = products.GetProduct(0x00030002);
    EXPECT_EQ(roads.GetName(), "Roads");
    EXPECT_EQ(roads.GetProductFile(), *values.tdb);
    EXPECT_EQ(roads.GetMapImageFolder(), *values.loc);
    EXPECT_EQ(roads.GetBaseMapImage(), *values.bmap);
    EXPECT_EQ(roads.GetNoticePath(), *values.notice);
    EXPECT_TRUE(roads.IsPartialInstall());
    EXPECT_EQ(roads.GetStartupPictures(), values.startupPictures);  // value order, not name order
    EXPECT_EQ(roads.GetAboutPictures(), values.aboutPictures);
    // The one region is the composite that SignedProduct adds.
    EXPECT_EQ(roads.GetRegions().Count(), 1u);
    EXPECT_FALSE(products.GetProduct(0x00050001).IsPartialInstall());
    EXPECT_EQ(Registry().GetInstallDir(), "/opt/velmor");

    // Caught by hand to compare the text: the code appears in decimal and the message ends with a
    // newline.
    try {
        products.GetProduct(77);
        FAIL() << "no exception";
    } catch (const tdb::ProductDir_t::ProductNotFound_t& e) {
        EXPECT_STREQ(e.what(), "Product 77 not found.\n");
    }
}

TEST_F(Catalogue, ABrokenInstallationFailsTheDirectory)
{
    // No maker key at all, then a "Products" key without sub-keys.
    EXPECT_THROW(tdb::ProductDir_t(tdb::Registry_t(glo::Optional_t<win::RegKey_t>(), install_.AppSettingsKey())),
                 tdb::NoProductsInstalled_t);
    // Called for its effect: from here on the key exists, still without a product in it.
    install_.ProductsKey();
    // The braces matter: with parentheses this statement would declare a function named Registry
    // instead of building a directory.
    EXPECT_THROW(tdb::ProductDir_t{Registry()}, tdb::NoProductsInstalled_t);
}

TEST_F(Catalogue, ProductErrorsEndTheConstruction)
{
    // Neither file named here is written. A missing product file alone would merely leave the
    // product out, so the exception expected for this row shows that the absent Loc value is
    // noticed regardless.
    support::ProductKeyValues_t noLoc;
    noLoc.tdb = dir_ / "never-opened.tdb";
    noLoc.bmap = dir_ / "base.img";
    std::string damaged = SignedProduct(9);
    // A record starts with a type byte and a two-byte length, so index 4 lies in the product code
    // that opens the header. The record keeps its shape and still parses, but the signature no
    // longer matches the bytes.
    damaged[4] ^= 1;

    struct Case_t {
        const char* label;
        std::function<void(support::ProductInstallation_t&)> install;
        std::function<void(const tdb::Registry_t&)> expect;
    };
    // The tag is passed for its type alone: decltype names the exception class to expect, and the
    // values given to its constructor are not looked at. The braces around r keep the statement
    // from declaring a new variable r.
    const auto throws = [](auto tag) {
        return [](const tdb::Registry_t& r) { EXPECT_THROW(tdb::ProductDir_t{r}, decltype(tag)); };
    };
    // The last file consists of a type byte and half of a length, so it fails while being parsed,
    // before any signature matters. Its row names the general exception class, which also matches
    // classes derived from it.
    const Case_t cases[] = {
        {"sub-key without Loc", [&](auto& i) { support::WriteProductKey(i.ProductsKey(), noLoc); },
         throws(tdb::BadProductInstallation_t(__FILE__, __LINE__))},
        {"product file damaged", [&](auto& i) { i.AddProduct("Bad", damaged); },
         throws(tdb::ProductDir_t::TdbFileError_t(__FILE__, __LINE__, {}))},
        {"product file unreadable", [&](auto& i) { i.AddProduct("Bad", "P\x01"); },
         throws(glo::Exception_t(__FILE__, __LINE__, {}, {}))},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own folder and installation, so a faulty product from one row cannot
        // fail the next. The fixture's installation stays unused here.
        support::TempDir_t dir;
        support::ProductInstallation_t install(dir.Path());
        c.install(install);
        c.expect(tdb::Registry_t(install.MakerMachineKey(), install.AppSettingsKey()));
    }
}

// Users install and delete their own products: a registration whose product file or folder is
// gone, and the later of two products of one code, are left out and the others still read.
TEST_F(Catalogue, ProductsWhoseFileIsGoneOrWhoseCodeIsTakenAreLeftOut)
{
    using LeftOut_t = tdb::ProductDir_t::LeftOut_t;
    struct Case_t {
        const char* label;
        // Registers the products; returns the left-out records expected.
        std::function<std::vector<LeftOut_t>(support::ProductInstallation_t&, const std::string& dir)> install;
        std::vector<std::uint32_t> codes;  // the products read, besides the built-in one
    };
    // Sets the path and nothing else: a record for a missing file must keep the default reason,
    // and since the file could not be read, its name and code stay at their defaults too.
    const auto missing = [](const std::string& path) {
        LeftOut_t l;
        l.productFile = path;
        return l;
    };
    const Case_t cases[] = {
        {"product file deleted",
         [&](auto& i, const std::string&) {
             i.AddProduct("Kept", SignedProduct(0x00040002));
             // The path is copied into a string because the values it comes from are a temporary
             // that ends with this statement.
             const std::string gone = *i.AddProduct("Gone", SignedProduct(0x00040001)).tdb;
             EXPECT_EQ(std::remove(gone.c_str()), 0);
             return std::vector<LeftOut_t>{missing(gone)};
         },
         {0x00040002}},
        {"product folder deleted",
         [&](auto& i, const std::string& dir) {
             // The key is written by hand, since AddProduct would create the files. The folder
             // "removed" never exists, which looks the same to the directory as one deleted later.
             support::ProductKeyValues_t values;
             values.keyName = "Folder";
             values.tdb = dir + "/removed/product.tdb";
             values.bmap = dir + "/removed/base.img";
             values.loc = dir + "/removed";
             support::WriteProductKey(i.ProductsKey(), values);
             i.AddProduct("Kept", SignedProduct(0x00040002));
             return std::vector<LeftOut_t>{missing(*values.tdb)};
         },
         {0x00040002}},
        {"every product gone: the base map alone",
         [&](auto& i, const std::string&) {
             // The registration remains although its file is gone. That is enough for the
             // directory to be built with the built-in product alone, whereas a "Products" key
             // without sub-keys throws.
             const std::string gone = *i.AddProduct("Gone", SignedProduct(0x00040001)).tdb;
             EXPECT_EQ(std::remove(gone.c_str()), 0);
             return std::vector<LeftOut_t>{missing(gone)};
         },
         {}},
        {"two products of one code: the first found wins",
         [&](auto& i, const std::string&) {
             // Both products carry code 0x00040001. The record describes the second by its own
             // path, name and code, and points to the first through the path that was kept.
             const std::string one = *i.AddProduct("One", SignedProduct(0x00040001, "First")).tdb;
             LeftOut_t same;
             same.reason = LeftOut_t::kSameCode;
             same.productFile = *i.AddProduct("Two", SignedProduct(0x00040001, "Second")).tdb;
             same.name = "Second";
             same.code = 0x00040001;
             same.keptProductFile = one;
             return std::vector<LeftOut_t>{same};
         },
         {0x00040001}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        support::TempDir_t dir;
        support::ProductInstallation_t install(dir.Path());
        const std::vector<LeftOut_t> expected = c.install(install, dir.Path());
        const tdb::ProductDir_t products(tdb::Registry_t(install.MakerMachineKey(), install.AppSettingsKey()));
        // The directory iterates in code order, so the list can be compared directly. The built-in
        // product is present in each row and is filtered out.
        std::vector<std::uint32_t> codes;
        for (const auto& [code, product] : products)
            if (code != tdb::ProductDir_t::kBuiltInCode) codes.push_back(code);
        EXPECT_EQ(codes, c.codes);
        // Must stop the test on a mismatch, because the loop below indexes the left-out list by
        // the expected size.
        ASSERT_EQ(products.LeftOut().size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const LeftOut_t& got = products.LeftOut()[k];
            EXPECT_EQ(got.reason, expected[k].reason);
            EXPECT_EQ(got.productFile, expected[k].productFile);
            EXPECT_EQ(got.name, expected[k].name);
            EXPECT_EQ(got.code, expected[k].code);
            EXPECT_EQ(got.keptProductFile, expected[k].keptProductFile);
        }
    }
}

TEST_F(Catalogue, FamilyFiles)
{
    using support::FamilyKeyValues_t;
    // An empty optional stands for a registry value that is not written.
    const auto family = [](const char* name, std::optional<std::uint16_t> id, std::optional<std::string> mdr,
                           std::optional<std::string> idx, std::optional<std::string> trf) {
        FamilyKeyValues_t v;
        v.keyName = name;
        v.id = id;
        v.mdr = std::move(mdr);
        v.idx = std::move(idx);
        v.trf = std::move(trf);
        return v;
    };
    support::WriteFamilyKey(install_.FamiliesKey(), family("Orbalis v3.02", 1, "old.mdr", "old.idx", {}));
    support::WriteFamilyKey(install_.FamiliesKey(), family("Roads", 2, "roads.mdr", "roads.idx", "roads.trf"));
    support::WriteFamilyKey(install_.FamiliesKey(), family("Trails", 3, {}, "trails.idx", "trails.trf"));
    // The same sub-key name that is passed over in the first key is read in this one, which yields
    // family 4.
    support::WriteFamilyKey(install_.FamiliesKey(true), family("Orbalis v3.02", 4, {}, {}, {}));
    support::WriteFamilyKey(install_.FamiliesKey(true), family("Roads NT", 2, "nt.mdr", "nt.idx", {}));

    const auto table = Registry().ReadProductFiles();
    // Families 2, 3 and 4 remain. Family 2 stands in both keys and appears once.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.count(1), 0u);  // skipped under "Families" only
    EXPECT_EQ(table.at(2).mdr.Get(), "nt.mdr");
    // The later entry replaces the earlier one whole: "roads.trf" from the first key is not
    // carried over to the entry with nt.mdr.
    EXPECT_FALSE(table.at(2).trf.IsSet());
    EXPECT_FALSE(table.at(3).mdr.IsSet());
    EXPECT_FALSE(table.at(3).idx.IsSet());  // "IDX" counts only beside "MDR"
    EXPECT_EQ(table.at(3).trf.Get(), "trails.trf");
    EXPECT_EQ(table.at(4).family, 4);
}

TEST_F(Catalogue, IncompleteFamiliesNameTheirSubKey)
{
    support::FamilyKeyValues_t good;
    good.keyName = "A Good One";
    good.id = 5;
    support::FamilyKeyValues_t noIdx;
    noIdx.keyName = "B Without Index";
    noIdx.id = 6;
    // "MDR" without "IDX" is an error, while "IDX" without "MDR" is merely ignored, as the Trails
    // family above shows.
    noIdx.mdr = "b.mdr";
    support::WriteFamilyKey(install_.FamiliesKey(), good);
    support::WriteFamilyKey(install_.FamiliesKey(), noIdx);
    try {
        Registry().ReadProductFiles();
        FAIL() << "no exception";
    } catch (const tdb::BadProductInstallation_t& e) {
        // The message is the bare name of the sub-key at fault.
        EXPECT_STREQ(e.what(), "B Without Index");
    }
    // This second call on the same registry object does not throw again; it returns the table with
    // family 5, stored before the failure.
    EXPECT_EQ(Registry().ReadProductFiles().size(), 1u);  // what was stored before stays

    // A fresh installation is used because the fixture's registry already holds a table. A missing
    // id is refused under the other families key as well.
    support::TempDir_t dir;
    support::ProductInstallation_t install(dir.Path());
    support::FamilyKeyValues_t noId;
    noId.keyName = "No Id";
    support::WriteFamilyKey(install.FamiliesKey(true), noId);
    tdb::Registry_t registry(install.MakerMachineKey(), install.AppSettingsKey());
    EXPECT_THROW(registry.ReadProductFiles(), tdb::BadProductInstallation_t);
}

TEST_F(Catalogue, RemembersTheViewAndTheNoticeChoicePerProduct)
{
    const tdb::Registry_t& registry = Registry();
    // Before anything is stored there is no view, and the restriction message is shown by default.
    EXPECT_FALSE(registry.ReadProductViewData(17).IsSet());
    EXPECT_TRUE(registry.GetShowRestrictionMessage(17));
    const win::RegKey_t userProducts(install_.AppSettingsKey(), "Products", win::RegKey_t::KeyReader_t());
    EXPECT_EQ(userProducts.CountSubKeys(), 0u);  // asking created nothing

    tdb::Registry_t::ProductViewData_t view;
    // With 2^31 units to 180 degrees, this is 45 degrees north and 90 degrees west.
    view.center = geo::Position_t(1 << 29, -(1 << 30));
    view.scale = 2.5;
    registry.WriteProductViewData(17, view);
    const auto back = registry.ReadProductViewData(17);
    ASSERT_TRUE(back.IsSet());
    EXPECT_EQ(back.Get().center, view.center);
    // Exact comparison is fine here: 2.5 has an exact binary form and is stored as its bytes.
    EXPECT_EQ(back.Get().scale, 2.5);
    EXPECT_TRUE(registry.GetShowRestrictionMessage(17));  // the sub-key exists, the value not yet
    registry.SetShowRestrictionMessage(17, false);
    EXPECT_FALSE(registry.GetShowRestrictionMessage(17));
    // The choice made for product 17 leaves product 18 at the default.
    EXPECT_TRUE(registry.GetShowRestrictionMessage(18));

    // Stored values of another size, and a centre that no position can hold.
    const win::RegKey_t product(userProducts, "17", win::RegKey_t::KeyCreator_t());
    // Two doubles are the size the reader expects, so the value passes as data and fails when
    // 1e300 is turned into a coordinate.
    const double badCenter[2] = {0.0, 1e300};
    product.SetValue("MRUCenter", win::kRegBinary, badCenter, sizeof badCenter);
    EXPECT_THROW(registry.ReadProductViewData(17), glo::OutOfRange_t);
    // Four bytes cannot be the stored double. The bad centre is still in place, yet a registry
    // error is now expected, so the size of the scale must be checked before the centre is
    // converted.
    product.SetValue("MRUScale", win::kRegBinary, "1234", 4);
    EXPECT_THROW(registry.ReadProductViewData(17), win::RegError_t);
}

TEST_F(Catalogue, PicturesMustBeTexts)
{
    auto values = install_.AddProduct("Pictures", SignedProduct(5));
    support::WriteProductKey(install_.ProductsKey(), values);
    // The first "Pictures" in this path is the product's own key name, given to AddProduct above;
    // the startup pictures lie under its "Logos" key.
    const win::RegKey_t startup(install_.ProductsKey(), "Pictures\\Logos\\Startup", win::RegKey_t::KeyCreator_t());
    const std::uint32_t number = 500;
    // A number where a text is expected is not converted or skipped: the type mismatch fails the
    // construction of the whole directory.
    startup.SetValue("Picture", win::kRegDword, &number, 4);
    EXPECT_THROW(tdb::ProductDir_t{Registry()}, win::RegError_t);
}

} // namespace

namespace {

// The process-wide directory over the standard hives (VELMOR_REGISTRY_DIR): a failed build keeps
// nothing, and the next call reads the installation again. No other test of this program uses
// the standard hives.
TEST(CatalogueInstance, AFailedBuildIsTriedAgain)
{
    // Static, so the folder lasts until the program ends, as the process-wide directory does, and
    // not just until this test returns.
    static support::TempDir_t hives;
    // Must come before the standard keys are asked for below, since this variable says where their
    // hives lie.
    const support::ScopedEnv_t registryDir("VELMOR_REGISTRY_DIR", hives.Path());
    support::ProductInstallation_t install(hives.Path(), win::LocalMachineKey(), win::CurrentUserKey());
    auto values = install.AddProduct("Roads", SignedProduct(0x00070001));
    const std::string bytes = support::ReadFile(*values.tdb);
    std::string damaged = bytes;
    damaged[4] ^= 1;
    support::WriteFile(*values.tdb, damaged);

    EXPECT_THROW(tdb::ProductDir_t::Instance(), tdb::ProductDir_t::TdbFileError_t);
    // Restoring the bytes is the one change between the two calls, so the success that follows
    // shows that the failure was not remembered.
    support::WriteFile(*values.tdb, bytes);
    const tdb::ProductDir_t& products = tdb::ProductDir_t::Instance();
    // Once a build has succeeded, further calls return the same object.
    EXPECT_EQ(&products, &tdb::ProductDir_t::Instance());
    ASSERT_EQ(products.Count(), 2u);
    EXPECT_EQ(products.begin()->second.GetName(), glo::LoadString(tdb::Product_t::kDefaultNameId));
    EXPECT_EQ(products.GetProduct(0x00070001).GetName(), "Roads");
}

} // namespace
