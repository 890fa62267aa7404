#ifndef DSK_DIRECTORYIMPL_H
#define DSK_DIRECTORYIMPL_H
// DSK_DirectoryImpl.h - the entries of a directory with the file states it owns, and the reading
// and writing of its records.

#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;
class FileBuffer_t;

// Sub-directories deeper than this make an image unreadable.
constexpr unsigned kMaxDirectoryDepth = 16;

class DirectoryImpl_t : private glo::NonCopyable_t {
public:
    DirectoryImpl_t(Directory_t& owner, FileBuffer_t& file, unsigned depth);
    // A root directory just formatted (Directory_t::Formatted_t).
    DirectoryImpl_t(Directory_t& owner, FileBuffer_t& root);

    FileBuffer_t* Find(const std::string& key) const;
    FileBuffer_t& Create(const std::string& name, bool isDirectory);
    Directory_t* GetSubDirectory(const std::string& key) const;
    void Flush();
    void FlushChanged();

    FileBuffer_t& GetFile() const { return file_; }
    const std::map<std::string, FileBuffer_t*>& Entries() const { return entries_; }

private:
    void Read();
    void AddEntry(std::unique_ptr<FileBuffer_t> file);
    std::size_t CountRecords() const;
    // The records of every entry in key order.
    std::vector<std::uint8_t> BuildRecords(std::size_t slots) const;
    // Writes the records (from byte start of the directory's file) that differ from the stored
    // ones; they are the stored ones afterwards.
    void WriteChangedRecords(std::vector<std::uint8_t> records, std::uint32_t start);

    // Ordered by byte value; the root directory lists itself under the empty name.
    std::map<std::string, FileBuffer_t*> entries_;
    std::vector<std::unique_ptr<FileBuffer_t>> owned_;
    // Declared after the states they read, so that they go first.
    std::map<std::string, std::unique_ptr<Directory_t>> subDirectories_;
    FileBuffer_t& file_;
    Directory_t& owner_;
    unsigned depth_;
    // Record slots from the first one that may hold a record in use; the root directory's slots
    // beyond it hold unused records already and are not written again.
    std::size_t usedSlots_ = 0;
    // The bytes of those slots as the file holds them, read or last written: a write-back
    // writes only the records that differ, without reading the directory back. Empty on a
    // medium that cannot be written (every record then counts as changed).
    std::vector<std::uint8_t> stored_;
};

} // namespace dsk

#endif
