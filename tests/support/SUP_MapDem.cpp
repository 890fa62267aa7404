// Writer of DEM subfiles and the tile encoder for engine tests.
#include "support/SUP_MapDem.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_Map.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace support {
namespace {

// Indexed by index_: one 1 bit of a run stands for 1 << kRunOrder[index_] samples, so indexes 0 to
// 3 cover one sample, 4 covers two and 31 covers 32768.
const std::uint8_t kRunOrder[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2,  2,  3,  3,  3,  3,
                                    4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Packs bits into bytes, highest bit first: Put(5, 3) on an empty writer gives the byte 0xA0.
class BitWriter_t {
public:
    void Put(std::uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) Bit((value >> i) & 1u);
    }
    void Bit(unsigned b)
    {
        // A zero byte is begun only when the last is full, so the unused low bits of the final
        // byte stay 0.
        if (used_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> (used_ % 8)));
        ++used_;
    }
    void Zeros(int n)
    {
        for (int i = 0; i < n; ++i) Bit(0);
    }
    Bytes_t Take() { return std::move(bytes_); }

private:
    Bytes_t bytes_;
    std::size_t used_ = 0;
};

// The encoder's copy of the decoder's state; every update below mirrors the decoder.
class Encoder_t {
public:
    // Derives the code parameters from the largest sample and the tolerance, then resets the three
    // contexts. One encoder serves one whole tile.
    Encoder_t(std::uint16_t maxval, std::uint16_t near) : maxval_(maxval), near_(near)
    {
        // Number of distinct quantised errors: maxval 255 gives 256 without tolerance, and (255 +
        // 4) / 5 + 1 = 52 with tolerance 2.
        range_ = near == 0 ? maxval + 1 : (maxval + 2 * near) / (2 * near + 1) + 1;
        int bpp = 1;
        while ((1 << bpp) < maxval + 1) ++bpp;
        // Bits that hold any value below range_, at least 1: 6 for a range of 52.
        qbpp_ = 1;
        while ((1 << qbpp_) < range_) ++qbpp_;
        // Longest run of zeros before Golomb escapes. For maxval 255 without tolerance it is 4 * 8
        // - 1 - 8 = 23.
        limit_ = (bpp < 8 ? 2 * bpp + 15 : 4 * bpp - 1) - qbpp_;
        // Context 0 serves Regular, 1 and 2 the two kinds of Interruption. n_ starts at 1 because
        // K would not end with a count of 0.
        for (int q = 0; q < 3; ++q) {
            a_[q] = static_cast<std::uint16_t>(std::max(2, (range_ + 32) / 64));
            b_[q] = 0;
            n_[q] = 1;
        }
    }

    // Codes one sample against its prediction and returns the reconstructed value. The caller must
    // store that value, not x, as a neighbour for later samples, since the decoder has nothing
    // else to predict from.
    std::uint16_t Regular(int px, int sign, int x)
    {
        px = std::clamp(px, 0, static_cast<int>(maxval_));
        const unsigned k = K(n_[0], a_[0]);
        // A negative sign mirrors the error, so falling and rising neighbourhoods share one
        // context; the reconstruction below mirrors it back.
        int err = Reduce(Quantize(sign > 0 ? x - px : px - x));
        const int mult = near_ ? static_cast<std::int16_t>(err * (2 * near_ + 1)) : err;
        const std::uint16_t rx = Reconstruct(sign > 0 ? px + mult : px - mult);
        // Errors that lean negative swap the mapping to give -1 the shortest code: -1, 0, -2, 1
        // become 0, 1, 2, 3 instead of 1, 0, 3, 2. The test must read b_ and n_ before this sample
        // updates them.
        const bool flip = k == 0 && near_ == 0 && 2 * b_[0] <= -n_[0];
        int merr;
        if (flip) merr = err >= 0 ? 2 * err + 1 : -2 * (err + 1);
        else merr = err >= 0 ? 2 * err : -2 * err - 1;
        Golomb(merr, k, limit_);
        b_[0] = static_cast<std::int16_t>(b_[0] + mult);
        a_[0] = static_cast<std::uint16_t>(a_[0] + std::abs(err));
        Halve(0);
        const int n = n_[0];
        // Keeps the error sum above -n and at most 0. With n = 3, a sum of 4 becomes 1 and then 0,
        // and -9 becomes -6 and then -2.
        if (b_[0] <= -n) {
            b_[0] = static_cast<std::int16_t>(b_[0] + n);
            if (b_[0] <= -n) b_[0] = static_cast<std::int16_t>(1 - n);
        } else if (b_[0] > 0) {
            b_[0] = static_cast<std::int16_t>(b_[0] - n);
            if (b_[0] > 0) b_[0] = 0;
        }
        return rx;
    }

    // A run of r equal samples among the m left in the row.
    void Run(int r, int m)
    {
        int n = 0;
        // A run that reaches the end of the row is written with 1 bits alone. The last segment may
        // overshoot: five samples from index 0 take segments of 1, 1, 1, 1 and 2, and the row
        // width tells where to stop.
        if (r == m) {
            for (;;) {
                out_.Bit(1);
                n += 1 << j_;
                if (n >= m) {
                    // The index rises after the last segment only if that segment fitted exactly.
                    if (n == m && index_ < 31) j_ = kRunOrder[++index_];
                    return;
                }
                if (index_ < 31) j_ = kRunOrder[++index_];
            }
        }
        while (r - n >= (1 << j_)) {
            out_.Bit(1);
            n += 1 << j_;
            if (index_ < 31) j_ = kRunOrder[++index_];
        }
        // A 0 bit ends the run, and the rest, always below 1 << j_, follows in j_ bits. A run of 5
        // from index 0 that stops inside the row is 1111, 0, then 1 in one bit.
        out_.Bit(0);
        if (j_ > 0) out_.Put(static_cast<std::uint32_t>(r - n), j_);
        // Saved before the index steps back, because Interruption shortens its limit by the bits
        // just spent on this run's end.
        savedJ1_ = j_ + 1;
        if (index_ > 0) j_ = kRunOrder[--index_];
    }

    // Codes the sample that broke a run, so Run must come right before it. With ritype 1 the left
    // and upper neighbours agree within the tolerance and ra predicts; with ritype 0 rb predicts,
    // and the error is mirrored when ra is the larger.
    std::uint16_t Interruption(int ra, int rb, int ritype, int x)
    {
        const int q = 1 + ritype;
        const unsigned k = K(n_[q], a_[q] + (ritype ? n_[q] / 2 : 0));
        const int px = ritype ? ra : rb;
        int err = x - px;
        if (!ritype && ra > rb) err = -err;
        err = Reduce(Quantize(err));
        const int mult = static_cast<std::int16_t>(err * (2 * near_ + 1));
        const std::uint16_t rx = Reconstruct(ritype ? ra + mult : (rb < ra ? rb - mult : rb + mult));
        // Picks which sign gets the shorter code. In a fresh context with k = 1, err -1 sets map
        // and gives em = 1, while err 1 gives em = 2.
        int map = 0;
        if (k == 0 && err > 0 && 2 * b_[q] < n_[q]) map = 1;
        else if (err < 0 && 2 * b_[q] >= n_[q]) map = 1;
        else if (err < 0 && k != 0) map = 1;
        // With ritype 1 err cannot be 0, since a run stops only at a sample further than the
        // tolerance from ra; this is why one can be taken off.
        const int em = 2 * std::abs(err) - ritype - map;
        // The decoder's view of em must give err back.
        const int mapD = k == 0 && (ritype == 1 || em != 0) && 2 * b_[q] < n_[q] ? 1 : 0;
        const int t = em + ritype + mapD;
        const int back = (t & 1) ? mapD - (t + 1) / 2 : t / 2;
        if (em < 0 || back != err) throw std::logic_error("interruption sample cannot be coded");
        Golomb(em, k, std::max(0, limit_ - savedJ1_));
        // t is odd exactly when err is negative, so in these contexts b_ counts negative errors
        // instead of summing errors.
        if (t & 1) b_[q] = static_cast<std::int16_t>(b_[q] + 1);
        a_[q] = static_cast<std::uint16_t>(a_[q] + std::abs(err) - ritype);
        Halve(q);
        return rx;
    }

    int Near() const { return near_; }
    Bytes_t Take() { return out_.Take(); }

private:
    // Smallest k for which n << k reaches a, which is about the logarithm of the mean error size:
    // n = 3 and a = 10 give 2.
    static unsigned K(unsigned n, unsigned a)
    {
        unsigned k = 0;
        while ((n << k) < a) ++k;
        return k;
    }
    // Rounds to the nearest step of 2 * near_ + 1. With tolerance 2, errors from -2 to 2 become 0
    // and 3 to 7 become 1.
    int Quantize(int e) const
    {
        if (near_ == 0) return e;
        return e > 0 ? (near_ + e) / (2 * near_ + 1) : -((near_ - e) / (2 * near_ + 1));
    }
    // Folds the error modulo range_ into the half-range around 0: with a range of 256, 200 becomes
    // -56. Reconstruct undoes this.
    int Reduce(int e) const
    {
        if (e < 0) e += range_;
        if (e >= (range_ + 1) / 2) e -= range_;
        return e;
    }
    // Adds or removes one full range when the sum leaves the sample range, then clamps. Prediction
    // 10 with error -56 gives -46, which wraps to 210 for a range of 256.
    std::uint16_t Reconstruct(int rx) const
    {
        auto v = static_cast<std::int16_t>(rx);
        const auto wrap = static_cast<std::uint16_t>(range_ * (2 * near_ + 1));
        if (v < -near_) v = static_cast<std::int16_t>(v + wrap);
        else if (v > maxval_ + near_) v = static_cast<std::int16_t>(v - wrap);
        if (v < 0) return 0;
        return static_cast<std::uint16_t>(std::min<int>(v, maxval_));
    }
    // Writes value >> k as zeros, a 1 bit, then the low k bits: 5 with k = 1 is 0011.
    void Golomb(int value, unsigned k, int limit)
    {
        if ((value >> k) < limit) {
            out_.Zeros(value >> k);
            out_.Bit(1);
            out_.Put(static_cast<std::uint32_t>(value), k);
        } else {
            // The escape stores value - 1 in qbpp_ bits after exactly limit zeros, so 0 and values
            // above 1 << qbpp_ have no escaped form.
            if (value < 1 || value - 1 >= (1 << qbpp_)) throw std::logic_error("value cannot be escaped");
            out_.Zeros(limit);
            out_.Bit(1);
            out_.Put(static_cast<std::uint32_t>(value - 1), static_cast<unsigned>(qbpp_));
        }
    }
    // Halves the statistics once a context has counted 64, so recent samples weigh more. It must
    // run after the sums take in the current sample.
    void Halve(int q)
    {
        if (n_[q] == 64) {
            n_[q] = 32;
            a_[q] = static_cast<std::uint16_t>(a_[q] >> 1);
            b_[q] = static_cast<std::int16_t>(b_[q] >> 1);
        }
        ++n_[q];
    }

    int maxval_, near_;
    int range_ = 0, qbpp_ = 0, limit_ = 0;
    std::uint16_t a_[3];
    std::int16_t b_[3];
    int n_[3];
    // Run state carries over from row to row; nothing resets it within a tile.
    int index_ = 0, j_ = 0, savedJ1_ = 0;
    BitWriter_t out_;
};

void Put(Bytes_t& b, std::size_t at, std::uint32_t value, unsigned width)
{
    PutLe(b, at, value, width);
}

} // namespace

DemCoded_t EncodeDemTile(const std::vector<std::uint16_t>& samples, std::uint16_t w, std::uint16_t h,
                         std::uint16_t maxval, std::uint16_t tolerance)
{
    if (samples.size() != static_cast<std::size_t>(w) * h) throw std::invalid_argument("tile size");
    Encoder_t enc(maxval, tolerance);
    const int near = tolerance;
    // Reconstructed rows with samples at 1 to w; slot 0 stands for the neighbour left of the first
    // column. The row above the tile is all zeros.
    std::vector<std::uint16_t> prev(w + 3u, 0), cur(w + 3u, 0);
    DemCoded_t coded;
    coded.decoded.reserve(samples.size());
    for (int y = 0; y < h; ++y) {
        auto orig = [&](int x) { return static_cast<int>(samples[static_cast<std::size_t>(y) * w + (x - 1)]); };
        // The first sample's left neighbour is the one above it. After the swap this slot serves
        // as the next row's upper-left neighbour.
        cur[0] = prev[1];
        int x = 1;
        while (x <= w) {
            const int ra = cur[x - 1], rb = prev[x], rc = prev[x - 1];
            // The mode depends only on reconstructed neighbours, which the decoder also has.
            // Neighbours that differ by more than the tolerance select Regular, with the
            // prediction ra + rb - rc; otherwise a run is tried, possibly of length 0.
            if (std::abs(rb - ra) > near) {
                cur[x] = enc.Regular(ra + rb - rc, ra < rb ? 1 : -1, orig(x));
                ++x;
                continue;
            }
            const int m = w - x + 1;
            int r = 0;
            while (r < m && std::abs(orig(x + r) - ra) <= near) ++r;
            enc.Run(r, m);
            for (int i = 0; i < r; ++i) cur[x + i] = static_cast<std::uint16_t>(ra);
            x += r;
            // A run that fills the row has no interrupting sample.
            if (x > w) break;
            const int ra2 = cur[x - 1], rb2 = prev[x];
            cur[x] = enc.Interruption(ra2, rb2, std::abs(rb2 - ra2) <= near ? 1 : 0, orig(x));
            ++x;
        }
        cur[w + 1] = 0;
        coded.decoded.insert(coded.decoded.end(), cur.begin() + 1, cur.begin() + 1 + w);
        std::swap(prev, cur);
    }
    coded.stream = enc.Take();
    return coded;
}

// Lays out the header, the array of level records at 41, then for each level its tile table
// followed by its streams. Records stay zero until their level is written, because they hold
// positions known only then.
DemBuilt_t BuildDem(const DemDesc_t& desc)
{
    DemBuilt_t built;
    Bytes_t& out = built.bytes;
    out = SubfileHeader("DEM", 41, desc.flagWord);
    Put(out, 21, desc.demFlags, 4);
    Put(out, 25, static_cast<std::uint32_t>(desc.levels.size()), 2);
    Put(out, 31, desc.recordSize, 2);
    Put(out, 33, 41, 4);
    out.resize(41 + desc.levels.size() * desc.recordSize, 0);

    for (std::size_t li = 0; li < desc.levels.size(); ++li) {
        const DemLevel_t& lv = desc.levels[li];
        const std::uint32_t tw = lv.tileWidth ? lv.tileWidth : lv.cols;
        const std::uint32_t th = lv.tileHeight ? lv.tileHeight : lv.rows;
        // Counts round up: 100 columns in tiles of 64 give 2 tiles, the last 36 wide.
        const std::uint32_t tcols = tw ? (lv.cols + tw - 1) / tw : 0;
        const std::uint32_t trows = th ? (lv.rows + th - 1) / th : 0;
        const std::uint32_t lastW = tcols ? lv.cols - (tcols - 1) * tw : 0;
        const std::uint32_t lastH = trows ? lv.rows - (trows - 1) * th : 0;

        // Tiles first, to know whether any needs a special-value byte.
        std::vector<DemBuilt_t::Tile_t> tiles;
        std::vector<Bytes_t> streams;
        bool anySpecial = false;
        for (std::uint32_t tr = 0; tr < trows; ++tr) {
            for (std::uint32_t tc = 0; tc < tcols; ++tc) {
                const auto index = static_cast<std::uint32_t>(tiles.size());
                DemBuilt_t::Tile_t t;
                t.width = static_cast<std::uint16_t>(tc + 1 == tcols ? lastW : tw);
                t.height = static_cast<std::uint16_t>(tr + 1 == trows ? lastH : th);
                std::vector<std::int32_t> v;
                for (std::uint32_t y = 0; y < t.height; ++y)
                    for (std::uint32_t x = 0; x < t.width; ++x) {
                        const std::size_t at = static_cast<std::size_t>(tr * th + y) * lv.cols + tc * tw + x;
                        v.push_back(at < lv.grid.size() ? lv.grid[at] : 0);
                    }
                bool noData = false;
                std::int32_t lo = INT32_MAX, hi = INT32_MIN;
                for (std::int32_t e : v) {
                    if (e == kDemNoData) noData = true;
                    else lo = std::min(lo, e), hi = std::max(hi, e);
                }
                std::vector<std::uint16_t> deltas;
                if (lo > hi) {  // nothing but samples without elevation: a flat tile
                    t.special = 0x02;
                } else {
                    t.base = lo;
                    const std::int32_t r = hi - lo;
                    // Samples without elevation are coded as maxDelta, set far enough above the
                    // real deltas to survive the tolerance. With a spread of 100 and tolerance 2
                    // it is 105: real deltas decode to at most 102, the marker to at least 103.
                    t.maxDelta = static_cast<std::uint16_t>(noData ? r + 2 * lv.tolerance + 1 : r);
                    if (noData) t.special = 0x02;
                    for (std::int32_t e : v)
                        deltas.push_back(static_cast<std::uint16_t>(e == kDemNoData ? t.maxDelta : e - lo));
                }
                // Applied before anySpecial, so a nonzero override is enough to add the byte to
                // every entry of the table.
                if (lv.special.count(index)) t.special = lv.special.at(index);
                anySpecial = anySpecial || t.special != 0;
                Bytes_t stream;
                std::vector<std::uint16_t> decoded(v.size(), 0);
                // A tile with no spread gets no stream; all its samples equal the base.
                if (t.maxDelta != 0) {
                    DemCoded_t coded = EncodeDemTile(deltas, t.width, t.height, t.maxDelta, lv.tolerance);
                    stream = std::move(coded.stream);
                    decoded = std::move(coded.decoded);
                }
                // Only the written bytes and their length change; the expected samples still come
                // from the encoder's own stream.
                if (lv.streams.count(index)) stream = lv.streams.at(index);
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (v[i] == kDemNoData) t.expected.push_back(kDemNoData);
                    else t.expected.push_back(std::clamp<std::int32_t>(decoded[i] + t.base, lv.minElev, lv.maxElev));
                }
                t.streamLength = static_cast<std::uint32_t>(stream.size());
                tiles.push_back(std::move(t));
                streams.push_back(std::move(stream));
            }
        }
        const std::uint16_t flags = static_cast<std::uint16_t>(lv.entryFlags | (anySpecial ? 0x10 : 0));
        // Bits 0-1 hold the offset width minus one, bits 2 and 3 widen base and maximum to two
        // bytes. 0x0F gives 4 + 2 + 2 = 8 bytes, or 9 with the special-value byte.
        const unsigned offBytes = (flags & 3u) + 1u;
        const unsigned baseBytes = (flags & 4u) ? 2u : 1u;
        const unsigned maxBytes = (flags & 8u) ? 2u : 1u;
        const unsigned fieldBytes = offBytes + baseBytes + maxBytes + ((flags & 0x10u) ? 1u : 0u);
        const unsigned entrySize = lv.entrySize ? lv.entrySize : fieldBytes;

        const auto tablePos = static_cast<std::uint32_t>(out.size());
        out.resize(out.size() + static_cast<std::size_t>(entrySize) * tiles.size(), 0);
        const auto dataPos = static_cast<std::uint32_t>(out.size());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            DemBuilt_t::Tile_t& t = tiles[i];
            t.streamPos = static_cast<std::uint32_t>(out.size());
            const std::size_t e = tablePos + i * entrySize;
            // Offsets count from the level's first stream, so the first tile has 0 and a tile
            // without a stream shares its offset with the next.
            Put(out, e, t.streamPos - dataPos, offBytes);
            Put(out, e + offBytes, static_cast<std::uint32_t>(t.base), baseBytes);
            Put(out, e + offBytes + baseBytes, t.maxDelta, maxBytes);
            if (flags & 0x10u) out[e + offBytes + baseBytes + maxBytes] = t.special;
            out.insert(out.end(), streams[i].begin(), streams[i].end());
        }

        Bytes_t rec(desc.recordSize, 0);
        rec[0] = lv.skip ? 1 : 0;
        Put(rec, 1, lv.number, 1);
        Put(rec, 2, tw, 4);
        Put(rec, 6, th, 4);
        Put(rec, 10, static_cast<std::uint32_t>(lv.storedLastHeight >= 0 ? lv.storedLastHeight : lastH - 1), 4);
        Put(rec, 14, static_cast<std::uint32_t>(lv.storedLastWidth >= 0 ? lv.storedLastWidth : lastW - 1), 4);
        Put(rec, 18, lv.tolerance, 2);
        Put(rec, 20, static_cast<std::uint32_t>(lv.storedCols >= 0 ? lv.storedCols : tcols - 1), 4);
        Put(rec, 24, static_cast<std::uint32_t>(lv.storedRows >= 0 ? lv.storedRows : trows - 1), 4);
        Put(rec, 28, flags, 2);
        Put(rec, 30, entrySize, 2);
        Put(rec, 32, tablePos, 4);
        Put(rec, 36, dataPos, 4);
        Put(rec, 40, static_cast<std::uint32_t>(lv.west), 4);
        Put(rec, 44, static_cast<std::uint32_t>(lv.north), 4);
        Put(rec, 48, static_cast<std::uint32_t>(lv.latStep), 4);
        Put(rec, 52, static_cast<std::uint32_t>(lv.lonStep), 4);
        Put(rec, 56, static_cast<std::uint16_t>(lv.minElev), 2);
        Put(rec, 58, static_cast<std::uint16_t>(lv.maxElev), 2);
        // Holds the record to its slot, so the copy cannot run into the next record.
        rec.resize(desc.recordSize);
        std::copy(rec.begin(), rec.end(), out.begin() + 41 + static_cast<std::ptrdiff_t>(li * desc.recordSize));
        built.tiles.push_back(std::move(tiles));
        built.tablePos.push_back(tablePos);
    }
    out.insert(out.end(), desc.padding, 0);
    return built;
}

// Finds the tile, then the sample in it, by that tile's own width, since the last column may be
// narrower. With 100 columns in tiles of 64, column 70 is column 6 of tile column 1. The position
// must lie inside the level.
std::int32_t DemDecodedSample(const DemBuilt_t& built, const DemDesc_t& desc, std::size_t level, std::uint32_t row,
                              std::uint32_t col)
{
    const DemLevel_t& lv = desc.levels.at(level);
    const std::uint32_t tw = lv.tileWidth ? lv.tileWidth : lv.cols;
    const std::uint32_t th = lv.tileHeight ? lv.tileHeight : lv.rows;
    const std::uint32_t tcols = (lv.cols + tw - 1) / tw;
    const DemBuilt_t::Tile_t& t = built.tiles.at(level).at((row / th) * tcols + col / tw);
    return t.expected.at(static_cast<std::size_t>(row % th) * t.width + col % tw);
}

namespace {

// The map's subfiles other than the DEM, of one map id: built once, since the DEM is a file of
// its own beside them (fuzz targets open a map for every input).
const BuiltMap_t& DemMapWithoutDem(std::uint32_t mapId)
{
    // The lock covers lookup and insertion. The returned reference stays valid without it, because
    // std::map does not move its elements and none is erased here.
    static std::mutex lock;
    static std::map<std::uint32_t, BuiltMap_t> built;
    const std::lock_guard<std::mutex> hold(lock);
    auto it = built.find(mapId);
    if (it != built.end()) return it->second;
    MapDesc_t d;
    d.mapId = mapId;
    d.levels = {{1, 18}, {0, 24}};
    MapSubdiv_t top;
    top.lat = 0x100000;
    top.lon = 0x200000;
    // Copied before top gets children, so the child has the same position and none of its own.
    MapSubdiv_t child = top;
    child.points.push_back({0x2F, 10, -10, 0});
    top.children.push_back(child);
    d.subdivs.push_back(top);
    return built.emplace(mapId, BuildMap(d)).first->second;
}

} // namespace

int DemMap_t::Open(const Bytes_t& dem, std::uint32_t mapId)
{
    const std::string name = MapDesc_t().name;
    // A copy, so adding the DEM leaves the cached map as it was for later calls.
    BuiltMap_t files = DemMapWithoutDem(mapId);
    if (!dem.empty()) files.files[name + ".DEM"] = dem;
    files.InstallInto(*image);
    return MDB_open_map(&map, name.c_str(), nullptr, MemImage_t::Location(image));
}

// Sizes the work space in bytes but allocates 8-byte words, rounding up: 20 bytes take 3 words.
// Returns the engine's status.
int DemMap_t::Select(std::uint8_t level, std::uint32_t extra, std::uint32_t* used)
{
    const std::uint32_t size = MDB_dem_tile_count(&map, level) + extra;
    work.assign(size / 8 + 1, 0);
    std::uint32_t u = 0;
    const int status = MDB_dem_tile_table(&map, level, work.data(), size, &u);
    if (used) *used = u;
    return status;
}

DemMap_t::~DemMap_t()
{
    // Runs before the members are destroyed, so the image and work space still exist while the map
    // closes.
    MDB_close_map(&map);
}

} // namespace support
