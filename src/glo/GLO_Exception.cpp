/*
 * Builds the exceptions that carry a throw site, a message and, where captured, a stack trace, and
 * turns string ids into user-visible texts. A trace comes from the platform's stack capture first
 * and from the frame-pointer walk if that yields nothing. InvalidInput_t resolves its id only when
 * its text is asked for, through the process-wide loader installed at that moment.
 */
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"

#include "pal/PAL_StackTrace.h"

#include <atomic>

namespace glo {

// A null sourceFile is stored as "", so GetSourceFile does not return null. The line is kept in 16
// bits and wraps above 65535.
Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message, std::string extra)
    : sourceFile_(sourceFile ? sourceFile : ""),
      line_(static_cast<std::uint16_t>(line)),
      message_(std::move(message)),
      extra_(std::move(extra))
{
}

void Exception_t::SetTrace(StackTrace_t trace)
{
    // Cutting at the end drops the outermost callers and keeps the innermost frames.
    if (trace.size() > kMaxStackTrace) trace.resize(kMaxStackTrace);
    trace_ = std::move(trace);
}

void Exception_t::CaptureStackTrace()
{
    SetTrace(pal::CaptureStack(kMaxStackTrace));
    if (trace_.empty()) WalkFramePointers();
}

void Exception_t::WalkFramePointers()
{
    SetTrace(pal::WalkFrames(__builtin_frame_address(0), kMaxStackTrace));
}

void Exception_t::CaptureStackTraceFrom(StackTrace_t walked)
{
    SetTrace(std::move(walked));
    if (trace_.empty()) WalkFramePointers();
}

Assert_t::Assert_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line, {}, {})
{
    // Captured here, in the constructor, while the frames of the failed check are still on the
    // stack.
    CaptureStackTrace();
}

OutOfRange_t::OutOfRange_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message), {}) {}

CommunicationsError_t::CommunicationsError_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message), {}) {}

Timeout_t::Timeout_t(const char* sourceFile, unsigned line) : CommunicationsError_t(sourceFile, line) {}

Terminate_t::Terminate_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line, {}, {}) {}

WindowDoesNotExist_t::WindowDoesNotExist_t(const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, {}, {}) {}

InvalidInput_t::InvalidInput_t(std::string text, const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, {}, {}), text_(std::move(text)) {}

InvalidInput_t::InvalidInput_t(std::uint32_t stringId, const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, {}, {}), stringId_(stringId) {}

InvalidInput_t::InvalidInput_t(std::uint32_t stringId, std::vector<std::string> args, const char* sourceFile,
                               unsigned line)
    : Exception_t(sourceFile, line, {}, {}), stringId_(stringId), args_(std::move(args)) {}

std::string InvalidInput_t::GetText() const
{
    // Id 0 marks an exception built from a text, so 0 cannot serve as a string id.
    if (stringId_ == 0) return text_;
    std::string text = LoadString(stringId_);
    // Without a resource file ids stand as "#<id>", which holds no placeholder to fill.
    if (!args_.empty() && text.find('%') != std::string::npos) StringReplace(text, args_, GetSourceFile(), GetLine());
    return text;
}

FileError_t::FileError_t(const char* sourceFile, unsigned line, std::string path)
    : Exception_t(sourceFile, line, {}, {}), path_(std::move(path)) {}

BadNumberFormat_t::BadNumberFormat_t(std::string text, const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, std::move(text), {}) {}

LocaleDoesNotExist_t::LocaleDoesNotExist_t(const char* sourceFile, unsigned line, std::string localeName)
    : Exception_t(sourceFile, line, std::move(localeName), {}) {}

namespace {
std::atomic<StringLoader_t> g_loader{nullptr};
}

// Returns the loader that was in place, so a caller can put it back later.
StringLoader_t SetStringLoader(StringLoader_t loader) { return g_loader.exchange(loader); }

std::string LoadString(std::uint32_t id)
{
    // The pointer is loaded once, so the loader that was tested is the one called, even if another
    // thread swaps it meanwhile.
    if (StringLoader_t loader = g_loader.load()) return loader(id);
    return "#" + std::to_string(id);
}

} // namespace glo
