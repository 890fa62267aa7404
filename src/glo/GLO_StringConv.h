#ifndef GLO_STRINGCONV_H
#define GLO_STRINGCONV_H
// GLO_StringConv.h - wide <-> multibyte text through a locale's codecvt facet. Characters that do
// not convert become "?"; conversion never fails.

#include <locale>
#include <string>

namespace glo {

// The multibyte form of wide text in the locale's code page. The file and line are accepted for
// the callers' convenience and not used.
std::string WideToMultiByte(const wchar_t* text, const char* sourceFile, unsigned line, const std::locale& locale);
std::string WideToMultiByte(const std::wstring& text, const char* sourceFile, unsigned line, const std::locale& locale);

// The wide form of multibyte text in the locale's code page; the NUL-terminated form stops at the
// first NUL, the std::string form converts every byte. Runs with the locale selected for the
// calling thread (glo::CLocaleSelector_t).
std::wstring MultiByteToWide(const char* text, const std::locale& locale);
std::wstring MultiByteToWide(const std::string& text, const std::locale& locale);

} // namespace glo

#endif
