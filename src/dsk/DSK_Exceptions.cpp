/*
 * Builds the failures that the disk and file layers throw: each constructor hands glo::Exception_t
 * its message and keeps, where a getter needs it, the detail a handler may ask for.
 */
#include "dsk/DSK_Exceptions.h"

namespace dsk {

// A null check reads as "bad data" in the message only; GetCheck still returns null. The check
// "boot record: maker name" at offset 3 gives "the map image is damaged: boot record: maker name
// (at 3)".
BadStream_t::BadStream_t(const char* sourceFile, unsigned line, const char* check, std::uint64_t offset)
    : glo::Exception_t(sourceFile, line,
                       std::string("the map image is damaged: ") + (check ? check : "bad data") + " (at " +
                           std::to_string(offset) + ")",
                       {}),
      check_(check),
      offset_(offset) {}

DiskFull_t::DiskFull_t(const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, "the map image has no room left", {}) {}

MediaUnavailable_t::MediaUnavailable_t(const char* sourceFile, unsigned line, std::string rootPath)
    : glo::Exception_t(sourceFile, line, "the medium that holds " + rootPath + " is not available", {}),
      rootPath_(std::move(rootPath)) {}

// The base is initialised before name_, so the message takes its text before name is moved from.
FileError_t::FileError_t(const char* sourceFile, unsigned line, std::string name)
    : glo::Exception_t(sourceFile, line, name, {}), name_(std::move(name)) {}

FileError_t::FileError_t(const char* sourceFile, unsigned line, std::string name, const char* reason)
    : glo::Exception_t(sourceFile, line, name + ": " + reason, {}), name_(std::move(name)) {}

BadFilePosition_t::BadFilePosition_t(const char* sourceFile, unsigned line, std::string name,
                                     std::uint32_t position)
    : FileError_t(sourceFile, line, std::move(name), "a position beyond the end of the file"), position_(position) {}

RootDirFull_t::RootDirFull_t(const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, "the map image's root directory cannot grow", {}) {}

} // namespace dsk
