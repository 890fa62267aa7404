#ifndef PLM_EXCEPTIONS_H
#define PLM_EXCEPTIONS_H
// PLM_Exceptions.h - failures of the Palm desktop: the desktop or one of its parts missing, a
// call that answered a failure code, an install location that does not exist, no such conduit.
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace plm {

// A named install location that does not exist, or a user with none; base of the others but
// ConError_t.
class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {});
};

// A desktop call answered a failure code.
class Error_t : public Exception_t {
public:
    Error_t(const char* sourceFile, unsigned line, std::int32_t code);
    std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

// No Palm desktop: the Palm folder is not set, or is not a folder.
class PalmMissing_t : public Exception_t {
public:
    PalmMissing_t(const char* sourceFile, unsigned line, std::string message = {});
};

// The Palm folder holds no users' folder.
class UserDataMissing_t : public Exception_t {
public:
    UserDataMissing_t(const char* sourceFile, unsigned line, std::string message = {});
};

// The desktop cannot queue files for installation.
class InstaideMissing_t : public Exception_t {
public:
    InstaideMissing_t(const char* sourceFile, unsigned line, std::string message = {});
};

// The desktop has no conduit of the creator code asked for.
class ConError_t : public glo::Exception_t {
public:
    ConError_t(const char* sourceFile, unsigned line, std::int32_t code);
    std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

} // namespace plm

#endif
