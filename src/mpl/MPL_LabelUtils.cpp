// MPL_LabelUtils.cpp - label prefixes, the label language and the display form of labels.

#include "mpl/MPL_LabelUtils.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "mapengine/objects/MDB_Texts.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"

#include <string>

namespace mpl {

namespace {

// Each prefix is loaded once; a failed load throws and is tried again by the next call.
const char* MplPrefixFor(std::uint32_t id, unsigned line)
{
    switch (id) {
    case 6521: {
        static const std::string text = win::LoadResourceString(6521, __FILE__, line).GetText();
        return text.c_str();
    }
    case 6522: {
        static const std::string text = win::LoadResourceString(6522, __FILE__, line).GetText();
        return text.c_str();
    }
    case 6523: {
        static const std::string text = win::LoadResourceString(6523, __FILE__, line).GetText();
        return text.c_str();
    }
    default: {
        static const std::string text = win::LoadResourceString(6524, __FILE__, line).GetText();
        return text.c_str();
    }
    }
}

const char* MplOtherShieldPrefix(unsigned line)
{
    // Codes 4 to 6 keep a cache of their own, although the text is that of code 3.
    static const std::string text = win::LoadResourceString(6524, __FILE__, line).GetText();
    return text.c_str();
}

struct MplLanguage_t {
    std::uint32_t id;
    std::uint8_t code;
};

constexpr MplLanguage_t kMplLanguages[] = {
    {0x0404, 0}, {0x0406, 14}, {0x0407, 2}, {0x0409, 4}, {0x040A, 8},  {0x040B, 6},  {0x040C, 1}, {0x0410, 5},
    {0x0411, 0}, {0x0412, 0},  {0x0413, 3}, {0x0414, 15}, {0x041D, 7}, {0x0804, 0}, {0x0816, 16},
};

bool MplIsLetter1252(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

unsigned char MplLower1252(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

const char* MplServicePrefix(int code, bool variant)
{
    return LabelPrefixText(code, variant);
}

std::uint32_t MplServiceLanguage()
{
    return UiLanguageId();
}

} // namespace

const char* LabelPrefixText(int code, bool blank)
{
    switch (code) {
    case 1: return MplPrefixFor(6521, __LINE__);
    case 2: return MplPrefixFor(6522, __LINE__);
    case 3: return MplPrefixFor(6524, __LINE__);
    case 4:
    case 5:
    case 6: return blank ? " " : MplOtherShieldPrefix(__LINE__);
    case 32: return MplPrefixFor(6523, __LINE__);
    default: return "";
    }
}

std::uint8_t MapLanguageCodeOf(std::uint32_t languageId)
{
    for (const MplLanguage_t& language : kMplLanguages)
        if (language.id == languageId) return language.code;
    return 0;
}

std::uint32_t UiLanguageId()
{
    try {
        return win::GetAppMetaData().GetResourceLanguage();
    } catch (const glo::Exception_t&) {
        return 0;  // no resource file: no language
    }
}

std::uint8_t MapLanguageCode()
{
    return MapLanguageCodeOf(UiLanguageId());
}

void LabelToUiText(const MDB_map_type* map, char* text)
{
    glo::Assert(map != nullptr, __FILE__, __LINE__);
    FoldSearchText(text, map->lbl.code_page);
}

std::string FoldSearchText(std::string text, std::uint16_t codePage)
{
    FoldSearchText(text.data(), codePage);
    return text;
}

void FoldSearchText(char* text, std::uint16_t codePage)
{
    if (!text) return;
    const std::uint16_t mapCodePage = codePage != 0 ? codePage : 1252;
    if (mapCodePage != 1252 || glo::GetRuntimeCodePage() != 1252) return;
    // The first letter of each word stays; the others become lower case.
    bool inWord = false;
    for (char* c = text; *c != '\0'; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool letter = MplIsLetter1252(u);
        if (letter && inWord) *c = static_cast<char>(MplLower1252(u));
        inWord = letter || (inWord && u == '\'');
    }
}

void InstallEngineTextServices(TypeNameTables_t tables)
{
    MDB_text_services_type services = MDB_text_services();
    services.label_prefix_text = &MplServicePrefix;
    services.ui_language = &MplServiceLanguage;
    const bool moravel = tables == TypeNameTables_t::kMoravel;
    services.area_type_name = moravel ? &MoravelAreaTypeName : &AreaTypeName;
    services.line_type_name = moravel ? &MoravelLineTypeName : &LineTypeName;
    services.point_type_name = moravel ? &MoravelPointTypeName : &PointTypeName;
    MDB_set_text_services(services);
}

} // namespace mpl
