// The transfer settings over a registry of the test's own, and the sizes of the space message
// (worked examples, with the unit chosen by the available size alone).
#include "vdx/VDX_Settings.h"

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Initialised from top to bottom, each from the one before: the store opens a file in dir, and
// root needs the store. Keys from Settings() share that store, so what one writes another reads.
struct Registry_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t Settings() const { return win::RegKey_t(root, "Software\\Velmor\\Dovenhall\\Settings", win::RegKey_t::KeyCreator_t()); }
};

} // namespace

TEST(VdxSettings, DefaultsAreWrittenAtTheFirstStart)
{
    Registry_t r;
    const win::RegKey_t key = r.Settings();
    {
        vdx::Settings_t s(key);
        EXPECT_EQ(s.lastDevice.Get(), "");
        EXPECT_TRUE(s.turnOff.Get());
        EXPECT_TRUE(s.routeCalcData.Get());
        EXPECT_TRUE(s.demData.Get());
    }
    // Nothing was set above, so all eight values come from constructing the settings. The count is
    // taken after s has gone, from the key itself.
    EXPECT_EQ(key.GetValueCount(), 8u);  // the seven of the device engine and the Palm folder
    const struct {
        const char* name;
        // The size is compared for binary values; strings are checked by type.
        std::uint32_t type, size;
    } stored[] = {{"LastDevice", win::kRegSz, 1}, {"SerialBaudRate", win::kRegSz, 1}, {"PalmFolder", win::kRegSz, 1}, {"TurnOff", win::kRegBinary, 1}, {"DemData", win::kRegBinary, 1}};
    for (const auto& v : stored) {
        // The assertion ends the test when a value is absent, before data is dereferenced below.
        const auto data = key.TryQueryValue(v.name);
        ASSERT_TRUE(data) << v.name;
        EXPECT_EQ(data->type, v.type) << v.name;
        if (v.type == win::kRegBinary) EXPECT_EQ(data->bytes.size(), v.size) << v.name;
    }
}

TEST(VdxSettings, WrongTypesTakeTheDefaultAndChangesStay)
{
    Registry_t r;
    const win::RegKey_t key = r.Settings();
    const std::uint8_t dword[4] = {0, 0, 0, 0};
    // Four zero bytes would read as false if the type were ignored. The setting takes its default,
    // true, and the stored value is replaced by one binary byte, as the checks after the block
    // show.
    key.SetValue("TurnOff", win::kRegDword, dword, 4);  // false, but not as the setting stores it
    key.SetString("DemData", "no");
    key.SetString("LastDevice", "Card (/media/ann/CARD)");
    {
        vdx::Settings_t s(key);
        EXPECT_TRUE(s.turnOff.Get());
        EXPECT_TRUE(s.demData.Get());
        EXPECT_EQ(s.lastDevice.Get(), "Card (/media/ann/CARD)");
        // False is the opposite of the default, so reading it back through a second object shows
        // that it came from the store.
        s.routeCalcData.Set(false);
    }
    EXPECT_EQ(key.TryQueryValue("TurnOff")->type, win::kRegBinary);
    EXPECT_EQ(key.TryQueryValue("TurnOff")->bytes.size(), 1u);
    vdx::Settings_t again(key);
    EXPECT_FALSE(again.routeCalcData.Get());
}

TEST(VdxSpaceMessage, SizesInTheUnitOfTheAvailableSpace)
{
    // 500000 bytes are 488.3 KB, so both sizes are in KB and 1572864 reads 1536 KB; with 1048576
    // available the same need reads 1.50 MB. Megabytes have two decimals below 10 and one from
    // there on. The unit is chosen after rounding: 1022975 bytes round to 999 KB and stay, 1023488
    // would be 1000 KB and become 0.98 MB.
    const struct {
        std::uint32_t needed, available;
        const char *neededText, *availableText;
    } cases[] = {
        {1572864, 500000, "1536 KB", "488 KB"},
        {1572864, 1048576, "1.50 MB", "1.00 MB"},
        {5000000, 8000000, "4.77 MB", "7.63 MB"},
        {30000000, 20000000, "28.6 MB", "19.1 MB"},
        {2000000, 1023488, "1.91 MB", "0.98 MB"},  // 999.5 KB rounds to 1000 KB
        {2000000, 1022975, "1953 KB", "999 KB"},
        {0, 0, "0 KB", "0 KB"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, "4096.0 MB", "4096.0 MB"},
    };
    for (const auto& c : cases) {
        const vdx::SpaceTexts_t t = vdx::SpaceShortageSizes(c.needed, c.available);
        EXPECT_EQ(t.needed, c.neededText) << c.needed << " " << c.available;
        EXPECT_EQ(t.available, c.availableText) << c.needed << " " << c.available;
    }
    // The need is smaller than the space here, and the text is still made: the function formats
    // and does not judge. The sizes are searched for inside it, which leaves the wording around
    // them free.
    const std::string text = vdx::FormatSpaceShortage(5000000, 8000000);
    EXPECT_NE(text.find("4.77 MB"), std::string::npos) << text;
    EXPECT_NE(text.find("7.63 MB"), std::string::npos) << text;
}
