#ifndef XML_STRING_H
#define XML_STRING_H
// XML_String.h - text between the program's forms (UTF-8 narrow, UTF-32 wide) and the parser's
// UTF-16 characters, optional namespace strings, and schema regular expressions.

#include "glo/GLO_Optional.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace xml {

// Narrow text is UTF-8 and wide text (wchar_t, 32-bit here) UTF-32 throughout the program. Text
// that does not decode becomes U+FFFD; a null parser string converts to the empty string.
std::u16string ToXml(const std::wstring& text);
std::u16string ToXml(const std::string& text);
std::wstring FromXml(const XMLCh* text);
std::wstring FromXml(const XMLCh* text, std::size_t length);
// FromXml into a string whose storage is reused, for text converted over and over.
void AssignFromXml(std::wstring& out, const XMLCh* text, std::size_t length);
std::string ToNarrow(const XMLCh* text);
std::string ToNarrow(const std::wstring& text);
std::wstring ToWide(const std::string& text);

inline const XMLCh* XmlPtr(const std::u16string& text) { return text.c_str(); }

// A namespace URI or prefix, absent where the parser has none.
using OptString_t = glo::Optional_t<std::wstring>;
OptString_t MakeOptString(const XMLCh* text);

// Narrow text and the parser's characters, each made from the other on first request.
class ParserStringConverter_t {
public:
    explicit ParserStringConverter_t(const std::string& text);
    explicit ParserStringConverter_t(const char* text);
    explicit ParserStringConverter_t(const XMLCh* text);
    virtual ~ParserStringConverter_t() = default;

    // Both assert that the form they start from exists.
    const XMLCh* GetWide();
    const char* GetNarrow();

private:
    XercesUser_t user_;
    glo::Optional_t<std::u16string> wide_;
    glo::Optional_t<std::string> narrow_;
};

// True when the whole value matches the pattern read as an XML Schema regular expression.
// A pattern the parser cannot read throws xml::Exception_t.
bool MatchesPattern(const std::wstring& value, const std::wstring& pattern);

} // namespace xml

#endif
