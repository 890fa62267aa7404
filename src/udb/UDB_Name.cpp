#include "udb/UDB_Name.h"

#include <locale>

namespace udb {

std::string TrimTrailingBlanks(const std::string& text)
{
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

namespace {

// The collation of the global locale as a thread last looked it up. The global locale is
// copied on every comparison (a copy shares the locale's body, so comparing the copy with the
// one kept tells whether std::locale::global was called since); the facet is looked up again
// only when it changed. The classic locale's collation is the order of the bytes, which needs
// none of the facet's copying of both strings.
struct GlobalCollation_t {
    std::locale locale = std::locale::classic();
    const std::collate<char>* facet = &std::use_facet<std::collate<char>>(std::locale::classic());
    bool bytes = true;

    void Follow()
    {
        const std::locale global;
        if (global == locale) return;
        locale = global;
        facet = &std::use_facet<std::collate<char>>(locale);
        bytes = locale == std::locale::classic();
    }
};

thread_local GlobalCollation_t collation;
thread_local unsigned holds = 0;

} // namespace

CollationHold_t::CollationHold_t()
{
    if (holds++ == 0) collation.Follow();
}

CollationHold_t::~CollationHold_t()
{
    --holds;
}

bool CollateLess(const std::string& a, const std::string& b)
{
    if (holds == 0) collation.Follow();
    if (collation.bytes) return a < b;
    return collation.facet->compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
}

Name_t::Name_t(const std::string& text) : text_(TrimTrailingBlanks(text)) {}

void Name_t::Write(basic_ostream& out) const
{
    bin::WriteZString(out, text_);
}

void Name_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    std::string text;
    bin::ReadZString(in, text);
    if (in.good()) text_ = TrimTrailingBlanks(text);
}

bool Name_t::operator<(const Name_t& other) const
{
    return CollateLess(text_, other.text_);
}

} // namespace udb
