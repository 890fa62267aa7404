/*
 * Keeps one process-wide driver factory behind a mutex and opens device paths through it.
 */
#include "USB_Driver.h"

#include <cerrno>
#include <mutex>

namespace usb {

namespace {
std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}
DriverFactory_t& Factory()
{
    static DriverFactory_t factory;
    return factory;
}
} // namespace

void SetDriverFactory(DriverFactory_t factory)
{
    std::lock_guard<std::mutex> hold(FactoryLock());
    Factory() = std::move(factory);
}

std::unique_ptr<Driver_t> OpenDriver(const std::string& path, std::uint32_t& error)
{
    DriverFactory_t factory;
    {
        // Only the copy is made under the lock, so a slow open does not hold up SetDriverFactory
        // or other opens.
        std::lock_guard<std::mutex> hold(FactoryLock());
        factory = Factory();
    }
    error = ENODEV;
    if (!factory) return nullptr;
    std::unique_ptr<Driver_t> driver = factory(path, error);
    if (driver) error = 0;
    return driver;
}

} // namespace usb
