// IOL_Exception.cpp - link-layer exceptions and the frame dump.

#include "iol/IOL_Exception.h"

#include <cstdio>
#include <sstream>

namespace iol {

namespace {

std::string FrameDescriptionText(const Frame_t& frame)
{
    std::ostringstream out;
    BadFrame_t::DescribeFrame(frame, out);
    return out.str();
}

} // namespace

BadFrame_t::BadFrame_t(const Frame_t& frame, const char* sourceFile, unsigned line)
    : Exception_t(sourceFile, line, FrameDescriptionText(frame)), frame_(frame)
{
}

void BadFrame_t::DescribeFrame(const Frame_t& frame, std::ostream& out)
{
    out << "Frame: (ID,DATA)\n";
    out << "ID: " << frame.id << "\n";
    DumpFrameBytes(frame.GetData(), frame.GetLength(), out);
}

void DumpFrameBytes(const std::uint8_t* bytes, std::size_t length, std::ostream& out)
{
    char cell[8];
    for (std::size_t lineStart = 0; lineStart < length; lineStart += 16) {
        std::snprintf(cell, sizeof cell, "%04x: ", static_cast<unsigned>(lineStart & 0xFFFF));
        out << cell;
        const std::size_t count = length - lineStart < 16 ? length - lineStart : 16;
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(cell, sizeof cell, "%02x ", bytes[lineStart + i]);
            out << cell;
        }
        for (std::size_t i = count; i < 16; ++i) out << "   ";
        out << "  ";
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t c = bytes[lineStart + i];
            out << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
        }
        out << "\n";
    }
}

} // namespace iol
