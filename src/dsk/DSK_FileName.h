#ifndef DSK_FILENAME_H
#define DSK_FILENAME_H
// DSK_FileName.h - the 8.3 rule for names of files inside an image.

#include <string>

namespace dsk {

// The name in upper case, "BASE" or "BASE.EXT"; dsk::BadFileName_t for a drive or folder part,
// more than 8 characters before the last "." or more than 3 after it. The empty name is the
// root directory.
std::string NormalizeFileName(const std::string& name);

} // namespace dsk

#endif
