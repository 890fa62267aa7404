#ifndef GLO_STRICTMBSTRING_H
#define GLO_STRICTMBSTRING_H
// GLO_StrictMBString.h - multibyte text helpers that refuse undecodable bytes instead of
// counting them as characters: for names cut to a number of characters or checked before they
// go to a device or into a user-data record. Characters are decoded in the runtime code page
// (glo::GetRuntimeCodePage).

#include "glo/GLO_Exception.h"

#include <cstddef>
#include <locale>
#include <string>

namespace glo {

// Bytes that do not decode as a character; the message names them ("Invalid MultiByte
// String", the bytes from the failing one on, and the whole text, as hex dumps).
class InvalidMBCharacter_t : public Exception_t {
public:
    InvalidMBCharacter_t(const char* sourceFile, unsigned line, std::string message);
    void Append(const std::string& text) { SetMessage(std::string(what()) + text); }
};

// Lines of 16 bytes, each led by the number of its first byte in 4 hex digits and ": ", each
// byte as 2 lower-case hex digits and a blank; a newline after every line.
std::string HexDump(const char* bytes, std::size_t length);

// Bytes of the character at the start of bytes (length bytes there, at least 1).
std::size_t StrictMbCharLength(const char* bytes, std::size_t length);
std::size_t StrictMbCharCount(const std::string& text);
// Characters first to first + count - 1 (fewer at the end); nothing past them is decoded.
std::string StrictMbSubstring(const std::string& text, std::size_t first, std::size_t count);
// The longest prefix of whole decodable characters; never throws for undecodable bytes.
std::string MbValidPrefix(const std::string& text);
// Up to count characters after the first first characters, leaving out one-byte characters the
// locale classifies as space or blank (they are not counted either).
std::string StrictMbSubstringNoBlanks(const std::string& text, std::size_t first, std::size_t count, const std::locale& locale);

} // namespace glo

#endif
