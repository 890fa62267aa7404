/*
 * Hands a document's bytes on to the parser while a state machine measures the current tag and the
 * current run of text, and ends the stream at the first one past its limit. The source wraps the
 * inner stream; the wrapper tells the code unit width from the first four bytes, puts units
 * together and feeds them to the counter. An overrun is written to the caller's report, held by
 * reference, so the report must outlive source and streams. The caller reads it after the parse to
 * word the error.
 */
#include "xml/XML_InputLimits.h"

#include "xml/XML_DomErrorHandler.h"

#include <xercesc/util/BinInputStream.hpp>

#include <memory>

namespace xml {

namespace {

// Follows the markup one code unit at a time.
class MarkupLimit_t {
public:
    MarkupLimit_t(std::size_t limit, std::size_t textLimit, InputLimitReport_t& report)
        : limit_(limit), textLimit_(textLimit), report_(report)
    {
    }

    // False once a tag has run past the limit.
    bool Unit(std::uint32_t c)
    {
        switch (state_) {
        case State_t::kText:
            if (c == '<') {
                Open();
                break;
            }
            return CountText(c);
        case State_t::kTagStart:
            // What starts with '<!' or '<?' is counted as text, against textLimit_; anything else
            // after '<' is a start or end tag and counts against limit_.
            state_ = c == '!' || c == '?' ? State_t::kOther : State_t::kTag;
            if (state_ == State_t::kTag) return Count(c);
            StartText();
            return CountText(c);
        case State_t::kTag:
            if (c == '>') state_ = State_t::kText, StartText();
            else if (c == '"' || c == '\'') quote_ = c, state_ = State_t::kQuoted;
            return Count(c);
        // A '>' inside quotes does not end the tag: a tag named a with the attribute b="x>y"
        // measures 11 units from '<' to the closing '>', so limit 11 passes it and limit 10 stops
        // at that last unit.
        case State_t::kQuoted:
            if (c == quote_) state_ = State_t::kTag;
            return Count(c);
        case State_t::kOther:
            if (c == '>') {
                state_ = State_t::kText;
                StartText();
                break;
            }
            return CountText(c);
        }
        // Reached by the '<' that ends a text and the '>' that ends kOther; the other paths have
        // already advanced in Count or CountText.
        Advance(c);
        return true;
    }

private:
    enum class State_t { kText, kTagStart, kTag, kQuoted, kOther };

    void Open()
    {
        // Runs before Advance, so the stored place is that of the '<', which is also counted as
        // unit 1.
        state_ = State_t::kTagStart;
        length_ = 1;
        tagLine_ = line_;
        tagColumn_ = column_;
    }
    bool Count(std::uint32_t c)
    {
        Advance(c);
        if (++length_ <= limit_) return true;
        report_.exceeded = true;
        report_.line = tagLine_;
        report_.column = tagColumn_;
        return false;
    }
    // After a tag this runs while the '>' is still the current unit, hence the + 1: with the '>'
    // at column 3, the text begins at column 4.
    void StartText()
    {
        textLength_ = 0;
        textLine_ = line_;
        textColumn_ = column_ + 1;
    }
    // A text, comment or CDATA section: counted until the next markup.
    bool CountText(std::uint32_t c)
    {
        Advance(c);
        if (++textLength_ <= textLimit_) return true;
        report_.exceeded = true;
        report_.text = true;
        report_.line = textLine_;
        report_.column = textColumn_;
        return false;
    }
    void Advance(std::uint32_t c)
    {
        // Columns count code units, not characters: a three-byte UTF-8 character moves the column
        // by 3.
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }

    std::size_t limit_;
    std::size_t textLimit_;
    InputLimitReport_t& report_;
    State_t state_ = State_t::kText;
    std::uint32_t quote_ = 0;
    std::size_t length_ = 0;
    std::size_t textLength_ = 0;
    // The start values of the text place cover what stands before the first tag, where StartText
    // has not run yet.
    std::uint64_t line_ = 1, column_ = 1, tagLine_ = 0, tagColumn_ = 0, textLine_ = 1, textColumn_ = 1;
};

class LimitedStream_t : public xercesc::BinInputStream {
public:
    LimitedStream_t(xercesc::BinInputStream* inner, std::size_t limit, std::size_t textLimit, InputLimitReport_t& report)
        : inner_(inner), markup_(limit, textLimit, report)
    {
    }
    XMLFilePos curPos() const override { return position_; }
    const XMLCh* getContentType() const override { return inner_->getContentType(); }
    const XMLCh* getEncoding() const override { return inner_->getEncoding(); }

    // The counters live on between calls, so a tag or a UTF-16 unit may span two reads. If 100
    // bytes come in and the one at index 40 breaks the limit, 40 is returned and the position
    // grows by 40; the 0 of the next call is the end of input to the parser.
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        if (stopped_) return 0;
        const XMLSize_t count = inner_->readBytes(toFill, maxToRead);
        for (XMLSize_t i = 0; i < count; ++i)
            if (!Byte(toFill[i])) {
                // Hand on the bytes before the tag's end; the next read ends the input.
                stopped_ = true;
                position_ += i;
                return i;
            }
        position_ += count;
        return count;
    }

private:
    enum class Width_t { kUnknown, kByte, kUtf16Le, kUtf16Be, kUnlimited };

    bool Byte(XMLByte byte)
    {
        if (width_ == Width_t::kUnlimited) return true;
        if (width_ == Width_t::kUnknown) return Sniff(byte);
        // The bytes of a multi-byte UTF-8 character are 0x80 or more and never equal a markup
        // sign, so single bytes can be compared.
        if (width_ == Width_t::kByte) return markup_.Unit(byte);
        pending_[pendingCount_++] = byte;
        if (pendingCount_ < 2) return true;
        pendingCount_ = 0;
        // The bytes 3C 00 in little-endian and 00 3C in big-endian both give 0x3C, the '<'.
        const std::uint32_t unit = width_ == Width_t::kUtf16Le ? pending_[0] | (pending_[1] << 8)
                                                                : (pending_[0] << 8) | pending_[1];
        return markup_.Unit(unit);
    }
    // The first four bytes tell the encoding's width (the byte order mark, or "<" or "<?").
    bool Sniff(XMLByte byte)
    {
        pending_[pendingCount_++] = byte;
        if (pendingCount_ < 4) return true;
        const XMLByte* b = pending_;
        pendingCount_ = 0;
        // Tested before UTF-16, because the UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF
        // FE.
        if ((b[0] == 0 && b[1] == 0) || (b[2] == 0 && b[3] == 0)) {
            width_ = Width_t::kUnlimited;  // UTF-32
            return true;
        }
        if ((b[0] == 0xFF && b[1] == 0xFE) || (b[1] == 0 && b[0] != 0)) width_ = Width_t::kUtf16Le;
        else if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] != 0)) width_ = Width_t::kUtf16Be;
        else width_ = Width_t::kByte;
        // With width_ set, Byte now counts these four bytes instead of coming back here. It reuses
        // pending_ for UTF-16, so the loop runs over a copy.
        XMLByte first[4] = {b[0], b[1], b[2], b[3]};
        for (const XMLByte each : first)
            if (!Byte(each)) return false;
        return true;
    }

    std::unique_ptr<xercesc::BinInputStream> inner_;
    MarkupLimit_t markup_;
    Width_t width_ = Width_t::kUnknown;
    XMLByte pending_[4] = {};
    unsigned pendingCount_ = 0;
    XMLFilePos position_ = 0;
    bool stopped_ = false;
};

} // namespace

LimitedInputSource_t::LimitedInputSource_t(const xercesc::InputSource& inner, std::size_t markupLimit,
                                           std::size_t textLimit, InputLimitReport_t& report)
    : inner_(inner), limit_(markupLimit), textLimit_(textLimit), report_(report)
{
    // Copied so that the parser names, decodes and, when it is not found, reports this source as
    // it would the inner one.
    setSystemId(inner.getSystemId());
    setPublicId(inner.getPublicId());
    if (inner.getEncoding()) setEncoding(inner.getEncoding());
    setIssueFatalErrorIfNotFound(inner.getIssueFatalErrorIfNotFound());
}

xercesc::BinInputStream* LimitedInputSource_t::makeStream() const
{
    xercesc::BinInputStream* inner = inner_.makeStream();
    // Null means the inner source could not be opened; passing it on leaves that error to the
    // parser.
    if (!inner) return nullptr;
    return new LimitedStream_t(inner, limit_, textLimit_, report_);
}

std::string InputLimitMessage(const InputLimitReport_t& report, const std::string& systemId, std::size_t markupLimit,
                              std::size_t textLimit)
{
    // The limits named are the arguments, not the ones counted with: LSParser_t::Parse counts up
    // to 3 * kTextSizeLimit units of text but names kTextSizeLimit here.
    return DomErrorHandler_t::FormatMessage(
        DomErrorHandler_t::Severity_t::kFatalError, systemId, report.line, report.column,
        report.text ? "a text longer than " + std::to_string(textLimit) + " characters"
                    : "a tag (with its attributes) longer than " + std::to_string(markupLimit) + " characters");
}

} // namespace xml
