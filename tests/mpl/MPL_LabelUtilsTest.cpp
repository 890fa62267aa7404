// Label prefixes without a resource file, the label language table and the display form.

#include "mpl/MPL_LabelUtils.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "mapengine/reading/MDB_Map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MplLabelUtils, PrefixesThatNeedNoResource)
{
    // The code is signed: -128 and 127 are the ends of a signed byte, and both must give an empty
    // string, not a null pointer.
    for (int code : {0, 7, 31, 33, -1, -128, 127}) EXPECT_STREQ("", mpl::LabelPrefixText(code, false)) << code;
    for (int code : {4, 5, 6}) EXPECT_STREQ(" ", mpl::LabelPrefixText(code, true)) << code;
}

TEST(MplLabelUtils, LanguageCodes)
{
    // The whole identifier is matched, not just its primary language: 1033 and 2057 are both
    // English, yet 2057 gives 0.
    const std::pair<std::uint32_t, int> table[] = {
        {1033, 4}, {1031, 2}, {1036, 1}, {1043, 3}, {1040, 5}, {1035, 6}, {1053, 7}, {1034, 8},
        {1030, 14}, {1044, 15}, {2070, 16}, {1028, 0}, {1041, 0}, {1042, 0}, {2052, 0},
        // Outside the table: no preference, as for the languages maps do not mark.
        {2057, 0}, {1049, 0}, {0, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& entry : table) EXPECT_EQ(entry.second, mpl::MapLanguageCodeOf(entry.first)) << entry.first;
}

TEST(MplLabelUtils, DisplayFormOnlyWhenBothCodePagesAre1252)
{
    MDB_map_type map;
    MDB_init_map_rec(&map);
    // The runtime code page outlives this test, so it is put back after the loop; the checks in
    // between are EXPECTs, which do not return early.
    const std::uint32_t saved = glo::GetRuntimeCodePage();
    struct Case_t {
        std::uint16_t mapCodePage;
        std::uint32_t runtime;
        const char* in;
        const char* out;
    };
    // Map code page 0 converts like 1252. A letter after a space or hyphen stays a capital, one
    // after an apostrophe does not.
    const Case_t cases[] = {
        {1252, 1252, "MAIN STREET", "Main Street"},
        {0, 1252, "O'NEIL-PARK A1 \xC9TANG", "O'neil-Park A1 \xC9tang"},
        {1252, 65001, "MAIN STREET", "MAIN STREET"},
        {1250, 1252, "MAIN STREET", "MAIN STREET"},
        {1252, 1252, "", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.in);
        map.lbl.code_page = c.mapCodePage;
        glo::SetRuntimeCodePage(c.runtime);
        std::string text = c.in;
        // The text is changed in place, so its length must not change.
        mpl::LabelToUiText(&map, &text[0]);
        EXPECT_EQ(std::string(c.out), text);
        EXPECT_EQ(std::strlen(c.in), std::strlen(text.c_str()));
    }
    glo::SetRuntimeCodePage(saved);
    char text[] = "X";
    EXPECT_THROW(mpl::LabelToUiText(nullptr, text), glo::Assert_t);
}

} // namespace
