#ifndef ADM_EXCEPTIONS_H
#define ADM_EXCEPTIONS_H
// ADM_Exceptions.h - failures of the data-card user-data files: a file that is not one of ours,
// a version we cannot read, and data too large for the file's fields.
#include "glo/GLO_Exception.h"

#include <string>

namespace adm {

// Base of every user-data file failure; the source names the record class that failed.
class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {});
};

class InvalidFileFormat_t : public Exception_t {
public:
    InvalidFileFormat_t(const char* sourceFile, unsigned line);
};

class VersionMismatch_t : public Exception_t {
public:
    VersionMismatch_t(const char* sourceFile, unsigned line);
};

// A track or a text that the file's 16-bit counts and widths cannot describe.
class TooLarge_t : public Exception_t {
public:
    TooLarge_t(const char* sourceFile, unsigned line, std::string message);
};

} // namespace adm

#endif
