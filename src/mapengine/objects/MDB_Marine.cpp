// MDB_Marine.cpp - chart information records, light sectors and flashes, text entities.
//
// Light sector list (RGN): 16-bit boundaries, bits 0-11 the bearing in tenths of a degree,
// bits 12-14 the colour, bit 15 the last boundary; a range byte follows a boundary whose colour
// is not 0. Flash list (RGN): two streams of run-length coded durations, the second after the
// count values of the first. Text entity (LBL): a byte whose low 2 bits give the width (1 to 4
// bytes) of the part count, the count, then per part a variable-length length and that many
// bytes: a part word, the decoded length of a compressed part, the table number when bit 15 of
// the word is set, the text.

#include "mapengine/objects/MDB_Marine.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kMarineRecord = 46;  // bytes of a chart record the reader knows

MDB_marine_date_type date(std::uint32_t v, std::uint8_t day)
{
    MDB_marine_date_type d;
    d.year = static_cast<std::uint16_t>(v & 0xFFF);
    d.month = static_cast<std::uint8_t>((v >> 12) & 0xF);
    d.day = day;
    return d;
}

struct Boundary_t {
    std::uint16_t bearing = 0;
    std::uint8_t colour = 0;
    std::uint8_t range = 0;
    std::uint8_t last = 0;
};

int readBoundary(MDB_map_type* map, std::uint32_t* position, Boundary_t* b)
{
    std::uint8_t w[2];
    if (int st = MDB_record_at(map->rgn.file, *position, w, 2, "RGN light sector: boundary")) return st;
    const std::uint16_t word = MDB_le16(w);
    *position += 2;
    b->bearing = word & 0xFFF;
    b->colour = static_cast<std::uint8_t>((word >> 12) & 7);
    b->last = static_cast<std::uint8_t>(word >> 15);
    b->range = 0;
    if (b->colour != 0) {
        if (int st = MDB_record_at(map->rgn.file, *position, &b->range, 1, "RGN light sector: range")) return st;
        *position += 1;
    }
    return MDB_OK;
}

// The next duration of one flash stream.
int readDuration(MDB_map_type* map, std::uint32_t* position, std::uint8_t* repeat, std::uint16_t* value)
{
    if (*repeat > 0) {
        --*repeat;
        return MDB_OK;
    }
    std::uint8_t v;
    if (int st = MDB_record_at(map->rgn.file, *position, &v, 1, "RGN light flash: duration")) return st;
    *position += 1;
    *repeat = static_cast<std::uint8_t>(v >> 6);
    if ((v & 0x3F) == 0x3F) {
        std::uint8_t b;
        if (int st = MDB_record_at(map->rgn.file, *position, &b, 1, "RGN light flash: long duration")) return st;
        *position += 1;
        *value = static_cast<std::uint16_t>(0x3F + (b & 0x7F));
    } else {
        *value = v & 0x3F;
    }
    return MDB_OK;
}

int flashPair(MDB_map_type* map, MDB_light_flash_sws_type* ws, MDB_light_flash_type* flash)
{
    if (int st = readDuration(map, &ws->position1, &ws->repeat1, &ws->value1)) return st;
    if (int st = readDuration(map, &ws->position2, &ws->repeat2, &ws->value2)) return st;
    flash->first = ws->value1;
    flash->second = ws->value2;
    return MDB_OK;
}

// Reads the head of the next part: its length, word and optional fields, inside the part.
int openPart(MDB_map_type* map, MDB_text_entity_ws_type* ws)
{
    const MDB_file_ptr& file = map->lbl.file;
    std::uint32_t at = ws->position;
    std::uint32_t length = 0;
    if (int st = MDB_fieldnum_at(file, &at, &length, "LBL text entity part: length")) return st;
    MDB_section_type part;
    if (int st = MDB_section_open(&part, file, at, length, "LBL text entity part")) return st;
    if (length < 2 || MDB_section_left(part) < length) return MDB_fail("LBL text entity part: length", at);
    ws->part_end = at + length;
    if (int st = MDB_section_u16(&part, &ws->part_word, "LBL text entity part: word")) return st;
    ws->compression = static_cast<std::uint8_t>((ws->part_word >> 10) & 7);
    ws->decompressed = 0;
    if (ws->compression != 0) {
        const unsigned n = ((ws->part_word >> 13) & 3) + 1;
        if (int st = MDB_section_uint(&part, n, &ws->decompressed, "LBL text entity part: decompressed size"))
            return st;
    }
    if (ws->part_word & 0x8000) {
        if (int st = MDB_section_u8(&part, &ws->table, "LBL text entity part: table")) return st;
    } else {
        ws->table = map->lbl.text_entity_bytes[1] & 7;
    }
    const auto head = static_cast<std::uint32_t>(part.position - part.start);
    ws->position = at + head;
    ws->offset = 0;
    ws->remaining = length - head;
    ++ws->parts_read;
    return MDB_OK;
}

constexpr std::uint32_t kMaxDecodedPart = 16u << 20;

// Decodes the whole compressed part into the workspace.
int decodePart(MDB_map_type* map, MDB_text_entity_ws_type* ws)
{
    // Each code takes one bit at least and gives a symbol of four bytes at most, so an honest
    // part decodes to at most 32 bytes a byte of its data: more than its subfile when the text
    // repeats. Beyond the subfile's size the claim is also held to 16 MiB, so that a damaged part
    // cannot ask for a huge buffer.
    const std::uint64_t most = std::uint64_t{ws->remaining} * 32u;
    const std::uint32_t size = map->lbl.file ? map->lbl.file->size : 0;
    if (ws->decompressed > most || ws->decompressed > std::max<std::uint32_t>(size, kMaxDecodedPart)) return MDB_NO_ROOM;
    // The text decoder counts its output in an int: a part of 2 GiB or more is refused by name.
    if (ws->decompressed > 0x7FFFFFFFu) {
        MDB_fail("LBL text entity part: decompressed size of 2 GiB or more", ws->position);
        return MDB_NO_ROOM;
    }
    try {
        std::vector<std::uint8_t> table;
        bool cached = false;
        if (int st = MDB_huff_get_table(map, ws->table, &cached, &table)) return st == MDB_NO_ROOM ? st : MDB_BAD_DATA;
        std::vector<std::uint8_t> input(ws->remaining);
        if (!input.empty())
            if (int st = MDB_record_at(map->lbl.file, ws->position, input.data(), ws->remaining,
                                       "LBL text entity part: data"))
                return st;
        ws->decoded.assign(ws->decompressed, 0);
        int written = 0;
        if (ws->decompressed > 0)
            written = MDB_huff_decode(ws->decoded.data(), static_cast<int>(ws->decompressed), table.data(),
                                      static_cast<std::uint32_t>(table.size()), input.data(),
                                      static_cast<std::uint32_t>(input.size()), nullptr, nullptr, nullptr);
        if (written < 0) return MDB_BAD_DATA;
        ws->decoded.resize(static_cast<std::size_t>(written));
        ws->remaining = static_cast<std::uint32_t>(written);
    } catch (const std::bad_alloc&) {
        ws->decoded.clear();
        return MDB_NO_ROOM;
    }
    return MDB_OK;
}

void finishPart(MDB_text_entity_ws_type* ws)
{
    ws->more = false;
    ws->remaining = 0;
    ws->position = ws->part_end;
    std::vector<std::uint8_t>().swap(ws->decoded);
}

} // namespace

int MDB_get_marine_info(MDB_map_type* map, MDB_marine_info_type* info)
{
    if (!map || !info) return MDB_BAD_DATA;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_MARINE];
    const std::uint32_t n = info->number;
    if (n == 0 || sec.rec_size == 0 || n > sec.length / sec.rec_size) return MDB_NOT_FOUND;
    std::uint8_t b[kMarineRecord] = {};
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (n - 1);
    const std::uint32_t size = std::min<std::uint32_t>(sec.rec_size, kMarineRecord);
    if (int st = MDB_record_at(map->lbl.file, pos, b, size, "LBL marine data")) return st;

    info->chart_kind = b[0] & 3;
    switch ((b[0] >> 2) & 3) {
    case 0: info->scale_kind = 0; break;
    case 1: info->scale_kind = 2; break;
    case 2: info->scale_kind = 4; break;
    default: break;
    }
    info->chart_type = b[42];
    info->label1 = MDB_le24(b + 1) & 0x3FFFFF;
    info->label2 = MDB_le24(b + 4) & 0x3FFFFF;
    for (int i = 0; i < 6; ++i) info->coord[i] = MDB_map_units(MDB_le24s(b + 7 + 3 * i));
    info->value = MDB_le32(b + 25);
    info->label3 = MDB_le24(b + 29) & 0x3FFFFF;
    info->label4 = MDB_le24(b + 32) & 0x3FFFFF;
    info->date1 = date(MDB_le16(b + 35), 1);
    info->date2 = date(MDB_le16(b + 37), 1);
    const std::uint32_t d3 = MDB_le24(b + 39);
    const std::uint8_t day = static_cast<std::uint8_t>((d3 >> 16) + ((sec.word & 1) ? 1 : 0));
    info->date3 = date(d3, day);
    info->text_entity_low = MDB_le16(b + 43);
    info->text_entity_high = b[45];
    return MDB_OK;
}

int MDB_light_sctr_first(MDB_map_type* map, const MDB_obj_info_type* aux, MDB_light_sctr_sws_type* ws,
                         MDB_light_sctr_type* sector)
{
    if (!map || !aux || !ws || !sector) return MDB_BAD_DATA;
    *ws = MDB_light_sctr_sws_type{};
    if (aux->kind != 7) return MDB_NOT_FOUND;
    if (aux->extra_pos > 0) ws->colour_position = static_cast<std::uint32_t>(aux->extra_pos);
    if (aux->sectors <= 0) {
        // All round, in the light's own colour and range.
        std::uint8_t colour = aux->code5;
        if (ws->colour_position) {
            std::uint8_t c;
            if (int st = MDB_record_at(map->rgn.file, ws->colour_position, &c, 1, "RGN light: colour")) return st;
            colour = c & 0x0F;
        }
        *sector = MDB_light_sctr_type{0, 3600, colour, aux->code6};
        ws->done = 1;
        ws->count = 1;
        return MDB_OK;
    }
    ws->position = static_cast<std::uint32_t>(aux->sectors);
    Boundary_t b;
    if (int st = readBoundary(map, &ws->position, &b)) return st;
    ws->first_bearing = ws->prev_bearing = ws->sector_start = b.bearing;
    ws->colour = b.colour;
    ws->range = b.range;
    ws->last = b.last;
    return MDB_light_sctr_next(map, ws, sector);
}

int MDB_light_sctr_next(MDB_map_type* map, MDB_light_sctr_sws_type* ws, MDB_light_sctr_type* sector)
{
    if (!map || !ws || !sector) return MDB_BAD_DATA;
    if (ws->done) return MDB_NOT_FOUND;
    if (ws->colour_position) {
        std::uint8_t c;
        if (int st = MDB_record_at(map->rgn.file, ws->colour_position + ws->count / 2u, &c, 1, "RGN light: colour"))
            return st;
        ws->colour = (ws->count & 1) ? static_cast<std::uint8_t>(c >> 4) : static_cast<std::uint8_t>(c & 0x0F);
    }
    if (ws->last) {
        *sector = MDB_light_sctr_type{ws->prev_bearing, ws->first_bearing, ws->colour, ws->range};
        ws->done = 1;
        ++ws->count;
        return MDB_OK;
    }
    Boundary_t b;
    if (int st = readBoundary(map, &ws->position, &b)) return st;
    if (b.bearing != ws->prev_bearing) ws->sector_start = ws->prev_bearing;
    *sector = MDB_light_sctr_type{ws->sector_start, b.bearing, ws->colour, ws->range};
    ws->colour = b.colour;
    ws->range = b.range;
    ws->last = b.last;
    ws->prev_bearing = b.bearing;
    ++ws->count;
    return MDB_OK;
}

int MDB_light_flash_first(MDB_map_type* map, const MDB_obj_info_type* aux, MDB_light_flash_sws_type* ws,
                          MDB_light_flash_type* flash)
{
    if (!map || !aux || !ws || !flash) return MDB_BAD_DATA;
    *ws = MDB_light_flash_sws_type{};
    std::int32_t position = 0;
    std::uint16_t count = 0;
    if (aux->kind == 7) {
        position = aux->flashes;
        count = aux->code7;
    } else if (aux->kind == 8) {
        position = aux->more;
        count = aux->code4;
    }
    if (position <= 0) return MDB_NOT_FOUND;
    ws->position1 = ws->position2 = static_cast<std::uint32_t>(position);
    // The second stream follows the count values of the first.
    for (std::uint16_t i = 0; i < count; ++i)
        if (int st = readDuration(map, &ws->position2, &ws->repeat2, &ws->value2)) return st;
    ws->repeat2 = 0;
    ws->value2 = 0;
    if (count == 0) return MDB_NOT_FOUND;
    ws->left = static_cast<std::uint16_t>(count - 1);
    return flashPair(map, ws, flash);
}

int MDB_light_flash_next(MDB_map_type* map, MDB_light_flash_sws_type* ws, MDB_light_flash_type* flash)
{
    if (!map || !ws || !flash) return MDB_BAD_DATA;
    if (ws->left == 0) return MDB_NOT_FOUND;
    --ws->left;
    return flashPair(map, ws, flash);
}

int MDB_text_entity_first(MDB_map_type* map, MDB_text_entity_ws_type* ws)
{
    if (!map || !ws) return MDB_BAD_DATA;
    ws->position = ws->parts = ws->parts_read = ws->remaining = ws->offset = ws->decompressed = 0;
    ws->part_word = 0;
    ws->compression = ws->table = 0;
    ws->more = false;
    ws->part_end = 0;
    std::vector<std::uint8_t>().swap(ws->decoded);
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_TEXT_ENTITIES];
    const std::uint64_t relative = static_cast<std::uint64_t>(ws->entity) << (map->lbl.text_entity_bytes[0] & 31);
    if (relative >= sec.length) return MDB_NOT_FOUND;
    const std::uint64_t pos = relative + sec.offset;
    std::uint8_t b[4] = {};
    if (int st = MDB_record_at(map->lbl.file, static_cast<std::uint32_t>(pos), b, 1, "LBL marine data")) return st;
    const unsigned width = (b[0] & 3) + 1u;
    if (int st = MDB_record_at(map->lbl.file, static_cast<std::uint32_t>(pos + 1), b, width, "LBL marine data"))
        return st;
    ws->parts = MDB_le_n(b, width);
    ws->position = static_cast<std::uint32_t>(pos + 1 + width);
    return MDB_text_entity_next(map, ws);
}

int MDB_text_entity_next(MDB_map_type* map, MDB_text_entity_ws_type* ws)
{
    if (!map || !ws) return MDB_BAD_DATA;
    if (!ws->more) {
        if (ws->parts_read >= ws->parts) return MDB_NOT_FOUND;
        if (int st = openPart(map, ws)) return st;
        // A buffer of one byte could never take a character: the part would never end.
        if (!ws->text || ws->size < 2) {
            if (ws->text && ws->size == 1) ws->text[0] = 0;
            finishPart(ws);
            return MDB_OK;
        }
        if (ws->compression != 0) {
            if (int st = decodePart(map, ws)) {
                finishPart(ws);
                return st;
            }
        }
    } else if (!ws->text || ws->size < 2) {
        if (ws->text && ws->size == 1) ws->text[0] = 0;
        finishPart(ws);
        return MDB_OK;
    }
    const std::uint32_t n = std::min<std::uint32_t>(ws->remaining, static_cast<std::uint32_t>(ws->size - 1));
    if (ws->compression != 0) {
        if (n > 0) std::memcpy(ws->text, ws->decoded.data() + ws->offset, n);
        ws->offset += n;
    } else {
        if (n > 0)
            if (int st = MDB_record_at(map->lbl.file, ws->position, ws->text, n, "LBL text entity part: text"))
                return st;
        ws->position += n;
    }
    ws->text[n] = 0;
    ws->remaining -= n;
    ws->more = ws->remaining > 0;
    if (!ws->more) finishPart(ws);
    return MDB_OK;
}
