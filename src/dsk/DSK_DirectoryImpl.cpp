/*
 * Keeps a directory's entries in memory and its records on the image in step. Read gathers the
 * records by name and part number, checks them, and makes a file state for each name, descending
 * into sub-directories. Changes go the other way: Flush builds the records of all entries anew,
 * and WriteChangedRecords compares them with stored_, the bytes last known to be in the file, to
 * write the differences. usedSlots_ tells how far old records reach, so that a directory that
 * needs fewer of them still overwrites the rest.
 */
#include "dsk/DSK_DirectoryImpl.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_DirectoryRecord.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_FileName.h"
#include "dsk/DSK_PrivPartition.h"

#include <algorithm>
#include <cstring>

namespace dsk {

namespace {

// One record's share of a file while the directory is being read. Size and flags are taken from
// part 0 alone; the blocks of all parts are joined in order.
struct PartRecord_t {
    std::uint32_t size = 0;
    std::uint8_t flags = 0;
    std::vector<std::uint16_t> blocks;
};

// Opens a file state for the length of a scope.
class OpenScope_t {
public:
    OpenScope_t(FileBuffer_t& file, bool forWriting) : file_(file) { file_.Open(forWriting); }
    ~OpenScope_t()
    {
        // Reached with open_ still set when the scope is left early, often by an exception; a
        // second one thrown from here would end the program.
        if (open_) {
            try {
                file_.Close();
            } catch (...) {
            }
        }
    }
    void Close()
    {
        // Cleared before closing: if Close throws, the destructor must not close the file a second
        // time. Unlike the destructor, this lets the failure reach the caller.
        open_ = false;
        file_.Close();
    }

private:
    FileBuffer_t& file_;
    bool open_ = true;
};

// Byte of the first record. The root's file begins with the partition's header sectors: with 8 of
// them its records start at byte 4096. Other directories start at 0.
std::uint32_t RecordStart(const FileBuffer_t& file)
{
    return file.IsRoot() ? file.GetPartition().GetHeaderSectors() * static_cast<std::uint32_t>(kRecordSize) : 0;
}

} // namespace

DirectoryImpl_t::DirectoryImpl_t(Directory_t& owner, FileBuffer_t& file, unsigned depth)
    : file_(file), owner_(owner), depth_(depth)
{
    Read();
}

DirectoryImpl_t::DirectoryImpl_t(Directory_t& owner, FileBuffer_t& root) : file_(root), owner_(owner), depth_(0)
{
    glo::Assert(root.IsRoot() && root.IsDirectory(), __FILE__, __LINE__);
    entries_[std::string()] = &file_;
    // The root's own entry must be in the map first, since both calls walk it. The records built
    // here stand for those the file already holds, so the first write-back finds them unchanged.
    usedSlots_ = CountRecords();
    stored_ = BuildRecords(usedSlots_);
}

void DirectoryImpl_t::Read()
{
    if (!file_.IsDirectory()) throw BadFile_t(__FILE__, __LINE__, file_.GetName());
    if (file_.GetSize() % kRecordSize != 0) throw BadStream_t(__FILE__, __LINE__, "directory: size not whole records", 0);
    if (file_.IsRoot()) entries_[std::string()] = &file_;
    // A directory just made by Create has no blocks yet, so its Directory_t is complete at this
    // point.
    if (file_.GetSize() == 0) return;

    PrivPartition_t& partition = file_.GetPartition();
    // Only a directory that can be written back keeps its records' bytes.
    const bool keep = !partition.IsReadOnly();
    const std::uint8_t shift = partition.GetBlockShift();
    const std::uint32_t blockMask = partition.GetBlockSize() - 1;
    const std::vector<std::uint16_t>& blocks = file_.GetBlocks();

    // Parts of a file may lie anywhere among the records. They are sorted by name and then by part
    // number here, and joined once the whole directory is read.
    std::map<std::string, std::map<std::uint8_t, PartRecord_t>> names;
    {
        OpenScope_t open(file_, false);
        for (std::uint64_t pos = RecordStart(file_); pos < file_.GetSize(); pos += kRecordSize) {
            const std::size_t k = static_cast<std::size_t>(pos >> shift);
            // Steps back one record from the next block because the loop adds one. With 4096-byte
            // blocks and k = 1, pos becomes 7680 and then 8192.
            if (partition.IsBlockBlank(blocks[k])) {
                // A block past the medium's end reads as 0xFF: no record of it is in use.
                pos = ((static_cast<std::uint64_t>(k) + 1) << shift) - kRecordSize;
                continue;
            }
            // The shift picks the block and the mask the offset in it: with 4096-byte blocks, pos
            // 5632 is block 1, offset 1536.
            const std::uint8_t* bytes = partition.GetBlockData(blocks[k]) + (pos & blockMask);
            const DirectoryRecord_t record(bytes);
            // Every slot as it reads, those of blank blocks as 0xFF.
            const std::size_t slot = static_cast<std::size_t>((pos - RecordStart(file_)) / kRecordSize);
            if (keep) {
                stored_.resize(slot * kRecordSize, 0xFF);
                stored_.insert(stored_.end(), bytes, bytes + kRecordSize);
            }
            if (!record.IsInUse()) continue;
            // Counted before the name is looked at, so that the root's own records are included.
            usedSlots_ = slot + 1;
            const std::string stored = record.GetName();
            // The root's own records were taken when the partition was opened.
            if (stored.empty()) continue;
            std::string name;
            try {
                name = NormalizeFileName(stored);
            } catch (const BadFileName_t&) {
                throw BadStream_t(__FILE__, __LINE__, "directory: file name", pos);
            }
            // "." alone would stand for the root directory.
            if (name.empty()) throw BadStream_t(__FILE__, __LINE__, "directory: name of the root", pos);
            auto& parts = names[name];
            // When two records have the same name and part number, the one that comes first in the
            // directory is kept.
            if (parts.count(record.GetPart())) continue;
            PartRecord_t part;
            part.size = record.GetFileSize();
            part.flags = record.GetFlags();
            record.AppendBlocks(part.blocks);
            parts.emplace(record.GetPart(), std::move(part));
        }
        open.Close();
    }
    // Drops the unused slots after the last record in use; those between used ones stay, as slots
    // are compared by position.
    if (keep) stored_.resize(usedSlots_ * kRecordSize);

    for (auto& [name, parts] : names) {
        std::vector<std::uint16_t> fileBlocks;
        unsigned expected = 0;
        for (auto& [number, part] : parts) {
            // Parts 0, 1, 2 ... with 240 blocks in every part but the last.
            if (number != expected) throw BadStream_t(__FILE__, __LINE__, "directory: part missing", 0);
            // Part 2, for example, may only follow exactly 480 blocks. Otherwise its blocks would
            // land at the wrong offsets in the file.
            if (fileBlocks.size() != kBlocksPerRecord * expected)
                throw BadStream_t(__FILE__, __LINE__, "directory: short part before the last", 0);
            fileBlocks.insert(fileBlocks.end(), part.blocks.begin(), part.blocks.end());
            ++expected;
        }
        const PartRecord_t& first = parts.begin()->second;
        // The size may be smaller than the blocks allow, but not larger: two 4096-byte blocks hold
        // at most 8192 bytes.
        if (first.size > (static_cast<std::uint64_t>(fileBlocks.size()) << shift))
            throw BadStream_t(__FILE__, __LINE__, "directory: size beyond the blocks", 0);
        partition.ClaimBlocks(fileBlocks);
        const bool isDirectory = (first.flags & kFlagDirectory) != 0;
        AddEntry(std::make_unique<FileBuffer_t>(name, &owner_, partition, isDirectory, first.size,
                                                (first.flags & kFlagReadOnly) != 0, std::move(fileBlocks)));
        // The sub-directory is read at once, by way of its constructor, from the entry just added.
        // The depth limit ends the recursion on an image whose directories nest without end: depth
        // 16 is read, 17 is refused.
        if (isDirectory) {
            if (depth_ + 1 > kMaxDirectoryDepth) throw BadStream_t(__FILE__, __LINE__, "directory: nested too deep", 0);
            subDirectories_[name] = std::make_unique<Directory_t>(*entries_[name], depth_ + 1);
        }
    }
}

void DirectoryImpl_t::AddEntry(std::unique_ptr<FileBuffer_t> file)
{
    // The map holds plain pointers and owned_ keeps the states alive, so a pointer handed out by
    // Find stays good when further entries are added.
    entries_[file->GetName()] = file.get();
    owned_.push_back(std::move(file));
}

FileBuffer_t* DirectoryImpl_t::Find(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

Directory_t* DirectoryImpl_t::GetSubDirectory(const std::string& key) const
{
    auto it = subDirectories_.find(key);
    return it == subDirectories_.end() ? nullptr : it->second.get();
}

FileBuffer_t& DirectoryImpl_t::Create(const std::string& name, bool isDirectory)
{
    // The root is let through although it carries the read-only flag, which Flush lifts for the
    // time of its writing.
    if (file_.IsReadOnly() && !file_.IsRoot()) throw BadFile_t(__FILE__, __LINE__, file_.GetName());
    const std::string key = NormalizeFileName(name);
    if (key.empty()) throw BadFileName_t(__FILE__, __LINE__, name);
    // The existing entry is returned whatever its kind; isDirectory is not compared with it.
    if (FileBuffer_t* existing = Find(key)) return *existing;

    AddEntry(std::make_unique<FileBuffer_t>(key, &owner_, file_.GetPartition(), isDirectory, 0, false,
                                            std::vector<std::uint16_t>()));
    FileBuffer_t& created = *entries_[key];
    try {
        if (isDirectory) subDirectories_[key] = std::make_unique<Directory_t>(created, depth_ + 1);
        Flush();
    } catch (...) {
        // An entry the image does not list would be written by the next write-back only.
        subDirectories_.erase(key);
        // The sub-directory goes before the file state it refers to. pop_back removes the right
        // state because nothing is added to owned_ between AddEntry and here.
        entries_.erase(key);
        owned_.pop_back();
        throw;
    }
    return created;
}

void DirectoryImpl_t::FlushChanged()
{
    // Sub-directories come first: writing one back can change the size and blocks of its own file,
    // which are recorded in this directory.
    for (auto& sub : subDirectories_) sub.second->FlushChanged();
    bool changed = false;
    for (const auto& entry : entries_)
        if (entry.second != &file_ && entry.second->IsChanged()) changed = true;
    if (!changed) return;
    Flush();
    // Marked only after Flush has succeeded, so that a failed write-back is tried again. The
    // root's own entry is left out, as in the check above.
    for (const auto& entry : entries_)
        if (entry.second != &file_) entry.second->MarkWrittenBack();
}

std::size_t DirectoryImpl_t::CountRecords() const
{
    std::size_t n = 0;
    // An empty file still takes one record, which carries its name. In the root the count includes
    // the records of the root's own file.
    for (const auto& entry : entries_) n += RecordsForBlocks(entry.second->GetBlocks().size());
    return n;
}

// The caller must pass at least CountRecords() slots, since the loop writes every entry's records
// without checking for room. Slots left over become unused records.
std::vector<std::uint8_t> DirectoryImpl_t::BuildRecords(std::size_t slots) const
{
    std::vector<std::uint8_t> buffer(slots * kRecordSize, 0);
    std::uint8_t* out = buffer.data();
    for (const auto& [key, file] : entries_) {
        const std::size_t parts = RecordsForBlocks(file->GetBlocks().size());
        // The part number is a single byte in the record, so a larger count could not be told
        // apart when read back.
        if (parts > kMaxRecordsPerFile) throw glo::OutOfRange_t(__FILE__, __LINE__);
        // The root's flags are fixed here because Flush has its read-only flag cleared while the
        // records are built.
        const std::uint8_t flags = file->IsRoot() && file == &file_
                                       ? (kFlagDirectory | kFlagReadOnly)
                                       : static_cast<std::uint8_t>((file->IsReadOnly() ? kFlagReadOnly : 0) |
                                                                   (file->IsDirectory() ? kFlagDirectory : 0));
        for (std::size_t part = 0; part < parts; ++part) {
            DirectoryRecord_t::Build(out, key, file->GetSize(), part == 0 ? flags : 0, static_cast<std::uint8_t>(part),
                                     file->GetBlocks());
            out += kRecordSize;
        }
    }
    for (; out < buffer.data() + buffer.size(); out += kRecordSize) DirectoryRecord_t::BuildUnused(out);
    return buffer;
}

void DirectoryImpl_t::WriteChangedRecords(std::vector<std::uint8_t> records, std::uint32_t start)
{
    // Only the records that differ are written: a new file's record, the size and blocks of the
    // one just closed, the records after a name that sorts between others.
    const std::size_t known = std::min(records.size(), stored_.size());
    // A record beyond the stored bytes counts as changed. With stored_ empty, all of them do.
    const auto same = [&](std::size_t at) {
        return at < known && std::memcmp(&records[at], &stored_[at], kRecordSize) == 0;
    };
    try {
        for (std::size_t at = 0; at < records.size();) {
            if (same(at)) {
                at += kRecordSize;
                continue;
            }
            // Neighbouring changed records go out in one write: if records 2 and 3 differ, 1024
            // bytes are written at start + 1024.
            std::size_t end = at + kRecordSize;
            while (end < records.size() && !same(end)) end += kRecordSize;
            file_.Write(&records[at], static_cast<std::uint32_t>(end - at), start + static_cast<std::uint32_t>(at));
            at = end;
        }
    } catch (...) {
        // Some records may be written and others not: the next write-back writes them all.
        stored_.clear();
        throw;
    }
    stored_ = std::move(records);
}

void DirectoryImpl_t::Flush()
{
    const bool root = file_.IsRoot();
    const std::uint32_t start = RecordStart(file_);
    const std::uint32_t blockSize = file_.GetPartition().GetBlockSize();
    if (root) file_.SetReadOnlyFlag(false);
    // Sets the root's read-only flag again on every way out, exceptions included.
    struct RestoreReadOnly_t {
        FileBuffer_t& file;
        bool root;
        ~RestoreReadOnly_t()
        {
            if (root) file.SetReadOnlyFlag(true);
        }
    } restore{file_, root};

    // Declared after restore, so on an exception the file is closed before the flag returns.
    OpenScope_t open(file_, true);
    std::vector<std::uint8_t> buffer;
    if (root) {
        // Grow first, so that the root's own records tell its final size and blocks.
        for (;;) {
            // Counted anew in each round: the blocks gained by growing may call for one more
            // record of the root itself, as when it passes from 240 blocks to 241.
            const std::uint64_t need = start + static_cast<std::uint64_t>(CountRecords()) * kRecordSize;
            if (need <= file_.GetSize()) break;
            // Rounded up to whole blocks: with 4096-byte blocks a need of 4608 bytes grows the
            // file to 8192.
            const std::uint64_t grown = (need + blockSize - 1) / blockSize * blockSize;
            // The header sectors keep what they hold, even in a root that was empty.
            const std::uint64_t from = std::max<std::uint64_t>(file_.GetSize(), start);
            buffer.assign(static_cast<std::size_t>(grown - from), 0);
            for (std::size_t at = 0; at < buffer.size(); at += kRecordSize) DirectoryRecord_t::BuildUnused(&buffer[at]);
            file_.Write(buffer.data(), static_cast<std::uint32_t>(buffer.size()), static_cast<std::uint32_t>(from));
        }
    }
    const std::size_t records = CountRecords();
    // The root's file is not shortened, so records no longer needed are overwritten as unused.
    // With 5 records now and 7 slots used before, 7 slots are written, the last two unused.
    const std::size_t slots = root ? std::max(records, usedSlots_) : records;
    WriteChangedRecords(BuildRecords(slots), start);
    const std::size_t length = slots * kRecordSize;
    if (!root && file_.GetSize() > length) file_.Truncate(static_cast<std::uint32_t>(length));
    open.Close();
    // Set last: after a failure the old, larger count remains, and the next Flush still covers the
    // leftover slots.
    usedSlots_ = records;
}

} // namespace dsk
