// Text entities read whole: each part one text, its pieces joined, with the kind of its part
// word; a damaged entity ends with the failure and never with a part cut short.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Status.h"
#include "mapengine/objects/MDB_TextEntities.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using support::Bytes_t;
using support::Le;

// A plain part as stored: a one-byte length field (value << 1 | 1), the word, the text.
std::string TextEntitiesPart(std::uint16_t word, const std::string& text)
{
    const std::string body = Le(word, 2) + text;
    if (body.size() < 128) return Le(static_cast<std::uint32_t>(body.size() << 1 | 1), 1) + body;
    // Two-byte length field: value << 2 | 2.
    return Le(static_cast<std::uint32_t>(body.size() << 2 | 2), 2) + body;
}

struct TextEntitiesMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;

    explicit TextEntitiesMap_t(const std::string& table, const Bytes_t& huffman = {})
    {
        support::LblBuilder_t lbl;
        lbl.textEntities.bytes = table;
        support::MapDesc_t d;
        if (!huffman.empty()) d.tables = {huffman};
        d.levels = {{0, 24}};
        d.subdivs.resize(1);
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~TextEntitiesMap_t() { MDB_close_map(&map); }
};

TEST(TextEntitiesRead, EachPartOneTextWithItsKind)
{
    // 400 letters: more than two pieces of the reader's buffer.
    std::string tableText;
    for (int i = 0; i < 400; ++i) tableText.push_back(static_cast<char>('a' + i % 26));
    const std::string table = Le(0, 1) + Le(5, 1) + TextEntitiesPart(0x0001, "Harbour master") +
                              TextEntitiesPart(0x0002, "VHF 16\x03" "VHF 9") + TextEntitiesPart(0x0004, tableText) +
                              TextEntitiesPart(0x0007, "odd kind") + TextEntitiesPart(0x03F8, "");
    TextEntitiesMap_t m(table);
    std::vector<MDB_text_entity_type> parts;
    ASSERT_EQ(MDB_OK, MDB_text_entities_read(&m.map, 0, &parts));
    ASSERT_EQ(parts.size(), 5u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Harbour master", 1}, {"VHF 16\x03" "VHF 9", 2}, {tableText, 4}, {"odd kind", 7}, {"", 0}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].text, expected[i].first) << i;
        EXPECT_EQ(parts[i].kind, expected[i].second) << i;
    }
}

TEST(TextEntitiesRead, MissingAndDamagedEntities)
{
    struct Case_t {
        const char* what;
        std::string table;
        std::uint32_t entity;
        int status;
        std::size_t parts;  // handed out before the end
    };
    const std::string good = TextEntitiesPart(0, "Anchorage");
    const Case_t cases[] = {
        {"beyond the table", Le(0, 1) + Le(1, 1) + good, 400, MDB_NOT_FOUND, 0},
        {"no parts", Le(0, 1) + Le(0, 1), 0, MDB_NOT_FOUND, 0},
        {"a second part the table lacks", Le(0, 1) + Le(2, 1) + good, 0, MDB_BAD_DATA, 1},
        // The part claims 200 bytes; the subfile ends well before.
        {"part longer than the subfile",
         Le(0, 1) + Le(1, 1) + Le(202 << 2 | 2, 2) + Le(0, 2) + std::string(170, 'x'), 0, MDB_BAD_DATA, 0},
    };
    for (const Case_t& c : cases) {
        TextEntitiesMap_t m(c.table);
        std::vector<MDB_text_entity_type> parts;
        EXPECT_EQ(c.status, MDB_text_entities_read(&m.map, c.entity, &parts)) << c.what;
        EXPECT_EQ(c.parts, parts.size()) << c.what;
    }
}

// The writer's table, checked by hand on a small case: "aab" codes a as 0 and b as 1.
TEST(TextEntitiesWrite, SmallTableAsStored)
{
    const support::TextEntityTable_t t = support::BuildTextEntities({{{"aab", 2}}});
    EXPECT_EQ(t.bytes, Le(0, 1) + Le(1, 1) + Le(4 << 1 | 1, 1) + Le(0x0402, 2) + Le(3, 1) + Le(0x20, 1));
    EXPECT_EQ(t.offsets, std::vector<std::uint32_t>{0});
    // k 0, e 1, one record (code 0, length 1, symbol 0), byte symbols a and b.
    EXPECT_EQ(t.huffman, (Bytes_t{10 << 1 | 1, 0, 1, 1, 8, 1, 0, 1, 0, 'a', 'b'}));
}

// Whatever the writer codes, the engine's reader gives back byte for byte: every byte but NUL,
// a text of one repeated byte, parts longer than the reader's pieces, empty parts and entities.
TEST(TextEntitiesWrite, ReadBackByteForByte)
{
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    std::string notes;
    for (int i = 0; i < 40; ++i) notes += "High water at the bar about 20 min before the harbour. ";
    const std::vector<std::vector<support::TextEntityPart_t>> cases[] = {
        {{{everyByte, 0}, {notes, 0}}, {}, {{"", 3}, {"Kai\xe9", 2}}, {{notes + everyByte, 4}}},
        {{{"zzzzzzzz", 1}}, {{"", 0}}},
        {{{"Anchorage", 0}}},
    };
    for (const auto& entities : cases) {
        const support::TextEntityTable_t t = support::BuildTextEntities(entities);
        TextEntitiesMap_t m(t.bytes, t.huffman);
        for (std::size_t e = 0; e < entities.size(); ++e) {
            std::vector<MDB_text_entity_type> parts;
            const int status = MDB_text_entities_read(&m.map, t.offsets[e], &parts);
            // An entity without parts is the reader's "none".
            EXPECT_EQ(entities[e].empty() ? MDB_NOT_FOUND : MDB_OK, status) << e;
            ASSERT_EQ(entities[e].size(), parts.size()) << e;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_EQ(entities[e][i].text, parts[i].text) << e << " " << i;
                EXPECT_EQ(entities[e][i].kind, parts[i].kind) << e << " " << i;
            }
        }
    }
    // The code is shorter than the text: notes of ordinary letters take well under 8 bits a byte.
    const support::TextEntityTable_t t = support::BuildTextEntities({{{notes, 0}}});
    EXPECT_LT(t.bytes.size(), notes.size() * 6 / 8);
    EXPECT_THROW(support::BuildTextEntities({{{std::string("a\0b", 3), 0}}}), std::invalid_argument);
}

} // namespace
