// The image file system's medium on the card: whole blocks read once and served from memory,
// the frequent and recent caches with their evictions and write-backs, block 0's table, a
// read-only card, and the write-back that reports its failure or is dropped after a cancel.
#include "CARDSIM_Programmer.h"
#include "VDX_DcpMedia.h"
#include "transfertool/usb/USB_Exceptions.h"

#include "thr/THR_Event.h"

#include <gtest/gtest.h>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

class DcpMedia : public testing::Test {
protected:
    void SetUp() override
    {
        programmer_ = std::make_shared<cardsim::Programmer_t>();
        programmer_->InsertNewCard(0xEA, 1, {3});  // 4 KiB blocks of 256-byte pages
        cardsim::Attach(programmer_);
    }
    void TearDown() override { cardsim::Detach(); }
    std::unique_ptr<vdx::DcpMedia_t> Open(bool readOnly)
    {
        return std::make_unique<vdx::DcpMedia_t>(cardsim::DevicePath(0), terminate_, readOnly);
    }
    Bytes_t ReadAt(vdx::DcpMedia_t& media, std::uint32_t at, std::uint32_t n)
    {
        Bytes_t bytes(n);
        media.Seek(at);
        media.Read(bytes.data(), n);
        return bytes;
    }

    std::shared_ptr<cardsim::Programmer_t> programmer_;
    thr::Event_t terminate_;
    static constexpr std::uint32_t kBlock = 4096;
};

TEST_F(DcpMedia, BytesAcrossABlockBoundaryReadEachBlockOnce)
{
    auto media = Open(true);
    ReadAt(*media, kBlock - 5, 10);
    EXPECT_EQ(media->BlockReads(), 2u);
    ReadAt(*media, kBlock - 5, 10);
    EXPECT_EQ(media->BlockReads(), 2u);
    EXPECT_EQ(media->GetSize(), (2u << 20) - kBlock);
}

TEST_F(DcpMedia, WritesReachTheCardAroundTheTableAndTheBadBlock)
{
    Bytes_t data(6 * kBlock);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    {
        auto media = Open(false);
        media->Write(data.data(), static_cast<std::uint32_t>(data.size()));
        media->Flush();
    }
    auto media = Open(true);
    const Bytes_t back = ReadAt(*media, 0, static_cast<std::uint32_t>(data.size()));
    EXPECT_EQ(Bytes_t(back.begin() + 1024, back.end()), Bytes_t(data.begin() + 1024, data.end()));
    EXPECT_EQ(Bytes_t(back.begin(), back.begin() + 512), Bytes_t(data.begin(), data.begin() + 512));
    EXPECT_EQ(std::string(back.begin() + 512, back.begin() + 517), "XBLKS") << "the table stays";
    EXPECT_EQ(media->GetCard().GetTable().GetBadBlocks(), (std::set<std::uint16_t>{3}));
}

TEST_F(DcpMedia, OftenUsedBlocksStayAndNewOnesPassThroughTheRecentCache)
{
    auto media = Open(false);
    for (int round = 0; round < 2; ++round)
        for (std::uint32_t b = 1; b <= 60; ++b) ReadAt(*media, b * kBlock, 1);
    EXPECT_EQ(media->BlockReads(), 60u) << "the second round came from the frequent cache";
    // Five blocks never seen before: the first one changed, then pushed out by the fifth.
    media->Seek(100 * kBlock);
    const std::uint8_t mark = 0x5A;
    media->Write(&mark, 1);
    for (std::uint32_t b = 101; b <= 104; ++b) ReadAt(*media, b * kBlock, 1);
    EXPECT_EQ(media->BlockReads(), 65u);
    Bytes_t onCard(1);
    Bytes_t page(256);
    media->GetCard().ReadBytes(100 * kBlock, page.data(), 256);
    onCard[0] = page[0];
    EXPECT_EQ(onCard[0], mark) << "the evicted block was written back";
    ReadAt(*media, 100 * kBlock, 1);
    EXPECT_EQ(media->BlockReads(), 66u) << "read again from the card";
    // Looked up often while in the recent cache, block 102 is pushed out of it by six new
    // blocks; read again, its count takes it into the frequent cache, where it stays.
    for (int i = 0; i < 5; ++i) ReadAt(*media, 102 * kBlock, 1);
    for (std::uint32_t b = 105; b <= 110; ++b) ReadAt(*media, b * kBlock, 1);
    const std::uint32_t before = media->BlockReads();
    ReadAt(*media, 102 * kBlock, 1);
    EXPECT_EQ(media->BlockReads(), before + 1);
    for (std::uint32_t b = 111; b <= 120; ++b) ReadAt(*media, b * kBlock, 1);
    ReadAt(*media, 102 * kBlock, 1);
    EXPECT_EQ(media->BlockReads(), before + 11) << "block 102 stayed cached";
}

TEST_F(DcpMedia, AReadOnlyCardRefusesWritesAndPositionsBeyondItFailOnRead)
{
    auto media = Open(true);
    const std::uint8_t byte = 1;
    media->Seek(10);
    EXPECT_THROW(media->Write(&byte, 1), glo::Assert_t);
    media->Seek(media->GetSize() + 100);
    std::uint8_t read = 0;
    EXPECT_THROW(media->Read(&read, 1), glo::Assert_t);
    EXPECT_EQ(programmer_->EraseCount(), 0u);
    EXPECT_EQ(programmer_->WriteCount(), 0u);
}

TEST_F(DcpMedia, AFailedWriteBackIsReportedAndACancelDropsTheChanges)
{
    auto media = Open(false);
    const Bytes_t data(3 * kBlock, 0x42);
    media->Seek(kBlock);
    media->Write(data.data(), static_cast<std::uint32_t>(data.size()));
    cardsim::Faults_t faults;
    faults.failWrite = 0;
    programmer_->SetFaults(faults);
    EXPECT_THROW(media->Flush(), usb::EzUsbDeviceError_t);
    programmer_->SetFaults({});
    EXPECT_NO_THROW(media->Flush()) << "the block not written stays changed and goes now";
    EXPECT_EQ(ReadAt(*Open(true), kBlock, 3 * kBlock), data);

    media->Seek(kBlock);
    const Bytes_t other(kBlock, 0x17);
    media->Write(other.data(), kBlock);
    const std::uint32_t erases = programmer_->EraseCount();
    terminate_.Set();
    media.reset();
    EXPECT_EQ(programmer_->EraseCount(), erases) << "nothing erased after the cancel";
    terminate_.Reset();
    EXPECT_EQ(ReadAt(*Open(true), kBlock, 3 * kBlock), data);
}

} // namespace
