#ifndef VPM_PHRASETABLE_H
#define VPM_PHRASETABLE_H
// VPM_PhraseTable.h - the voice languages, their folders and their phrase tables: per language
// 202 phrases, each a list of word-file base names separated by single blanks ("blank" is a
// silent file). The phrase numbers are the same in every language.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vpm {

constexpr std::uint16_t kNoVoice = 255;
constexpr std::size_t kPhraseCount = 202;

// Language numbers the prompt and number rules tell apart.
enum Language_t : std::uint16_t {
    kAmericanEnglish = 0, kGerman = 1, kFrench = 2, kItalian = 3, kSpanish = 4, kSwedish = 5,
    kDanish = 6, kPortuguese = 7, kDutch = 8, kNorwegian = 9, kFinnish = 10, kPolish = 11,
    kCzech = 12, kHungarian = 13, kBritishEnglish = 14, kSimplifiedChinese = 15,
    kTraditionalChinese = 16, kKorean = 17, kJapanese = 18, kThai = 19,
};

// Phrases the player looks for in a voice folder: the test tone and the beep.
constexpr std::uint16_t kProbePhrase = 1;
constexpr std::uint16_t kBeepPhrase = 67;

struct PhraseRow_t {
    std::uint16_t language;
    std::array<const char*, kPhraseCount> phrases;
};

// The folder name of a language below VOICE, or null for a number that is no language.
const char* LanguageFolder(std::uint16_t language);

// The order in which installed voices are looked for.
const std::vector<std::uint16_t>& PhraseTableOrder();

// The phrase table of a language, or null when the program carries none for it.
const PhraseRow_t* FindPhraseRow(std::uint16_t language);

// The base names of a phrase (empty for a number of 202 or more).
std::vector<std::string> PhraseNames(const PhraseRow_t& row, std::uint32_t phrase);

// A word-file base name: letters, digits and '_' only, so that no name can leave its folder.
bool IsPlainBaseName(std::string_view name);

} // namespace vpm

#endif
