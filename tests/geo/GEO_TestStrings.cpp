#include "GEO_TestStrings.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "support/TestSupport.h"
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
class Environment_t : public ::testing::Environment {
public:
    void SetUp() override
    {
        locale_ = std::make_unique<support::ScopedEnv_t>("LC_ALL", "C");
        glo::SetStringLoader(&LoadTestString);
    }
    void TearDown() override
    {
        glo::SetStringLoader(nullptr);
        locale_.reset();
    }

private:
    std::unique_ptr<support::ScopedEnv_t> locale_;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment_t);

} // namespace

std::string LoadTestString(std::uint32_t id)
{
    const auto text = LanguageFile().FindString(id);
    return text ? std::string(*text) : "?" + std::to_string(id);
}

bool HasTestString(std::uint32_t id) { return LanguageFile().FindString(id).has_value(); }

} // namespace geotest
