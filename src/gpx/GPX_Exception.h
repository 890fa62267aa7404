#ifndef GPX_EXCEPTION_H
#define GPX_EXCEPTION_H
// GPX_Exception.h - failures of GPX files.

#include "glo/GLO_Exception.h"

#include <string>

namespace gpx {

class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {});
};

// The file is not a GPX file the program can read: a foreign root, a missing position, or, for a
// file that failed validation, content the reader cannot use. The message says why and, where the
// parser found the fault, names its line and column.
class InvalidGpxFile_t : public Exception_t {
public:
    InvalidGpxFile_t(const char* sourceFile, unsigned line, std::string message = {});
};

} // namespace gpx

#endif
