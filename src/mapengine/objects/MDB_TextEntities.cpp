// MDB_TextEntities.cpp - a text entity read whole over the piece reader of MDB_Marine.

#include "mapengine/objects/MDB_TextEntities.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/objects/MDB_Marine.h"
#include "mapengine/reading/MDB_Status.h"

#include <string_view>

int MDB_text_entities_read(MDB_map_type* map, std::uint32_t entity, std::vector<MDB_text_entity_type>* out)
{
    if (!map || !out) return MDB_BAD_DATA;
    char piece[MDB_TEXT_ENTITY_PIECE] = {};
    MDB_text_entity_ws_type ws;
    ws.entity = entity;
    ws.text = piece;
    ws.size = MDB_TEXT_ENTITY_PIECE;
    const std::uint64_t lblSize = map->lbl.file ? map->lbl.file->size : 0;
    const std::uint64_t most = 8 * lblSize;
    std::uint64_t total = 0;
    int status = MDB_text_entity_first(map, &ws);
    if (status != MDB_OK) return status;
    while (status == MDB_OK) {
        // A new part starts with this piece; the pieces that follow while more is set join it.
        MDB_text_entity_type part;
        part.kind = static_cast<std::uint8_t>(ws.part_word & 7);
        for (;;) {
            const std::string_view text(piece);
            total += text.size();
            if (total > most) {
                MDB_fail("LBL text entity: text longer than the map could hold", ws.position);
                return MDB_BAD_DATA;
            }
            part.text += text;
            if (!ws.more) break;
            status = MDB_text_entity_next(map, &ws);
            if (status != MDB_OK) {
                // A part cut off by a failure is not handed out.
                return status == MDB_NOT_FOUND ? MDB_BAD_DATA : status;
            }
        }
        out->push_back(std::move(part));
        status = MDB_text_entity_next(map, &ws);
    }
    return status == MDB_NOT_FOUND ? MDB_OK : status;
}
