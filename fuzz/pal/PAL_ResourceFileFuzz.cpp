// The language resource file parser over memory input. A file that parses answers every lookup
// from its own bytes, its templates decode or fail with ResourceError_t, and writing its standard
// resources and version block again gives a file that parses to the same contents.

#include "FUZZ_Check.h"
#include "pal/PAL_ResourceError.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_ResourceTemplates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using fuzzsupport::Require;
using pal::ResourceKind_t;

constexpr ResourceKind_t kStandardKinds[] = {ResourceKind_t::kString, ResourceKind_t::kDialog,
                                             ResourceKind_t::kMenu, ResourceKind_t::kAccelerators,
                                             ResourceKind_t::kBitmap};

constexpr std::size_t kMaxRebuild = 1u << 20;

bool SameVersion(const pal::VersionBlock_t& a, const pal::VersionBlock_t& b)
{
    return a.version == b.version && a.translations == b.translations && a.strings == b.strings;
}

void DecodeTemplate(ResourceKind_t kind, std::string_view bytes, const std::string& name)
{
    try {
        if (kind == ResourceKind_t::kDialog) pal::DecodeDialog(bytes, name, "dialog");
        if (kind == ResourceKind_t::kMenu) pal::DecodeMenu(bytes, name, "menu");
        if (kind == ResourceKind_t::kAccelerators) pal::DecodeAccelerators(bytes, name, "accelerators");
    } catch (const pal::ResourceError_t&) {
    }
}

void Check(const pal::ResourceFile_t& file)
{
    pal::ResourceWriter_t writer;
    writer.SetVersion(file.Version());
    // Entries may share bytes, so a small input can stand for a huge file: rebuild only small ones.
    std::size_t total = 0;
    for (const ResourceKind_t kind : kStandardKinds) {
        const std::vector<std::uint32_t> ids = file.Ids(kind);
        Require(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end(),
                "ids ascend without repeats");
        for (const std::uint32_t id : ids) {
            const auto bytes = file.Find(kind, id);
            Require(bytes.has_value(), "every listed id is found");
            if (kind == ResourceKind_t::kString) {
                const auto viaTable = file.FindString(id);
                Require(viaTable.has_value() && *viaTable == *bytes, "FindString agrees with Find");
            }
            DecodeTemplate(kind, *bytes, file.Name());
            total += bytes->size();
            if (total <= kMaxRebuild) writer.Add(kind, id, std::string(*bytes));
        }
        // The direct table must answer like the search, also for the ids around the listed ones.
        if (kind == ResourceKind_t::kString)
            for (const std::uint32_t id : ids)
                for (const std::uint32_t near : {id - 1, id + 1, id ^ 0x80000000u})
                    Require(file.FindString(near) == file.Find(kind, near), "FindString agrees with Find");
    }
    if (total > kMaxRebuild) return;
    const std::string rebuilt = writer.Build();
    const pal::ResourceFile_t again = pal::ResourceFile_t::Parse(rebuilt, "rebuilt.res");
    Require(SameVersion(again.Version(), file.Version()), "the version block survives a rebuild");
    for (const ResourceKind_t kind : kStandardKinds) {
        const std::vector<std::uint32_t> ids = file.Ids(kind);
        Require(again.Ids(kind) == ids, "the ids survive a rebuild");
        for (const std::uint32_t id : ids) Require(again.Find(kind, id) == file.Find(kind, id), "the bytes survive a rebuild");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const pal::ResourceFile_t file =
            pal::ResourceFile_t::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.res");
        Check(file);
    } catch (const pal::ResourceError_t& e) {
        Require(e.Path() == "fuzz.res", "a damaged file is named in its error");
    }
    return 0;
}
