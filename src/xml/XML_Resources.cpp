/*
 * Serves resources through one replaceable, process-wide loader guarded by a mutex, and counts the
 * installs.
 */
#include "xml/XML_Resources.h"

#include "win/WIN_LoadCustomResource.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace xml {

namespace {

std::string LoadFromResourceFile(std::uint16_t id, const std::string& type)
{
    return std::string(win::LoadCustomResource(id, type).GetBytes());
}

std::mutex& LoaderMutex()
{
    // Never deleted, so that it stays usable while other static objects are destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

ResourceLoader_t& Loader()
{
    static ResourceLoader_t* loader = new ResourceLoader_t(LoadFromResourceFile);
    return *loader;
}

} // namespace

namespace {

std::atomic<std::uint64_t> loaderGeneration{0};

} // namespace

std::uint64_t ResourceLoaderGeneration() { return loaderGeneration.load(); }

ResourceLoader_t SetResourceLoader(ResourceLoader_t loader)
{
    if (!loader) loader = LoadFromResourceFile;
    std::lock_guard<std::mutex> lock(LoaderMutex());
    ++loaderGeneration;
    return std::exchange(Loader(), std::move(loader));
}

std::string LoadResource(std::uint16_t id, const std::string& type)
{
    ResourceLoader_t loader;
    {
        std::lock_guard<std::mutex> lock(LoaderMutex());
        loader = Loader();
    }
    // The copy is called outside the lock, so a slow loader holds up no other thread and a loader
    // may itself call LoadResource without deadlock.
    return loader(id, type);
}

} // namespace xml
