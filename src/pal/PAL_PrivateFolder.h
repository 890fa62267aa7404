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

// One folder (its parent must exist): made with mode 0700 when missing, then opened without
// following a link and checked on what was opened, so that nothing can be swapped in between:
// a folder, owned by this user (the effective id), its mode made 0700. SystemError_t naming the
// path otherwise. Every private folder of the programs is made by this or EnsurePrivateFolder.
void EnsurePrivateDirectory(const std::string& path);

} // namespace pal

#endif
