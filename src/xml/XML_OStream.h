#ifndef XML_OSTREAM_H
#define XML_OSTREAM_H
// XML_OStream.h - where written documents go: memory, or a file replaced only once the whole
// document has been written.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/framework/XMLFormatter.hpp>

#include <memory>
#include <string>

namespace xml {

class OStream_t : public glo::NonCopyable_t {
public:
    virtual ~OStream_t() = default;
    // Asserts that the target exists.
    virtual xercesc::XMLFormatTarget* GetFormatTarget();
    // Called by the writer after a whole document went to the target.
    virtual void Complete() {}

protected:
    explicit OStream_t(std::unique_ptr<xercesc::XMLFormatTarget> target) : target_(std::move(target)) {}

private:
    XercesUser_t user_;
    std::unique_ptr<xercesc::XMLFormatTarget> target_;
};

class OStringStream_t : public OStream_t {
public:
    OStringStream_t();
    // Every byte written so far.
    std::string GetText() const;

private:
    const xercesc::XMLFormatTarget* target_;
};

// Writes to a temporary file beside path; completing a document flushes it to disk and renames
// it over path, so a failed write never damages the file that was there. A stream that never
// completed removes its temporary file. One document per stream.
class OFileStream_t : public OStream_t {
public:
    // Failures throw win::Error_t.
    explicit OFileStream_t(const std::string& path);
    // Asserts that no document has been completed yet.
    xercesc::XMLFormatTarget* GetFormatTarget() override;
    void Complete() override;

private:
    bool completed_ = false;
};

} // namespace xml

#endif
