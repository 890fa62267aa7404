// SPO_Exception.cpp - serial port exceptions and the line-error texts.

#include "spo/SPO_Exception.h"

namespace spo {

namespace {

// Turns a driver's line-error mask into one sentence and builds the port exceptions: CommError_t
// passes its mask through DescribeMask, which walks the table below from the top, while
// CommFileError_t takes its text ready-made.
struct LineErrorText_t {
    std::uint32_t bit;
    const char* text;
};

// Precedence order: the first set bit names the error.
constexpr LineErrorText_t kLineErrorTexts[] = {
    {kCeMode, "The requested mode is not supported, or the hFile parameter is invalid."},
    {kCeBreak, "The hardware detected a break condition."},
    {kCeDnsSelect, "A parallel device is not selected."},
    {kCeFrame, "The hardware detected a framing error."},
    {kCeIoError, "An I/O error occurred during communications with the device."},
    {kCeOutOfPaper, "A parallel device signaled that it is out of paper."},
    {kCeOverrun, "A character-buffer overrun has occurred. The next character is lost."},
    {kCeParallelTimeout, "A time-out occurred on a parallel device."},
    {kCeRxOverflow, "An input buffer overflow has occurred."},
    {kCeRxParity, "The hardware detected a parity error."},
    {kCeTxFull, "The application tried to transmit a character, but the output buffer was full."},
};

} // namespace

CommFileError_t::CommFileError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string message)
    : Exception_t(sourceFile, line, std::move(message)), code_(code)
{
}

CommError_t::CommError_t(const char* sourceFile, unsigned line, std::uint32_t mask)
    : Exception_t(sourceFile, line, DescribeMask(mask)), mask_(mask)
{
}

std::string CommError_t::DescribeMask(std::uint32_t mask)
{
    // The table order decides, not the size of the bits: a mask of 0x18 holds kCeBreak and
    // kCeFrame, and only the break is named because its row comes first.
    for (const auto& row : kLineErrorTexts)
        if (mask & row.bit) return row.text;
    // Reached for a mask of 0 or one with only bits the table lacks; the number is decimal, so
    // 0x20 reads as 32.
    return "Unknown Communications Error: " + std::to_string(mask);
}

} // namespace spo
