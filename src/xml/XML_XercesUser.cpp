/*
 * Starts the parser's platform once per process: a shared flag answers later users without a lock,
 * a mutex orders the first ones.
 */
#include "xml/XML_XercesUser.h"

#include "xml/XML_Exception.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <atomic>
#include <mutex>

namespace xml {

namespace {

std::atomic<bool> started{false};

} // namespace

XercesUser_t::XercesUser_t()
{
    if (started.load(std::memory_order_acquire)) return;
    // Never destroyed: users may be made during static destruction.
    static std::mutex* mutex = new std::mutex;
    std::lock_guard<std::mutex> lock(*mutex);
    // A thread that waited for the mutex may find the platform started meanwhile.
    if (started.load(std::memory_order_relaxed)) return;
    try {
        xercesc::XMLPlatformUtils::Initialize("en_US");
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    }
    started.store(true, std::memory_order_release);
}

} // namespace xml
