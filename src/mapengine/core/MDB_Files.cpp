/*
 * Gives random access to a file of an image through a shared handle that holds the source, its
 * size, a position and one cached block. After MDB_file_open, MDB_file_read_at copies bytes
 * straight from the source, while MDB_file_peek_at lends pointers into the cached block. Holders
 * of one handle share its position and block; MDB_file_private_copy gives a handle with its own.
 */
#include "mapengine/core/MDB_Files.h"

#include <algorithm>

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
    obj->source = std::move(source);
    *file = std::move(obj);
    return 0;
}

int MDB_file_read_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count)
{
    if (!MDB_file_is_open(file)) return 1;
    // Past this check position is at most size, so neither the cast nor the subtraction below can
    // wrap.
    if (position > file->size) return count == 0 ? 0 : 1;
    MDB_file_obj& f = *file;
    f.position = static_cast<std::uint32_t>(position);
    if (count == 0) return 0;
    if (count > f.size - f.position) return 1;
    if (!f.source->ReadAt(f.position, dst, count)) return 1;
    f.position += count;
    return 0;
}

// The pointer lent out holds until a peek on the same handle loads another block.
std::uint32_t MDB_file_peek_at(const MDB_file_ptr& file, std::uint64_t position, const std::uint8_t** data,
                               std::uint32_t* before)
{
    if (!MDB_file_is_open(file) || position >= file->size) return 0;
    MDB_file_obj& f = *file;
    f.position = static_cast<std::uint32_t>(position);
    const bool held = f.block_length > 0 && f.position >= f.block_start &&
                      f.position - f.block_start < f.block_length;
    if (!held) {
        const std::uint32_t blockSize = std::max<std::uint32_t>(1, f.source->BlockSize());
        // With 512-byte blocks and a size of 1400, position 1300 loads 376 bytes from 1024.
        const std::uint32_t start = f.position - f.position % blockSize;
        const std::uint32_t length = std::min(blockSize, f.size - start);
        if (f.block.size() < length) f.block.resize(length);
        // Emptied before the read, so that a failed one leaves no half-written block counted as
        // held.
        f.block_length = 0;
        if (!f.source->ReadAt(start, f.block.data(), length)) return 0;
        f.block_start = start;
        f.block_length = length;
    }
    const std::uint32_t at = f.position - f.block_start;
    if (data) *data = f.block.data() + at;
    if (before) *before = at + 1;
    return f.block_length - at;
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
    obj->position = file->position;
    return obj;
}
