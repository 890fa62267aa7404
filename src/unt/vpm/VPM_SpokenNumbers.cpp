/*
 * Turns a distance or a number into a list of phrase numbers. QueueDistance picks the unit, cuts
 * the value to a step, has it read in one of two word sets and appends the unit phrase last.
 * ReadNumber clamps the value, splits a large one into groups of thousands and gives each group to
 * a fresh NumberReader_t. The reader prints its group as text and consumes it from the left; flags
 * set on the way, such as a teen or a pending zero, decide how the last digit is said.
 */
#include "unt/vpm/VPM_SpokenNumbers.h"

#include "mat/MAT_UnitConstants.h"
#include "unt/vpm/VPM_PhraseTable.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vpm {

namespace {

// kMain and kSecond fill this by position, so the field order must match them. A 0 in a table
// marks an index the reader does not use, such as units[0].
struct Words_t {
    std::uint16_t units[10];  // [1] to [9]; [1] is "one" form 1
    std::uint16_t one2, two2, five2;
    std::uint16_t teens[10];  // ten to nineteen
    std::uint16_t tens1[10], tens2[10];  // [2] to [9]
    std::uint16_t hundred, oneHundred, fiveHundred, thousand, oneThousand, zero, point, and_;
};

constexpr Words_t kMain = {
    {0, 132, 189, 171, 96, 92, 151, 147, 76, 120}, 135, 201, 195,
    {165, 80, 186, 168, 97, 89, 152, 148, 77, 121},
    {0, 0, 187, 169, 94, 90, 153, 149, 78, 122}, {0, 0, 188, 170, 95, 91, 154, 150, 79, 123},
    127, 133, 93, 128, 134, 193, 138, 54};

constexpr Words_t kSecond = {
    {0, 32, 52, 48, 22, 18, 40, 36, 10, 26}, 35, 52, 18,
    {44, 14, 49, 45, 23, 15, 41, 37, 11, 27},
    {0, 0, 50, 46, 20, 16, 42, 38, 12, 28}, {0, 0, 51, 47, 21, 17, 43, 39, 13, 29},
    30, 33, 19, 31, 34, 53, 138, 54};

// Japanese and Portuguese forms of the main set.
constexpr std::uint16_t kPtTwoHundred = 53, kPtThreeHundred = 35;
constexpr std::uint16_t kJaEightBefore = 194, kJaHundredAfterThree = 196, kJaHundredAfterSixEight = 197;
constexpr std::uint16_t kJaThousandAfterThree = 198, kJaSixBefore = 199;

// Values from this on are read in groups of thousands (the digit rules cover six characters).
constexpr double kGroupFrom = 9999.95;
constexpr double kLargest = 999999999.0;
constexpr double kCutMargin = 1e-4;

int Digit(char c) { return c - '0'; }

class NumberReader_t {
public:
    // Without rules the language becomes kNoVoice, which equals none of the languages tested, so
    // the language branches stay off.
    NumberReader_t(Phrases_t& out, const Words_t& w, std::uint16_t language, bool rules)
        : out_(out), w_(w), lang_(rules ? language : kNoVoice)
    {
    }

    void Read(double value);

private:
    bool G() const { return lang_ == kGerman || lang_ == kDanish || lang_ == kDutch; }
    bool C() const { return lang_ == kSimplifiedChinese || lang_ == kTraditionalChinese; }
    bool Is(std::uint16_t l) const { return lang_ == l; }
    void Say(std::uint16_t p) { out_.push_back(p); }
    void Remove() { text_.erase(0, 1); }
    bool NextTwoZero() const { return text_.size() >= 3 && text_[1] == '0' && text_[2] == '0'; }
    bool NextIsPointZero(std::size_t i) const
    {
        return i + 2 < text_.size() && text_[i + 1] == '.' && text_[i + 2] == '0';
    }

    void Thousands();
    void Hundreds();
    void Tens();
    bool GermanUnitsFirst();
    void LeadWords();
    void Rest();
    void Unit(std::size_t i);

    Phrases_t& out_;
    const Words_t& w_;
    std::uint16_t lang_;
    std::string text_;
    int k_ = 0;
    bool teen_ = false, tensZero_ = false, frenchTeen_ = false, zeroPending_ = false, frenchAnd_ = false;
};

void NumberReader_t::Read(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    text_ = std::string(buffer).substr(0, 19);
    const std::size_t n = text_.size();
    // k_ counts the digits before the units digit: 345 prints as "345.0", five characters, so k_
    // is 2. One-digit values give 0 and keep their decimal.
    k_ = n >= 3 && n <= 6 ? static_cast<int>(n) - 3 : 0;
    if (k_ == 3) Thousands();
    if (k_ >= 2) Hundreds();
    if (k_ >= 1) Tens();
    // Cuts off the point and the decimal, so 12.7 is read as 12. English 345 ends up as 171, 127,
    // 95, 92.
    if (k_ >= 1) text_.resize(text_.size() >= 2 ? text_.size() - 2 : 0);
    if (GermanUnitsFirst()) return;
    LeadWords();
    Rest();
}

void NumberReader_t::Thousands()
{
    const int d = Digit(text_[0]);
    if (d == 1) {
        Say(w_.oneThousand);
    } else if (Is(kJapanese) && d == 3) {
        Say(w_.units[3]), Say(kJaThousandAfterThree);
    } else if (Is(kJapanese) && (d == 6 || d == 8)) {
        Say(d == 6 ? kJaSixBefore : kJaEightBefore), Say(w_.thousand);
    } else if (d >= 2 && d <= 9) {
        Say(w_.units[d]), Say(w_.thousand);
    }
    Remove();
}

void NumberReader_t::Hundreds()
{
    const int d = Digit(text_[0]);
    const bool ja = Is(kJapanese), pt = Is(kPortuguese);
    if (d == 0) {
        // A zero inside a Chinese number is noted and said only once a nonzero digit follows: 1050
        // and 1005 each get one zero word, 1000 gets none.
        if (C() && k_ == 3) zeroPending_ = true;
    } else if (d == 1) {
        Say(pt && !NextTwoZero() ? w_.hundred : w_.oneHundred);
    } else if (d == 2 && pt) {
        Say(kPtTwoHundred);
    } else if (d == 3 && pt) {
        Say(kPtThreeHundred);
    } else if (d == 3 && ja) {
        Say(w_.units[3]), Say(kJaHundredAfterThree);
    } else if (d == 5) {
        Say(w_.fiveHundred);
    } else if ((d == 6 || d == 8) && ja) {
        Say(d == 6 ? kJaSixBefore : kJaEightBefore), Say(kJaHundredAfterSixEight);
    } else {
        Say(w_.units[d]), Say(w_.hundred);
    }
    // Looks at the tens and units alone, so 1050 gets the joining word as well. Portuguese 150 is
    // 127, 54, 90, while an even 100 is just 133.
    if ((Is(kNorwegian) || pt) && !NextTwoZero()) Say(w_.and_);
    Remove();
}

void NumberReader_t::Tens()
{
    const int d = Digit(text_[0]);
    if (G()) {
        // A tens digit of 2 to 9 stays in text_ for GermanUnitsFirst, which needs both digits at
        // once; 0 and 1 are removed, because Rest finishes 105 and 115.
        if (d == 0) tensZero_ = true;
        if (d == 1) teen_ = true;
        if (d <= 1) Remove();
        return;
    }
    if (C() && k_ >= 2 && zeroPending_ && d != 0) {
        Say(w_.zero);
        zeroPending_ = false;
    }
    if (d == 0) {
        if (k_ >= 2 && !zeroPending_) zeroPending_ = true;
    } else if (d == 1) {
        teen_ = true;
    } else {
        const char next = text_.size() > 1 ? text_[1] : '\0';
        // 40 takes the first form, 94, and English 45 the second, 95. Italian keeps the first form
        // except before 1 and 8, where the tens word loses its vowel (ventuno, ventotto).
        const bool form1 = next == '0' || (Is(kItalian) && next != '1' && next != '8');
        Say(form1 ? w_.tens1[d] : w_.tens2[d]);
        if (Is(kFrench) && (d == 7 || d == 9)) frenchTeen_ = true;
        // "vingt et un" to "soixante et onze"; never after "quatre-vingt".
        if (Is(kFrench) && d <= 7) frenchAnd_ = true;
    }
    Remove();
}

// German, Danish and Dutch say the units before the tens ("one and twenty").
bool NumberReader_t::GermanUnitsFirst()
{
    if (!G() || k_ < 1 || teen_ || tensZero_ || text_.size() < 2) return false;
    const int tens = Digit(text_[0]), units = Digit(text_[1]);
    // German 45 gives 92, 54, 94; a units digit of 0 leaves the tens word alone.
    if (units >= 1 && units <= 9) Say(w_.units[units]), Say(w_.and_);
    if (tens >= 2 && tens <= 9) Say(w_.tens1[tens]);
    return true;
}

void NumberReader_t::LeadWords()
{
    if (!C() || text_.empty()) return;
    if (k_ >= 1 && zeroPending_ && text_[0] != '0') {
        Say(w_.zero);
    } else if (k_ >= 2 && teen_ && Is(kSimplifiedChinese)) {
        // 115 in Simplified Chinese is 133, 135, 89, while 15 is 89 alone.
        Say(w_.one2);
    }
    if (k_ == 0 && text_.size() >= 2 && text_[0] == '0' && text_[1] == '.') Say(w_.zero);
}

void NumberReader_t::Rest()
{
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '.') {
            // A zero decimal is dropped together with its point: 3.0 is 171 alone, 3.5 is 171,
            // 138, 92.
            if (i + 1 >= text_.size() || text_[i + 1] != '0') Say(w_.point);
        } else {
            Unit(i);
        }
    }
}

void NumberReader_t::Unit(std::size_t i)
{
    const int d = Digit(text_[i]);
    const bool teen = teen_ || frenchTeen_;
    const bool twoOrMore = i + 1 < text_.size();
    const char next = twoOrMore ? text_[i + 1] : '\0';
    if (d < 0 || d > 9) return;
    // After a French 7 or 9 in the tens the units digit also picks a teen word: 71 is 150, 54, 80
    // and 91 is 123, 80.
    if (teen) {
        if (d == 1 && frenchAnd_) Say(w_.and_);
        Say(w_.teens[d]);
        return;
    }
    if (d == 0) {
        if ((Is(kItalian) || Is(kDanish)) && next == '.') Say(w_.zero);
    } else if (d == 1) {
        if ((twoOrMore && next != '.') || NextIsPointZero(i) || (C() && k_ >= 1)) {
            Say(w_.one2);
        } else {
            if (frenchAnd_) Say(w_.and_);
            Say(w_.units[1]);
        }
    } else if (d == 2) {
        Say(C() && !NextIsPointZero(i) ? w_.two2 : w_.units[2]);
    } else if (d == 5) {
        const bool plain = k_ == 0 && (!twoOrMore || (next == '.' && i + 2 < text_.size() && text_[i + 2] != '0'));
        Say(C() && !plain ? w_.five2 : w_.units[5]);
    } else {
        Say(w_.units[d]);
    }
}

void ReadNumber(Phrases_t& out, const Words_t& words, std::uint16_t language, bool rules, double value)
{
    // Written as a negated test so that NaN, which fails the comparison, reads as 0 like a
    // negative value.
    if (!(value >= 0.0)) value = 0.0;
    value = std::min(value, kLargest);
    if (value >= kGroupFrom) {
        // The 0.05 follows the rounding of "%.1f": 9999.96 would print as "10000.0", one character
        // more than the digit rules take, so it is read as 10000. 12345 becomes 12, thousand, 345;
        // a remainder of zero is not read.
        const auto whole = static_cast<std::uint64_t>(std::floor(value + 0.05));
        ReadNumber(out, words, language, rules, static_cast<double>(whole / 1000));
        out.push_back(words.thousand);
        if (whole % 1000 != 0) ReadNumber(out, words, language, rules, static_cast<double>(whole % 1000));
        return;
    }
    NumberReader_t(out, words, language, rules).Read(value);
}

struct Units_t {
    double threshold;
    double metresPerLarge;
};

Units_t UnitsOf(std::int32_t system)
{
    switch (system) {
    case 0: return {mat::MetresPerStatuteMile * 0.1, mat::MetresPerStatuteMile};
    case 1: return {1000.0, 1000.0};
    default: return {mat::MetresPerNauticalMile * 0.1, mat::MetresPerNauticalMile};
    }
}

bool FinnishSecondSet(std::uint16_t language, std::int32_t context)
{
    return language == kFinnish &&
           (context == kContextContinue || context == kContextDrive || context == kContextFinnishDestination);
}

// The value and unit phrase of a distance at or above the system's threshold.
std::uint16_t LargeUnit(std::uint16_t language, std::int32_t system, double metres, std::int32_t context, double& x)
{
    // One decimal, cut rather than rounded, as the small units are cut to their steps; the margin
    // covers the single-precision distance (a mile given as 1609.344 m stays one mile).
    x = std::floor(metres / UnitsOf(system).metresPerLarge * 10.0 + kCutMargin) / 10.0;
    // Metric distances from 1000 m on are read in whole kilometres: 2700 m gives 2 with phrase
    // 109, 1000 m gives 1 with 108.
    if (system == 1) {
        x = std::trunc(x);
        if (FinnishSecondSet(language, context)) return 24;
        if (x == 1.0 || (language == kGerman && (context == kContextContinue || context == kContextDrive))) return 108;
        return 109;
    }
    const bool one = x >= 1.0 && x < 1.1;
    const bool italianOne = language == kItalian && ((x >= 1.0 && x < 1.2) || (x >= 0.1 && x < 0.2));
    return one || italianOne ? 116 : 117;
}

} // namespace

void QueueNumber(Phrases_t& out, std::uint16_t language, double value)
{
    ReadNumber(out, kMain, language, true, value);
}

void QueueNumberInSecondSet(Phrases_t& out, double value)
{
    ReadNumber(out, kSecond, kNoVoice, false, value);
}

void QueueDistance(Phrases_t& out, std::uint16_t language, std::int32_t units, float metres, std::int32_t context)
{
    double value = 0.0;
    std::uint16_t unit = 0;
    const double d = metres;
    if (d >= 50.0 && units >= 0 && units <= 3) {
        if (d < UnitsOf(units).threshold) {
            const bool metric = units == 1 || units == 3;
            // Steps of 50 metres or 100 feet: 280 m gives 5.6, cut to 5, so 250 is read; 100 m is
            // about 328 feet and reads as 300.
            if (metric) value = std::floor(d * 0.02 + kCutMargin) * 50.0;
            else value = std::floor(d / mat::MetresPerFoot * 0.01 + kCutMargin) * 100.0;
            unit = metric ? (FinnishSecondSet(language, context) ? 25 : 115) : 88;
        } else {
            unit = LargeUnit(language, units, d, context, value);
        }
    }
    // Must be the same test that chose unit phrase 24 or 25 above, so that the number and its unit
    // come from matching sets.
    if (FinnishSecondSet(language, context)) QueueNumberInSecondSet(out, value);
    else QueueNumber(out, language, value);
    if (unit != 0) out.push_back(unit);
}

} // namespace vpm
