// Settings store files (the user and machine hives) as a damaged disk, another program or a hand
// leaves them: opening, checking and reading one never crashes, hangs or allocates without
// bound. A file the store refuses is moved aside unchanged (the user hive) and the store then
// starts empty and takes writes; one it opens reads as a tree it can walk.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "pal/PAL_Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Remove(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::Scratch_t::Write("user-registry.db", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pal::Registry_t::TakeSetAsideFiles();
    {
        pal::Registry_t store(path);
        store.SetAsideWhenDamaged(true);
        bool usable = true;
        try {
            store.Verify();
        } catch (const pal::RegistryError_t&) {
            usable = false;  // a file that could not be moved aside: said, left alone
        }
        const std::vector<pal::RegSetAside_t> moved = pal::Registry_t::TakeSetAsideFiles();
        for (const pal::RegSetAside_t& m : moved) {
            std::FILE* f = std::fopen(m.movedTo.c_str(), "rb");
            fuzzsupport::Require(f != nullptr, "a file moved aside is kept");
            std::string kept;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) kept.append(buffer, n);
            std::fclose(f);
            fuzzsupport::Require(kept == bytes, "a file moved aside keeps its bytes");
            Remove(m.movedTo);
        }
        if (usable) {
            try {
                const pal::RegTree_t tree = store.ReadTree(pal::kRootKey);
                fuzzsupport::Require(!tree.keys.empty(), "a tree has its root");
                for (const pal::RegTreeKey_t& key : tree.keys)
                    for (const std::size_t sub : key.subKeys) fuzzsupport::Require(sub < tree.keys.size(), "sub-keys are in the tree");
                for (std::uint32_t i = 0; i < 8; ++i) (void)store.EnumKey(pal::kRootKey, i);
            } catch (const pal::RegistryError_t&) {
                // Damage that the check of the pages does not see (a record's values): an error.
            }
            if (!moved.empty()) {
                // Moved aside: the store starts afresh and keeps a value.
                const pal::RegKeyId_t key = store.CreateKey(pal::kRootKey, "Fuzz");
                store.SetValue(key, "v", pal::kRegBinary, "1", 1);
                fuzzsupport::Require(store.QueryValue(key, "v")->bytes == "1", "a fresh store keeps what it is given");
            }
        }
    }
    Remove(path);
    return 0;
}
