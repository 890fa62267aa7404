// What each item says, as phrase numbers: manoeuvres, instructions and targets by the voice
// settings, spoken distances and numbers by language. Expected lists are worked out by hand from
// the phrase tables (American English names given beside them).
#include "glo/GLO_Exception.h"
#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_SpokenNumbers.h"
#include "unt/vpm/VPM_VoiceEngine.h"

#include <gtest/gtest.h>

#include <map>

#include <unicode/rbnf.h>
#include <unicode/unistr.h>

using vpm::Instruction_t;
using vpm::Phrases_t;
using vpm::Target_t;

namespace {

constexpr std::uint16_t EN = vpm::kAmericanEnglish;

// Filled by position in the tables: {2, true, 1, true} is mode, alert, units, requested, and
// fields left out keep these defaults. Units are 0 for statute, 1 for metric, 2 for nautical with
// feet and 3 for nautical, as the distance cases below show.
struct Settings_t {
    std::uint8_t mode = 2;
    bool alert = true;
    std::int32_t units = 1;
    bool requested = false;
};

// Makes an item that says nothing specific yet. Each test then sets one of maneuver, instruction
// or target, and that choice decides which phrases BuildPhrases puts together.
vpm::VoiceItem_t Item(const Settings_t& s, double distance, std::int32_t direction, bool then)
{
    vpm::VoiceItem_t item;
    auto snap = std::make_shared<vpm::VoiceSnapshot_t>();
    snap->voiceMode = s.mode;
    snap->promptAlert = s.alert;
    snap->distanceUnits = s.units;
    item.settings = snap;
    item.requested = s.requested;
    item.distance = distance;
    item.direction = direction;
    item.then = then;
    return item;
}

struct ManeuverCase_t {
    const char* label;
    std::uint16_t language;
    // The kind and its modifier bits in one byte: 0x4f is 0x40 with kind 15, 0x53 is 0x40 with
    // kind 19. Or-ing 0x40 into 0x53 changes nothing.
    std::uint8_t byte;
    double distance;
    // Compass directions run clockwise from 0 for north: 2 is east, 6 is west. With 8 no direction
    // is spoken.
    std::int32_t direction;
    bool then;
    Settings_t settings;
    Phrases_t expected;
};

TEST(VoicePrompts, Maneuvers)
{
    const Settings_t on, requested{2, true, 1, true}, statute{2, true, 0};
    // "Turn left at 300 m" reads: 159 the tone, 105 the lead-in to a distance, 171 127 115 for
    // three hundred meters, 182 turn left. At 40 m the distance and its lead-in go, leaving 159
    // 182. An item marked "then" starts with 166 in place of tone and distance, or with 167 before
    // a numbered exit. In statute units 100 m are 328 feet, spoken as 300. Languages change the
    // order as well as the words: Norwegian swaps the two phrases of the near u-turn, and Thai
    // puts the ordinal last.
    const ManeuverCase_t cases[] = {
        {"mode 0 with alert: the tone alone", EN, 2, 300, 8, false, Settings_t{0, true}, {159}},
        {"requested: no tone, whatever the mode", EN, 6, 300, 8, false, requested, {105, 171, 127, 115, 182}},
        {"turn left at 40 m: no distance", EN, 6, 40, 8, false, on, {159, 182}},
        {"turn left at 300 m", EN, 6, 300, 8, false, on, {159, 105, 171, 127, 115, 182}},
        {"then: no tone, no distance", EN, 2, 300, 8, true, on, {166, 183}},
        {"turn right at 100 m, statute: 300 feet", EN, 2, 100, 8, false, statute, {159, 105, 171, 127, 88, 183}},
        {"2nd exit, English: take 2nd exit", EN, 0x4f, 300, 8, false, on, {159, 161, 2, 85}},
        {"2nd exit, German: take 2nd right", vpm::kGerman, 0x4f, 300, 8, false, on, {159, 161, 2, 145}},
        {"2nd exit with then", EN, 0x4f, 300, 8, true, on, {167, 2, 85}},
        {"6th exit left, kind 19", vpm::kGerman, 0x53 | 0x40, 0, 8, false, on, {159, 161, 6, 111}},
        {"exit ordinal after the side in Thai", vpm::kThai, 0x4f, 0, 8, false, on, {159, 161, 145, 2}},
        {"u-turn near", EN, 4, 30, 8, false, on, {159, 192, 113}},
        {"u-turn near, Norwegian", vpm::kNorwegian, 4, 30, 8, false, on, {159, 113, 192}},
        {"u-turn far", EN, 4, 500, 8, false, on, {159, 105, 93, 115, 113}},
        {"continue at 500 m", EN, 8, 500, 8, false, on, {159, 105, 93, 115, 71}},
        {"continue with then says nothing more", EN, 8, 500, 8, true, on, {166}},
        {"ramp ahead", EN, 8 | 0x40, 150, 8, false, on, {159, 105, 133, 90, 115, 162}},
        {"exit left at 2 km", EN, 10 | 0x80 | 0x40, 2000, 8, false, on, {159, 105, 189, 109, 84}},
        {"ramp right", EN, 10, 60, 8, false, on, {159, 105, 90, 115, 164}},
        {"roundabout at 100 m", EN, 14, 100, 8, false, on, {159, 105, 133, 115, 81}},
        {"roundabout, Finnish", vpm::kFinnish, 14, 0, 8, false, on, {159, 139, 81}},
        {"turn east from the roundabout", EN, 17 | 0x40, 0, 2, false, on, {159, 83, 75}},
        {"turn east, German order", vpm::kGerman, 17 | 0x40, 0, 2, false, on, {159, 75, 83}},
        {"keep right at 1 km", EN, 25, 1000, 8, false, on, {159, 105, 135, 108, 107}},
        {"board ferry", EN, 12, 0, 8, false, on, {159, 68}},
        {"kind 0 says nothing but the tone", EN, 0, 300, 8, false, on, {159}},
        {"bear left, Finnish: after", vpm::kFinnish, 7, 40, 8, false, on, {159, 139, 65}},
    };
    for (const auto& c : cases) {
        // A new item for each case, so no manoeuvre or setting is carried over to the next.
        auto item = Item(c.settings, c.distance, c.direction, c.then);
        item.maneuver = c.byte;
        EXPECT_EQ(vpm::BuildPhrases(item, c.language), c.expected) << c.label;
    }
}

struct InstructionCase_t {
    const char* label;
    Instruction_t instruction;
    double distance;
    std::int32_t direction;
    bool then;
    Settings_t settings;
    Phrases_t expected;
};

TEST(VoicePrompts, Instructions)
{
    // The five settings separate the rules. Mode 0 with the alert gives the tone alone, and
    // without it an empty list. Mode 1 speaks guidance such as "recalculating" but reduces status
    // messages to the tone; mode 2 speaks both. A requested item is spoken even in mode 0 and
    // without the alert, and carries no tone.
    const Settings_t on, mode0{0, true}, mode1{1, true}, silent{0, false}, requested{0, false, 1, true};
    // The tone depends on the instruction: 118 for off route and status, 57 for arrivals and the
    // plain alert, 159 for continue and drive, none for driving. "Continue north for 2 km" is 159,
    // 71 continue, 141 leading in the length, 189 109 two kilometers, 140 and 124 for north. A
    // stretch to drive is led in by 141, a distance to a point by 105.
    const InstructionCase_t cases[] = {
        {"off route, mode 0: tone only", Instruction_t::OffRoute, 0, 8, false, mode0, {118}},
        {"off route", Instruction_t::OffRoute, 0, 8, false, on, {118, 129}},
        {"status in mode 1: tone only", Instruction_t::LostSatelliteReception, 0, 8, false, mode1, {118}},
        {"status in mode 2", Instruction_t::LostSatelliteReception, 0, 8, false, on, {118, 112}},
        {"recalculating, guidance", Instruction_t::Recalculating, 0, 8, false, mode1, {118, 144}},
        {"recalculate, status", Instruction_t::Recalculate, 0, 8, true, on, {166, 158, 143}},
        {"ready to navigate, requested", Instruction_t::ReadyToNavigate, 0, 8, false, requested, {142}},
        {"mode 0 without alert drops the item", Instruction_t::OffRoute, 0, 8, false, silent, {}},
        {"arrive at via point at 200 m, on left", Instruction_t::ArriveAtViaPoint, 200, vpm::kOnLeft, false, on,
         {57, 105, 189, 127, 115, 59, 136}},
        {"arriving at destination on right", Instruction_t::ArrivingAtDestination, 0, vpm::kOnRight, false, on, {57, 60, 137}},
        {"continue north for 2 km", Instruction_t::Continue, 2000, 0, false, on, {159, 71, 141, 189, 109, 140, 124}},
        {"drive 600 m", Instruction_t::Drive, 600, 8, false, on, {159, 73, 141, 151, 127, 115}},
        {"driving west", Instruction_t::Driving, 0, 6, false, on, {74, 191}},
        {"alert", Instruction_t::Alert, 0, 8, false, on, {57}},
    };
    for (const auto& c : cases) {
        auto item = Item(c.settings, c.distance, c.direction, c.then);
        item.instruction = c.instruction;
        EXPECT_EQ(vpm::BuildPhrases(item, EN), c.expected) << c.label;
    }
    auto bad = Item(on, 0, 8, false);
    // A scoped enum can hold any value of its underlying type, so the cast is valid and the range
    // has to be checked in BuildPhrases, which throws for 13.
    bad.instruction = static_cast<Instruction_t>(13);
    EXPECT_THROW(vpm::BuildPhrases(bad, EN), glo::Assert_t);
}

TEST(VoicePrompts, Targets)
{
    // Targets start with tone 57, and their distance has no lead-in 105. The via point has one
    // phrase for near, 190 at 20 m, and another after a distance, 179 at 300 m. A side is added at
    // the end, 137 for the right, but the Japanese destination is 200 alone although a direction
    // is given. Finnish takes its number and unit from a second set: 48 30 25 where others have
    // 171 127 115.
    const Settings_t on;
    struct Case_t {
        const char* label;
        std::uint16_t language;
        Target_t target;
        double distance;
        std::int32_t direction;
        Phrases_t expected;
    } cases[] = {
        {"destination in 1 km", EN, Target_t::Destination, 1000, 8, {57, 135, 108, 176}},
        {"via point near, on right", EN, Target_t::ViaPoint, 20, vpm::kOnRight, {57, 190, 137}},
        {"via point far", EN, Target_t::ViaPoint, 300, 8, {57, 171, 127, 115, 179}},
        {"Japanese destination with a direction", vpm::kJapanese, Target_t::Destination, 0, 2, {57, 200}},
        {"Finnish destination: second set", vpm::kFinnish, Target_t::Destination, 300, 8, {57, 48, 30, 25, 176}},
    };
    for (const auto& c : cases) {
        auto item = Item(on, c.distance, c.direction, false);
        item.target = c.target;
        EXPECT_EQ(vpm::BuildPhrases(item, c.language), c.expected) << c.label;
    }
}

struct NumberCase_t {
    const char* label;
    std::uint16_t language;
    double value;
    Phrases_t expected;
};

TEST(SpokenNumbers, ByLanguage)
{
    // German puts the unit first: 21 is 132 54 187, ein, und, zwanzig, while 250 has no unit and
    // so no und. Tens have two forms with neighbouring numbers, such as 187 and 188 for twenty,
    // and the language and the following unit choose between them. French builds 71 as 150 54 80,
    // soixante et onze, but 91 as 123 80, without et. One hundred is a phrase of its own, 133, so
    // English 100,000 is 133 128, whereas 300 is 171 127.
    const NumberCase_t cases[] = {
        {"German 250: no und after a zero unit", vpm::kGerman, 250, {189, 127, 90}},
        {"German 21: units, and, tens", vpm::kGerman, 21, {132, 54, 187}},
        {"German 13", vpm::kGerman, 13, {168}},
        {"French 71: seventy and eleven", vpm::kFrench, 71, {150, 54, 80}},
        {"French 80: eighty form 1", vpm::kFrench, 80, {78}},
        {"French 21: twenty and one", vpm::kFrench, 21, {188, 54, 132}},
        {"French 1.5: no and before a decimal", vpm::kFrench, 1.5, {132, 138, 92}},
        {"French 11: no and without a tens word", vpm::kFrench, 11, {80}},
        {"French 91: no and after quatre-vingt", vpm::kFrench, 91, {123, 80}},
        {"Italian 21: twenty form 2", vpm::kItalian, 21, {188, 132}},
        {"Italian 25: twenty form 1", vpm::kItalian, 25, {187, 92}},
        {"Chinese 105: zero inserted", vpm::kSimplifiedChinese, 105, {133, 193, 195}},
        {"Japanese 600", vpm::kJapanese, 600, {199, 197}},
        {"Japanese 3000", vpm::kJapanese, 3000, {171, 198}},
        {"Portuguese 250", vpm::kPortuguese, 250, {53, 54, 90}},
        {"Portuguese 100", vpm::kPortuguese, 100, {133}},
        {"Norwegian 105: and", vpm::kNorwegian, 105, {133, 54, 92}},
        {"English 12,345 read as a number", EN, 12345, {186, 128, 171, 127, 95, 92}},
        {"English 100,000", EN, 100000, {133, 128}},
    };
    for (const auto& c : cases) {
        // A new list for each case keeps the phrases of one number out of the next.
        Phrases_t out;
        vpm::QueueNumber(out, c.language, c.value);
        EXPECT_EQ(out, c.expected) << c.label;
    }
}

// Distances are cut down, not rounded: 149 m is 100 m, 1999 m is one kilometer, and 150 m, which
// is 492 feet, is 400 feet. Miles keep one decimal when small, so 2.5 is 189 138 92, but 12.3 is
// just twelve. The unit has a singular and a plural phrase, 116 and 117 for miles, and the
// singular goes with 135, the standalone one. Below 50 m, or with a unit setting above 3, the list
// stays empty.
TEST(SpokenNumbers, Distances)
{
    struct Case_t {
        const char* label;
        std::uint16_t language;
        std::int32_t units;
        double metres;
        // The kind of sentence the distance stands in: 11 for a manoeuvre, 15 for continue, 16 for
        // drive. It matters in some languages: Finnish 300 m is 171 127 115 with 11 and 48 30 25
        // with 15.
        std::int32_t context;
        Phrases_t expected;
    } cases[] = {
        {"300 m", EN, 1, 300, 11, {171, 127, 115}},
        {"149 m is said as 100 m", EN, 1, 149, 11, {133, 115}},
        {"1999 m: one kilometer", EN, 1, 1999, 11, {135, 108}},
        {"2999 m: two kilometers", EN, 1, 2999, 11, {189, 109}},
        {"2.5 miles", EN, 0, 2.5 * 1609.344, 11, {189, 138, 92, 117}},
        {"12.3 miles: decimal dropped", EN, 0, 12.3 * 1609.344, 11, {186, 117}},
        {"1.0 mile", EN, 0, 1609.344, 11, {135, 116}},
        {"nautical, 2 nm", EN, 3, 2 * 1852.0, 11, {189, 117}},
        {"nautical with feet, 150 m is 400 ft", EN, 2, 150, 11, {96, 127, 88}},
        {"Finnish continue 300 m: second set", vpm::kFinnish, 1, 300, 15, {48, 30, 25}},
        {"Finnish maneuver 300 m: main set", vpm::kFinnish, 1, 300, 11, {171, 127, 115}},
        {"German drive 5 km: kilometer", vpm::kGerman, 1, 5000, 16, {92, 108}},
        {"Italian 1.1 miles: mile", vpm::kItalian, 0, 1.15 * 1609.344, 11, {132, 138, 132, 116}},
        {"unit setting above 3: nothing", EN, 7, 300, 11, {}},
        {"below 50 m: nothing", EN, 1, 49, 11, {}},
    };
    for (const auto& c : cases) {
        Phrases_t out;
        // The function takes a float. The Italian case uses 1.15 miles to hear 1.1, in the middle
        // of the step, so the loss of precision cannot move it to the next tenth.
        vpm::QueueDistance(out, c.language, c.units, static_cast<float>(c.metres), c.context);
        EXPECT_EQ(out, c.expected) << c.label;
    }
}

// The American English words of a phrase list, blank-separated.
std::string EnglishWords(const Phrases_t& phrases)
{
    std::string text;
    // One phrase can stand for several recordings: 182 gives "turn" and "left". The row is
    // dereferenced unchecked, so American English must be in the table.
    for (const auto p : phrases)
        for (const auto& name : vpm::PhraseNames(*vpm::FindPhraseRow(EN), p)) text += (text.empty() ? "" : " ") + name;
    return text;
}

std::string IcuSpellOut(double value, const char* locale = "en_US")
{
    static std::map<std::string, std::unique_ptr<icu::RuleBasedNumberFormat>> formats;
    // operator[] puts in a null pointer for a new locale, which the test below turns into one
    // formatter per locale, kept for later calls. The key is a std::string, so equal names match
    // whatever their address.
    auto& format = formats[locale];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
        EXPECT_TRUE(U_SUCCESS(status)) << locale;
    }
    icu::UnicodeString out;
    format->format(value, out);
    std::string text;
    out.toUTF8String(text);
    // ICU writes "forty-five" where the voice has two recordings, "forty" and "five", joined by a
    // blank.
    for (char& c : text)
        if (c == '-') c = ' ';
    return text;
}

// English numbers beside ICU's spell-out rules, on values spread over every digit class.
TEST(SpokenNumbers, EnglishAgreesWithIcu)
{
    std::vector<double> values;
    // Dividing a whole counter gives the double nearest to each tenth from 1.0 to 4.0; adding 0.1
    // repeatedly would let errors build up.
    for (int i = 10; i <= 40; ++i) values.push_back(i / 10.0);
    // Gives 10, 37, 118, 361, 1090 and so on to 797158, so that each length from two to six digits
    // occurs. The list after it adds the edges: teens, round numbers, and zeros inside a number.
    for (int i = 10; i < 1000000; i = i * 3 + 7) values.push_back(i);
    for (int i : {11, 19, 20, 99, 100, 101, 110, 115, 999, 1000, 1001, 1010, 1100, 9999, 10000, 12005, 20000, 999999})
        values.push_back(i);
    for (const double v : values) {
        Phrases_t out;
        vpm::QueueNumber(out, EN, v);
        EXPECT_EQ(EnglishWords(out), IcuSpellOut(v)) << v;
    }
}

// Words of the German and French voices, for comparing the rules' word order with ICU (the voice
// files of these languages are not installed; the words are those any such voice would use).
const std::map<std::uint16_t, std::string> kGermanWords = {
    {132, "ein"}, {135, "eins"}, {189, "zwei"}, {171, "drei"}, {96, "vier"}, {92, "fünf"}, {151, "sechs"},
    {147, "sieben"}, {76, "acht"}, {120, "neun"}, {165, "zehn"}, {80, "elf"}, {186, "zwölf"}, {168, "dreizehn"},
    {97, "vierzehn"}, {89, "fünfzehn"}, {152, "sechzehn"}, {148, "siebzehn"}, {77, "achtzehn"}, {121, "neunzehn"},
    {187, "zwanzig"}, {169, "dreißig"}, {94, "vierzig"}, {90, "fünfzig"}, {153, "sechzig"}, {149, "siebzig"},
    {78, "achtzig"}, {122, "neunzig"}, {127, "hundert"}, {133, "einhundert"}, {93, "fünfhundert"},
    {128, "tausend"}, {134, "eintausend"}, {54, "und"}};
// Several numbers share a word because the voice has separate recordings for a form in different
// places. 149 and 150 are "soixante" since seventy is said as sixty and ten to nineteen, and
// likewise 122 and 123 are "quatre-vingt". Just 78, for eighty itself, has the final s.
const std::map<std::uint16_t, std::string> kFrenchWords = {
    {132, "un"}, {135, "un"}, {189, "deux"}, {171, "trois"}, {96, "quatre"}, {92, "cinq"}, {151, "six"},
    {147, "sept"}, {76, "huit"}, {120, "neuf"}, {165, "dix"}, {80, "onze"}, {186, "douze"}, {168, "treize"},
    {97, "quatorze"}, {89, "quinze"}, {152, "seize"}, {148, "dix-sept"}, {77, "dix-huit"}, {121, "dix-neuf"},
    {187, "vingt"}, {188, "vingt"}, {169, "trente"}, {170, "trente"}, {94, "quarante"}, {95, "quarante"},
    {90, "cinquante"}, {91, "cinquante"}, {153, "soixante"}, {154, "soixante"}, {149, "soixante"},
    {150, "soixante"}, {78, "quatre-vingts"}, {79, "quatre-vingt"}, {122, "quatre-vingt"}, {123, "quatre-vingt"},
    {127, "cent"}, {133, "cent"}, {138, "virgule"}, {54, "et"}};

// Letters only: ICU joins words by hyphens, soft hyphens or not at all where a voice chains files.
std::string Letters(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Soft hyphens and no-break spaces (U+00AD, U+00A0) go too.
        if (text[i] == '\xc2' && i + 1 < text.size() && (text[i + 1] == '\xad' || text[i + 1] == '\xa0')) {
            // Both characters are two bytes in UTF-8, C2 AD and C2 A0. This skips the second and
            // the loop's own step the first. Other sequences, such as those of ü or ß, are copied
            // byte by byte.
            ++i;
            continue;
        }
        if (text[i] != ' ' && text[i] != '-') out.push_back(text[i]);
    }
    return out;
}

std::string Spoken(const Phrases_t& phrases, const std::map<std::uint16_t, std::string>& words)
{
    std::string text;
    // A phrase without a word shows up as its number in angle brackets, so the comparison fails
    // with the number in the message, where at() alone would throw.
    for (const auto p : phrases) text += words.count(p) ? words.at(p) : "<" + std::to_string(p) + ">";
    return Letters(text);
}

TEST(SpokenNumbers, GermanAndFrenchAgreeWithIcu)
{
    // German: whole numbers (a final "one" is "eins" to ICU and the unit word to the voice).
    for (int v = 2; v < 20000; v = v < 200 ? v + 1 : v * 5 / 4 + 3) {
        // Skips 101, 201, 1001 and the like, which end in "eins" for ICU. 21 stays, since its
        // remainder is 21 and both say "einundzwanzig".
        if (v % 100 == 1) continue;
        Phrases_t out;
        vpm::QueueNumber(out, vpm::kGerman, v);
        EXPECT_EQ(Spoken(out, kGermanWords), Letters(IcuSpellOut(v, "de"))) << v;
    }
    // French: the tens from 1 to 199 (above, "cents" takes a plural the voice files do not) and
    // numbers with a decimal.
    std::vector<double> values;
    for (int v = 1; v < 200; ++v) values.push_back(v);
    // Runs from 1.1 to 9.5 in steps of 0.7. It passes through 60, which gives 6.0 and must be
    // spoken as a whole number, without "virgule".
    for (int v = 11; v < 100; v += 7) values.push_back(v / 10.0);
    for (const double v : values) {
        Phrases_t out;
        vpm::QueueNumber(out, vpm::kFrench, v);
        EXPECT_EQ(Spoken(out, kFrenchWords), Letters(IcuSpellOut(v, "fr"))) << v;
    }
}

// The American English table: the voice probe names, and every name a plain base name.
TEST(PhraseTable, AmericanEnglish)
{
    const auto* row = vpm::FindPhraseRow(EN);
    // An assertion, because the lines below dereference the row.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(vpm::PhraseNames(*row, vpm::kProbePhrase).size(), 12u);
    EXPECT_EQ(vpm::PhraseNames(*row, vpm::kProbePhrase).front(), "1khz_5sec");
    EXPECT_EQ(vpm::PhraseNames(*row, vpm::kBeepPhrase), std::vector<std::string>{"beep"});
    EXPECT_EQ(vpm::PhraseNames(*row, 182), (std::vector<std::string>{"turn", "left"}));
    // A phrase without recordings gives an empty list, not an error.
    EXPECT_TRUE(vpm::PhraseNames(*row, 202).empty());
    // Each name in the table must pass the same check that refuses the empty, dotted, slashed and
    // blank-holding names below.
    for (std::uint32_t p = 0; p < vpm::kPhraseCount; ++p)
        for (const auto& name : vpm::PhraseNames(*row, p)) EXPECT_TRUE(vpm::IsPlainBaseName(name)) << p << " " << name;
    for (const char* bad : {"", "..", "a/b", "../x", "/etc/passwd", "a b", "a.WAV"})
        EXPECT_FALSE(vpm::IsPlainBaseName(bad)) << bad;
    EXPECT_STREQ(vpm::LanguageFolder(0), "AMERICAN ENG");
    EXPECT_STREQ(vpm::LanguageFolder(19), "THAI");
    // Languages run from 0 to 19. Past the end the result is a null pointer, which a caller has to
    // test before using it as text.
    EXPECT_EQ(vpm::LanguageFolder(20), nullptr);
}

} // namespace
