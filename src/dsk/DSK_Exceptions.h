#ifndef DSK_EXCEPTIONS_H
#define DSK_EXCEPTIONS_H
// DSK_Exceptions.h - the failures of the map image file system: damaged images, full disks,
// missing media and the file errors of the file layer.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>
#include <utility>

namespace dsk {

// An image whose bytes break the format: a bad first sector, boot record, partition table or
// directory. GetCheck names the check that failed ("boot record: maker name"); GetOffset is
// the byte offset of the field it looked at, within the first sector, the partition, or the
// directory's file (0 where the check is on a whole structure), or the block number of a
// block taken twice.
class BadStream_t : public glo::Exception_t {
public:
    // check must outlive the exception (a literal).
    BadStream_t(const char* sourceFile, unsigned line, const char* check, std::uint64_t offset);
    const char* GetCheck() const noexcept { return check_; }
    std::uint64_t GetOffset() const noexcept { return offset_; }

private:
    const char* check_;
    std::uint64_t offset_;
};

// No free block is left, or a block count does not fit 16 bits.
class DiskFull_t : public glo::Exception_t {
public:
    DiskFull_t(const char* sourceFile, unsigned line);
};

// The user declined to supply the removable medium that holds an image.
class MediaUnavailable_t : public glo::Exception_t {
public:
    MediaUnavailable_t(const char* sourceFile, unsigned line, std::string rootPath);
    const std::string& GetRootPath() const noexcept { return rootPath_; }

private:
    std::string rootPath_;
};

// Base of the file failures; the message is the name (of the file, or a host path) and, for the
// kinds below, what went wrong with it ("<name>: not found or unreadable").
class FileError_t : public glo::Exception_t {
public:
    FileError_t(const char* sourceFile, unsigned line, std::string name);
    const std::string& GetName() const noexcept { return name_; }

protected:
    FileError_t(const char* sourceFile, unsigned line, std::string name, const char* reason);

private:
    std::string name_;
};

class FileNotFound_t : public FileError_t {
public:
    FileNotFound_t(const char* sourceFile, unsigned line, std::string name)
        : FileError_t(sourceFile, line, std::move(name), "not found or unreadable") {}
};

class FileNotOpen_t : public FileError_t {
public:
    FileNotOpen_t(const char* sourceFile, unsigned line, std::string name)
        : FileError_t(sourceFile, line, std::move(name), "not open") {}
};

class FileIsOpen_t : public FileError_t {
public:
    FileIsOpen_t(const char* sourceFile, unsigned line, std::string name)
        : FileError_t(sourceFile, line, std::move(name), "open already") {}
};

// The operation is not allowed on this file (read-only, read mode, not a directory ...).
class BadFile_t : public FileError_t {
public:
    BadFile_t(const char* sourceFile, unsigned line, std::string name)
        : FileError_t(sourceFile, line, std::move(name), "the operation is not allowed on this file") {}
};

// A position beyond the end of the file.
class BadFilePosition_t : public FileError_t {
public:
    BadFilePosition_t(const char* sourceFile, unsigned line, std::string name, std::uint32_t position);
    std::uint32_t GetPosition() const noexcept { return position_; }

private:
    std::uint32_t position_;
};

// The name does not fit a directory record (8.3, no drive or folder).
class BadFileName_t : public FileError_t {
public:
    BadFileName_t(const char* sourceFile, unsigned line, std::string name)
        : FileError_t(sourceFile, line, std::move(name), "not a name a map image can hold") {}
};

// The root directory cannot grow: its next block would not follow its last one.
class RootDirFull_t : public glo::Exception_t {
public:
    RootDirFull_t(const char* sourceFile, unsigned line);
};

} // namespace dsk

#endif
