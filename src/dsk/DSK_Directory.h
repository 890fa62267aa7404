#ifndef DSK_DIRECTORY_H
#define DSK_DIRECTORY_H
// DSK_Directory.h - a directory of a partition: its entries by 8.3 name, read from and written
// back to its 512-byte directory records.

#include "glo/GLO_NonCopyable.h"

#include <map>
#include <memory>
#include <string>

namespace dsk {

class DirectoryImpl_t;
class File_t;
class FileBuffer_t;

class Directory_t : private glo::NonCopyable_t {
public:
    class Iterator_t;

    // Reads the directory's records from its file (from sector H on for the root directory).
    // dsk::BadStream_t for records that do not make sense; dsk::BadFile_t for a file that is
    // not a directory.
    explicit Directory_t(FileBuffer_t& file, unsigned depth = 0);
    // A root directory just formatted, whose file holds its own records and unused ones: nothing
    // is read back.
    struct Formatted_t {};
    Directory_t(FileBuffer_t& root, Formatted_t);
    ~Directory_t();

    // Every name goes through NormalizeFileName first.
    FileBuffer_t* Find(const std::string& name);
    // An entry of that name that is not a directory.
    bool Exists(const std::string& name);
    // A new empty entry, written to the image at once; an existing entry of the name is
    // returned as it is. dsk::BadFile_t in a read-only directory other than the root.
    FileBuffer_t& Create(const std::string& name, bool isDirectory);
    FileBuffer_t& CreateFile(const std::string& name, bool isDirectory) { return Create(name, isDirectory); }
    // The directory of a sub-directory entry, or null.
    Directory_t* GetSubDirectory(const std::string& name);
    // Writes every entry's records back.
    void Flush();
    // Writes back this directory and its sub-directories where a file changed that is still open.
    void FlushChanged();

    FileBuffer_t& GetFile() const;

    Iterator_t Begin();
    Iterator_t End();

private:
    std::unique_ptr<DirectoryImpl_t> impl_;
};

// Entries in name order (the root's own entry, the empty name, first). Dereferencing gives a
// file handle that refers to the entry without being open: its name and size can be read.
class Directory_t::Iterator_t {
public:
    using Map_t = std::map<std::string, FileBuffer_t*>;

    Iterator_t(Map_t::const_iterator at);
    Iterator_t(const Iterator_t& other);
    Iterator_t& operator=(const Iterator_t& other);
    ~Iterator_t();

    File_t& operator*() const;
    File_t* operator->() const { return &**this; }
    Iterator_t& operator++();
    bool operator==(const Iterator_t& other) const { return at_ == other.at_; }
    bool operator!=(const Iterator_t& other) const { return at_ != other.at_; }
    FileBuffer_t& GetBuffer() const { return *at_->second; }
    const std::string& GetKey() const { return at_->first; }

private:
    Map_t::const_iterator at_;
    mutable std::unique_ptr<File_t> file_;
};

} // namespace dsk

#endif
