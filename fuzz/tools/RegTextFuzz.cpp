// The registry text form of velmor-reg. Every text parses into operations or line errors; a text
// without errors is imported into a throw-away store in the scratch folder, inside a batch that is
// never committed, and the hive exported again must parse cleanly and import to the same export.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "RegText.h"
#include "pal/PAL_Registry.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fuzzsupport::Require;

// Imports touch the database once per operation; past this many the input is parsed only.
constexpr std::size_t kMaxImportOps = 200;

pal::Registry_t& Store()
{
    static pal::Registry_t* store = new pal::Registry_t(fuzzsupport::Scratch_t::Path() + "/registry.db", false);
    return *store;
}

std::vector<regtool::Op_t> ParseClean(const std::string& text, const char* property)
{
    std::vector<regtool::ParseError_t> errors;
    std::vector<regtool::Op_t> ops = regtool::Parse(text, errors);
    Require(errors.empty(), property);
    return ops;
}

// Everything below the root goes, inside the caller's batch.
void Empty(pal::Registry_t& store)
{
    for (std::uint32_t n = store.QueryInfo(pal::kRootKey).subKeys; n-- > 0;)
        store.DeleteTree(pal::kRootKey, store.EnumKey(pal::kRootKey, n));
    for (std::uint32_t n = store.QueryInfo(pal::kRootKey).values; n-- > 0;)
        store.DeleteValue(pal::kRootKey, store.EnumValue(pal::kRootKey, n));
}

void Import(const std::vector<regtool::Op_t>& ops)
{
    pal::Registry_t& store = Store();
    // Apply's batch joins this one, which is never committed: the store is empty for every input.
    pal::Registry_t::Batch_t scratch(store);
    std::string exported;
    try {
        regtool::Apply(store, ops);
        exported = regtool::Export(store, {}, "");
    } catch (const std::runtime_error&) {
        return;  // a write the store refused, or a key name with a control character
    }
    const std::vector<regtool::Op_t> again = ParseClean(exported, "an export parses without errors");
    Empty(store);
    Require(store.QueryInfo(pal::kRootKey).subKeys == 0, "the scratch hive empties");
    regtool::Apply(store, again);
    Require(regtool::Export(store, {}, "") == exported, "importing an export recreates the hive");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<regtool::ParseError_t> errors;
    const std::vector<regtool::Op_t> ops = regtool::Parse(text, errors);
    for (const regtool::ParseError_t& e : errors) Require(e.line >= 1, "errors carry their line");
    if (errors.empty() && ops.size() <= kMaxImportOps) Import(ops);
    return 0;
}
