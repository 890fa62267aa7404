/*
 * Builds the texts of the database failures: key failures put the key's text into the message,
 * while a bad stream leaves the message empty and carries a reason.
 */
#include "udb/UDB_Exceptions.h"

#include "udb/UDB_Key.h"

namespace udb {

KeyExists_t::KeyExists_t(const Key_t& key, const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, key.GetText() + " already exists.", std::string())
{
}

KeyNotFound_t::KeyNotFound_t(const Key_t& key, const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, key.GetText() + " does not exist.", std::string())
{
}

InvalidRoute_t::InvalidRoute_t(const Key_t& key, const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, key.GetText() + " is invalid", std::string())
{
}

// The base reads reason before the member initializer moves it away.
BadStream_t::BadStream_t(const char* sourceFile, unsigned line, std::string reason)
    : glo::Exception_t(sourceFile, line, std::string(), reason), reason_(std::move(reason))
{
}

} // namespace udb
