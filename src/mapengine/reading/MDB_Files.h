#ifndef MDB_FILES_H
#define MDB_FILES_H
// MDB_Files.h - the file services every byte of a map reaches the engine through: a map image
// holds named files, a file handle is a counted reference to one open file with its own position
// and block buffer. The map product library implements the image and file sources.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The bytes of one file of a map image. Shared by every handle opened on that file, so reads
// are positional and must be safe to call from several threads at once. A source may throw
// (a removable medium that went away); the engine lets such exceptions pass unchanged.
class MDB_file_source {
public:
    virtual ~MDB_file_source() = default;
    virtual std::uint32_t Size() const = 0;
    // Reads exactly n bytes at pos into dst; false when that many bytes are not there.
    virtual bool ReadAt(std::uint32_t pos, void* dst, std::uint32_t n) const = 0;
    // The block size of the peek operation (MDB_file_peek_at); at least 1.
    virtual std::uint32_t BlockSize() const = 0;
    // Whether a file object may keep larger blocks of this file for its small reads
    // (MDB_file_obj): for a source whose bytes stay as they are while it is open and whose
    // reads cost more than a copy. Without, every read of the engine reaches the source.
    virtual bool KeepsReadBlocks() const { return false; }
};

// The files of one map image, found by name.
class MDB_map_image {
public:
    virtual ~MDB_map_image() = default;
    // The named file, or none when the image has no file of that name.
    virtual std::shared_ptr<const MDB_file_source> OpenFile(const std::string& name) const = 0;
    virtual bool HasFile(const std::string& name) const { return OpenFile(name) != nullptr; }
};

// Where a map image lives. The engine copies it and hands it on; it never looks inside.
struct MDB_map_location {
    std::shared_ptr<const MDB_map_image> image;
    std::uint16_t number = 0;
};

// One block of a file held in memory.
struct MDB_file_block {
    std::uint32_t start = 0;
    std::uint32_t length = 0;  // 0: holds no block
    std::uint64_t used = 0;    // when it was last peeked at (the file's clock)
    std::vector<std::uint8_t> bytes;
};

// One open file: a shared source with this object's own position and a few block buffers, so
// that readers taking turns over two or three parts of a file (a link list and the nodes it
// names) do not read each block again at every turn. Handles copied inside one record share
// the object (a reader positions the record's file); a record copied for another thread gets
// objects of its own (MDB_copy_map_rec).
//
// Over a source that allows it (KeepsReadBlocks), reads of a few bytes (a record header, a
// node, a run of a line's points) and the loads of peek blocks are served from larger read
// blocks of their own, apart from the peek blocks: a read never moves a block a peek's pointer
// points into. Readers step through a file in small reads close to each other, and each read of
// the source passes through the medium's locks and caches.
//
// The read blocks form sets of kReadWays, the block used longest ago in a set making room: one
// set by default; a file read all over, such as a routing graph's nodes during a route search,
// gets more (MDB_file_read_sets), a block's number in the file choosing its set.
struct MDB_file_obj {
    static constexpr std::size_t kBlocks = 4;
    static constexpr std::size_t kReadWays = 8;
    static constexpr std::size_t kMaxReadSets = 16;
    static constexpr std::uint32_t kReadBlockSize = 4096;
    std::shared_ptr<const MDB_file_source> source;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    std::uint64_t clock = 0;
    std::size_t last = 0;  // the block peeked at last, looked at first
    MDB_file_block blocks[kBlocks];
    bool keep_reads = false;    // the source allows read blocks
    std::uint8_t read_sets = 1; // sets of kReadWays read blocks
    std::size_t last_read = 0;  // the read block used last, looked at first
    // The read blocks, made at the first read of a source that allows them.
    std::unique_ptr<MDB_file_block[]> reads;
    // Bytes [held_begin, held_begin + held_length) of the file that the handle's owner holds in
    // memory (at held) for as long as it reads through the handle: reads inside them are copied
    // from there, never through the read blocks. None by default; a copy of the handle has none.
    const std::uint8_t* held = nullptr;
    std::uint32_t held_begin = 0;
    std::uint32_t held_length = 0;
};

using MDB_file_ptr = std::shared_ptr<MDB_file_obj>;

inline bool MDB_file_is_open(const MDB_file_ptr& file)
{
    return file && file->source;
}

// True when the image named by the location holds a file of that name (a VMP container of
// the map, when the engine asks for "<map>.VMP").
bool MDB_file_exists(const std::string& name, const MDB_map_location& location);

// Opens the named file of the image into *file: 0, or 1 when file is null, already holds a
// file, or the image has no such file.
int MDB_file_open(const MDB_map_location& location, MDB_file_ptr* file, const std::string& name);

// Reads exactly count bytes at position, which becomes the handle's position first. 0, or 1
// when the handle is empty or the file does not hold that many bytes there. Bytes inside one
// read block come from the object's read blocks (loaded on first use) where the source allows.
int MDB_file_read_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count);

// Gives the object sets of read blocks (1 to kMaxReadSets; 1 is the default), for a file that
// is read all over: blocks kept so far go.
void MDB_file_read_sets(const MDB_file_ptr& file, std::size_t sets);

// Peek: positions the file, loads the block that holds the position into the file object's
// buffer, stores the address of the byte at the position in *data and, when given, the number
// of bytes from the block's start up to and including it in *before. Result: the bytes from
// that byte to the block's (or file's) end; 0 with nothing stored for a position at or past the
// end of the file or an empty handle. The pointer stays valid until the object loads another
// block.
std::uint32_t MDB_file_peek_at(const MDB_file_ptr& file, std::uint64_t position, const std::uint8_t** data,
                               std::uint32_t* before);

// Drops the handle's reference and empties it: 0, or 1 when file is null or already empty.
int MDB_file_release(MDB_file_ptr* file);

// A new file object over the same source at the same position, with an empty block buffer:
// what a handle becomes in a record copied for another thread. Empty for an empty handle.
MDB_file_ptr MDB_file_private_copy(const MDB_file_ptr& file);

#endif
