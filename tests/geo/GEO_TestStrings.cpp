#include "GEO_TestStrings.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "support/SUP_StringEnvironment.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <memory>

namespace geotest {

namespace {

const pal::ResourceFile_t& LanguageFile()
{
    static const pal::ResourceFile_t file = pal::ResourceFile_t::Load(
        pal::FolderOf(win::GetModuleFileName(win::GetModuleHandle())) + "Tarvik_LANG.res");
    return file;
}

// The name tables are built once per process on first use: the loader and the classic number
// locale must be in place before any test runs.
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new support::StringEnvironment_t(&LoadTestString));

} // namespace

std::string LoadTestString(std::uint32_t id)
{
    const auto text = LanguageFile().FindString(id);
    return text ? std::string(*text) : "?" + std::to_string(id);
}

bool HasTestString(std::uint32_t id) { return LanguageFile().FindString(id).has_value(); }

} // namespace geotest
