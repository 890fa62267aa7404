#ifndef TDB_EXCEPTION_H
#define TDB_EXCEPTION_H
// TDB_Exception.h - the catalogue's own failures.

#include "glo/GLO_Exception.h"

#include <string>

namespace tdb {

class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::Exception_t(sourceFile, line, std::move(message), {}) {}
};

// The registry lists no map product.
class NoProductsInstalled_t : public Exception_t {
public:
    NoProductsInstalled_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line) {}
};

// A product or family sub-key lacks a value it needs; the message names a family's sub-key.
class BadProductInstallation_t : public Exception_t {
public:
    BadProductInstallation_t(const char* sourceFile, unsigned line, std::string message = {})
        : Exception_t(sourceFile, line, std::move(message)) {}
};

// A map window was asked for its product while none is selected.
class NoProductSelected_t : public Exception_t {
public:
    NoProductSelected_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line) {}
};

} // namespace tdb

#endif
