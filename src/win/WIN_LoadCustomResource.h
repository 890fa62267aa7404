#ifndef WIN_LOADCUSTOMRESOURCE_H
#define WIN_LOADCUSTOMRESOURCE_H
// WIN_LoadCustomResource.h - raw data resources of the language resource file by numeric id and
// type name ("XSD" schemas and embedded documents).

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

class ResourceModule_t;

// Bytes owned by the loaded resource file, valid for the life of the process.
class CustomResource_t {
public:
    CustomResource_t(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}

    const std::uint8_t* GetData() const noexcept { return data_; }
    std::uint32_t GetSize() const noexcept { return size_; }
    std::string_view GetBytes() const noexcept { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    const std::uint8_t* data_;
    std::uint32_t size_;
};

// The resource of the process's resource file; a missing or empty one throws win::Error_t.
CustomResource_t LoadCustomResource(std::uint16_t id, const std::string& type);
// The same in a given resource file; the bytes live as long as it.
CustomResource_t LoadCustomResource(const ResourceModule_t& module, std::uint16_t id, const std::string& type);

} // namespace win

#endif
