#ifndef DSK_FILEBUFFER_H
#define DSK_FILEBUFFER_H
// DSK_FileBuffer.h - the state of one file of a partition, shared by every handle of it:
// name, flags, size, block list; many readers or one writer.

#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;
class PrivPartition_t;

class FileBuffer_t : private glo::NonCopyable_t {
public:
    // Marks every block of the list in use in the partition.
    FileBuffer_t(std::string name, Directory_t* parent, PrivPartition_t& partition, bool isDirectory,
                 std::uint32_t size, bool readOnly, std::vector<std::uint16_t> blocks);

    const std::string& GetName() const { return name_; }
    bool IsReadOnly() const { return readOnly_; }
    bool IsDirectory() const { return directory_; }
    // The root directory's own state: a directory with the empty name.
    bool IsRoot() const { return directory_ && name_.empty(); }
    std::uint32_t GetSize() const { return size_; }
    const std::vector<std::uint16_t>& GetBlocks() const { return blocks_; }
    PrivPartition_t& GetPartition() const { return partition_; }
    Directory_t* GetParent() const { return parent_; }
    bool IsOpen() const { return openCount_ > 0; }
    bool IsOpenForWriting() const { return openCount_ > 0 && writeMode_; }
    // Its directory record must be written again.
    bool IsChanged() const { return changed_; }
    void MarkWrittenBack() { changed_ = false; }

    // Any number of readers or one writer: dsk::FileIsOpen_t otherwise; a read-only file
    // opened for writing throws dsk::BadFile_t.
    void Open(bool forWriting);
    // The last close of a changed file writes its directory back (and throws what that throws).
    void Close();

    // dsk::BadFilePosition_t (with the end) when the bytes run past the size.
    void Read(std::uint8_t* bytes, std::uint32_t count, std::uint32_t position) const;
    // Grows the file as needed: dsk::DiskFull_t, dsk::RootDirFull_t. A failed write leaves the
    // size as it was and gives back the blocks it took.
    void Write(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t position);
    // Cuts the file to length (at most the size) and frees the blocks beyond it.
    void Truncate(std::uint32_t length);

    // dsk::FileIsOpen_t while open; a change writes the parent directory back.
    void SetReadOnly();
    void ClearReadOnly();
    // The flag alone, for the root directory while it writes its own records.
    void SetReadOnlyFlag(bool readOnly) { readOnly_ = readOnly; }

private:
    void ChangeReadOnly(bool readOnly);
    void RequireOpen() const;

    std::string name_;
    bool readOnly_;
    bool directory_;
    std::uint32_t size_;
    std::vector<std::uint16_t> blocks_;
    PrivPartition_t& partition_;
    Directory_t* parent_;
    bool changed_ = false;
    std::uint32_t openCount_ = 0;
    bool writeMode_ = false;
};

} // namespace dsk

#endif
