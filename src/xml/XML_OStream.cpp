#include "xml/XML_OStream.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"
#include "win/WIN_Exception.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>

#include <memory>

namespace xml {

xercesc::XMLFormatTarget* OStream_t::GetFormatTarget()
{
    glo::Assert(target_ != nullptr, __FILE__, __LINE__);
    return target_.get();
}

namespace {

std::unique_ptr<xercesc::XMLFormatTarget> MakeMemoryTarget()
{
    // Targets are allocated by the parser's memory manager, before the stream's own user exists.
    XercesUser_t user;
    return std::make_unique<xercesc::MemBufFormatTarget>(1023);
}

} // namespace

OStringStream_t::OStringStream_t() : OStream_t(MakeMemoryTarget()), target_(OStream_t::GetFormatTarget()) {}

std::string OStringStream_t::GetText() const
{
    const auto* memory = static_cast<const xercesc::MemBufFormatTarget*>(target_);
    return std::string(reinterpret_cast<const char*>(memory->getRawBuffer()), memory->getLen());
}

namespace {

// Collects the bytes in a temporary file. The writer cannot be told of a failure from inside
// writeChars, so the first failure is kept and thrown when the document is completed.
class FileTarget_t : public xercesc::XMLFormatTarget {
public:
    explicit FileTarget_t(const std::string& path) : replacement_(Start(path)) {}

    void writeChars(const XMLByte* const bytes, const XMLSize_t count, xercesc::XMLFormatter* const) override
    {
        if (error_ != 0 || !replacement_) return;
        buffer_.append(reinterpret_cast<const char*>(bytes), count);
        if (buffer_.size() >= kBufferSize) WriteBuffer();
    }

    void Commit()
    {
        try {
            WriteBuffer();
            if (error_ != 0) throw pal::SystemError_t(error_, "write " + replacement_->TargetPath());
            replacement_->Commit();
        } catch (const pal::SystemError_t& e) {
            replacement_.reset();
            win::ThrowSystemError(__FILE__, __LINE__, e.Code());
        }
        replacement_.reset();
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // A new document is readable by others as any saved file is; a replaced one keeps its mode.
    static std::unique_ptr<pal::FileReplacement_t> Start(const std::string& path)
    {
        try {
            return std::make_unique<pal::FileReplacement_t>(path, 0666);
        } catch (const pal::SystemError_t& e) {
            win::ThrowSystemError(__FILE__, __LINE__, e.Code());
        }
    }

    void WriteBuffer()
    {
        if (error_ != 0 || buffer_.empty() || !replacement_) return;
        try {
            replacement_->Write(buffer_.data(), buffer_.size());
        } catch (const pal::SystemError_t& e) {
            error_ = e.Code();
        }
        buffer_.clear();
    }

    std::unique_ptr<pal::FileReplacement_t> replacement_;
    std::string buffer_;
    int error_ = 0;
};

} // namespace

namespace {

std::unique_ptr<xercesc::XMLFormatTarget> MakeFileTarget(const std::string& path)
{
    XercesUser_t user;
    return std::make_unique<FileTarget_t>(path);
}

} // namespace

OFileStream_t::OFileStream_t(const std::string& path) : OStream_t(MakeFileTarget(path)) {}

xercesc::XMLFormatTarget* OFileStream_t::GetFormatTarget()
{
    glo::Assert(!completed_, __FILE__, __LINE__);
    return OStream_t::GetFormatTarget();
}

void OFileStream_t::Complete()
{
    static_cast<FileTarget_t*>(GetFormatTarget())->Commit();
    completed_ = true;
}

} // namespace xml
