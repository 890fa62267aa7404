#ifndef UDB_SYMBOLS_H
#define UDB_SYMBOLS_H
// UDB_Symbols.h - waypoint symbols: the names and picker groups of the 221 built-in symbols, the
// custom symbols 500 to 563 taken from numbered bitmap files, the conversions between symbol codes
// and image-list indexes, and the listeners told when the symbol images change. The image list
// itself (drawing, scaling) belongs to the drawing library.

#include "glo/GLO_Optional.h"
#include "glo/GLO_TwoWayLookupTable.h"
#include "udb/UDB_Waypoint.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace udb {

constexpr std::int32_t kBuiltInSymbols = 221;
constexpr std::uint32_t kCustomSymbolNameString = 7610;

// The string number of a built-in symbol's name (0 to 220); custom symbols share one name.
std::uint32_t SymbolNameString(Symbol_t symbol);

struct SymbolGroup_t {
    std::string name;
    std::vector<std::pair<Symbol_t, std::uint32_t>> entries;  // (image index, name string)
};

// The image-list indexes of the custom symbols that were loaded, with the two conversions.
class SymbolIndexTable_t {
public:
    // False when the code is outside 500 to 563 or already present (the first file wins).
    bool Add(Symbol_t code, std::int32_t imageIndex);
    bool Holds(Symbol_t code) const;
    // Built-in codes are their own index; unknown codes give the default symbol 18.
    std::int32_t ImageIndexOfSymbol(Symbol_t symbol) const;
    Symbol_t SymbolOfImageIndex(std::int32_t index) const;
    // (image index, name string) per custom symbol, by code, then by index.
    std::vector<std::pair<Symbol_t, std::uint32_t>> CustomSymbolEntries() const;

private:
    glo::TwoWayLookupTable_t<Symbol_t, std::int32_t> symbols_;
};

// Groups 1 to 11 of the built-in symbols, then group 12 of the custom symbols when there is any.
std::vector<SymbolGroup_t> MakeSymbolGroups(const SymbolIndexTable_t& custom);

// The number n (0 to 63) of a custom symbol file: the name before its last period must be
// decimal digits only. Nothing for any other name.
glo::Optional_t<std::int32_t> ParseCustomSymbolName(const std::string& fileName);

// The custom symbol files of a folder ("*.bmp", any case), as (code, path) in the order found;
// later files with a number already found are left out.
std::vector<std::pair<Symbol_t, std::string>> FindCustomSymbolFiles(const std::string& folder);

// A symbol bitmap file is looked at before anything decodes it: a Windows bitmap ("BM") whose
// header is complete, whose width and height lie in 1 to maxSide, whose bits per pixel are 1, 4,
// 8, 16, 24 or 32 and whose pixel rows fit in the file. The reason is set when it is refused.
bool CheckSymbolBitmap(const std::string& bytes, std::int32_t maxSide, std::string* reason = nullptr);
constexpr std::int32_t kMaxSymbolBitmapSide = 256;
constexpr std::uint64_t kMaxSymbolBitmapBytes = 1u << 20;

class ImageListener_t {
public:
    virtual ~ImageListener_t() = default;
    virtual void ImageListChanged() = 0;
};

class ImageBroadcaster_t {
public:
    // Asserts a listener; one already registered is not added again.
    void AddListener(ImageListener_t* listener);
    void RemoveListener(ImageListener_t* listener);
    void Notify() const;

private:
    std::vector<ImageListener_t*> listeners_;
};

} // namespace udb

#endif
