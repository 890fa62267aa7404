#ifndef UDB_EXCEPTIONS_H
#define UDB_EXCEPTIONS_H
// UDB_Exceptions.h - the failures of the user-data database: a key that exists or is missing, a
// route that breaks the route rules, and a stream that does not parse.

#include "glo/GLO_Exception.h"

#include <string>

namespace udb {

class Key_t;

class KeyExists_t : public glo::Exception_t {
public:
    KeyExists_t(const Key_t& key, const char* sourceFile, unsigned line);
};

class KeyNotFound_t : public glo::Exception_t {
public:
    KeyNotFound_t(const Key_t& key, const char* sourceFile, unsigned line);
};

class InvalidRoute_t : public glo::Exception_t {
public:
    InvalidRoute_t(const Key_t& key, const char* sourceFile, unsigned line);
};

// The message is empty; the reason names the check that failed (for logs and tests).
class BadStream_t : public glo::Exception_t {
public:
    BadStream_t(const char* sourceFile, unsigned line, std::string reason = {});
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

} // namespace udb

#endif
