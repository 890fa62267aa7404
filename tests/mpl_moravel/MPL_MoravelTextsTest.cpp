// The engine's text services as Moravel installs them, over Moravel's own language resource
// file: every type name its tables can ask for is there, with Tarvik's text for the same id.

#include "mapengine/objects/MDB_Texts.h"
#include "mpl/MPL_LabelUtils.h"

#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MplMoravelTexts, EveryTypeNameAndPrefixHasItsText)
{
    mpl::InstallEngineTextServices(mpl::TypeNameTables_t::kMoravel);
    const MDB_text_services_type& services = MDB_text_services();
    // Every key of every kind: a missing string would throw win::Error_t.
    for (unsigned type = 0; type <= 0x1FF; ++type) {
        for (unsigned subtype = 0; subtype <= 0xFF; ++subtype) {
            const auto t = static_cast<std::uint16_t>(type);
            const auto s = static_cast<std::uint8_t>(subtype);
            const char* prefix = nullptr;
            ASSERT_NO_THROW(services.area_type_name(t, s)) << std::hex << type << "/" << subtype;
            ASSERT_NO_THROW(services.line_type_name(t, s)) << std::hex << type << "/" << subtype;
            ASSERT_NO_THROW(services.point_type_name(t, s, &prefix)) << std::hex << type << "/" << subtype;
        }
    }
    for (int code : {1, 2, 3, 4, 5, 6, 32}) ASSERT_NO_THROW(services.label_prefix_text(code, false)) << code;

    // Moravel's tables, not Tarvik's: the newer line types take the generic name and every
    // subtype of point type 0x66 has one name.
    const struct {
        char kind;
        std::uint16_t type;
        std::uint8_t subtype;
        const char* text;
    } kCases[] = {
        {'a', 0x04, 0, "Military Base"}, {'a', 0x04, 77, "Military Base"},
        {'l', 0x41, 5, "Contour line"},  {'l', 0x43, 0, "Depth contour"},
        {'p', 0x66, 3, "Spring"},        {'x', 32, 0, "Exit "},
        {'x', 1, 0, "I-"},
    };
    for (const auto& c : kCases) {
        const char* prefix = nullptr;
        const std::string text = c.kind == 'a'   ? services.area_type_name(c.type, c.subtype)
                                 : c.kind == 'l' ? services.line_type_name(c.type, c.subtype)
                                 : c.kind == 'p' ? services.point_type_name(c.type, c.subtype, &prefix)
                                                 : services.label_prefix_text(c.type, false);
        EXPECT_EQ(text, c.text) << c.kind << std::hex << c.type << "/" << int(c.subtype);
    }
    EXPECT_EQ(std::string(services.line_type_name(0x20, 0)), services.line_type_name(0x100, 0))
        << "line type 0x20 takes the generic name in Moravel's tables";

    // The same ids as Tarvik's, with the same texts.
    const std::string folder = pal::FolderOf(win::GetModuleFileName(win::GetModuleHandle()));
    const pal::ResourceFile_t moravel = pal::ResourceFile_t::Load(folder + "Moravel_LANG.res");
    const pal::ResourceFile_t tarvik = pal::ResourceFile_t::Load(folder + "Tarvik_LANG.res");
    unsigned shared = 0;
    for (std::uint32_t id = 6300; id <= 6799; ++id) {
        const auto text = moravel.FindString(id);
        if (!text) continue;
        ++shared;
        const auto theirs = tarvik.FindString(id);
        ASSERT_TRUE(theirs.has_value()) << id;
        EXPECT_EQ(*text, *theirs) << id;
    }
    EXPECT_GT(shared, 0u);
}

} // namespace
