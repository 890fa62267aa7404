#include "udb/UDB_Name.h"

#include <locale>

namespace udb {

std::string TrimTrailingBlanks(const std::string& text)
{
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

bool CollateLess(const std::string& a, const std::string& b)
{
    const std::locale global;
    const auto& collate = std::use_facet<std::collate<char>>(global);
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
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
