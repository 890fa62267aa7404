#ifndef DSK_PARTITION_H
#define DSK_PARTITION_H
// DSK_Partition.h - one partition of a map image as its users see it: formatting, the root
// directory, free and used space, the description.

#include <cstdint>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;

// Partitions are owned and destroyed by their disk only.
class Partition_t {
public:
    // A root directory just large enough for files of these sizes.
    virtual void FormatForFiles(const std::vector<std::uint32_t>& fileSizes) = 0;
    // An empty file system whose root directory has this many blocks.
    virtual void Format(std::uint16_t rootBlocks) = 0;
    virtual void FormatDefault() = 0;
    // Asserts that the partition has a root directory (it was opened, or formatted).
    virtual Directory_t& GetRootDirectory() = 0;
    virtual std::uint32_t GetFreeBytes() const = 0;
    virtual std::uint32_t GetUsedBytes() const = 0;
    // The 50 characters of the boot record, blanks included.
    virtual std::string GetDescription() const = 0;

protected:
    ~Partition_t() = default;
};

} // namespace dsk

#endif
