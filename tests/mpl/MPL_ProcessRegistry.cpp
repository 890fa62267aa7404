// MPL_ProcessRegistry.cpp - the registry of the mpl_tests process, set up before the first test.
#include "MPL_ProcessRegistry.h"

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kMakerKey = "Software\\Velmor";

void CopyKeyTree(const win::RegKey_t& from, const win::RegKey_t& to)
{
    for (std::uint32_t v = 0; v < from.GetValueCount(); ++v) {
        const std::string name = from.GetValueName(v);
        if (const std::optional<pal::RegData_t> data = from.TryQueryValue(name))
            to.SetValue(name, data->type, data->bytes.data(), static_cast<std::uint32_t>(data->bytes.size()));
    }
    for (std::uint32_t k = 0; k < from.CountSubKeys(); ++k) {
        const std::string name = from.GetSubKeyName(k);
        CopyKeyTree(win::RegKey_t(from, name, win::RegKey_t::KeyReader_t()), win::RegKey_t(to, name, win::RegKey_t::KeyCreator_t()));
    }
}

class ProcessRegistry_t : public testing::Environment {
public:
    void SetUp() override
    {
        static support::TempDir_t folder;
        // A folder given from outside stays the process's.
        ::setenv("VELMOR_REGISTRY_DIR", folder.Path().c_str(), 0);
        const win::RegKey_t machine(pal::Registry_t::ForHive(pal::Hive_t::Machine), "HKEY_LOCAL_MACHINE");
        for (const char* key : {"\\Dovenhall\\Products", "\\Dovenhall\\Families"})
            win::RegKey_t(machine, std::string(kMakerKey) + key, win::RegKey_t::KeyCreator_t());
    }
};

[[maybe_unused]] testing::Environment* const registry = testing::AddGlobalTestEnvironment(new ProcessRegistry_t);

} // namespace

namespace mpltest {

void InstallIntoProcessRegistry(const std::string& registryFolder)
{
    const struct {
        pal::Hive_t hive;
        const char* file;
        const char* root;
        bool wal;
    } hives[] = {{pal::Hive_t::Machine, "/machine-registry.db", "HKEY_LOCAL_MACHINE", false},
                 {pal::Hive_t::User, "/user-registry.db", "HKEY_CURRENT_USER", true}};
    for (const auto& h : hives) {
        const win::RegKey_t from(std::make_shared<pal::Registry_t>(registryFolder + h.file, h.wal), h.root);
        if (!from.HasSubKey(kMakerKey)) continue;
        const win::RegKey_t to(pal::Registry_t::ForHive(h.hive), h.root);
        CopyKeyTree(win::RegKey_t(from, kMakerKey, win::RegKey_t::KeyReader_t()), win::RegKey_t(to, kMakerKey, win::RegKey_t::KeyCreator_t()));
    }
}

} // namespace mpltest
