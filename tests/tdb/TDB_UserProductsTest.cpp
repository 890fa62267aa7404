// Products and families registered below the maker's user key (installed for one user) beside the
// machine's: listed after them, and a family the machine registers keeps the machine's files.

#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using UserKeyCreator = win::RegKey_t::KeyCreator_t;

std::string UserSignedProduct(std::uint32_t code, const std::string& name)
{
    support::ProductHeader_t header;
    header.code = code;
    header.name = name;
    return support::ProductFile_t(header).Composite(1, 0, {}).Signed();
}

class UserProducts : public ::testing::Test {
protected:
    UserProducts() : install_(dir_.Path()), userMaker_(install_.UserRoot(), "Software\\Velmor", UserKeyCreator()) {}

    // A product file written beside the hives and registered for the user.
    void AddUserProduct(const std::string& key, std::uint32_t code, const std::string& name)
    {
        support::ProductKeyValues_t values;
        values.keyName = key;
        values.tdb = dir_ / (key + ".tdb");
        values.bmap = dir_ / (key + "-base.img");
        values.loc = dir_.Path();
        support::WriteFile(*values.tdb, UserSignedProduct(code, name));
        support::WriteProductKey(win::RegKey_t(userMaker_, "Dovenhall\\Products", UserKeyCreator()), values);
    }
    win::RegKey_t UserFamilies() const { return win::RegKey_t(userMaker_, "Dovenhall\\Families", UserKeyCreator()); }

    std::unique_ptr<tdb::Registry_t> Registry() const
    {
        return std::make_unique<tdb::Registry_t>(install_.MakerMachineKey(), userMaker_, install_.AppSettingsKey());
    }

    support::TempDir_t dir_;
    support::ProductInstallation_t install_;
    win::RegKey_t userMaker_;
};

TEST_F(UserProducts, AreListedAfterTheMachinesAndJoinTheDirectory)
{
    install_.AddProduct("Machine", UserSignedProduct(0x00050001, "Coast"));
    AddUserProduct("Mine", 0x00030001, "Hills");
    const auto registry = Registry();
    const std::vector<tdb::ProductRegistryEntry_t> entries = registry->ReadProductEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].tdb, dir_ / "Machine.tdb");
    EXPECT_EQ(entries[1].tdb, dir_ / "Mine.tdb");
    const tdb::ProductDir_t products(*registry);
    ASSERT_NE(products.FindProduct(0x00030001), nullptr);
    EXPECT_EQ(products.FindProduct(0x00030001)->GetName(), "Hills");
    EXPECT_NE(products.FindProduct(0x00050001), nullptr);

    // Without a machine key the user's products alone make the directory.
    const tdb::Registry_t userOnly(glo::Optional_t<win::RegKey_t>(), userMaker_, install_.AppSettingsKey());
    EXPECT_EQ(tdb::ProductDir_t(userOnly).Count(), 2u);  // the user's product and the built-in one
}

// The demo's machine settings and the user's both register a product of one code (the user
// installed the same extract): the machine's, found first, is shown; the user's is left out.
TEST_F(UserProducts, TheMachinesProductWinsOverTheUsersOfTheSameCode)
{
    const std::string machine = *install_.AddProduct("Demo", UserSignedProduct(0x00050001, "Demo town")).tdb;
    AddUserProduct("Mine", 0x00050001, "My town");
    const tdb::ProductDir_t products(*Registry());
    EXPECT_EQ(products.GetProduct(0x00050001).GetName(), "Demo town");
    ASSERT_EQ(products.LeftOut().size(), 1u);
    EXPECT_EQ(products.LeftOut()[0].reason, tdb::ProductDir_t::LeftOut_t::kSameCode);
    EXPECT_EQ(products.LeftOut()[0].name, "My town");
    EXPECT_EQ(products.LeftOut()[0].productFile, dir_ / "Mine.tdb");
    EXPECT_EQ(products.LeftOut()[0].keptProductFile, machine);
}

TEST_F(UserProducts, AFamilyOfTheMachineKeepsItsFiles)
{
    support::FamilyKeyValues_t machine;
    machine.keyName = "Coast";
    machine.id = 5;
    machine.mdr = "/machine/coast.mdr";
    machine.idx = "/machine/coast.idx";
    support::WriteFamilyKey(install_.FamiliesKey(), machine);
    support::FamilyKeyValues_t same = machine, own;
    same.keyName = "Coast copy";
    same.mdr = "/home/coast.mdr";
    same.idx = "/home/coast.idx";
    own.keyName = "Hills";
    own.id = 3;
    support::WriteFamilyKey(UserFamilies(), same);
    support::WriteFamilyKey(UserFamilies(), own);

    const tdb::Registry_t::FamilyFileTable_t files = Registry()->ReadProductFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(5).mdr.Get(), "/machine/coast.mdr");
    EXPECT_EQ(files.at(5).idx.Get(), "/machine/coast.idx");
    EXPECT_FALSE(files.at(3).mdr.IsSet());

    // A user family without its "ID" is a bad installation, as the machine's is.
    support::FamilyKeyValues_t broken;
    broken.keyName = "Broken";
    support::WriteFamilyKey(UserFamilies(), broken);
    EXPECT_THROW(Registry()->ReadProductFiles(), tdb::BadProductInstallation_t);
}

} // namespace
