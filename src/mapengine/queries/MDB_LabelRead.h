#ifndef MDB_LABELREAD_H
#define MDB_LABELREAD_H
// MDB_LabelRead.h - the label of any object by kind (a search for the object, its road or its
// place record first, where only its id is known), and the choice among a road's labels.

#include "mapengine/objects/MDB_Label.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// A road given by its NET road offset (kind 3).
struct MDB_road_label_rec_type {
    std::int32_t road = -1;
    std::uint32_t label = MDB_LABEL_ABSENT;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
};

// A road segment of the NET segment table (kind 7).
struct MDB_road_seg_rec_type {
    std::uint32_t segment = 0;
    std::int32_t road = -1;
    std::uint32_t label = MDB_LABEL_ABSENT;
};

// Writes the object's label, NUL-terminated, into text (with MDB_LBLF_MULTILINGUAL a language
// byte and then the text). A null text or a size of 0 only resolves the label offset into the
// object record. Status 0, 3 for an absent label, 1 bad data, 2 too many escapes.
int MDB_read_label(MDB_map_type* map, void* object, int kind, char* text, int size, std::uint32_t flags);

// The labels of a batch of points of one map, each as MDB_read_label gives it (kind
// MDB_LBL_KIND_POINT) into text, a buffer of size bytes of at least the engine's working size
// (152); the map's code page looked up once for the batch. take(i, status) is called for each
// point in turn with its label in text; false from it ends the batch with that status. Status
// 0, or 1 for a null map, points or text or a smaller buffer.
int MDB_read_point_labels(MDB_map_type* map, MDB_point_type* points, std::size_t count, char* text, int size,
                          std::uint32_t flags, const std::function<bool(std::size_t, int)>& take);

// Whether a road label is fit to show: kind is the road's label kind value, number the label's
// place among the road's labels.
bool MDB_is_display_name(int kind, int number, const char* text);

// Chooses the label to show for a road: the first display name in the map language, else the
// first display name, else the first label in the map language, else the first label; with
// prefer_shield a first label that starts with a shield code. With follow set the walk goes on
// from a record's fourth label to the road's next record (the reference that ends the record's
// address block). *road receives the record of the chosen label, *label its offset and *number
// its place among all labels walked. Status 0, or that of reading the first record.
int MDB_road_best_label(MDB_map_type* map, std::int32_t* road, std::uint32_t* label, int* number, bool follow,
                        bool prefer_shield);

// The display choice among up to four road labels: texts (the first 11 characters of each),
// their language numbers and the road's label kind value. Returns the index chosen.
int MDB_choose_road_label(const char* const* texts, const std::uint8_t* languages, int count, int kind,
                          std::uint8_t map_language, bool prefer_shield);

// The label offset that the multilingual list at an RGN position gives for the map language;
// label itself when the list names none. *index receives the entry's place.
int MDB_point_ml_label(MDB_map_type* map, std::uint32_t list_position, std::uint32_t label, std::uint32_t* out,
                       int* index = nullptr);

#endif
