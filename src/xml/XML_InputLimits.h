#ifndef XML_INPUTLIMITS_H
#define XML_INPUTLIMITS_H
// XML_InputLimits.h - an input source that stops a document whose markup runs past a size limit
// before the parser holds it: the parser keeps a whole start tag (its attributes) in memory, so a
// 100 MB attribute costs several times that before any handler sees it.

#include <xercesc/sax/InputSource.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace xml {

// Where the input stopped, and why; shared by the source and the streams it makes.
struct InputLimitReport_t {
    bool exceeded = false;
    bool text = false;         // a text (or comment, CDATA section) ran past its limit, else a tag
    std::uint64_t line = 0;    // where what ran past the limit begins, from 1
    std::uint64_t column = 0;
};

// The bytes of the inner source, unchanged, up to a start tag, end tag or processing instruction
// longer than markupLimit code units (quoted attribute values included), or a run of text,
// comment or CDATA section longer than textLimit code units; the stream ends there and the report
// says so. The encoding is told by the first bytes (UTF-16 either way, else a single-byte
// encoding or UTF-8); UTF-32 input is passed on unlimited.
class LimitedInputSource_t : public xercesc::InputSource {
public:
    LimitedInputSource_t(const xercesc::InputSource& inner, std::size_t markupLimit, std::size_t textLimit,
                         InputLimitReport_t& report);
    xercesc::BinInputStream* makeStream() const override;

private:
    const xercesc::InputSource& inner_;
    std::size_t limit_;
    std::size_t textLimit_;
    InputLimitReport_t& report_;
};

// The fatal error of an input stopped at its limit, at the place the report names: "a tag (with
// its attributes) longer than <markupLimit> characters" or "a text longer than <textLimit>
// characters".
std::string InputLimitMessage(const InputLimitReport_t& report, const std::string& systemId, std::size_t markupLimit,
                              std::size_t textLimit);

} // namespace xml

#endif
