// Fuzz target: a receive from the card in the simulated programmer. The input after its first
// byte is what the card holds from logical byte 0 (written as this program writes pages, the
// bad-block table kept in bytes 512 to 1023); the first byte flips one stored bit when odd. The
// receive reads the card's table, its image file system and its user-data files into a database.
#include "CARDSIM_Programmer.h"
#include "VDX_DcpXferThread.h"

#include "thr/THR_Event.h"
#include "transfertool/usb/USB_Page.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kData = 256;  // a 0xEA card: 256-byte pages, 4 KiB blocks, 2 MiB

// One programmer for every input, its stream reset and a new card inserted each time: a new
// programmer's 2 MiB of cells would come from fresh pages on every input (the sanitizer's
// quarantine keeps freed ones), which cost more than the receive itself.
std::shared_ptr<cardsim::Programmer_t> Card(const std::uint8_t* data, std::size_t size)
{
    static const auto programmer = std::make_shared<cardsim::Programmer_t>();
    std::uint32_t error = 0;
    programmer->Reset(error);
    programmer->InsertNewCard(0xEA, 1, {9});
    usb::Page_t format(kData, 8);
    const std::size_t limit = std::min<std::size_t>(size, 9 * 4096);
    for (std::size_t at = 0; at < limit; at += kData) {
        const auto page = static_cast<std::uint32_t>(at / kData);
        if (page == 2 || page == 3) continue;  // the table's sector
        format.SetCounter(page);
        format.PutFromMemory(data + at, static_cast<std::uint32_t>(std::min<std::size_t>(kData, limit - at)), 0,
                             programmer->RawPage(page));
    }
    return programmer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    auto programmer = Card(data + 1, size - 1);
    if (data[0] & 1) programmer->RawPage(data[0] >> 5)[(data[0] >> 1) & 0x0F] ^= 0x04;
    cardsim::Attach(programmer);
    udb::Database_t database("", 3);
    vdx::DcpRequest_t request;
    request.devicePath = cardsim::DevicePath(0);
    request.database = &database;
    request.direction = 1;
    request.kinds = {0, 1, 3, 4};
    vdx::DcpUi_t ui;
    ui.text = [](std::uint32_t, const std::vector<std::string>&) { return std::string(); };
    ui.ask = [](const std::string&) { return false; };
    ui.tell = [](const std::string&) {};
    ui.freeSpace = [](const std::string&) { return std::uint64_t{0}; };
    thr::Event_t never;
    usb::Progress_t progress(0, usb::Phase_t::kStart);
    vdx::DcpOutcome_t outcome;
    vdx::RunDcpTransfer(request, progress, outcome, never, ui);
    cardsim::Detach();
    return 0;
}
