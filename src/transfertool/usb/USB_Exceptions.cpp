/*
 * Composes the message of each programmer and card error and hands it up to its base class,
 * keeping the card identity or page number where there is one.
 */
#include "USB_Exceptions.h"

#include <cstdio>

namespace usb {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::CommunicationsError_t(sourceFile, line, std::move(message))
{
}

// The report follows the system's text for the code directly, with no separator added.
EzUsbDeviceError_t::EzUsbDeviceError_t(const char* sourceFile, unsigned line, std::uint32_t code,
                                       const std::string& report)
    : win::Error_t(sourceFile, line, code, win::FormatErrorMessage(code) + report)
{
}

DataCardMissing_t::DataCardMissing_t(const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, "Data card is missing")
{
}

namespace {
// A free function, because the base class needs the finished text before any member exists. Only
// the first two bytes are shown: 0xEC and 0x75 give "Mfr=0xEC Dev=0x75".
std::string UnknownText(const std::array<std::uint8_t, 4>& identity)
{
    char text[64];
    std::snprintf(text, sizeof text, "Unknown data card (Mfr=0x%X Dev=0x%X)", identity[0], identity[1]);
    return text;
}
} // namespace

DataCardUnknown_t::DataCardUnknown_t(const char* sourceFile, unsigned line, const std::array<std::uint8_t, 4>& identity)
    : Exception_t(sourceFile, line, UnknownText(identity)), identity_(identity)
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
// The page is printed in hexadecimal, so page 26 reads 0x1A.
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
