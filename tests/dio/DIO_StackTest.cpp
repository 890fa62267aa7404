// The byte stack: byte order of numbers and texts, the short-pop report and the byte dump.

#include "dio/DIO_Exception.h"
#include "dio/DIO_Stack.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DioStack, NumbersAndTextsRoundTripInTheirByteOrder)
{
    dio::Stack_t stack;
    stack.PushInt32(-2);
    stack.PushString("ab");
    stack.PushString("");
    stack.PushUInt32(0x04030201u);
    // From the bottom up: -2 as FE FF FF FF, "ab" as its zero byte and then 62 61 reversed, the
    // empty text as a lone zero byte, and 0x04030201 low byte first. The pops below run in the
    // opposite order.
    EXPECT_EQ(stack.GetBytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x62, 0x61, 0x00, 0x01, 0x02, 0x03, 0x04}));

    EXPECT_EQ(stack.PopUInt32(__FILE__, __LINE__), 0x04030201u);
    EXPECT_EQ(stack.PopString(), "");
    EXPECT_EQ(stack.PopString(), "ab");
    EXPECT_EQ(stack.PopInt32(__FILE__, __LINE__), -2);
    EXPECT_TRUE(stack.IsEmpty());

    const char raw[3] = {'x', 'y', 'z'};
    // Raw bytes come back in the order they went in, unlike texts, which lie reversed on the
    // stack.
    stack.Push(raw, sizeof raw);
    char back[3] = {};
    stack.Pop(back, sizeof back, __FILE__, __LINE__);
    EXPECT_EQ(std::string(back, 3), "xyz");
}

// The exception has to carry the caller's file and line and a dump of the stack, and the failed
// pop must leave the stack as it was.
TEST(DioStack, ShortPopNamesSizesAndDumpsTheStack)
{
    dio::Stack_t stack;
    stack.PushByte(0x62);
    stack.PushByte(0x0A);
    try {
        stack.PopInt32("DIO_Caller", 191);
        FAIL() << "a 4-byte pop from 2 bytes";
    } catch (const dio::BadStackException_t& e) {
        // The dump starts with a four-digit hex offset and lists bytes from the bottom up, each
        // followed by a space.
        EXPECT_STREQ(e.what(), "Requested Data Size: 4\nStack Size: 2\nStack Contents:\n0000: 62 0a \n");
        EXPECT_STREQ(e.GetSourceFile(), "DIO_Caller");
        EXPECT_EQ(e.GetLine(), 191u);
    }
    EXPECT_EQ(stack.GetSize(), 2u) << "a failed pop takes nothing";

    // A text without its zero byte runs into the end of the stack.
    EXPECT_THROW(stack.PopString(), dio::BadStackException_t);
}

// Covers the line boundary: no bytes give no line at all, 16 fill one line without starting
// another, and the 17th opens a line at offset 0010, which is 16 in hex.
TEST(DioStack, DumpLinesOfSixteen)
{
    struct Case {
        std::size_t count;
        const char* expected;
    };
    const Case cases[] = {
        {0, ""},
        {16, "0000: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n"},
        {17, "0000: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n0010: 10 \n"},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        for (std::size_t i = 0; i < c.count; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
        std::ostringstream out;
        dio::Stack_t::DumpBytes(bytes.data(), bytes.data() + bytes.size(), out);
        EXPECT_EQ(out.str(), c.expected) << c.count << " bytes";
    }
}

} // namespace
