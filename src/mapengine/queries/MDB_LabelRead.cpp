// MDB_LabelRead.cpp - the label of an object by kind, road label choice, type-name fallbacks
// and the display options of MDB_read_label.

#include "mapengine/queries/MDB_LabelRead.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/objects/MDB_RoadLabels.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/objects/MDB_Texts.h"
#include "mapengine/queries/MDB_AddrData.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kWork = 152;

// Tests whether the first byte is a code from lo to hi, both included. The ranges used here start
// at 1 or above, so an empty text, whose first byte is 0, never passes.
bool startsWithShield(const char* t, int lo, int hi)
{
    const auto c = static_cast<unsigned char>(t[0]);
    return c >= lo && c <= hi;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Route-number prefixes that are no street name of their own.
constexpr const char* kRoutePrefixes[] = {"BIA-", "BLM-", "CO HWY ", "CO RD ", "CR-", "FOREST RTE ",
                                          "INDIAN RTE ", "NF-", "SH ", "SR-", "TH "};

// The bits go into the read flags in readLabel, where a multilingual read leaves them out.
std::uint32_t pointTypeFlags(std::uint16_t type)
{
    switch (type) {
    case 0x63: return 0x100;
    case 0x62: return 0x1000;
    case 0x64:
    case 0x66: return 0x200;
    case 0x65: return 0x2000;
    default: return 0;
    }
}

std::uint32_t lineTypeFlags(std::uint16_t type)
{
    if (type >= 0x20 && type <= 0x22) return 0x100;
    if (type >= 0x23 && type <= 0x25) return 0x1000;
    return 0;
}

// Label offset of a point: its own, or the one its point-properties record names.
int pointLabel(MDB_map_type* map, MDB_point_type* p, std::uint32_t* label)
{
    // A point known only by its id is read first.
    if (p->label == -1 && p->info == -1 && (p->index & 0x0FFF) != 0)
        if (int st = MDB_point_get(map, p, nullptr)) return st;
    if (p->label != -1) {
        *label = static_cast<std::uint32_t>(p->label);
        return MDB_OK;
    }
    // No label and no properties record to ask is a normal outcome: the status stays MDB_OK and
    // the label is absent.
    if ((p->index & MDB_ID_EXTENDED) || p->info == -1) {
        *label = MDB_LABEL_ABSENT;
        return MDB_OK;
    }
    const MDB_lbl_section_type& props = map->lbl.section[MDB_LBL_POINT_PROPS];
    // The record number is scaled by the table's shift: info 5 with a shift of 1 lies 10 bytes
    // into the section. The sum is made in 64 bits so that a large number cannot wrap round to a
    // position inside the section, and the mask keeps the shift count within the 32-bit range.
    const std::uint64_t pos =
        props.offset + (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p->info)) << (map->lbl.point_props_shift & 31));
    // All three label bytes must lie inside the section, so a record starting at its last two
    // bytes is refused too.
    if (pos + 3 > props.offset + static_cast<std::uint64_t>(props.length)) return MDB_BAD_DATA;
    std::uint8_t b[3];
    if (int st = MDB_record_at(map->lbl.file, pos, b, 3, "LBL point properties: label")) return st;
    *label = MDB_le24(b) & 0x3FFFFF;
    // Kept in the point, so the next call returns at the label test above without reading the
    // properties again.
    p->label = static_cast<std::int32_t>(*label);
    return MDB_OK;
}

// A road without labels is no error: MDB_NOT_FOUND becomes MDB_OK with an absent label. Other
// failures are passed on, also with the label absent.
int roadFirstLabel(MDB_map_type* map, std::int32_t road, std::uint32_t* label)
{
    std::int32_t labels[4];
    const int st = MDB_road_labels(map, road, -1, 0, labels, nullptr);
    *label = st == MDB_OK ? static_cast<std::uint32_t>(labels[0]) : MDB_LABEL_ABSENT;
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

// Finds the label offset of an object; type and subtype receive what the type-name fallback
// needs, the flags the type-dependent formatting bits.
int resolve(MDB_map_type* map, void* object, int kind, std::uint32_t flags, std::uint32_t* label, std::uint16_t* type,
            std::uint8_t* subtype, std::uint32_t* typeFlags)
{
    *label = MDB_LABEL_ABSENT;
    *typeFlags = 0;
    switch (kind) {
    case MDB_LBL_KIND_AREA: {
        auto* a = static_cast<MDB_area_type*>(object);
        // The object is read only when its label is unset and the low 12 bits of its index name an
        // element; otherwise the fields are used as the caller filled them.
        if (a->label == -1 && (a->index & 0x0FFF) != 0)
            if (int st = MDB_area_get(map, a, 0, nullptr)) return st;
        *label = static_cast<std::uint32_t>(a->label);
        *type = a->type;
        *subtype = a->subtype;
        return MDB_OK;
    }
    case MDB_LBL_KIND_HIGHWAY: {
        auto* h = static_cast<MDB_highway_type*>(object);
        // With a number of 0 no record is fetched and the label already in the structure is taken.
        if (h->number != 0)
            if (int st = MDB_get_highway(map, h)) return st;
        *label = h->label;
        return MDB_OK;
    }
    case MDB_LBL_KIND_LINE: {
        auto* l = static_cast<MDB_line_type*>(object);
        if ((l->shape.index & 0x0FFF) == 0 && l->net_road >= 0) {
            // A road known by its NET record: its first line gives the object.
            std::uint32_t id = 0;
            if (int st = MDB_road_line_id(map, l->net_road, &id)) return st;
            // Reading the line can leave net_road negative. The road number is kept here and put
            // back afterwards, since the label lookup below depends on it.
            const std::int32_t road = l->net_road;
            // The id packs the subdivision above the index: 0x00120403 gives subdivision 0x0012
            // and index 0x0403.
            l->shape.subdivision = static_cast<std::uint16_t>(id >> 16);
            l->shape.index = static_cast<std::uint16_t>(id & 0xFFFF);
            if (int st = MDB_line_get(map, l, 0, nullptr)) return st;
            if (l->net_road < 0) l->net_road = road;
        }
        // A line whose road is already known is not read here, because the road can supply the
        // label.
        if (l->shape.label == -1 && l->net_road < 0 && (l->shape.index & 0x0FFF) != 0)
            if (int st = MDB_line_get(map, l, 0, nullptr)) return st;
        *type = l->shape.type;
        *subtype = l->shape.subtype;
        *typeFlags = lineTypeFlags(l->shape.type);
        // The line's own label comes before those of its road, so the road flags have no effect
        // when it is set.
        if (l->shape.label != -1) {
            *label = static_cast<std::uint32_t>(l->shape.label);
            return MDB_OK;
        }
        if (l->net_road < 0) return MDB_OK;
        int st;
        if (flags & MDB_LBLF_BEST_ROAD_LABEL) {
            // A copy, because MDB_road_best_label writes back the road that holds the chosen
            // label, which may be a later one in the chain. The line must keep its own road.
            std::int32_t road = l->net_road;
            st = MDB_road_best_label(map, &road, label, nullptr, true, false);
        } else if ((flags & MDB_LBLF_MAP_LANGUAGE) && MDB_map_language_code() != 0) {
            st = MDB_road_label_by_language(map, l->net_road, MDB_map_language_code(), label);
            // A road with no label in the map language falls back to its first label; other
            // failures are returned.
            if (st == MDB_NOT_FOUND) st = roadFirstLabel(map, l->net_road, label);
        } else {
            st = roadFirstLabel(map, l->net_road, label);
        }
        // Stored in the line, so a later call for it ends at the test of its own label and does
        // not go to the road again.
        if (st == MDB_OK && *label != MDB_LABEL_ABSENT) l->shape.label = static_cast<std::int32_t>(*label);
        return st;
    }
    case MDB_LBL_KIND_ROAD: {
        auto* r = static_cast<MDB_road_label_rec_type*>(object);
        *type = r->type;
        *subtype = r->subtype;
        *typeFlags = lineTypeFlags(r->type);
        if (r->label == MDB_LABEL_ABSENT && r->road >= 0)
            if (int st = roadFirstLabel(map, r->road, &r->label)) return st;
        *label = r->label;
        return MDB_OK;
    }
    case MDB_LBL_KIND_POINT: {
        auto* p = static_cast<MDB_point_type*>(object);
        *type = p->type;
        *subtype = p->subtype;
        *typeFlags = pointTypeFlags(p->type);
        return pointLabel(map, p, label);
    }
    case MDB_LBL_KIND_OFFSET:
        *label = *static_cast<std::uint32_t*>(object);
        return MDB_OK;
    case MDB_LBL_KIND_POSTAL_CODE:
        return MDB_get_postal_code(map, *static_cast<std::uint32_t*>(object), label);
    case MDB_LBL_KIND_ROAD_SEGMENT: {
        auto* s = static_cast<MDB_road_seg_rec_type*>(object);
        // The road of the segment is looked up only when neither label nor road is known, and is
        // kept in the record for later calls.
        if (s->label == MDB_LABEL_ABSENT && s->road < 0)
            if (int st = MDB_road_of_segment(map, s->segment, &s->road)) return st;
        if (s->label == MDB_LABEL_ABSENT && s->road >= 0) {
            std::int32_t labels[4];
            // Unlike the other lookups, this one passes the segment along with the road. If it
            // fails, the label stays as it was, absent, and the status is still MDB_OK.
            if (MDB_road_labels(map, s->road, static_cast<std::int32_t>(s->segment), 0, labels, nullptr) == MDB_OK)
                s->label = static_cast<std::uint32_t>(labels[0]);
        }
        *label = s->label;
        return MDB_OK;
    }
    // An unknown kind is no error either; it yields an absent label.
    default:
        return MDB_OK;
    }
}

// Leaves one byte for the terminating null: a size of 152 keeps at most 151 bytes. The cut is by
// bytes, without regard to character boundaries.
void cutTo(std::string& s, int size)
{
    if (size > 0 && s.size() >= static_cast<std::size_t>(size)) s.resize(static_cast<std::size_t>(size - 1));
}

// The one map whose labels of these offsets carry a stray code after the name.
bool patchedLabel(const MDB_map_type* map, std::uint32_t label)
{
    if (map->map_id != 2097537) return false;
    for (std::uint32_t o : {1420u, 4636u, 4706u, 4827u, 5320u})
        if (o == label) return true;
    return false;
}

// Whether the text read stays as it is: it is not empty (no type name stands in), it takes no
// exit prefix and its map needs no patch.
bool plainText(const MDB_map_type* map, const char* body, int kind, std::uint16_t type, std::uint32_t label,
               std::uint32_t flags)
{
    const bool multilingual = flags & MDB_LBLF_MULTILINGUAL;
    if (!body[0]) return false;
    // This test must agree with the one in adjustText. If it let an exit point through as plain,
    // the prefix there would never be added.
    if (kind == MDB_LBL_KIND_POINT && type >= 0x20 && type <= 0x27 && !(flags & (MDB_LBLF_NO_EXIT_PREFIX | MDB_LBLF_MULTILINGUAL)))
        return false;
    return multilingual || !patchedLabel(map, label);
}

// The type name standing in for an empty text, an exit's prefix and the patch of a map's
// labels, applied to the text read (st: the status of reading it).
void adjustText(const MDB_map_type* map, char* body, int bodyCap, int kind, std::uint16_t type, std::uint8_t subtype,
                std::uint32_t label, int st, std::uint32_t flags)
{
    const bool multilingual = flags & MDB_LBLF_MULTILINGUAL;
    std::string s(body);
    if (st == MDB_OK && s.empty() && !multilingual && (flags & (MDB_LBLF_TYPE_NAME | MDB_LBLF_RAIL_TYPE_NAME))) {
        const char* prefix = nullptr;
        const char* name = "";
        bool wanted = flags & MDB_LBLF_TYPE_NAME;
        if (kind == MDB_LBL_KIND_AREA) {
            name = MDB_area_type_name(type, subtype);
        } else if (kind == MDB_LBL_KIND_LINE || kind == MDB_LBL_KIND_ROAD) {
            name = MDB_line_type_name(type, subtype);
            // Line types 8 and 9 get their name from either of the two flags. With
            // MDB_LBLF_RAIL_TYPE_NAME alone, areas, points and other lines keep their empty text.
            wanted = wanted || type == 8 || type == 9;
        } else if (kind == MDB_LBL_KIND_POINT) {
            name = MDB_point_type_name(type, subtype, &prefix);
        } else {
            wanted = false;
        }
        // The prefix is null unless the point lookup set one, and a null must not reach
        // std::string.
        if (wanted) s = std::string(prefix ? prefix : "") + name;
    }
    if (kind == MDB_LBL_KIND_POINT && type >= 0x20 && type <= 0x27 && !(flags & (MDB_LBLF_NO_EXIT_PREFIX | MDB_LBLF_MULTILINGUAL))) {
        const std::string prefix = MDB_label_prefix_text(32, !(flags & 0x80000));
        // The prefix goes in whole or not at all, with room left for the null. Trailing spaces are
        // then removed, which also takes the prefix's own space when no name follows it.
        if (prefix.size() + s.size() < static_cast<std::size_t>(bodyCap)) s = prefix + s;
        while (!s.empty() && s.back() == ' ') s.pop_back();
    }
    if (!multilingual && patchedLabel(map, label)) {
        const auto c = s.find('C');
        // Cuts the text from the character before the 'C' when a colon stands four places after
        // it: "Main C001:x" has its 'C' at 5 and the colon at 9, so four characters remain,
        // "Main". With the 'C' at 0 nothing remains.
        if (c != std::string::npos && c + 4 < s.size() && s[c + 4] == ':') s.resize(c > 0 ? c - 1 : 0);
    }
    // Has to come last, after everything that can lengthen the text, so that the copy and its null
    // fit in bodyCap.
    cutTo(s, bodyCap);
    std::memcpy(body, s.data(), s.size());
    body[s.size()] = 0;
}

} // namespace

// Decides whether a road label can be shown as a name, from the low four bits of kind, the label's
// number and its first characters. Shield codes 2 to 6 are refused, while code 1 passes if only
// ASCII letters and digits follow.
bool MDB_is_display_name(int kind, int number, const char* text)
{
    const int k = kind & 0x0F;
    if (k == 6) return false;
    // For values 1 to 4 only the labels before number k - 1 count: with 3, labels 0 and 1 may pass
    // and label 2 may not; with 1, none does.
    if (k >= 1 && k <= 4 && number >= k - 1) return false;
    if (!text || !text[0] || startsWithShield(text, 2, 6)) return false;
    if (startsWithShield(text, 1, 1)) {
        for (const char* p = text + 1; *p; ++p)
            if (!isAsciiAlnum(static_cast<unsigned char>(*p))) return false;
        return true;
    }
    // The route prefixes are tested only for the value 0, so "SR-12" is refused there but accepted
    // as label 0 of a road whose value is 3.
    if (k != 0) return true;
    for (const char* prefix : kRoutePrefixes)
        if (std::strncmp(text, prefix, std::strlen(prefix)) == 0) return false;
    return true;
}

namespace {

// The display choice among a road's labels, offered one by one in label order: a shield first
// label when shields are preferred, else the first display name in the map language, else the
// first display name, else the first label in the map language.
enum class Offer_t { Passed, Chosen, ChosenLast };

// Carries the state of one choice, so each road needs a fresh object and its labels must be
// offered in order. Chosen means the best so far, which a later label may replace; ChosenLast ends
// the search.
struct RoadLabelChoice_t {
    bool display = false;
    // Set once a label that is no display name was taken for its language; it keeps later ones of
    // that sort from replacing the first.
    bool languageMatch = false;

    // With map language 2, a code 2 shield in language 2 is Chosen for its language, a street name
    // in language 1 then replaces it as the first display name, and a street name in language 2
    // replaces that and ends the search as ChosenLast.
    Offer_t Offer(int number, const char* text, int kind, bool matches, bool preferShield)
    {
        if (number == 0 && preferShield && startsWithShield(text, 1, 6)) return Offer_t::ChosenLast;
        if (MDB_is_display_name(kind, number, text)) {
            if (display && !matches) return Offer_t::Passed;
            display = true;
            return matches ? Offer_t::ChosenLast : Offer_t::Chosen;
        }
        if (!matches || display || languageMatch) return Offer_t::Passed;
        languageMatch = true;
        return Offer_t::Chosen;
    }
};

} // namespace

// On entry road is the first record to look at; on success it receives the record holding the
// chosen label, which may be another one when follow is set. On an early error return, road and
// label are left untouched.
int MDB_road_best_label(MDB_map_type* map, std::int32_t* road, std::uint32_t* label, int* number, bool follow,
                        bool prefer_shield)
{
    if (!map || !road || !label) return MDB_BAD_DATA;
    // The first record's labels and kind value as the label list gives them; the decoded record
    // adds the language numbers and leads to the next record. A record that does not decode
    // leaves the languages 0 and ends the walk with its own labels.
    std::int32_t labels[4];
    std::uint32_t kind = 0;
    if (int st = MDB_road_labels(map, *road, -1, 4, labels, &kind)) return st;
    MDB_ulnk_hdr_type rec;
    bool decoded = MDB_road_get(map, *road, &rec) == MDB_OK;
    std::uint8_t languages[4] = {};
    if (decoded) std::copy(rec.languages, rec.languages + 4, languages);
    const std::uint8_t mapLanguage = MDB_map_language_code();

    // The first label stands as the answer until an offer is accepted, so a road whose labels are
    // all passed over still gets one.
    std::uint32_t chosen = labels[0] == -1 ? MDB_LABEL_ABSENT : static_cast<std::uint32_t>(labels[0]);
    int chosenNumber = 0;
    std::int32_t chosenRoad = *road;
    std::int32_t current = *road;
    RoadLabelChoice_t choice;
    bool done = false;
    // Counts on across records: the first label of the second record is number 4. For kind values
    // 1 to 4 no label beyond the first record can therefore be a display name.
    int n = 0;
    // A chain of next records that loops ends after this many records.
    constexpr int kMaxRecords = 64;
    for (int records = 0; !done && records < kMaxRecords; ++records) {
        for (int i = 0; i < 4 && !done; ++i, ++n) {
            // An empty slot ends the whole walk, not just this record. The next record is reached
            // only when all four slots were filled and read.
            if (labels[i] == -1 || labels[i] == 0) {
                done = true;
                break;
            }
            // Twelve bytes hold the longest route prefixes, "FOREST RTE " and "INDIAN RTE ", at 11
            // characters plus the null. The choice needs only the start of the text.
            char text[12] = {};
            if (MDB_lbl_read_text(map, static_cast<std::uint32_t>(labels[i]), text, sizeof text, 0x1) != MDB_OK) {
                done = true;
                break;
            }
            // A map language of 0 matches every label, so the first display name then ends the
            // search.
            const bool matches = mapLanguage == 0 || languages[i] == mapLanguage;
            const Offer_t offer = choice.Offer(n, text, static_cast<int>(kind), matches, prefer_shield);
            if (offer != Offer_t::Passed) {
                chosen = static_cast<std::uint32_t>(labels[i]);
                chosenNumber = n;
                // The label offset, its number and its record change together, so the three
                // results describe the same label.
                chosenRoad = current;
            }
            done = offer == Offer_t::ChosenLast;
        }
        if (done || !follow || !decoded) break;
        MDB_addr_block_type block;
        // The link to the next record comes from the address block of the current one. Failing to
        // read it, or the next record, is no error and leaves the choice made so far.
        if (MDB_addr_block_read(map, &rec, &block) != MDB_OK || block.next_road == 0xFFFFFFFFu) break;
        current = static_cast<std::int32_t>(block.next_road);
        if (MDB_road_get(map, current, &rec) != MDB_OK) break;
        std::copy(rec.labels, rec.labels + 4, labels);
        std::copy(rec.languages, rec.languages + 4, languages);
    }
    *road = chosenRoad;
    *label = chosen;
    if (number) *number = chosenNumber;
    return MDB_OK;
}

// The same ranking as MDB_road_best_label for texts already in memory. It returns an index, which
// is 0 when nothing is accepted and also when count is 0, so the caller must not index an empty
// list with it.
int MDB_choose_road_label(const char* const* texts, const std::uint8_t* languages, int count, int kind,
                          std::uint8_t map_language, bool prefer_shield)
{
    int chosen = 0;
    RoadLabelChoice_t choice;
    for (int i = 0; i < count; ++i) {
        // The languages array is not read when map_language is 0; otherwise it needs count
        // entries.
        const bool matches = map_language == 0 || languages[i] == map_language;
        // A null text is offered as an empty one: it is never a display name but can still be
        // taken for its language.
        const Offer_t offer = choice.Offer(i, texts[i] ? texts[i] : "", kind, matches, prefer_shield);
        if (offer != Offer_t::Passed) chosen = i;
        if (offer == Offer_t::ChosenLast) break;
    }
    return chosen;
}

// Looks for a point's label in the map language in a list in RGN. The result starts as the label
// passed in with index -1, so an empty list, one without the needed head bit or one without a
// match returns MDB_OK and that label.
int MDB_point_ml_label(MDB_map_type* map, std::uint32_t list_position, std::uint32_t label, std::uint32_t* out,
                       int* index)
{
    if (!map || !out) return MDB_BAD_DATA;
    *out = label;
    if (index) *index = -1;
    const MDB_file_ptr& f = map->rgn.file;
    if (!MDB_file_is_open(f) || list_position >= f->size) return MDB_BAD_DATA;
    std::uint8_t b[4];
    std::uint32_t at = list_position;
    std::uint32_t length = 0;
    if (int st = MDB_fieldnum_at(f, &at, &length, "RGN label list: length")) return st;
    if (length == 0) return MDB_OK;
    MDB_section_type list;
    if (int st = MDB_section_open(&list, f, at, length, "RGN label list")) return st;
    std::uint8_t head;
    if (int st = MDB_section_u8(&list, &head, "RGN label list: head")) return st;
    if (!(head & 0x40)) return MDB_OK;
    const int count = head & 0x3F;
    const std::uint8_t language = MDB_map_language_code();
    // Entries never run past the list's own length.
    const int room = static_cast<int>((length - 1) / 4);
    for (int i = 0; i < count && i < room; ++i) {
        if (int st = MDB_section_bytes(&list, b, 4, "RGN label list: entry")) return st;
        // Bits 0 to 21 are the label, 22 and 23 the kind, 24 to 29 the language and bit 31 marks
        // the last entry: 0x82001234 is label 0x1234, kind 0, language 2, and ends the list.
        const std::uint32_t e = MDB_le32(b);
        const unsigned kind = (e >> 22) & 3;
        // The language must be equal here; a map language of 0 does not match every entry as it
        // does in the road choice.
        if (((e >> 24) & 0x3F) == language && kind <= 1) {
            *out = e & 0x3FFFFF;
            if (index) *index = i;
            return MDB_OK;
        }
        // Tested after the match, so the last entry is itself still considered.
        if (e & 0x80000000u) break;
    }
    return MDB_OK;
}

namespace {

// The text read in buf (body: its text after a language byte or buf itself) into the caller's
// smaller buffer: UTF-8 cut before the character that does not fit, never inside.
void cutInto(char* text, int size, const char* buf, const char* body, std::uint32_t flags)
{
    const auto head = static_cast<std::size_t>(body - buf);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::string_view bodyText(body);
    std::size_t length = head + bodyText.size();
    if (length > room) {
        length = room;
        // The language byte counts towards the room: a size of 10 with one such byte leaves 8
        // bytes of text, and a two-byte character starting at the eighth is dropped whole. Text
        // not converted for the user interface is cut by bytes.
        if ((flags & MDB_LBLF_UI_TEXT) && room > head) length = head + pal::Utf8CutLength(bodyText, room - head);
    }
    std::memcpy(text, buf, length);
    text[length] = 0;
}

// MDB_read_label; keepsAscii: whether the map's code page keeps ASCII (null: looked up when
// needed).
int readLabel(MDB_map_type* map, void* object, int kind, char* text, int size, std::uint32_t flags, const bool* keepsAscii)
{
    if (!map || !object) return MDB_BAD_DATA;
    // A smaller buffer is not worked in directly: the text is built in the local one, so prefixes,
    // type names and conversion have their full room before the cut.
    const bool useCaller = text && size >= kWork;
    char work[kWork];
    char* buf = useCaller ? text : work;
    const int cap = useCaller ? size : kWork;
    // Two nulls, because the body starts at the second byte in a multilingual read and must be
    // empty there too.
    buf[0] = buf[1] = 0;
    std::uint32_t label = MDB_LABEL_ABSENT;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint32_t typeFlags = 0;
    int st = resolve(map, object, kind, flags, &label, &type, &subtype, &typeFlags);
    // Without a text buffer the call still resolves the label, which fills in the object's fields.
    if (!text || size <= 0) return st;
    const bool multilingual = flags & MDB_LBLF_MULTILINGUAL;
    // A multilingual read is made with its own flag alone; the caller's other flags and the type
    // bits are not passed to it.
    const std::uint32_t readFlags = multilingual ? MDB_LBLF_MULTILINGUAL : (flags | typeFlags);
    std::uint8_t seen = MDB_TEXT_CONTROL | MDB_TEXT_HIGH;
    if (st == MDB_OK) st = MDB_lbl_read_text(map, label, buf, cap, readFlags, nullptr, &seen);
    if (st != MDB_OK) buf[0] = buf[1] = 0;
    char* body = multilingual ? buf + 1 : buf;
    const int bodyCap = multilingual ? cap - 1 : cap;
    if (!plainText(map, body, kind, type, label, flags)) {
        adjustText(map, body, bodyCap, kind, type, subtype, label, st, flags);
        // What the read reported no longer describes the text once it was adjusted, so it is
        // treated as possibly holding control or high characters and gets converted.
        seen = MDB_TEXT_CONTROL | MDB_TEXT_HIGH;
    }
    // Base characters are those of the map's code page: taken before the text leaves it.
    if (st == MDB_OK && (flags & MDB_LBLF_BASE_CHARS))
        if (const MDB_srt_type* srt = MDB_map_srt(map))
            for (char* p = body; *p; ++p)
                *p = static_cast<char>(MDB_srt_base_char(srt, static_cast<unsigned char>(*p)));
    // Plain ASCII read as it stands is its own user-interface text where the code page keeps it.
    const bool ascii = st == MDB_OK && seen == 0 && !(flags & MDB_LBLF_BASE_CHARS) &&
                       (keepsAscii ? *keepsAscii : MDB_label_ui_keeps_ascii(map));
    if ((flags & MDB_LBLF_UI_TEXT) && !ascii) MDB_label_to_ui_text(map, body, bodyCap);
    // The direction is added after the conversion, to the text as the user interface will show it.
    if (st == MDB_OK && (flags & MDB_LBLF_DIRECTION) && kind == MDB_LBL_KIND_LINE && !multilingual)
        MDB_lbl_add_direction(map, static_cast<const MDB_line_type*>(object), body, bodyCap);
    if (!useCaller) cutInto(text, size, buf, body, flags);
    return st;
}

} // namespace

int MDB_read_label(MDB_map_type* map, void* object, int kind, char* text, int size, std::uint32_t flags)
{
    return readLabel(map, object, kind, text, size, flags, nullptr);
}

// Each text overwrites the one before in the same buffer, so take must use or copy it before it
// returns. The size must reach kWork so that the texts are built in place, and the code page is
// asked about only once for all points.
int MDB_read_point_labels(MDB_map_type* map, MDB_point_type* points, std::size_t count, char* text, int size,
                          std::uint32_t flags, const std::function<bool(std::size_t, int)>& take)
{
    if (!map || !points || !text || size < kWork) return MDB_BAD_DATA;
    const bool keepsAscii = MDB_label_ui_keeps_ascii(map);
    for (std::size_t i = 0; i < count; ++i) {
        const int st = readLabel(map, &points[i], MDB_LBL_KIND_POINT, text, size, flags, &keepsAscii);
        // A point that fails does not stop the loop: take gets its status and decides. When it
        // returns false, that point's status is the result; a loop that runs to the end gives
        // MDB_OK even if some points failed.
        if (!take(i, st)) return st;
    }
    return MDB_OK;
}
