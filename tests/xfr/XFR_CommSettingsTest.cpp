// The communication settings over a registry store of the test's own.

#include "xfr/XFR_CommSettings.h"

#include "pal/PAL_Registry.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty registry store in a folder of its own, removed afterwards so that the
// next test really sees a first start.
class CommSettingsTest : public ::testing::Test {
protected:
    CommSettingsTest()
    {
        fs::create_directories(dir_);
        store_ = std::make_shared<pal::Registry_t>((dir_ / "user.db").string());
    }
    ~CommSettingsTest() override
    {
        // Members are destroyed only after this body has run, so the store is released by hand
        // before its folder is deleted.
        store_.reset();
        fs::remove_all(dir_);
    }
    // Each call opens the key anew on the same store, so a second CommSettings_t built from it
    // sees what the first one wrote.
    win::RegKey_t Settings() const
    {
        return win::RegKey_t(win::RegKey_t(store_, "HKEY_CURRENT_USER"), "Software\\Velmor\\Tarvik\\Settings",
                             win::RegKey_t::KeyCreator_t());
    }
    // The key is created if it is not there yet, which lets a test plant values before any
    // CommSettings_t exists.
    win::RegKey_t Key(const std::string& path) const
    {
        return win::RegKey_t(Settings(), path, win::RegKey_t::KeyCreator_t());
    }

    // The process id keeps two runs of this program at the same time out of each other's folder.
    fs::path dir_ = fs::temp_directory_path() / ("xfr_settings_" + std::to_string(getpid()));
    std::shared_ptr<pal::Registry_t> store_;
};

TEST_F(CommSettingsTest, FirstStartWritesTheDefaults)
{
    xfr::CommSettings_t settings(Settings());
    EXPECT_EQ(settings.GetTransferMethod(), xfr::XferMethod_t::kSerial);
    // A Linux device path, not the DOS name "COM1" no device of this system carries.
    EXPECT_EQ(settings.GetPort(), xfr::CommSettings_t::DefaultPort(spo::EnumeratePortDetails()));
    EXPECT_EQ(settings.GetBaud(), 115200u);
    EXPECT_FALSE(settings.GetUsbUnitId().IsSet());
    const auto method = Key("CommSettingsConfiguration").TryQueryValue("TransferMethod");
    ASSERT_TRUE(method.has_value());
    // The method is stored as four bytes of binary data, and kSerial is 0.
    EXPECT_EQ(method->bytes, std::string(4, '\0'));
    EXPECT_TRUE(Key("CommSettingsConfiguration\\Serial").TryQueryValue("Port").has_value());
    // No unit id is a state of its own, shown by the value being absent. It is not written as some
    // default number.
    EXPECT_FALSE(Key("CommSettingsConfiguration\\UsbGps").TryQueryValue("UsbUnitId").has_value());
}

TEST_F(CommSettingsTest, TheDefaultPortIsTheFirstPresentElseTheFirstUsbPort)
{
    const auto port = [](const char* path) { return spo::PortInfo_t{path, {}}; };
    // With no ports the fixed name is used. Otherwise the first entry of the list wins as it
    // stands: in the last case /dev/ttyACM0 is taken although /dev/ttyUSB0 is there too.
    struct Case_t {
        std::vector<spo::PortInfo_t> present;
        const char* expected;
    } const cases[] = {
        {{}, "/dev/ttyUSB0"},
        {{port("/dev/ttyUSB1")}, "/dev/ttyUSB1"},
        {{port("/dev/ttyACM0"), port("/dev/ttyS0"), port("/dev/ttyUSB0")}, "/dev/ttyACM0"},
    };
    for (const Case_t& c : cases) EXPECT_EQ(xfr::CommSettings_t::DefaultPort(c.present), c.expected);

    // The default is written at the first start only; a port the user chose (even "COM1") stays.
    EXPECT_EQ(xfr::CommSettings_t(Settings(), "/dev/ttyACM0").GetPort(), "/dev/ttyACM0");
    // Each statement here makes a temporary object that is gone at the semicolon, so the port has
    // to travel through the store. The default offered on the next line must lose to the stored
    // "COM1".
    xfr::CommSettings_t(Settings()).SetPort("COM1");
    EXPECT_EQ(xfr::CommSettings_t(Settings(), "/dev/ttyACM0").GetPort(), "COM1");
}

TEST_F(CommSettingsTest, BadStoredValuesAreReplaced)
{
    // Little-endian 32-bit numbers. 2 and -1 belong to no transfer method, while 0 is a valid one
    // and is refused in the last row only for its type.
    const std::uint8_t two[4] = {2, 0, 0, 0};
    const std::uint8_t minusOne[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    struct Row_t {
        const char* label;
        std::uint32_t type;
        const std::uint8_t* bytes;
    } methods[] = {{"method 2", win::kRegBinary, two}, {"method -1", win::kRegBinary, minusOne},
                   {"method as DWORD", win::kRegDword, zero}};
    for (const auto& row : methods) {
        // Planted again in every round, because constructing the settings repairs both values. The
        // baud of 0 has to become 115200 whatever is wrong with the method.
        Key("CommSettingsConfiguration").SetValue("TransferMethod", row.type, row.bytes, 4);
        Key("CommSettingsConfiguration\\Serial").SetValue("Baud", win::kRegDword, zero, 4);
        xfr::CommSettings_t settings(Settings());
        EXPECT_EQ(settings.GetTransferMethod(), xfr::XferMethod_t::kSerial) << row.label;
        const auto stored = Key("CommSettingsConfiguration").TryQueryValue("TransferMethod");
        // Read from the store to show that the repair is written back. In the DWORD row the bytes
        // are right from the start, so only this check of the type can notice a missing repair.
        EXPECT_EQ(stored->type, win::kRegBinary) << row.label;
        EXPECT_EQ(stored->bytes, std::string(4, '\0')) << row.label;
        EXPECT_EQ(settings.GetBaud(), 115200u) << row.label;
    }
}

TEST_F(CommSettingsTest, AUnitIdOfTheWrongTypeIsTakenAsAbsent)
{
    Key("CommSettingsConfiguration\\UsbGps").SetString("UsbUnitId", "twelve");
    xfr::CommSettings_t settings(Settings());
    EXPECT_FALSE(settings.GetUsbUnitId().IsSet());
    // The unusable value is deleted, not just passed over, so the store again says that there is
    // no unit id.
    EXPECT_FALSE(Key("CommSettingsConfiguration\\UsbGps").TryQueryValue("UsbUnitId").has_value());
    settings.SetUsbUnitId(77);
    settings.SetTransferMethod(xfr::XferMethod_t::kUsb);
    // A second object has only the store to read from, so it shows that both setters wrote their
    // values through.
    xfr::CommSettings_t again(Settings());
    EXPECT_EQ(again.GetUsbUnitId().Get(), 77u);
    EXPECT_EQ(again.GetTransferMethod(), xfr::XferMethod_t::kUsb);
}

} // namespace
