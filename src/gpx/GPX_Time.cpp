#include "gpx/GPX_Time.h"

namespace gpx {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// A zone is "Z" or a sign followed by hh:mm at the end, after the time of day (past the "T").
bool HasZone(const std::wstring& text)
{
    if (text.empty()) return false;
    if (text.back() == L'Z') return true;
    const std::size_t t = text.find(L'T');
    if (t == std::wstring::npos || text.size() < 6) return false;
    const std::size_t sign = text.size() - 6;
    return sign > t && (text[sign] == L'+' || text[sign] == L'-') && text[sign + 3] == L':';
}

} // namespace

glo::Time_t utcDateTimeConverter_t::FromText(const std::wstring& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin == 0 && end == text.size() && HasZone(text)) return xml::ParseDateTime(text);
    const std::wstring trimmed = text.substr(begin, end - begin);
    return xml::ParseDateTime(HasZone(trimmed) ? trimmed : trimmed + L"Z");
}

} // namespace gpx
