#ifndef PAL_PRIVATEFOLDER_H
#define PAL_PRIVATEFOLDER_H
// PAL_PrivateFolder.h - folders only their owner can enter (mode 0700), for files the program
// trusts later: error reports, downloaded updates.

#include <string>

namespace pal {

// Makes base/relative and every missing folder between (mode 0700), and checks each step below
// base: a real folder (no symbolic link), owned by this user; the last one's mode becomes 0700.
// Returns the full path. SystemError_t naming the path that failed.
std::string EnsurePrivateFolder(const std::string& base, const std::string& relative);

} // namespace pal

#endif
