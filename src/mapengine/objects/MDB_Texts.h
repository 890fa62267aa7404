#ifndef MDB_TEXTS_H
#define MDB_TEXTS_H
// MDB_Texts.h - the localized texts and the language the engine asks of the map product library:
// type names, shield prefix texts and the user-interface language. The library installs its
// functions once at start-up; until then the engine answers empty texts and no language.

#include "mapengine/objects/MDB_ObjectRecords.h"

#include <cstdint>

struct MDB_text_services_type {
    // Localized name of an area, line or point type; never null. A point type may also hand out a
    // prefix text through the last argument (left null when it has none).
    const char* (*area_type_name)(std::uint16_t type, std::uint8_t subtype) = nullptr;
    const char* (*line_type_name)(std::uint16_t type, std::uint8_t subtype) = nullptr;
    const char* (*point_type_name)(std::uint16_t type, std::uint8_t subtype, const char** prefix) = nullptr;
    // Prefix text of a shield code 1-6 or of code 32 (the exit prefix of points); never null.
    const char* (*label_prefix_text)(int code, bool variant) = nullptr;
    // The Windows language number of the user-interface language (1033 for US English).
    std::uint32_t (*ui_language)() = nullptr;
};

// Installs the services (copied). Not thread-safe: call before any map is used.
void MDB_set_text_services(const MDB_text_services_type& services);
const MDB_text_services_type& MDB_text_services();

// The engine's language number of a Windows language number; 0 (labels are not chosen by
// language) for every language the map languages do not cover.
std::uint8_t MDB_language_number(std::uint32_t languageId);

// The engine's language number of the user-interface language, 0 without services.
std::uint8_t MDB_map_language_code();

// Safe wrappers: an empty text where a service is missing.
const char* MDB_area_type_name(std::uint16_t type, std::uint8_t subtype);
const char* MDB_line_type_name(std::uint16_t type, std::uint8_t subtype);
const char* MDB_point_type_name(std::uint16_t type, std::uint8_t subtype, const char** prefix);
const char* MDB_label_prefix_text(int code, bool variant);

#endif
