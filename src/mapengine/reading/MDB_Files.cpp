/*
 * Opens files of a map image behind counted handles and answers exact reads and block peeks
 * through them. A read is served from the owner's held bytes, from a read block or from the
 * source, in that order; a peek hands out a pointer into one of a few separate peek blocks, which
 * can themselves be filled from a read block. Both kinds of block are stamped from the handle's
 * one clock, and the lowest stamp is replaced first. No lock guards this state, so two threads
 * need objects of their own, as the private copy makes.
 */
#include "mapengine/reading/MDB_Files.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes [at, at + count) from a read block of the object, loading the block that holds them
// when none does; null when they do not lie inside one block or the block cannot be read (the
// caller then reads them from the source itself). at + count lies within the file.
const std::uint8_t* fileReadBlock(MDB_file_obj& f, std::uint32_t at, std::uint32_t count)
{
    constexpr std::uint32_t kSize = MDB_file_obj::kReadBlockSize;
    constexpr std::size_t kWays = MDB_file_obj::kReadWays;
    if (!f.keep_reads) return nullptr;
    if (!f.reads) f.reads = std::make_unique<MDB_file_block[]>(f.read_sets * kWays);
    const std::uint32_t start = at - at % kSize;
    // Added in 64 bits, so a huge count cannot wrap and seem to fit. At 4090 a count of 6 ends
    // exactly on 4096 and passes; a count of 7 does not.
    if (at - start + std::uint64_t{count} > kSize) return nullptr;
    // With 8 sets, offset 40960 is block 10, and 10 % 8 = 2 gives slots 16 to 23.
    const std::size_t first = f.read_sets > 1 ? start / kSize % f.read_sets * kWays : 0, end = first + kWays;
    std::size_t k = f.last_read;
    if (k < first || k >= end || f.reads[k].length == 0 || f.reads[k].start != start) {
        k = first;
        while (k < end && (f.reads[k].length == 0 || f.reads[k].start != start)) ++k;
    }
    if (k == end) {
        k = first;
        // A slot never used has stamp 0 and goes before used ones, whose stamps start at 1.
        for (std::size_t i = first + 1; i < end; ++i)
            if (f.reads[i].used < f.reads[k].used) k = i;
        MDB_file_block& b = f.reads[k];
        const std::uint32_t length = std::min(kSize, f.size - start);
        if (b.bytes.size() < kSize) b.bytes.resize(kSize);
        // Marked empty before the bytes are overwritten: a read that fails or throws must not
        // leave the old start over new bytes.
        b.length = 0;
        if (!f.source->ReadAt(start, b.bytes.data(), length)) return nullptr;
        b.start = start;
        b.length = length;
    }
    MDB_file_block& b = f.reads[k];
    if (at - b.start + std::uint64_t{count} > b.length) return nullptr;
    b.used = ++f.clock;
    f.last_read = k;
    return b.bytes.data() + (at - b.start);
}

} // namespace

bool MDB_file_exists(const std::string& name, const MDB_map_location& location)
{
    return location.image && location.image->HasFile(name);
}

int MDB_file_open(const MDB_map_location& location, MDB_file_ptr* file, const std::string& name)
{
    if (!file || *file || !location.image) return 1;
    std::shared_ptr<const MDB_file_source> source = location.image->OpenFile(name);
    if (!source) return 1;
    auto obj = std::make_shared<MDB_file_obj>();
    obj->size = source->Size();
    obj->keep_reads = source->KeepsReadBlocks();
    obj->source = std::move(source);
    *file = std::move(obj);
    return 0;
}

int MDB_file_read_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count)
{
    if (!MDB_file_is_open(file)) return 1;
    // Past the end a read of no bytes succeeds and leaves the handle's position as it was.
    if (position > file->size) return count == 0 ? 0 : 1;
    MDB_file_obj& f = *file;
    f.position = static_cast<std::uint32_t>(position);
    if (count == 0) return 0;
    if (count > f.size - f.position) return 1;
    // Unsigned: a position before held_begin wraps to a huge number and fails the length test, so
    // one comparison checks both ends.
    const std::uint32_t inHeld = f.position - f.held_begin;
    if (inHeld < f.held_length && count <= f.held_length - inHeld) {
        std::memcpy(dst, f.held + inHeld, count);
    } else if (const std::uint8_t* kept = f.keep_reads ? fileReadBlock(f, f.position, count) : nullptr) {
        std::memcpy(dst, kept, count);
    } else if (!f.source->ReadAt(f.position, dst, count)) {
        return 1;
    }
    f.position += count;
    return 0;
}

void MDB_file_read_sets(const MDB_file_ptr& file, std::size_t sets)
{
    if (!file) return;
    file->read_sets = static_cast<std::uint8_t>(std::clamp<std::size_t>(sets, 1, MDB_file_obj::kMaxReadSets));
    // A block's slot depends on the number of sets, so the old array cannot be kept; the next read
    // makes one of the new size.
    file->reads.reset();
    file->last_read = 0;
}

std::uint32_t MDB_file_peek_at(const MDB_file_ptr& file, std::uint64_t position, const std::uint8_t** data,
                               std::uint32_t* before)
{
    if (!MDB_file_is_open(file) || position >= file->size) return 0;
    MDB_file_obj& f = *file;
    f.position = static_cast<std::uint32_t>(position);
    const auto holds = [&f](const MDB_file_block& b) {
        return b.length > 0 && f.position >= b.start && f.position - b.start < b.length;
    };
    std::size_t k = f.last;
    if (!holds(f.blocks[k])) {
        k = 0;
        while (k < MDB_file_obj::kBlocks && !holds(f.blocks[k])) ++k;
    }
    if (k == MDB_file_obj::kBlocks) {
        // The block used longest ago makes room.
        k = 0;
        for (std::size_t i = 1; i < MDB_file_obj::kBlocks; ++i)
            if (f.blocks[i].used < f.blocks[k].used) k = i;
        MDB_file_block& b = f.blocks[k];
        const std::uint32_t blockSize = std::max<std::uint32_t>(1, f.source->BlockSize());
        const std::uint32_t start = f.position - f.position % blockSize;
        const std::uint32_t length = std::min(blockSize, f.size - start);
        if (b.bytes.size() < length) b.bytes.resize(length);
        b.length = 0;
        if (const std::uint8_t* kept = fileReadBlock(f, start, length)) {
            std::memcpy(b.bytes.data(), kept, length);
        } else if (!f.source->ReadAt(start, b.bytes.data(), length)) {
            return 0;
        }
        b.start = start;
        b.length = length;
    }
    MDB_file_block& b = f.blocks[k];
    b.used = ++f.clock;
    f.last = k;
    // With 512-byte blocks, position 1030 lies in the block at 1024: at is 6, *before becomes 7
    // and a full block returns 506.
    const std::uint32_t at = f.position - b.start;
    if (data) *data = b.bytes.data() + at;
    if (before) *before = at + 1;
    return b.length - at;
}

int MDB_file_release(MDB_file_ptr* file)
{
    if (!file || !*file) return 1;
    file->reset();
    return 0;
}

MDB_file_ptr MDB_file_private_copy(const MDB_file_ptr& file)
{
    if (!file) return nullptr;
    auto obj = std::make_shared<MDB_file_obj>();
    obj->source = file->source;
    obj->size = file->size;
    obj->keep_reads = file->keep_reads;
    obj->read_sets = file->read_sets;
    obj->position = file->position;
    return obj;
}
