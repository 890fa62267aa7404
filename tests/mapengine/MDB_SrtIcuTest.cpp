// The level comparison against ICU: a sort table made from ICU's collation elements of code
// page 1252 characters must order random strings as ICU's collator does.

#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_Status.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSrt.h"

#include "pal/PAL_CodePage.h"

#include <gtest/gtest.h>

#include <unicode/coleitr.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// One sort element: a primary weight with the secondary and tertiary weights of its collation
// element and of the primary-ignorable elements (combining accents) that follow it.
struct Element_t {
    std::uint64_t primary;
    std::vector<std::uint32_t> secondary;
    std::vector<std::uint32_t> tertiary;
};

std::vector<Element_t> Elements(icu::RuleBasedCollator& coll, unsigned char byte)
{
    const std::string utf8 = pal::ToUtf8(1252, std::string(1, static_cast<char>(byte)));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::unique_ptr<icu::CollationElementIterator> it(coll.createCollationElementIterator(text));
    std::vector<Element_t> out;
    UErrorCode status = U_ZERO_ERROR;
    for (std::int32_t ce = it->next(status); ce != icu::CollationElementIterator::NULLORDER && U_SUCCESS(status);
         ce = it->next(status)) {
        const std::uint32_t p = icu::CollationElementIterator::primaryOrder(ce);
        if ((ce & 0xC0) == 0xC0 && !out.empty()) {  // a continuation of the previous primary
            out.back().primary = (out.back().primary << 16) | p;
            continue;
        }
        const auto sec = static_cast<std::uint32_t>(icu::CollationElementIterator::secondaryOrder(ce));
        const auto ter = static_cast<std::uint32_t>(icu::CollationElementIterator::tertiaryOrder(ce) & 0x3F);
        if (p == 0 && sec == 0 && ter == 0) continue;  // ignorable at every level
        if (p == 0 && !out.empty()) {
            // A sort table gives one code per level to an element: fold the accent into it.
            out.back().secondary.push_back(sec);
            out.back().tertiary.push_back(ter);
            continue;
        }
        out.push_back({p, {sec}, {ter}});
    }
    // Continued primaries are compared on equal lengths: left-align them.
    for (auto& e : out)
        while (e.primary && e.primary < (std::uint64_t{1} << 48)) e.primary <<= 16;
    return out;
}

// Ranks of the distinct values from 1 up, in their order.
template <typename T>
std::map<T, std::uint16_t> Ranks(const std::set<T>& values)
{
    std::map<T, std::uint16_t> r;
    std::uint16_t next = 1;
    for (const T& v : values) r[v] = next++;
    return r;
}

support::SrtSection_t SectionFromIcu(icu::RuleBasedCollator& coll, const std::string& alphabet, bool backwardSecondary)
{
    std::map<unsigned char, std::vector<Element_t>> elements;
    std::set<std::uint64_t> primaries;
    std::set<std::vector<std::uint32_t>> secondaries, tertiaries;
    for (unsigned char c : alphabet) {
        elements[c] = Elements(coll, c);
        for (const auto& e : elements[c]) {
            primaries.insert(e.primary);
            secondaries.insert(e.secondary);
            tertiaries.insert(e.tertiary);
        }
    }
    const auto rp = Ranks(primaries);
    const auto rs = Ranks(secondaries);
    const auto rt = Ranks(tertiaries);
    support::SrtSection_t s;
    s.flags = 2 | 0x100 | 0x200 | (backwardSecondary ? 1u << 4 : 0u);
    for (const auto& [c, list] : elements) {
        std::vector<support::SrtCodes_t> codes;
        for (const auto& e : list) codes.push_back({rp.at(e.primary), rs.at(e.secondary), rt.at(e.tertiary)});
        if (!codes.empty()) s.chars[c] = codes;
    }
    return s;
}

void CompareWithIcu(bool french)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RuleBasedCollator> coll(
        dynamic_cast<icu::RuleBasedCollator*>(icu::Collator::createInstance(icu::Locale::getRoot(), status)));
    ASSERT_TRUE(U_SUCCESS(status) && coll);
    coll->setStrength(icu::Collator::TERTIARY);
    if (french) coll->setAttribute(UCOL_FRENCH_COLLATION, UCOL_ON, status);
    ASSERT_TRUE(U_SUCCESS(status));

    // Letters with accents and case, the AE and OE ligatures and sharp s (expansions), the soft
    // hyphen (ignorable at every level), a blank and digits.
    const std::string alphabet = "aAbBceEgo \xE9\xC9\xE8\xEA\xE6\xC6\x9C\xDF\xAD" "09";
    auto image = std::make_shared<support::MemImage_t>(64);
    const std::string bytes = support::BuildSrt({SectionFromIcu(*coll, alphabet, french)});
    image->Put("ICU.SRT", support::Bytes_t(bytes.begin(), bytes.end()));
    MDB_srt_type srt;
    ASSERT_EQ(MDB_OK, MDB_srt_open_at(&srt, support::MemImage_t::Location(image), "ICU.SRT", 1, 1));

    std::mt19937 rng(french ? 4242 : 1234);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    const auto randomText = [&] {
        std::string s;
        for (int n = length(rng); n > 0; --n) s.push_back(alphabet[pick(rng)]);
        return s;
    };
    int mismatches = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string a = randomText();
        std::string b = (i % 3 == 0) ? a : randomText();
        if (i % 3 == 0 && !b.empty()) b[rng() % b.size()] = alphabet[pick(rng)];  // near neighbours
        // The table comparison orders a string before the same string followed by ignorable
        // characters, where ICU finds them equal: such pairs are not compared.
        const auto trailingIgnorable = [](const std::string& t) { return !t.empty() && t.back() == '\xAD'; };
        if (trailingIgnorable(a) || trailingIgnorable(b)) continue;
        const icu::UnicodeString ua = icu::UnicodeString::fromUTF8(pal::ToUtf8(1252, a));
        const icu::UnicodeString ub = icu::UnicodeString::fromUTF8(pal::ToUtf8(1252, b));
        const int expected = coll->compare(ua, ub, status);
        const int got = MDB_srt_strncmp(&srt, a.c_str(), b.c_str(), 64, 2);
        if (expected != got && ++mismatches <= 5)
            ADD_FAILURE() << "\"" << pal::ToUtf8(1252, a) << "\" vs \"" << pal::ToUtf8(1252, b) << "\": ICU "
                          << expected << ", sort table " << got;
    }
    EXPECT_EQ(0, mismatches);
}

TEST(SrtIcu, OrderAgreesWithIcuCollation) { CompareWithIcu(false); }

TEST(SrtIcu, BackwardSecondaryAgreesWithFrenchCollation) { CompareWithIcu(true); }

} // namespace
