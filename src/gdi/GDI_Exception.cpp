/*
 * Turns failed drawing calls into exceptions that carry the drawing layer's error code, as text
 * and as a number; both VerifyGdiCall forms decide in the second one.
 */
#include "gdi/GDI_Exception.h"

#include "pal/gui/PAL_Dc.h"

#include <string>

namespace gdi {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message, std::string extra)
    : glo::Exception_t(sourceFile, line, std::move(message), std::move(extra))
{
}

RenderFailed_t::RenderFailed_t(const char* sourceFile, unsigned line)
    : RenderFailed_t(sourceFile, line, pal::gui::Dc_t::LastError())
{
}

RenderFailed_t::RenderFailed_t(const char* sourceFile, unsigned line, std::uint32_t code)
    : Exception_t(sourceFile, line, {}, std::to_string(code)), code_(code)
{
}

void VerifyGdiCall(bool result, const char* sourceFile, unsigned line)
{
    VerifyGdiCall(result, pal::gui::Dc_t::LastError(), sourceFile, line);
}

void VerifyGdiCall(bool result, std::uint32_t lastError, const char* sourceFile, unsigned line)
{
    if (result) return;
    // The caller is not told of these two failures, so it must not take a normal return as proof
    // that something was drawn.
    if (lastError == kErrorInvalidHandle || lastError == kErrorAccessDenied) return;
    throw RenderFailed_t(sourceFile, line, lastError);
}

} // namespace gdi
