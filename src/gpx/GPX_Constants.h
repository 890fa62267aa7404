#ifndef GPX_CONSTANTS_H
#define GPX_CONSTANTS_H
// GPX_Constants.h - namespaces, schema locations, prefixes and schema resource ids of the GPX
// files the program reads and writes.

#include <cstdint>

namespace gpx {

inline constexpr wchar_t kGpx10Namespace[] = L"http://www.topografix.com/GPX/1/0";
inline constexpr wchar_t kGpx11Namespace[] = L"http://www.topografix.com/GPX/1/1";
// The published address of the GPX 1.1 schema document, written into exported files.
inline constexpr wchar_t kGpx11SchemaLocation[] = L"http://www.topografix.com/GPX/1/1/gpx.xsd";

// The program's own GPX extension schema, version 2, and the prefix it is written with.
inline constexpr wchar_t kGpxxNamespace[] = L"http://www.velmor.example/xmlschemas/GpxExtensions/v2";
inline constexpr wchar_t kGpxxSchemaLocation[] =
    L"http://www.velmor.example/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd";
inline constexpr wchar_t kGpxxPrefix[] = L"gpxx";

// The maker's web site, named in the metadata of exported files.
inline constexpr wchar_t kMakerSite[] = L"http://www.velmor.example";
inline constexpr wchar_t kMakerName[] = L"Velmor International";

// Resources of type "XSD" in the language resource file.
inline constexpr std::uint16_t kGpx10SchemaId = 9700;
inline constexpr std::uint16_t kGpx11SchemaId = 9701;
inline constexpr std::uint16_t kGpxxSchemaId = 10095;

} // namespace gpx

#endif
