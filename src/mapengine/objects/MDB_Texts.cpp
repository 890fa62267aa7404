// MDB_Texts.cpp - the installed text services and the table of map languages.

#include "mapengine/objects/MDB_Texts.h"

namespace {

MDB_text_services_type g_services;

struct LanguageRow_t {
    std::uint32_t languageId;
    std::uint8_t number;
};

// Windows language numbers of the languages a map may label its objects in.
constexpr LanguageRow_t kLanguages[] = {
    {1036, 1},  {1031, 2},  {1043, 3},  {1033, 4},  {1040, 5},  {1035, 6},
    {1053, 7},  {1034, 8},  {1030, 14}, {1044, 15}, {2070, 16},
};

const char* orEmpty(const char* text) { return text ? text : ""; }

} // namespace

void MDB_set_text_services(const MDB_text_services_type& services) { g_services = services; }

const MDB_text_services_type& MDB_text_services() { return g_services; }

std::uint8_t MDB_language_number(std::uint32_t languageId)
{
    for (const auto& row : kLanguages)
        if (row.languageId == languageId)
            return row.number;
    // Chinese, Japanese and Korean maps are not chosen by language, and neither is any language
    // without map texts: no preference rather than a failure of every label read.
    return 0;
}

std::uint8_t MDB_map_language_code()
{
    return g_services.ui_language ? MDB_language_number(g_services.ui_language()) : 0;
}

const char* MDB_area_type_name(std::uint16_t type, std::uint8_t subtype)
{
    return g_services.area_type_name ? orEmpty(g_services.area_type_name(type, subtype)) : "";
}

const char* MDB_line_type_name(std::uint16_t type, std::uint8_t subtype)
{
    return g_services.line_type_name ? orEmpty(g_services.line_type_name(type, subtype)) : "";
}

const char* MDB_point_type_name(std::uint16_t type, std::uint8_t subtype, const char** prefix)
{
    return g_services.point_type_name ? orEmpty(g_services.point_type_name(type, subtype, prefix)) : "";
}

const char* MDB_label_prefix_text(int code, bool variant)
{
    return g_services.label_prefix_text ? orEmpty(g_services.label_prefix_text(code, variant)) : "";
}
