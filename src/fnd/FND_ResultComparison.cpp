/*
 * Compares find results three ways (-1, 0 or 1) by number or by name. Names go from UTF-8 into the
 * sort table's code page first, and the engine then compares them, through the open map directory
 * when one is set and by the bare sort table otherwise. The comparer is one shared instance, so a
 * table or directory has to be set before names are compared. The ordering functor carries its own
 * table and does not touch that instance.
 */
#include "fnd/FND_ResultComparison.h"

#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/reading/MDB_Srt.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>

namespace fnd {

namespace {

template <class T>
int Compare3(T a, T b)
{
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;  // equal, or not a number
}

} // namespace

ResultComparison_t& ResultComparison_t::Instance()
{
    static ResultComparison_t instance;
    return instance;
}

void ResultComparison_t::SetDirectory(mpl::MapDirectory_t& directory)
{
    // Has to come first: SetSortTable clears directory_, so assigning the directory before it
    // would lose the pointer.
    SetSortTable(directory.GetSortTable(), directory.GetCodePage());
    directory_ = directory.Engine();
}

void ResultComparison_t::SetSortTable(const MDB_srt_type* table, std::uint16_t codePage)
{
    directory_ = nullptr;
    table_ = table;
    codePage_ = codePage != 0 ? codePage : 1252;
    set_ = true;
}

int ResultComparison_t::CompareNumbers(std::int32_t a, std::int32_t b) { return Compare3(a, b); }
int ResultComparison_t::CompareBearings(double a, double b) { return Compare3(a, b); }
int ResultComparison_t::CompareDistances(double a, double b) { return Compare3(a, b); }

int ResultComparison_t::CompareNames(const std::string& a, const std::string& b) const
{
    return CompareNameKeys(NameKey(a), NameKey(b));
}

std::string ResultComparison_t::NameKey(const std::string& utf8) const
{
    return pal::FromUtf8(codePage_, utf8);
}

int ResultComparison_t::CompareNameKeys(const std::string& a, const std::string& b) const
{
    // Example: for keys "AB" and "ABC" n is 2, the engine finds those two characters equal, and
    // the sizes 2 and 3 give -1.
    glo::Assert(set_, __FILE__, __LINE__);
    // The common part by the table; of names equal there, the shorter first (as mpl::LabelLess).
    const std::size_t n = std::min(a.size(), b.size());
    const int c = directory_ != nullptr ? MDB_mdr_strncmp(directory_, a.c_str(), b.c_str(), static_cast<int>(n))
                                        : MDB_srt_strncmp(table_, a.c_str(), b.c_str(), static_cast<int>(n), 0);
    if (c != 0) return c < 0 ? -1 : 1;
    return Compare3(a.size(), b.size());
}

bool FeatureResultLess_t::operator()(const FindResult_t& a, const FindResult_t& b) const
{
    const std::string x = pal::FromUtf8(codePage_, a.name), y = pal::FromUtf8(codePage_, b.name);
    if (mpl::LabelEqual(table_, x, y))
        return mpl::LabelLess(table_, pal::FromUtf8(codePage_, a.locationName), pal::FromUtf8(codePage_, b.locationName));
    return mpl::LabelLess(table_, x, y);
}

} // namespace fnd
