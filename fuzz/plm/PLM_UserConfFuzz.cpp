// Fuzz target: a HotSync user's user.conf in the Palm folder (its Id line, its sections and the
// track conduit's file name), read through the handheld library as the Palm target reads it: any
// bytes give the user under some id, or a clean error.
#include "PLM_PalmFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzplm::PalmFolder();
    fuzzplm::WriteInput("Users/Alice/user.conf", data, size);
    fuzzplm::ReadAsTheTarget();
    return 0;
}
