// Huffman table (after its variable-length length field):
//   byte 0 bits 0-3 k (direct lookup bits), bit 4 symbols bit-packed; byte 1 e (longest code);
//   byte 2 f (code records); byte 3 w (symbol width); an index width field of g bytes;
//   f code records of ceil(e/8) bytes first code (left-aligned to e bits), 1 byte code length,
//   g bytes first symbol index; 2^k lookup entries of 1 + ceil(w/8) bytes; the symbol table.
#include "mapengine/reading/MDB_Huffman.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <new>

namespace {

// Reads no bounds: the caller keeps record below f, and MDB_huff_parse_bytes has checked that f
// whole records fit the bytes.
std::uint32_t Code(const MDB_huff_table_type* t, std::uint32_t record)
{
    return MDB_le_n(t->bytes.data() + t->records + record * t->rec_size, t->e_bytes);
}

// index must be below symbol_count. Only that check, made by the callers, keeps the reads inside
// the table and avail from wrapping below zero.
std::uint32_t Symbol(const MDB_huff_table_type* t, std::uint32_t index)
{
    const std::uint8_t* s = t->bytes.data() + t->symbols;
    if (!t->packed) return MDB_le_n(s + index * t->w_bytes, t->w_bytes);
    // Packed symbols follow each other without padding, lowest bit first. With w = 6, index 3
    // starts at bit 18: byte 2, shifted right by 2, masked with 0x3F.
    const std::uint64_t bit = std::uint64_t{index} * t->w;
    const std::uint32_t first = static_cast<std::uint32_t>(bit / 8);
    const std::uint32_t avail = static_cast<std::uint32_t>(t->bytes.size()) - t->symbols - first;
    std::uint64_t v = 0;
    // A symbol of 32 bits starting at bit 7 of a byte spans 39 bits, so up to five bytes are
    // gathered; near the end of the table only those that exist are read.
    for (std::uint32_t i = 0; i < 5 && i < avail; ++i) v |= static_cast<std::uint64_t>(s[first + i]) << (8 * i);
    v >>= bit % 8;
    return static_cast<std::uint32_t>(t->w >= 32 ? v : v & ((std::uint64_t{1} << t->w) - 1));
}

} // namespace

std::uint32_t MDB_le_value(const std::uint8_t* bytes, unsigned n)
{
    return MDB_le_n(bytes, n);
}

// Tables have no directory, so table n is found by stepping over the n tables before it. The
// position returned is that of the length field and the length includes that field: a 1-byte field
// at 100 holding 50 gives position 100 and length 51.
int MDB_huff_locate_table(MDB_map_type* map, int n, std::uint32_t* position, std::uint32_t* length)
{
    const MDB_rgn_info_type& rgn = map->rgn;
    if (rgn.table_length == 0 || n < 0) return MDB_NOT_FOUND;
    const std::uint64_t end = std::uint64_t{rgn.table_offset} + rgn.table_length;
    std::uint32_t pos = rgn.table_offset;
    for (int i = 0; i <= n; ++i) {
        const std::uint32_t start = pos;
        if (pos >= end) return MDB_NOT_FOUND;
        std::uint32_t l = 0;
        const int status = MDB_fieldnum_at(rgn.file, &pos, &l, "RGN Huffman table: length");
        if (status != MDB_OK) return status;
        // Summed in 64 bits, so that a huge length field cannot wrap round and pass the test
        // against the section end.
        const std::uint64_t next = std::uint64_t{pos} + l;
        if (next > end) return MDB_NOT_FOUND;
        *position = start;
        *length = static_cast<std::uint32_t>(next - start);
        pos = static_cast<std::uint32_t>(next);
    }
    return MDB_OK;
}

int MDB_huff_load_table(int n, MDB_map_type* map, std::vector<std::uint8_t>* bytes)
{
    std::uint32_t pos = 0, length = 0;
    int status = MDB_huff_locate_table(map, n, &pos, &length);
    if (status != MDB_OK) return status;
    // The table lies inside the RGN file, which bounds its size.
    if (length > map->rgn.file->size) return MDB_BAD_DATA;
    try {
        bytes->resize(length);
    } catch (const std::bad_alloc&) {
        bytes->clear();
        return MDB_NO_ROOM;
    }
    status = MDB_record_at(map->rgn.file, pos, bytes->data(), length, "Huffman table");
    // Swapping with an empty vector also frees the storage. The cache slot is then empty again,
    // and the next request retries the read.
    if (status != MDB_OK) std::vector<std::uint8_t>().swap(*bytes);
    return status;
}

// The caller gets a copy of the cached bytes, so it may change or keep them without touching the
// slot. Numbers outside 0 to 3 have no slot and go straight to the loader.
int MDB_huff_get_table(MDB_map_type* map, int n, bool* cached, std::vector<std::uint8_t>* bytes)
{
    if (cached) *cached = false;
    if (n < 0 || n > 3) return MDB_huff_load_table(n, map, bytes);
    std::vector<std::uint8_t>& slot = map->rgn.huff_cache[n];
    std::uint8_t& stale = map->rgn.huff_stale[n];
    if (stale && !slot.empty()) std::vector<std::uint8_t>().swap(slot);
    if (slot.empty()) {
        // Marked stale before the read and unmarked only after success. If the load is left by an
        // exception with the slot partly filled, the next call drops those bytes instead of
        // serving them.
        stale = 1;
        const int status = MDB_huff_load_table(n, map, &slot);
        if (status != MDB_OK) return status;
        stale = 0;
    }
    if (cached) *cached = true;
    *bytes = slot;
    return MDB_OK;
}

// Positions are kept as offsets into the table's own copy of the bytes, so a parsed table can be
// copied and the caller's buffer released. loaded is set last; a failed parse may leave other
// fields filled, but loaded stays false.
int MDB_huff_parse_bytes(const std::uint8_t* bytes, std::uint32_t length, MDB_huff_table_type* t)
{
    *t = MDB_huff_table_type{};
    if (!bytes || length == 0) return MDB_BAD_DATA;
    t->bytes.assign(bytes, bytes + length);
    const std::uint8_t* b = t->bytes.data();
    std::uint32_t at = MDB_fieldnum_size(b[0]);
    // The four fixed bytes and the first byte of the index width field must exist before they are
    // read.
    if (at + 5 > length) return MDB_BAD_DATA;
    t->k = b[at] & 0x0F;
    t->packed = (b[at] & 0x10) != 0;
    t->e = b[at + 1];
    t->f = b[at + 2];
    t->w = b[at + 3];
    // These ranges keep later arithmetic defined: f of at least 1 lets f - 1 be the last record,
    // and e and w of at most 32 fit a 32-bit value.
    if (t->e == 0 || t->e > 32 || t->w == 0 || t->w > 32 || t->f == 0 || t->k > t->e) return MDB_BAD_DATA;
    t->e_bytes = static_cast<std::uint8_t>((t->e + 7) / 8);
    t->w_bytes = static_cast<std::uint8_t>((t->w + 7) / 8);
    at += 4;
    // Only the size of this field is used, as g; its value is not read.
    t->g = static_cast<std::uint8_t>(MDB_fieldnum_size(b[at]));
    at += t->g;
    t->rec_size = static_cast<std::uint8_t>(t->e_bytes + 1 + t->g);
    t->lookup_size = static_cast<std::uint8_t>(t->w_bytes + 1);
    t->records = at;
    t->lookup = t->records + std::uint32_t{t->f} * t->rec_size;
    t->symbols = t->lookup + (t->k ? (1u << t->k) * t->lookup_size : 0);
    // The parts follow each other in rising order, so this one test covers the header, the records
    // and the lookup entries.
    if (t->symbols > length) return MDB_BAD_DATA;
    const std::uint32_t rest = length - t->symbols;
    // Leftover bits or bytes too few for a symbol are not counted: 10 bytes with w = 6 hold 13
    // packed symbols, 80 / 6 rounded down.
    t->symbol_count = t->packed ? static_cast<std::uint32_t>(std::uint64_t{rest} * 8 / t->w) : rest / t->w_bytes;
    // Every record names a code length the table can read.
    for (std::uint32_t r = 0; r < t->f; ++r) {
        // The decoders shift by e minus this length without testing it again.
        const std::uint8_t len = b[t->records + r * t->rec_size + t->e_bytes];
        if (len == 0 || len > t->e) return MDB_BAD_DATA;
    }
    t->loaded = true;
    return MDB_OK;
}

int MDB_huff_geometry_table(MDB_map_type* map, bool* parsed)
{
    if (parsed) *parsed = false;
    if (!map) return MDB_BAD_DATA;
    MDB_huff_table_type& table = map->nod.geometry_table;
    if (table.loaded) return MDB_OK;
    // Bits 2 to 5 hold the table number plus one, 0 meaning none: flags 0x0C give 3, so table 2.
    const int number = static_cast<int>((map->net.flags >> 2) & 0xF);
    if (number == 0 || MDB_huff_parse_table(map, number - 1, &table) != MDB_OK) {
        // Parsing may have filled some fields before failing. The reset removes them, and the next
        // call tries again.
        table = MDB_huff_table_type();
        return MDB_BAD_DATA;
    }
    if (parsed) *parsed = true;
    return MDB_OK;
}

int MDB_huff_parse_table(MDB_map_type* map, int n, MDB_huff_table_type* table)
{
    if (!map || !table) return MDB_BAD_DATA;
    std::vector<std::uint8_t> bytes;
    const int status = MDB_huff_get_table(map, n, nullptr, &bytes);
    if (status != MDB_OK) return status;
    return MDB_huff_parse_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), table);
}

int MDB_huff_decode_symbol(const MDB_huff_table_type* t, std::uint32_t window, std::uint32_t* symbol,
                           std::uint32_t* code_length)
{
    if (!t->loaded) return MDB_BAD_DATA;
    std::uint32_t lo = 0, hi = t->f - 1u;
    if (t->k > 0) {
        // The top k bits of the window select the entry. This stays under the k > 0 test because a
        // shift by 32 is undefined.
        const std::uint8_t* entry = t->bytes.data() + t->lookup + (window >> (32 - t->k)) * t->lookup_size;
        // Bit 0 set means the entry itself holds the answer: 0x07 is a code of length 3 with the
        // symbol in the bytes after it. Bit 0 clear means a range of records to search: 0x06
        // followed by 9 is records 3 to 9.
        if (entry[0] & 1) {
            const std::uint32_t len = (entry[0] >> 1) & 0x1F;
            if (len == 0 || len > t->e) return MDB_BAD_DATA;
            *code_length = len;
            *symbol = MDB_le_n(entry + 1, t->w_bytes);
            return MDB_OK;
        }
        lo = (entry[0] >> 1) & 0x1F;
        hi = entry[1];
        if (hi >= t->f || lo > hi) return MDB_BAD_DATA;
    }
    // First codes are stored left-aligned to e bits, so the window is cut to e bits to compare
    // directly.
    const std::uint32_t c = t->e >= 32 ? window : window >> (32 - t->e);
    // The last record whose first code is at most c.
    while (lo < hi) {
        // Rounding up keeps mid above lo; rounding down would loop forever once hi is lo + 1.
        const std::uint32_t mid = (lo + hi + 1) / 2;
        const std::uint32_t first = Code(t, mid);
        if (first == c) {
            lo = mid;
            break;
        }
        if (first < c) lo = mid;
        else hi = mid - 1;
    }
    const std::uint32_t candidate = lo;
    const std::uint8_t* record = t->bytes.data() + t->records + candidate * t->rec_size;
    const std::uint32_t first = MDB_le_n(record, t->e_bytes);
    const std::uint32_t len = record[t->e_bytes];
    if (c < first) return MDB_BAD_DATA;
    // Codes of one length are consecutive, so the distance from the first code, without the unused
    // low bits, counts symbols. With e = 5, length 3, first code 8 and first index 10, c = 13
    // gives (13 - 8) >> 2 = 1, so index 11.
    const std::uint64_t index = std::uint64_t{MDB_le_n(record + t->e_bytes + 1, t->g)} + ((c - first) >> (t->e - len));
    if (index >= t->symbol_count) return MDB_BAD_DATA;
    *code_length = len;
    *symbol = Symbol(t, static_cast<std::uint32_t>(index));
    return MDB_OK;
}

namespace {

// Takes exactly the bits of the code from the reader, unlike the window decoder, which needs bits
// beyond it. Bits taken before a failure are not put back.
int ReadSymbolBitwise(const MDB_huff_table_type* t, MDB_bits_type* rd, std::uint32_t* symbol,
                      int (*get)(MDB_bits_type*, std::uint32_t*, std::uint32_t))
{
    if (!t->loaded) return MDB_BAD_DATA;
    std::uint32_t code = 0;
    for (std::uint32_t length = 1; length <= t->e; ++length) {
        std::uint32_t bit = 0;
        const int status = get(rd, &bit, 1);
        if (status != MDB_OK) return status;
        code = (code << 1) | bit;
        const std::uint32_t x = t->e >= 32 ? code : code << (t->e - length);
        // The last record whose first code is at most x.
        std::uint32_t lo = 0, hi = t->f - 1u;
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi + 1) / 2;
            if (Code(t, mid) <= x) lo = mid;
            else hi = mid - 1;
        }
        const std::uint8_t* record = t->bytes.data() + t->records + lo * t->rec_size;
        const std::uint32_t first = MDB_le_n(record, t->e_bytes);
        const std::uint32_t len = record[t->e_bytes];
        // A record shorter than the bits already read would have matched at an earlier length, so
        // the table is inconsistent.
        if (first > x || len < length) return MDB_BAD_DATA;
        // With e = 5 and records (first 0, length 5) and (first 8, length 3), the bits 0, 1, 1
        // give x = 0, 8, 12. The first two find longer records and go on; the third matches length
        // 3 and the symbol is one past the record's first.
        if (len > length) continue;
        const std::uint64_t index = std::uint64_t{MDB_le_n(record + t->e_bytes + 1, t->g)} + ((x - first) >> (t->e - len));
        if (index >= t->symbol_count) return MDB_BAD_DATA;
        *symbol = Symbol(t, static_cast<std::uint32_t>(index));
        return MDB_OK;
    }
    return MDB_BAD_DATA;
}

} // namespace

int MDB_huff_read_symbol_back(const MDB_huff_table_type* table, MDB_bits_type* rd, std::uint32_t* symbol)
{
    return ReadSymbolBitwise(table, rd, symbol, MDB_bits_get_back);
}

int MDB_huff_read_symbol_msb(const MDB_huff_table_type* table, MDB_bits_type* rd, std::uint32_t* symbol)
{
    return ReadSymbolBitwise(table, rd, symbol, MDB_bits_get_msb);
}

int MDB_huff_decode(std::uint8_t* output, int capacity, const std::uint8_t* table_bytes, std::uint32_t table_length,
                    const std::uint8_t* input, std::uint32_t input_length, std::uint32_t* carry_bits,
                    std::uint32_t* carry_count, std::uint32_t* bits_used)
{
    if (bits_used) *bits_used = 0;
    MDB_huff_table_type t;
    // Returns before the carry is touched, so the caller's held bits survive a bad table.
    if (MDB_huff_parse_bytes(table_bytes, table_length, &t) != MDB_OK || !output) return 0;
    const bool stopAtZero = capacity < 0;
    // Negated in 64 bits, because the lowest int has no positive counterpart.
    const std::uint32_t room = static_cast<std::uint32_t>(stopAtZero ? -static_cast<std::int64_t>(capacity) : capacity);
    const bool carry = carry_bits && carry_count;
    // Bits held, the next one most significant in the top of acc.
    std::uint64_t acc = 0;
    std::uint32_t held = 0;
    if (carry && *carry_count > 0) {
        held = std::min<std::uint32_t>(*carry_count, 32);
        // The carried bits go to the top of acc. Bits below the held ones must be 0, since the
        // refill ORs new bytes over them.
        acc = static_cast<std::uint64_t>(*carry_bits) << 32;
    }
    std::uint32_t next = 0, written = 0, used = 0, pending = 0, pendingBits = 0;
    for (;;) {
        // At most 56 held bits leave room for a whole byte: with 10 held it is shifted left by 46.
        // While input lasts, more bits are held than the longest code needs.
        while (held <= 56 && next < input_length) {
            acc |= static_cast<std::uint64_t>(input[next++]) << (56 - held);
            held += 8;
        }
        // Fewer than e bits may be only the start of a code. With carry they wait for the next
        // call; without it the tail is still tried, and the length test below rejects a code that
        // reaches past the real bits.
        if (held < t.e && carry) break;
        if (held == 0) break;
        std::uint32_t symbol = 0, len = 0;
        if (MDB_huff_decode_symbol(&t, static_cast<std::uint32_t>(acc >> 32), &symbol, &len) != MDB_OK) break;
        if (len > held) break;  // a code longer than the bits left
        acc <<= len;
        held -= len;
        used += len;
        bool stop = false;
        if (t.w % 8 == 0) {
            for (unsigned i = 0; i < t.w_bytes && !stop; ++i) {
                const std::uint8_t byte = static_cast<std::uint8_t>(symbol >> (8 * i));
                output[written++] = byte;
                // Can stop in the middle of a symbol: its remaining bytes are dropped, though its
                // code is already counted as used.
                stop = written >= room || (stopAtZero && byte == 0);
            }
        } else {
            // Symbols that are not whole bytes are joined lowest bit first. With w = 6 the first
            // byte takes 6 bits of the first symbol and the low 2 of the second. A byte still
            // incomplete at the end is not written.
            for (unsigned i = 0; i < t.w && !stop; ++i) {
                pending |= ((symbol >> i) & 1u) << pendingBits;
                if (++pendingBits == 8) {
                    const std::uint8_t byte = static_cast<std::uint8_t>(pending);
                    output[written++] = byte;
                    pending = pendingBits = 0;
                    stop = written >= room || (stopAtZero && byte == 0);
                }
            }
        }
        if (stop || written >= room) break;
    }
    if (carry) {
        *carry_count = std::min<std::uint32_t>(held, 32);
        *carry_bits = static_cast<std::uint32_t>(acc >> 32);
    }
    if (bits_used) *bits_used = used;
    return static_cast<int>(written);
}
