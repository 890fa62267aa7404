// Decoding of DEM tiles: the bit reader, the three sample decoders and row decoding.
#include "mapengine/reading/MDB_DemTile.h"

#include "mapengine/reading/MDB_Dem.h"

#include <cstring>

// Indexed by run_index: the entry j means that a 1 bit in run mode stands for 2^j samples and that
// a run's remainder takes j bits. The index rises while runs go on and falls when one breaks off,
// so long level stretches cost few bits.
const std::uint8_t MDB_dem_run_order[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2,  2,  3,  3,  3,  3,
                                            4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

namespace {

// Status of a stream that reads beyond the data the file holds, or that no encoder writes.
constexpr int kCorrupt = MDB_BAD_DATA;

// n (0 to 24) bits as an unsigned number. A stream that runs out is corrupt: the encoder writes
// every bit the decoder takes.
int ReadBits(MDB_dem_coder_type* c, unsigned n, std::uint32_t* value)
{
    return MDB_bits_get_msb(c->stream, value, n);
}

// Counts the 0 bits before the next 1 bit and consumes both. A prefix longer than limit is
// not something an encoder writes: it is corrupt data (and would otherwise run on for ever
// over a stream of zeros).
int ReadUnary(MDB_dem_coder_type* c, int limit, int* count)
{
    std::uint32_t zeros = 0;
    if (int st = MDB_bits_unary_msb(c->stream, static_cast<std::uint32_t>(limit < 0 ? 0 : limit), &zeros)) return st;
    *count = static_cast<int>(zeros);
    return MDB_OK;
}

// Smallest k with n * 2^k at least a, so the code length follows the mean error a/n. With n = 3
// and a = 20 the products run 3, 6, 12, 24, which gives k = 3. The cap of 24 is the most ReadBits
// takes.
unsigned GolombK(unsigned n, std::uint32_t a)
{
    unsigned k = 0;
    while ((static_cast<std::uint32_t>(n) << k) < a && k < 24) ++k;
    return k;
}

// Brings a reconstructed value back into 0..MAXVAL, in the coder's 16-bit arithmetic.
std::uint16_t Reconstruct(const MDB_dem_coder_type* c, std::int32_t rx)
{
    auto v = static_cast<std::int16_t>(rx);
    // Errors are coded modulo range, so a sum that leaves the interval is moved by one whole
    // period. With near 0 and maxval 100 the period is 101: 105 becomes 4 and -3 becomes 98.
    const auto wrap = static_cast<std::uint16_t>(c->range * (2 * c->near + 1));
    if (v < -static_cast<int>(c->near)) v = static_cast<std::int16_t>(v + wrap);
    else if (v > static_cast<int>(c->maxval) + c->near) v = static_cast<std::int16_t>(v - wrap);
    if (v < 0) return 0;
    return static_cast<std::uint16_t>(v) > c->maxval ? c->maxval : static_cast<std::uint16_t>(v);
}

// Ages a context at 64 occurrences so that recent samples weigh more. The counter then stays
// between 33 and 64, and callers add the new error before this step.
void Halve(MDB_dem_coder_type* c, int q)
{
    if (c->n[q] == 64) {
        c->n[q] = 32;
        c->a[q] = static_cast<std::uint16_t>(c->a[q] >> 1);
        c->b[q] = static_cast<std::int16_t>(c->b[q] >> 1);
    }
    ++c->n[q];
}

} // namespace

int MDB_dem_coder_init(MDB_dem_coder_type* c)
{
    const std::int32_t near = c->near;
    // Number of distinct quantised errors. For maxval 100 it is 101 at near 0, and 102 / 3 + 1 =
    // 35 at near 1, since each step then covers three heights.
    const std::int32_t range = near == 0 ? c->maxval + 1 : (c->maxval + 2 * near) / (2 * near + 1) + 1;
    c->range = static_cast<std::uint16_t>(range);
    unsigned bpp = 1;
    while ((1u << bpp) < static_cast<std::uint32_t>(c->maxval) + 1u) ++bpp;
    unsigned qbpp = 1;
    while ((1u << qbpp) < static_cast<std::uint32_t>(range)) ++qbpp;
    c->qbpp = static_cast<std::uint8_t>(qbpp);
    // Zeros allowed before the escape code. For maxval 100 and near 0, bpp and qbpp are both 7,
    // giving 29 - 7 = 22; the qbpp raw bits after an escape are thus already counted in the total
    // code length.
    c->unary_limit = static_cast<std::uint8_t>((bpp < 8 ? 2 * bpp + 15 : 4 * bpp - 1) - qbpp);
    const auto a0 = static_cast<std::uint16_t>((range + 32) / 64 > 2 ? (range + 32) / 64 : 2);
    for (int q = 0; q < 3; ++q) {
        c->a[q] = a0;
        c->b[q] = 0;
        c->n[q] = 1;
    }
    c->run_index = 0;
    c->j = 0;
    c->saved_j1 = 0;
    return MDB_OK;
}

// Decodes one sample as prediction plus signed error, then updates context 0. The parameter k must
// come from the statistics before this sample, as they are changed further down.
int MDB_dem_decode_regular(MDB_dem_coder_type* c, int px, int sign, std::uint16_t* value)
{
    if (px < 0) px = 0;
    if (px > c->maxval) px = c->maxval;
    const unsigned k = GolombK(c->n[0], c->a[0]);
    int u = 0;
    int status = ReadUnary(c, c->unary_limit, &u);
    if (status != MDB_OK) return status;
    std::uint32_t bits = 0;
    std::int32_t merr;
    if (u < c->unary_limit) {
        status = ReadBits(c, k, &bits);
        merr = (u << k) + static_cast<std::int32_t>(bits);
    } else {
        // A prefix of the full limit is the escape: the value follows in qbpp plain bits, stored
        // less one.
        status = ReadBits(c, c->qbpp, &bits);
        merr = static_cast<std::int32_t>(bits) + 1;
    }
    if (status != MDB_OK) return status;
    // Unfolds the unsigned code into a signed error: 0, 1, 2, 3, 4 become 0, -1, 1, -2, 2.
    std::int32_t err = (merr & 1) ? -((merr + 1) / 2) : merr / 2;
    // When past errors lean negative, the shortest code goes to -1 instead of 0: the flip swaps 0
    // with -1 and 1 with -2.
    if (k == 0 && c->near == 0 && 2 * c->b[0] <= -static_cast<int>(c->n[0])) err = -(err + 1);
    // The magnitude is taken before scaling, so a counts quantised steps while b sums errors in
    // height units.
    const std::int32_t absErr = err < 0 ? -err : err;
    if (c->near != 0) err = static_cast<std::int16_t>(static_cast<std::int64_t>(err) * (2 * c->near + 1));
    *value = Reconstruct(c, sign > 0 ? px + err : px - err);

    c->b[0] = static_cast<std::int16_t>(c->b[0] + err);
    c->a[0] = static_cast<std::uint16_t>(c->a[0] + absErr);
    Halve(c, 0);
    const int n = c->n[0];
    // Holds b between 1 - n and 0, using the counter already advanced by Halve. The sign test for
    // k = 0 relies on this range.
    if (c->b[0] <= -n) {
        c->b[0] = static_cast<std::int16_t>(c->b[0] + n);
        if (c->b[0] <= -n) c->b[0] = static_cast<std::int16_t>(1 - n);
    } else if (c->b[0] > 0) {
        c->b[0] = static_cast<std::int16_t>(c->b[0] - n);
        if (c->b[0] > 0) c->b[0] = 0;
    }
    return MDB_OK;
}

// Decodes the sample that ends a run. Type 1 means left and upper neighbours agree within the
// tolerance, type 0 that they differ; each has its own statistics. It must follow
// MDB_dem_decode_run, which sets saved_j1.
int MDB_dem_decode_interruption(MDB_dem_coder_type* c, int ra, int rb, int ritype, std::uint16_t* value)
{
    const int q = 1 + ritype;
    const std::uint32_t temp = c->a[q] + (ritype ? c->n[q] / 2u : 0u);
    const unsigned k = GolombK(c->n[q], temp);
    // The run's closing 0 bit and its j remainder bits count against the same length limit, so the
    // prefix here may be shorter.
    int limit = static_cast<int>(c->unary_limit) - c->saved_j1;
    if (limit < 0) limit = 0;
    int u = 0;
    int status = ReadUnary(c, limit, &u);
    if (status != MDB_OK) return status;
    std::uint32_t bits = 0;
    std::int32_t em;
    if (u < limit) {
        status = ReadBits(c, k, &bits);
        em = (u << k) + static_cast<std::int32_t>(bits);
    } else {
        status = ReadBits(c, c->qbpp, &bits);
        em = static_cast<std::int32_t>(bits) + 1;
    }
    if (status != MDB_OK) return status;
    const int map = k == 0 && (ritype == 1 || em != 0) && 2 * c->b[q] < c->n[q] ? 1 : 0;
    // For type 1 an error of 0 cannot occur, as the run would have gone on. The added ritype skips
    // it: with map 0, em = 0 gives t = 1 and error -1, and em = 1 gives error 1.
    const std::int32_t t = em + ritype + map;
    std::int32_t err;
    if (t & 1) {
        err = map - (t + 1) / 2;
        c->b[q] = static_cast<std::int16_t>(c->b[q] + 1);
    } else {
        err = t / 2;
    }
    // Type 1 errors are at least 1 in size, so only the excess is summed; the n / 2 in temp makes
    // up for part of that when k is chosen.
    c->a[q] = static_cast<std::uint16_t>(c->a[q] + (err < 0 ? -err : err) - ritype);
    err = static_cast<std::int16_t>(static_cast<std::int64_t>(err) * (2 * c->near + 1));
    std::int32_t rx;
    if (ritype == 1) rx = ra + err;
    else rx = rb < ra ? rb - err : rb + err;
    *value = Reconstruct(c, rx);
    Halve(c, q);
    return MDB_OK;
}

int MDB_dem_decode_run(MDB_dem_coder_type* c, std::uint16_t left, std::uint16_t* length)
{
    std::uint32_t n = 0;
    for (;;) {
        std::uint32_t bit = 0;
        int status = ReadBits(c, 1, &bit);
        if (status != MDB_OK) return status;
        if (bit == 0) break;
        n += 1u << c->j;
        if (n >= left) {
            // Only a block that fits exactly raises the index. From index 0, seven 1 bits cover
            // 1+1+1+1+2+2+2 = 10 samples: with left 10 the index ends at 7, with left 9 the run is
            // cut to 9 and the index stays at 6.
            if (n == left && c->run_index < 31) c->j = MDB_dem_run_order[++c->run_index];
            *length = left;
            return MDB_OK;
        }
        if (c->run_index < 31) c->j = MDB_dem_run_order[++c->run_index];
    }
    if (c->j > 0) {
        std::uint32_t bits = 0;
        const int status = ReadBits(c, c->j, &bits);
        if (status != MDB_OK) return status;
        n += bits;
    }
    // The remainder must leave room for the interruption sample inside the row.
    if (n >= left) return kCorrupt;
    // Must be saved before the index drops, because the interruption's limit depends on the j this
    // run used.
    c->saved_j1 = static_cast<std::uint8_t>(c->j + 1);
    if (c->run_index > 0) c->j = MDB_dem_run_order[--c->run_index];
    *length = static_cast<std::uint16_t>(n);
    return MDB_OK;
}

// Samples lie at 1 to width; entry 0 is a border that gives the first sample a left neighbour.
// Neighbours within the tolerance start run mode, others a regular sample predicted as left +
// above - upper left: 10, 14 and 11 predict 13.
int MDB_dem_decode_row(const std::uint16_t* p, std::uint16_t* cur, MDB_dem_coder_type* c)
{
    if (c->rows_decoded >= c->height) return MDB_BAD_DATA;
    const int w = c->width;
    const int near = c->near;
    cur[0] = p[1];
    int x = 1;
    while (x <= w) {
        const int ra = cur[x - 1], rb = p[x], rc = p[x - 1];
        const int diff = rb - ra;
        int status;
        if (diff > near || diff < -near) {
            status = MDB_dem_decode_regular(c, ra + rb - rc, ra < rb ? 1 : -1, &cur[x]);
            if (status != MDB_OK) return status;
            ++x;
            continue;
        }
        std::uint16_t n = 0;
        status = MDB_dem_decode_run(c, static_cast<std::uint16_t>(w - x + 1), &n);
        if (status != MDB_OK) return status;
        for (int i = 0; i < n; ++i) cur[x + i] = static_cast<std::uint16_t>(ra);
        x += n;
        // A run that reaches the row's end has no interruption sample in the stream.
        if (x > w) break;
        const int ra2 = cur[x - 1], rb2 = p[x];
        const int d2 = rb2 - ra2;
        status = MDB_dem_decode_interruption(c, ra2, rb2, d2 <= near && d2 >= -near ? 1 : 0, &cur[x]);
        if (status != MDB_OK) return status;
        ++x;
    }
    cur[w + 1] = 0;
    ++c->rows_decoded;
    return MDB_OK;
}

int MDB_dem_tile_restart(std::uint16_t* prev, std::uint16_t* cur, MDB_dem_coder_type* c)
{
    const std::size_t entries = static_cast<std::size_t>(c->width) + 3;
    std::memset(prev, 0, entries * sizeof *prev);
    std::memset(cur, 0, entries * sizeof *cur);
    // Row 0 is predicted from the zeroed row. The count must leave 0xFFFF first, or
    // MDB_dem_decode_row would refuse to decode.
    c->rows_decoded = 0;
    if (!c->stream || !c->file || c->data_pos >= c->data_end) {
        c->rows_decoded = 0xFFFF;
        return MDB_fail("DEM tile data", c->data_pos);
    }
    int status = MDB_bits_open_range(c->stream, *c->file, c->data_pos, c->data_end - c->data_pos,
                                     MDB_bit_order::msb_first, "DEM tile data");
    if (status == MDB_OK) status = MDB_dem_coder_init(c);
    if (status == MDB_OK) status = MDB_dem_decode_row(prev, cur, c);
    if (status != MDB_OK) c->rows_decoded = 0xFFFF;
    return status;
}

// rows_decoded is one more than the row held in *cur, and 0xFFFF means no usable row. With row 2
// held, asking for row 5 decodes three rows; asking for row 1 restarts the tile.
int MDB_dem_seek_row(std::uint16_t** prev, std::uint16_t** cur, MDB_dem_coder_type* c, std::uint16_t row)
{
    if (row >= c->height) return MDB_NOT_FOUND;
    const std::uint32_t want = row + 1u;
    if (c->rows_decoded == want) return MDB_OK;
    if (c->rows_decoded == 0xFFFF || c->rows_decoded > want) {
        const int status = MDB_dem_tile_restart(*prev, *cur, c);
        if (status != MDB_OK) return status;
    }
    // Other readers of the file may have moved its block since the last row.
    if (int st = MDB_bits_reload(c->stream)) {
        c->rows_decoded = 0xFFFF;
        return st;
    }
    while (c->rows_decoded < want) {
        // The older row's buffer receives the new row, and the swap makes it current. A failure
        // leaves that buffer half overwritten, hence the forced restart.
        const int status = MDB_dem_decode_row(*cur, *prev, c);
        if (status != MDB_OK) {
            c->rows_decoded = 0xFFFF;
            return status;
        }
        std::uint16_t* t = *prev;
        *prev = *cur;
        *cur = t;
    }
    return MDB_OK;
}

int MDB_dem_load_row(MDB_map_type* map, std::int32_t tile, std::uint16_t row)
{
    MDB_dem_info_type& dem = map->dem;
    if (!MDB_file_is_open(dem.file) || dem.cur_level >= MDB_LEVELS || !dem.coder) return MDB_BAD_DATA;
    if (tile == dem.cur_tile && row == dem.cur_row) return MDB_OK;
    MDB_dem_coder_type* c = dem.coder;
    if (tile != dem.cur_tile) {
        // Cleared before the entry is read, so that a failure cannot leave the old tile and row
        // matching a later request.
        dem.cur_tile = MDB_DEM_NO_TILE;
        dem.cur_row = MDB_DEM_NO_ROW;
        c->rows_decoded = 0xFFFF;
        bool flat = false;
        const int status = MDB_dem_read_tile_entry(map, tile, c, &flat);
        if (status != MDB_OK) return status;
    }
    // A flat tile has no stream to decode: its rows are all zero, sized for the wider of the two
    // tile widths.
    if (dem.flat) {
        const MDB_dem_level_type& lv = dem.levels[dem.cur_level];
        const std::size_t entries = static_cast<std::size_t>(lv.tile_width > lv.last_col_width ? lv.tile_width
                                                                                              : lv.last_col_width) + 1;
        std::memset(dem.prev_row, 0, entries * sizeof(std::uint16_t));
        std::memset(dem.row, 0, entries * sizeof(std::uint16_t));
        c->rows_decoded = 0xFFFF;
        dem.cur_tile = tile;
        dem.cur_row = row;
        return MDB_OK;
    }
    int status;
    try {
        status = MDB_dem_seek_row(&dem.prev_row, &dem.row, c, row);
    } catch (...) {
        // A file read threw (a medium that went away) in the middle of a row: the bit
        // position no longer fits the rows held, so the tile starts afresh next time.
        c->rows_decoded = 0xFFFF;
        dem.cur_row = MDB_DEM_NO_ROW;
        throw;
    }
    if (status != MDB_OK) {
        dem.cur_row = MDB_DEM_NO_ROW;
        return status;
    }
    // Recorded only after success, since the early return above trusts this pair.
    dem.cur_tile = tile;
    dem.cur_row = row;
    return MDB_OK;
}
