#ifndef USB_EXCEPTIONS_H
#define USB_EXCEPTIONS_H
// USB_Exceptions.h - failures of the data-card programmer and of the card's contents.
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <array>

#include <cstdint>
#include <string>

namespace usb {

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {});
};

// A failed driver request or open; the message is the system's text for the error code, and
// for a failed device-to-host vendor request a report of the call follows.
class EzUsbDeviceError_t : public win::Error_t {
public:
    EzUsbDeviceError_t(const char* sourceFile, unsigned line, std::uint32_t code, const std::string& report = {});
};

class DataCardMissing_t : public Exception_t {
public:
    DataCardMissing_t(const char* sourceFile, unsigned line);
};

// A card whose device code is not one of the known card types; keeps its identity.
class DataCardUnknown_t : public Exception_t {
public:
    DataCardUnknown_t(const char* sourceFile, unsigned line, const std::array<std::uint8_t, 4>& identity);
    const std::array<std::uint8_t, 4>& GetIdentity() const noexcept { return identity_; }

private:
    std::array<std::uint8_t, 4> identity_;
};

class CardCorrupted_t : public Exception_t {
public:
    CardCorrupted_t(const char* sourceFile, unsigned line, std::string message = "Data card is corrupted");
};

class BbtCorrupted_t : public CardCorrupted_t {
public:
    BbtCorrupted_t(const char* sourceFile, unsigned line);
};

// A page whose check failed, by its page number.
class PageCorrupted_t : public CardCorrupted_t {
public:
    PageCorrupted_t(const char* sourceFile, unsigned line, std::uint32_t page);
    std::uint32_t GetPage() const noexcept { return page_; }

private:
    std::uint32_t page_;
};

} // namespace usb

#endif
