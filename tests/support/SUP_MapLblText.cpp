// SUP_MapLblText.cpp - the LBL text entity table with its parts Huffman-coded, and the canonical
// code of their bytes as an RGN table.

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <stdexcept>

namespace support {

namespace {

// Writes text entities with their texts Huffman-coded under one shared code. A first pass over the
// parts checks them and counts bytes; from the counts come code lengths, then canonical codes and
// the table for decoding. A second pass encodes the parts and notes where each entity starts. The
// limit here bounds the code length, and counts are flattened until it is met.
constexpr unsigned kLongestCode = 24;

// Huffman code lengths of the byte counts (0 for a byte that never occurs). Where the code would
// be longer than kLongestCode the counts are flattened and the code worked out again.
std::array<unsigned, 256> CodeLengths(std::array<std::uint64_t, 256> counts)
{
    for (;;) {
        struct Node_t {
            std::uint64_t count;
            int left, right;  // -1 for a leaf
        };
        // Leaves come first and merged nodes after them, so a parent has a higher index than its
        // children.
        std::vector<Node_t> nodes;
        using Item_t = std::pair<std::uint64_t, int>;
        // Gives the smallest count first, and on equal counts the lower node index, so the same
        // input yields the same code.
        std::priority_queue<Item_t, std::vector<Item_t>, std::greater<>> queue;
        std::array<int, 256> leaf{};
        for (int c = 0; c < 256; ++c) {
            leaf[static_cast<std::size_t>(c)] = -1;
            if (counts[static_cast<std::size_t>(c)] == 0) continue;
            leaf[static_cast<std::size_t>(c)] = static_cast<int>(nodes.size());
            queue.push({counts[static_cast<std::size_t>(c)], static_cast<int>(nodes.size())});
            nodes.push_back({counts[static_cast<std::size_t>(c)], -1, -1});
        }
        while (queue.size() > 1) {
            const Item_t a = queue.top();
            queue.pop();
            const Item_t b = queue.top();
            queue.pop();
            queue.push({a.first + b.first, static_cast<int>(nodes.size())});
            nodes.push_back({a.first + b.first, a.second, b.second});
        }
        std::vector<unsigned> depth(nodes.size(), 0);
        // Going from the root down to the leaves, a parent's depth is known before it is passed
        // on.
        for (std::size_t i = nodes.size(); i-- > 0;) {
            if (nodes[i].left < 0) continue;
            depth[static_cast<std::size_t>(nodes[i].left)] = depth[i] + 1;
            depth[static_cast<std::size_t>(nodes[i].right)] = depth[i] + 1;
        }
        std::array<unsigned, 256> lengths{};
        unsigned longest = 0;
        for (std::size_t c = 0; c < 256; ++c) {
            // A lone symbol is both root and leaf at depth 0, yet its code needs one bit.
            if (leaf[c] >= 0) lengths[c] = std::max(1u, depth[static_cast<std::size_t>(leaf[c])]);
            longest = std::max(longest, lengths[c]);
        }
        if (longest <= kLongestCode) return lengths;
        // Halving draws the counts together, which makes the tree flatter, and the added one keeps
        // a used byte from dropping to 0: 1000 becomes 501, 1 stays 1.
        for (std::uint64_t& n : counts)
            if (n > 0) n = n / 2 + 1;
    }
}

struct Code_t {
    std::uint32_t bits = 0;
    unsigned length = 0;
};

// The canonical code of the lengths (by length, then by byte) and its table.
std::array<Code_t, 256> CanonicalCode(const std::array<unsigned, 256>& lengths, std::vector<std::uint8_t>* table)
{
    std::vector<int> order;
    for (int c = 0; c < 256; ++c)
        if (lengths[static_cast<std::size_t>(c)] > 0) order.push_back(c);
    // The sort is stable, so bytes with codes of equal length stay in ascending order, as the
    // canonical numbering needs.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return lengths[static_cast<std::size_t>(a)] < lengths[static_cast<std::size_t>(b)];
    });
    // The longest length, as the order is ascending. At least one byte must have a code.
    const unsigned e = lengths[static_cast<std::size_t>(order.back())];
    std::array<Code_t, 256> codes{};
    std::vector<HuffRecord_t> records;
    std::vector<std::uint32_t> symbols;
    std::uint32_t code = 0;
    unsigned length = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto c = static_cast<std::size_t>(order[i]);
        if (lengths[c] != length) {
            if (length > 0) code <<= lengths[c] - length;
            length = lengths[c];
            // One record per length: its first code aligned left to e bits, the length, and the
            // index of its first symbol. Lengths 1, 2, 2 give codes 0, 10, 11 and records (0, 1,
            // 0) and (2, 2, 1).
            records.push_back({code << (e - length), static_cast<std::uint8_t>(length), static_cast<std::uint32_t>(i)});
        }
        codes[c] = {code++, length};
        symbols.push_back(static_cast<std::uint32_t>(c));
    }
    *table = HuffTable(0, static_cast<std::uint8_t>(e), 8, false, records, {}, symbols);
    return codes;
}

std::string Encode(const std::string& text, const std::array<Code_t, 256>& codes)
{
    std::string out;
    // Starting as if a byte were full makes the first bit open one; an empty text yields no bytes.
    // Bits fill a byte from the top, and unused ones stay 0.
    unsigned used = 8;
    for (const char ch : text) {
        const Code_t& c = codes[static_cast<unsigned char>(ch)];
        for (unsigned i = c.length; i-- > 0;) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            if ((c.bits >> i) & 1) out.back() = static_cast<char>(out.back() | (0x80 >> used));
            ++used;
        }
    }
    return out;
}

unsigned BytesFor(std::uint32_t value)
{
    // Zero still takes one byte; 255 takes one, 256 two.
    unsigned n = 1;
    while (n < 4 && (value >> (8 * n)) != 0) ++n;
    return n;
}

// A length field as the map's readers take it: the low bits of the first byte give its size.
std::string LengthField(std::uint32_t value)
{
    // The value sits above a tag of 1, 2, 3 or 3 bits, the last all zero, leaving 7, 14, 21 or 29
    // bits. So 5 is 0B, and 128 is 02 02.
    if (value < 0x80) return Le(value << 1 | 1, 1);
    if (value < 0x4000) return Le(value << 2 | 2, 2);
    if (value < 0x200000) return Le(value << 3 | 4, 3);
    if (value >= 0x20000000) throw std::invalid_argument("text entity part too long");
    return Le(value << 3, 4);
}

std::string Part(const TextEntityPart_t& part, const std::array<Code_t, 256>& codes)
{
    std::string body;
    if (part.text.empty()) {
        // An empty text is stored as the part word alone, with no size and no compression bits.
        body = Le(part.kind, 2);
    } else {
        const auto size = static_cast<std::uint32_t>(part.text.size());
        const unsigned n = BytesFor(size);
        // Compression 1 (bits 10-12), the decompressed size's width less one (bits 13-14).
        body = Le(part.kind | 1u << 10 | (n - 1) << 13, 2) + Le(size, n) + Encode(part.text, codes);
    }
    // The length counts the body without the length field itself.
    return LengthField(static_cast<std::uint32_t>(body.size())) + body;
}

} // namespace

TextEntityTable_t BuildTextEntities(const std::vector<std::vector<TextEntityPart_t>>& entities)
{
    // Counts cover all entities before anything is encoded, since they share one code.
    std::array<std::uint64_t, 256> counts{};
    for (const auto& entity : entities) {
        for (const TextEntityPart_t& part : entity) {
            if (part.kind > 7) throw std::invalid_argument("text entity part kind above 7");
            if (part.text.find('\0') != std::string::npos) throw std::invalid_argument("NUL in a text entity");
            for (const char ch : part.text) ++counts[static_cast<unsigned char>(ch)];
        }
    }
    TextEntityTable_t out;
    std::array<Code_t, 256> codes{};
    const auto distinct = std::count_if(counts.begin(), counts.end(), [](std::uint64_t n) { return n > 0; });
    // Without text the Huffman table stays empty and the codes are not looked at.
    if (distinct > 0) {
        // A code needs two symbols: a text of one repeated byte gets a second, unused one.
        if (distinct == 1) ++counts[counts[' '] == 0 ? ' ' : '.'];
        codes = CanonicalCode(CodeLengths(counts), &out.huffman);
    }
    for (const auto& entity : entities) {
        // Checks where an entity starts; the last one may run past the limit.
        if (out.bytes.size() > 0xFFFFFF) throw std::invalid_argument("text entity table beyond 24-bit offsets");
        out.offsets.push_back(static_cast<std::uint32_t>(out.bytes.size()));
        const auto parts = static_cast<std::uint32_t>(entity.size());
        const unsigned n = BytesFor(parts);
        // The width of the part count less one, then the count: 3 parts give 00 03.
        out.bytes += Le(n - 1, 1) + Le(parts, n);
        for (const TextEntityPart_t& part : entity) out.bytes += Part(part, codes);
    }
    return out;
}

} // namespace support
