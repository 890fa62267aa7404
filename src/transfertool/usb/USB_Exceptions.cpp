#include "USB_Exceptions.h"

#include <cstdio>

namespace usb {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::CommunicationsError_t(sourceFile, line, std::move(message))
{
}

CardCorrupted_t::CardCorrupted_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

BbtCorrupted_t::BbtCorrupted_t(const char* sourceFile, unsigned line) : CardCorrupted_t(sourceFile, line, "BBT is corrupted")
{
}

namespace {
std::string PageText(std::uint32_t page)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", page);
    return std::string("Data card is corrupted at page 0x") + hex;
}
} // namespace

PageCorrupted_t::PageCorrupted_t(const char* sourceFile, unsigned line, std::uint32_t page)
    : CardCorrupted_t(sourceFile, line, PageText(page)), page_(page)
{
}

} // namespace usb
