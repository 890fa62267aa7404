#ifndef GLO_USBIDS_H
#define GLO_USBIDS_H
// GLO_UsbIds.h - a list of USB vendor and product ids as the settings and environment give it:
// "vvvv:pppp" in hexadecimal, entries separated by commas; entries that do not read are skipped.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace glo {

using UsbIds_t = std::set<std::pair<std::uint16_t, std::uint16_t>>;

inline UsbIds_t ParseUsbIdList(const char* text)
{
    UsbIds_t ids;
    while (text && *text) {
        unsigned vendor = 0, product = 0;
        if (std::sscanf(text, "%4x:%4x", &vendor, &product) == 2)
            ids.insert({static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)});
        text = std::strchr(text, ',');
        if (text) ++text;
    }
    return ids;
}

} // namespace glo

#endif
