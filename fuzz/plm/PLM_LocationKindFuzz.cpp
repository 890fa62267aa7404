// Fuzz target: an install location's .kind file in the Palm folder (four letters naming the kind
// of a card in the handheld), read through the handheld library as the Palm target lists the
// locations it offers: any bytes give a kind, or a clean error.
#include "PLM_PalmFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzplm::PalmFolder();
    fuzzplm::WriteInput("Users/Alice/Locations/Card/.kind", data, size);
    fuzzplm::ReadAsTheTarget();
    return 0;
}
