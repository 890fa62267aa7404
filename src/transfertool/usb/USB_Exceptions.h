#ifndef USB_EXCEPTIONS_H
#define USB_EXCEPTIONS_H
// USB_Exceptions.h - failures of the data-card programmer and of the card's contents.
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace usb {

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {});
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
