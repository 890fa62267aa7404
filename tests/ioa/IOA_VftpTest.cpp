// Fetching a file from the unit: packet layouts, the data loop with repeats and short ends, the
// unit's refusals, and the local file.

#include "ioa/IOA_Channel.h"

#include "SIM_DirectLink.h"
#include "iol/IOL_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Members are built in the order of declaration, and the link is built from the other two, so it
// must stay last.
struct VftpUnit_t {
    explicit VftpUnit_t(sim::UnitConfig_t config) : unit(std::move(config)), link(abort, unit) {}
    thr::Event_t abort;
    sim::Unit_t unit;
    sim::DirectLink_t link;
};

// A file that can't be opened reads as empty, so a comparison with no bytes can't tell a missing
// file from an empty one.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pattern repeats only after 256 bytes, so a 254-byte packet lost, doubled or out of place
// changes the contents.
std::vector<std::uint8_t> Bytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(IoaVftp, PacketLayouts)
{
    const ioa::VftpRequest_t request(0, {0, 10, "DOVENHAL.DVH"});
    EXPECT_EQ(request.Write().GetBytes(),
              std::vector<std::uint8_t>({0, 0, 0, 0, 10, 0, 'D', 'O', 'V', 'E', 'N', 'H', 'A', 'L', '.', 'D', 'V', 'H', 0}));
    ioa::VftpRequest_t back;
    back.Read(request.Write());
    EXPECT_EQ(back.name, "DOVENHAL.DVH");
    EXPECT_EQ(back.third, 10);
    // Each payload breaks one thing in an otherwise acceptable request: the first, second or third
    // number, and last the zero that ends the name.
    const struct {
        std::vector<std::uint8_t> payload;
    } badRequests[] = {{{2, 0, 0, 0, 0, 0, 0}}, {{0, 0, 6, 0, 0, 0, 0}}, {{0, 0, 0, 0, 4, 0, 0}}, {{0, 0, 0, 0, 10, 0}}};
    for (const auto& bad : badRequests) EXPECT_THROW(back.Read(iol::Frame_t(89, bad.payload)), iol::BadFrame_t);
    ioa::VftpError_t error;
    EXPECT_THROW(error.Read(iol::Frame_t(92, std::vector<std::uint8_t>{6, 0, 0})), iol::BadFrame_t);
    // The text follows the code only when there is one, so an empty text leaves no trailing comma.
    EXPECT_STREQ(ioa::VftpTransferError_t("x", 1, 2, "").what(), "Code: 2");
    EXPECT_STREQ(ioa::VftpTransferError_t("x", 1, 3, "busy").what(), "Code: 3, busy");
}

TEST(IoaVftp, FilesArriveWholeWhateverTheirLength)
{
    support::TempDir_t dir;
    // A full packet holds 254 bytes. 254 and 508 fill their packets exactly, so no shorter packet
    // with data in it marks the end; 1000 is three full ones and 238 bytes.
    for (const std::size_t length : {0u, 1u, 253u, 254u, 508u, 1000u}) {
        sim::UnitConfig_t config;
        config.files["DOVENHAL.DVH"] = Bytes(length);
        VftpUnit_t unit(config);
        ioa::Channel_t channel(unit.link);
        const std::string path = (dir / "set.dvh");
        channel.GetFile({0, 10, "DOVENHAL.DVH"}, path);
        EXPECT_EQ(ReadFile(path), Bytes(length)) << length;
    }
}

// A unit that answers with the frames a test gives it.
class ScriptLink_t : public iol::Link_t {
public:
    ScriptLink_t(const thr::Event_t& abort, std::vector<iol::Frame_t> frames) : iol::Link_t(abort), frames_(std::move(frames)) {}
    void Receive(iol::Frame_t& frame, std::uint32_t) override
    {
        // Running out of frames is a time-out, so a transfer that asks for more than the script
        // holds ends with an exception instead of hanging.
        if (next_ == frames_.size()) throw glo::Timeout_t(__FILE__, __LINE__);
        frame = frames_[next_++];
    }
    void Send(const iol::Frame_t& frame, std::uint32_t) override { sent.push_back(frame); }
    std::vector<iol::Frame_t> sent;

private:
    std::vector<iol::Frame_t> frames_;
    std::size_t next_ = 0;
};

TEST(IoaVftp, RepeatsAreDroppedAndTheUnitsRefusalsTold)
{
    support::TempDir_t dir;
    const std::string path = (dir / "set.dvh");
    thr::Event_t abort;
    const auto full = Bytes(254);
    // In the first row 5 sets the numbering, the second 5 is dropped, and the short packet 6 ends
    // the file at 256 bytes. In the second row packet 1 is short too, but as a repeat it neither
    // ends the file nor adds its 9.
    struct Row_t {
        const char* what;
        std::vector<iol::Frame_t> frames;
        std::vector<std::uint8_t> file;
        int error;  // the unit's code, -1: none
    } rows[] = {
        {"a repeat and the repeat of the short end",
         {ioa::VftpAccept_t().Write(), ioa::VftpData_t(5, full).Write(), ioa::VftpData_t(5, full).Write(),
          ioa::VftpData_t(6, {1, 2}).Write(), ioa::VftpData_t(6, {1, 2}).Write()},
         [&] { auto f = full; f.push_back(1); f.push_back(2); return f; }(), -1},
        {"a first packet numbered 1 counts as a repeat",
         {ioa::VftpAccept_t().Write(), ioa::VftpData_t(1, {9}).Write(), ioa::VftpData_t(2, {8}).Write()}, {8}, -1},
        {"no such file", {ioa::VftpError_t(2, {}).Write()}, {}, 2},
        {"an error after data keeps the data",
         {ioa::VftpAccept_t().Write(), ioa::VftpData_t(2, full).Write(), ioa::VftpError_t(4, "card removed").Write()}, full, 4},
    };
    // All rows write to the same path, so what one leaves must not show in the next: "no such
    // file" expects no bytes just after a row that left one.
    for (const Row_t& row : rows) {
        ScriptLink_t link(abort, row.frames);
        int code = -1;
        try {
            ioa::Vftp_t(link).GetFile({0, 10, "DOVENHAL.DVH"}, path);
        } catch (const ioa::VftpTransferError_t& e) {
            code = e.code;
        }
        EXPECT_EQ(code, row.error) << row.what;
        EXPECT_EQ(ReadFile(path), row.file) << row.what;
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].id, 89);
    }
    // An answer with an unexpected id is reported apart from a refusal by the unit, which carries
    // a code.
    ScriptLink_t odd(abort, {iol::Frame_t(27)});
    EXPECT_THROW(ioa::Vftp_t(odd).GetFile({0, 10, "X"}, path), ioa::VftpInternalError_t);
}

TEST(IoaVftp, TheLocalFileIsCheckedFirstAndTheFileCapped)
{
    support::TempDir_t dir;
    sim::UnitConfig_t config;
    // The excess is more than one full packet, so the transfer can't end before the cap has been
    // passed.
    config.files["BIG"] = Bytes(ioa::kVftpFileMax + 300);
    config.files["SET"] = Bytes(10);
    VftpUnit_t unit(config);
    ioa::Channel_t channel(unit.link);
    // Taken after the channel is built, so that anything sent while building it is not counted.
    const std::size_t sentBefore = unit.link.sent.size();
    EXPECT_THROW(channel.GetFile({0, 10, "SET"}, dir / "no/such/folder"), ioa::VftpLocalFileError_t);
    EXPECT_EQ(unit.link.sent.size(), sentBefore);  // nothing went to the unit
    // A link at the name is not followed.
    const std::string target = (dir / "target"), link = (dir / "link");
    // The temporary stream is closed at the end of this statement, so "keep" is on disk before the
    // link is tried.
    std::ofstream(target) << "keep";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_THROW(channel.GetFile({0, 10, "SET"}, link), ioa::VftpLocalFileError_t);
    // The refusal must come before the target is emptied, not just before data is written to it.
    EXPECT_EQ(ReadFile(target), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_THROW(channel.GetFile({0, 10, "BIG"}, (dir / "big")), ioa::VftpInternalError_t);
}

} // namespace
