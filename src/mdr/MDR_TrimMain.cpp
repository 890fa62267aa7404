// The trimmer's frame: the source header, the size estimate, progress, reading and writing.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Srt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <limits>

namespace mdr {

namespace {
constexpr const char* kMainModule = "mdr_trim_main";
constexpr std::uint32_t kMultiByteSortBits = 0x1C00;  // sort table flags bits 10 to 12
constexpr int kNameSection = 15;
constexpr std::uint64_t kHeldWholeBytes = 1u << 20;
} // namespace

void PutUint(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetUint(const std::uint8_t* p, unsigned width)
{
    std::uint32_t v = 0;
    for (unsigned i = width; i-- > 0;) v = v << 8 | p[i];
    return v;
}

struct Trimmer_t::Totals_t {
    std::uint64_t cities = 0, postals = 0, streets = 0, points = 0;
    std::uint64_t byCity = 0, byRegion = 0, byCountry = 0;
};

Trimmer_t::Trimmer_t(const MDB_mdr_type& context) : ctx_(context)
{
    Verify(MDB_file_is_open(ctx_.file), "MDR_trimmer", __LINE__);
    // A handle of the trimmer's own, which keeps more read blocks: the passes read the index
    // all over (records in one section, their names in another). At most an eighth of the
    // index's bytes: a small index is read again from the source rather than held whole, one
    // smaller than eight sets of read blocks without any.
    ctx_.file = MDB_file_private_copy(ctx_.file);
    constexpr std::uint64_t kSetBytes = MDB_file_obj::kReadWays * MDB_file_obj::kReadBlockSize;
    const std::uint64_t sets = std::min<std::uint64_t>(ctx_.file_size / (8 * kSetBytes), MDB_file_obj::kMaxReadSets);
    if (sets == 0) {
        ctx_.file->keep_reads = false;
        ctx_.file->reads.reset();
    } else {
        MDB_file_read_sets(ctx_.file, static_cast<std::size_t>(sets));
    }
    multiByte_ = MDB_srt_is_open(&ctx_.srt) && (ctx_.srt.flags & kMultiByteSortBits) != 0;
    noRegions_ = (ctx_.sec[21].flags & 0x800) != 0 || ctx_.sec[23].count == 0;
    noCountries_ = (ctx_.sec[22].flags & 0x800) != 0 || ctx_.sec[24].count == 0;
}

Trimmer_t::~Trimmer_t() { CloseOutput(); }

std::uint32_t Trimmer_t::LimitReads(std::uint32_t budget)
{
    // Whole sets of read blocks within half the budget, and no more than the constructor gave:
    // a trim too small for one set reads from the source itself (the image's own cache).
    constexpr std::uint32_t kSetBytes = MDB_file_obj::kReadWays * MDB_file_obj::kReadBlockSize;
    if (!ctx_.file->keep_reads) return 0;
    const std::uint32_t sets = std::min<std::uint32_t>(ctx_.file->read_sets, budget / 2 / kSetBytes);
    if (sets == 0) {
        ctx_.file->keep_reads = false;
        ctx_.file->reads.reset();
        return 0;
    }
    if (sets < ctx_.file->read_sets) MDB_file_read_sets(ctx_.file, sets);
    return sets * kSetBytes;
}

void Trimmer_t::HoldNames(std::uint32_t budget)
{
    ctx_.file->held_length = 0;
    heldNames_.clear();
    // A small index (a product of a few towns) is held whole, read once: the passes read its
    // records and names all over, each read otherwise a walk through the image's file layers.
    if (ctx_.file_size <= kHeldWholeBytes) {
        LimitReads(0);
        HoldBytes(0, static_cast<std::uint32_t>(ctx_.file_size));
        return;
    }
    const std::uint32_t readBytes = LimitReads(budget);
    const MDB_mdr_sec_type& names = ctx_.sec[kNameSection];
    // Half of what is left: the trim's own lists take the rest.
    if (names.length == 0 || names.length > (budget - readBytes) / 2 || std::uint64_t{names.offset} + names.length > ctx_.file_size)
        return;
    // The passes read a name for every record, in the order of the names, from all over the
    // strings, which the read blocks cannot hold: the handle copies names from here and keeps
    // its read blocks for the records, read in runs.
    HoldBytes(names.offset, names.length);
}

void Trimmer_t::HoldBytes(std::uint32_t offset, std::uint32_t length)
{
    heldNames_.resize(length);
    for (std::uint32_t at = 0; at < length;) {
        const std::uint32_t n = std::min<std::uint32_t>(length - at, 65535);
        ReadAt(std::int64_t{offset} + at, heldNames_.data() + at, n);
        at += n;
    }
    ctx_.file->held = heldNames_.data();
    ctx_.file->held_begin = offset;
    ctx_.file->held_length = length;
}

void Trimmer_t::ReadSourceHeader()
{
    source_ = Header_t();
    header_ = Header_t();
    auto& h = source_.Bytes();
    ReadAt(0, h.data(), 2);
    const std::uint32_t length = GetUint(h.data(), 2);
    // A longer header than the trimmer writes keeps only what the new header has room for.
    const std::uint32_t take = std::min<std::uint32_t>(length, HEADER_LENGTH);
    Verify(take >= 29, kMainModule, __LINE__);
    ReadAt(-1, h.data() + 2, take - 2);
    header_ = source_;
    header_.Put(0, 2, HEADER_LENGTH);
    stringWidth_ = source_.Length(15) > 0xFFFFFF ? 4 : 3;
}

void Trimmer_t::OpenOutput(const std::string& path)
{
    CloseOutput();
    out_.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    Verify(out_.is_open(), kMainModule, __LINE__);
}

void Trimmer_t::CloseOutput()
{
    if (out_.is_open()) out_.close();
}

void Trimmer_t::SetProgress(ProgressCallback_t callback, void* user, std::uint32_t total)
{
    callback_ = callback;
    user_ = user;
    total_ = total;
    lastPercent_ = 101;
}

std::uint32_t Trimmer_t::Percent(std::int64_t position) const
{
    Verify(total_ != 0, kMainModule, __LINE__);
    // In 64 bits: positions past 429 MB would overflow the product in 32.
    const std::uint64_t pos = position < 0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint64_t>(position);
    const std::uint64_t tenths = std::max<std::uint64_t>(total_ / 10, 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(100, (pos / 10) * 100 / tenths));
}

void Trimmer_t::ReportProgress(std::int64_t position)
{
    if (!callback_) return;
    const std::uint32_t p = Percent(position);
    lastPercent_ = p;
    if (!callback_(p, user_)) throw Abort_t();
}

void Trimmer_t::ReadAt(std::int64_t offset, void* dst, std::uint32_t n)
{
    Verify(n < 65536 && MDB_file_is_open(ctx_.file), kMainModule, __LINE__);
    const std::uint64_t at = offset < 0 ? readPos_ : static_cast<std::uint64_t>(offset);
    if (n == 0) {
        readPos_ = at;
        return;
    }
    if (at + n > ctx_.file_size || MDB_file_read_at(ctx_.file, at, dst, n) != 0) throw Exception_t(kMainModule, __LINE__);
    readPos_ = at + n;
}

std::uint32_t Trimmer_t::ReadUint(std::int64_t offset, unsigned width)
{
    std::uint8_t b[4] = {};
    Verify(width <= 4, kMainModule, __LINE__);
    ReadAt(offset, b, width);
    return GetUint(b, width);
}

void Trimmer_t::WriteAt(std::int64_t offset, const void* src, std::uint32_t n)
{
    Verify(out_.is_open() && n < 65536, kMainModule, __LINE__);
    if (offset >= 0) out_.seekp(offset, std::ios::beg);
    out_.write(static_cast<const char*>(src), n);
    if (!out_) throw Exception_t(kMainModule, __LINE__);
}

void Trimmer_t::WriteRecord(std::vector<std::uint8_t>& rec, std::uint32_t& position)
{
    WriteAt(-1, rec.data(), static_cast<std::uint32_t>(rec.size()));
    position += static_cast<std::uint32_t>(rec.size());
    rec.clear();
}

Trimmer_t::Totals_t Trimmer_t::ListTotals() const
{
    Totals_t t;
    auto count = [](const MapEntry_t& m, unsigned at) { return GetUint(m.block.data() + at, 4); };
    for (const MapEntry_t& m : kept_) {
        t.points += count(m, 6);
        t.streets += count(m, 18);
        t.cities += count(m, 26);
        t.postals += count(m, 34);
        t.byCity += count(m, 42);
        t.byRegion += count(m, 50);
        t.byCountry += count(m, 58);
    }
    return t;
}

// The byte estimate of the record sections 5 to 22 from the kept totals.
std::uint64_t Trimmer_t::SectionEstimates(const Totals_t& t) const
{
    const std::uint64_t e = newMapWidth_, w = stringWidth_;
    const Header_t& s = source_;
    auto adjusted = [&](int sec) -> std::uint64_t {
        const std::int64_t v = std::int64_t(s.RecSize(sec)) + std::int64_t(e) - std::int64_t(oldMapWidth_) - std::int64_t(w);
        return v > 0 ? static_cast<std::uint64_t>(v) : 0;
    };
    auto sparse = [&](int sec, std::uint64_t n) -> std::uint64_t {
        const std::uint32_t f = s.Flags(sec);
        if ((f & 0xFF) == 0 || n == 0) return 0;
        return (ByteWidth(n) + ((f >> 8) & 0xFF)) * (n / ((f & 0xFF) * 1024ull) + 1);
    };
    const std::uint32_t f5 = s.Flags(5), f6 = s.Flags(6), f7 = s.Flags(7), f11 = s.Flags(11);
    std::uint64_t sum = 0;
    sum += (e + (f5 & 3) + ByteWidth(t.byCity) + 4) * t.cities;
    sum += (e + (f6 & 3) + 1) * t.postals;
    sum += (adjusted(7) + (((f7 >> 6) & 7) == 0 ? 4 : 0)) * t.streets;
    sum += sparse(8, t.streets);
    sum += (e + 6 + ((f11 & 1) ? ((f11 >> 2) & 3) + 2 : 0)) * t.points;
    sum += sparse(12, t.points);
    sum += t.points * (ByteWidth(2 * t.points) + 1);
    if (s.RecSize(9)) sum += std::uint64_t(s.Length(9) / s.RecSize(9)) * (ByteWidth(t.points) + 1);
    auto byPlace = [&](int sec, std::uint64_t n) -> std::uint64_t {
        const std::uint32_t compactBit = sec == 20 ? 0x800 : 0x1000;
        const std::uint32_t f = s.Flags(sec);
        std::uint64_t size;
        if (f & compactBit) {
            const std::uint64_t field = (f7 >> 6) & 7;
            size = e + 3 + (field ? field : 4) + ((f7 >> 5) & 1);
        } else {
            size = adjusted(sec) + (((f >> 3) & 7) == 0 ? 4 : 0);
        }
        return size * n;
    };
    sum += byPlace(20, t.byCity);
    if (!noRegions_) sum += byPlace(21, t.byRegion);
    if (!noCountries_) sum += byPlace(22, t.byCountry);
    return sum;
}

std::uint32_t Trimmer_t::TrimmedSize(const std::vector<std::uint32_t>& mapIds)
{
    ReadSourceHeader();
    Verify((source_.Flags(1) & 1) != 0, kMainModule, __LINE__);
    WriteMapList(mapIds, 0, true);
    const Totals_t t = ListTotals();
    const Header_t& s = source_;
    std::uint64_t sum = HEADER_LENGTH + 4ull * mapIds.size() + s.Length(2) + s.Length(3) + s.Length(4);
    sum += SectionEstimates(t);
    const std::uint32_t sourceMaps = s.RecSize(1) ? s.Length(1) / s.RecSize(1) : 0;
    Verify(sourceMaps != 0, kMainModule, __LINE__);
    const double b = double(mapIds.size()) / double(sourceMaps);
    auto scaled = [&](int sec) { return static_cast<std::uint64_t>(b * double(s.Length(sec))); };
    if (!noRegions_) sum += scaled(27) + scaled(23) + s.Length(28);
    if (!noCountries_) {
        sum += scaled(25) + scaled(24) + s.Length(29);
        if (!noRegions_) sum += scaled(26);
    }
    sum += static_cast<std::uint64_t>(double(sum) * 0.15);
    if (!noRegions_ && !multiByte_) sum += static_cast<std::uint64_t>(double(sum) * 0.075);
    if (!noCountries_ && !multiByte_) sum += static_cast<std::uint64_t>(double(sum) * 0.075);
    const std::uint64_t typeRecords = std::uint64_t(s.Count(2)) + s.Count(3) + s.Count(4);
    sum += typeRecords * (ByteWidth(2 * t.points) + 1);
    sum += t.points * ByteWidth(2 * t.points);
    // The estimate is a 32-bit figure: an index past 4 GiB is held at the largest value.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace mdr

namespace mdr {

namespace {
constexpr const char* kFrameModule = "MDR_trimmer";
}

// The new header from the source's: the flags of the rewritten sections, the dropped sections,
// the time of writing.
static void PrepareHeader(Header_t& h, bool noRegions, bool noCountries)
{
    auto clear = [&](int s, std::uint32_t bits) { h.SetFlags(s, h.Flags(s) & ~bits); };
    h.SetFlags(1, 0);
    clear(5, 0xC);
    clear(6, 0x4);
    clear(7, 0x4001);
    clear(11, 0x2);
    clear(20, 0x1);
    noRegions ? h.SetFlags(21, 0) : clear(21, 0x1);
    noCountries ? h.SetFlags(22, 0) : clear(22, 0x1);
    noRegions ? h.SetFlags(28, 0) : clear(28, 0x1);
    if (noCountries)
        h.SetFlags(29, 0);
    else
        clear(29, noRegions ? 0x9 : 0x1);
    for (int s : {13, 14, 15, 16, 25, 26, 27}) h.Zero(s);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    Verify(now != std::time_t(-1) && localtime_r(&now, &local) != nullptr, kFrameModule, __LINE__);
    h.Put(14, 2, static_cast<std::uint32_t>(local.tm_year + 1900));
    h.Put(16, 1, static_cast<std::uint32_t>(local.tm_mon + 1));
    h.Put(17, 1, static_cast<std::uint32_t>(local.tm_mday));
    h.Put(18, 1, static_cast<std::uint32_t>(local.tm_hour));
    h.Put(19, 1, static_cast<std::uint32_t>(local.tm_min));
    h.Put(20, 1, static_cast<std::uint32_t>(local.tm_sec));
}

void Trimmer_t::Trim(const std::string& path, const std::vector<std::uint32_t>& mapIds, ProgressCallback_t progress, void* user)
{
    try {
        groups_.clear();
        seen_.clear();
        citiesByCountry_.clear();
        citiesByRegion_.clear();
        regionsByCountry_.clear();
        regionOrder_.clear();
        countryOrder_.clear();
        const std::uint32_t estimate = TrimmedSize(mapIds);
        // Read blocks and a copy of the names within the new index's size: a small trim of a
        // large index reads its few names from the source.
        HoldNames(estimate);
        OpenOutput(path);
        SetProgress(progress, user, std::max<std::uint32_t>(estimate, 1));
        ReportProgress(0);
        PrepareHeader(header_, noRegions_, noCountries_);
        WriteAt(0, header_.Bytes().data(), HEADER_LENGTH);
        std::uint32_t pos = HEADER_LENGTH;
        ReportProgress(pos);
        auto place = [&](int s, std::uint32_t length) {
            header_.SetPlace(s, pos, length);
            pos += length;
            ReportProgress(pos);
        };
        auto placePair = [&](int a, int b, std::pair<std::uint32_t, std::uint32_t> lengths) {
            place(a, lengths.first);
            place(b, lengths.second);
        };
        place(1, WriteMapList(mapIds, pos, false));
        place(6, WritePostalCodes(pos));
        place(7, WriteStreets(pos, 7));
        place(8, WriteSparseIndex(pos, 8, keptStreets_));
        keptStreets_.clear();
        place(5, WriteCities(pos));
        place(20, WriteStreets(pos, 20));
        if (!noRegions_) Verify(SelectRegions() == MDB_OK, kFrameModule, __LINE__);
        place(21, noRegions_ ? 0 : WriteStreets(pos, 21));
        placePair(23, 28, WriteRegions(pos));
        place(27, WriteCrossList(pos, 27));
        if (!noCountries_) Verify(SelectCountries() == MDB_OK, kFrameModule, __LINE__);
        place(22, noCountries_ ? 0 : WriteStreets(pos, 22));
        placePair(24, 29, WriteCountries(pos));
        place(25, WriteCrossList(pos, 25));
        place(26, WriteCrossList(pos, 26));
        place(11, WritePoints(pos));
        place(12, WriteSparseIndex(pos, 12, keptPoints_));
        placePair(9, 10, WritePointCategories(pos));
        placePair(19, 18, WritePointTypes(pos));
        place(2, FilterTypeList(pos, 0));
        place(3, FilterTypeList(pos, 4));
        place(4, FilterTypeList(pos, 2));
        place(17, WritePrefixIndex(pos));
        WriteAt(0, header_.Bytes().data(), HEADER_LENGTH);
        ReportProgress(-1);
        CloseOutput();
    } catch (...) {
        CloseOutput();
        throw;
    }
}

} // namespace mdr
