// Raw byte streams: all-or-nothing reads, numbers, zero-terminated texts, failing buffers.

#include "bin/BIN_Stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(BinStream, ReadIsAllOrNothing)
{
    bin::basic_stringstream in(std::string("abc"));
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Asks for one byte more than there is. gcount() still reports the 3 bytes found, but they are
    // not handed over, unlike with the standard streams.
    in.read(buffer, 4);
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.gcount(), 3);
    EXPECT_EQ(std::string(buffer, 4), "xxxx") << "a short read leaves the buffer unchanged";

    // A new stream, since the failed one would refuse further reads. Taking exactly what is there
    // does not set eof.
    bin::basic_stringstream again(std::string("abc"));
    again.read(buffer, 3);
    EXPECT_TRUE(again.good());
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(BinStream, BytesAreRawAndNumbersLittleEndian)
{
    bin::basic_stringstream s;
    s.put(' ').put('\n').put('\0');
    bin::WriteU16(s, 0x1234);
    bin::WriteU32(s, 0xA1B2C3D4u);
    bin::WriteLE<std::int16_t>(s, -2);
    // The length 11 is 3 + 2 + 4 + 2 and is needed because of the NUL in the text. The -2 is
    // stored in two's complement as FE FF.
    EXPECT_EQ(s.str(), std::string(" \n\0\x34\x12\xD4\xC3\xB2\xA1\xFE\xFF", 11));

    EXPECT_EQ(s.get(), ' ') << "no white space is skipped";
    EXPECT_EQ(s.get(), '\n');
    EXPECT_EQ(s.get(), 0);
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::int16_t i16 = 0;
    bin::ReadU16(s, u16);
    bin::ReadU32(s, u32);
    bin::ReadLE(s, i16);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0xA1B2C3D4u);
    EXPECT_EQ(i16, -2);

    // The data is used up by now, so the old 77 must survive the failed read.
    std::uint16_t untouched = 77;
    bin::ReadU16(s, untouched);
    EXPECT_TRUE(s.fail());
    EXPECT_EQ(untouched, 77) << "a failed read stores nothing";
}

TEST(BinStream, ZeroTerminatedTexts)
{
    bin::basic_stringstream s;
    bin::WriteZString(s, "one");
    bin::WriteZString(s, "");
    s.write("tail", 4);
    // Each text is followed by one NUL, so the empty one is a NUL alone: 4 + 1 + 4 = 9 bytes.
    EXPECT_EQ(s.str(), std::string("one\0\0tail", 9));

    std::string text = "old";
    bin::ReadZString(s, text);
    EXPECT_EQ(text, "one");
    // An empty text is a valid result: the string is cleared and the stream stays good.
    bin::ReadZString(s, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(s.good());
    bin::ReadZString(s, text);
    EXPECT_EQ(text, "tail");
    EXPECT_TRUE(s.fail()) << "a text without its NUL ends at the data's end and fails";
}

// Stands for a device that fails. It sets up no buffer area, so the first byte read or written
// already reaches one of these functions.
class ThrowingBuffer_t : public std::streambuf {
protected:
    int_type underflow() override { throw std::runtime_error("device gone"); }
    int_type overflow(int_type) override { throw std::runtime_error("device gone"); }
};

TEST(BinStream, BufferExceptionSetsBad)
{
    ThrowingBuffer_t buffer;
    bin::basic_iostream s(&buffer);
    char c[2];
    s.read(c, 2);
    // The stream catches the exception and turns it into the bad state, because its exception mask
    // is empty.
    EXPECT_TRUE(s.bad());

    bin::basic_iostream t(&buffer);
    t.put('x');
    EXPECT_TRUE(t.bad());

    bin::basic_iostream u(&buffer);
    // With badbit in the mask the buffer's own runtime_error reaches the caller, not an
    // ios_base::failure, and the bad state is set all the same.
    u.exceptions(std::ios_base::badbit);
    EXPECT_THROW(u.get(), std::runtime_error) << "rethrown when bad is in the exception mask";
    EXPECT_TRUE(u.bad());
}

} // namespace
