// Fuzz target: what the reader takes from a data card: the input as a page of 512 data and 16
// spare bytes (checked and corrected under the page number of its first byte) and its first 512
// bytes as a bad-block table record, which must write back as it was read.
#include "glo/GLO_Exception.h"
#include "transfertool/usb/USB_BadBlockTable.h"
#include "transfertool/usb/USB_Page.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> page(528, 0xFF);
    std::memcpy(page.data(), data, size < page.size() ? size : page.size());
    usb::Page_t format(512, 16);
    format.SetCounter(size != 0 ? data[0] : 0);
    try {
        format.CheckPage(page.data());
    } catch (const glo::Exception_t&) {
    }
    std::vector<std::uint8_t> record(512, 0);
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    usb::BadBlockTable_t table;
    try {
        if (table.Parse(record.data(), record.size())) {
            std::vector<std::uint8_t> again(512);
            table.Serialize(again.data(), again.size());
            usb::BadBlockTable_t back;
            if (!back.Parse(again.data(), again.size()) || back.GetBadBlocks() != table.GetBadBlocks()) __builtin_trap();
        }
    } catch (const glo::Exception_t&) {
    }
    return 0;
}
