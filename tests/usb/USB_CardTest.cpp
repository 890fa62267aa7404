// The card in the simulated programmer: card types and capacities, logical addresses around bad
// blocks and across chips, block 0 with its table, the table's loading (blank, read-only,
// unreadable, copied), its backup and restore through a failure at every erase and write, and
// whole images erased, written and verified.
#include "CARDSIM_Programmer.h"
#include "transfertool/usb/USB_DataCard.h"
#include "transfertool/usb/USB_Exceptions.h"

#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <sstream>
#include <thread>

namespace {

using Bytes_t = std::vector<std::uint8_t>;
using usb::CardAccess_t;

// The same size and seed give the same bytes on every run, so a failing comparison can be
// repeated. Different seeds keep one test's data from passing for another's.
Bytes_t Noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes_t bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::string Text(const Bytes_t& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Each test gets a fresh simulated programmer, attached before any card is opened and detached
// afterwards. The tests act on the card through Open and look behind it through programmer_, so
// what DataCard_t reports can be compared with what the simulated chips hold.
class UsbCard : public testing::Test {
protected:
    void SetUp() override
    {
        programmer_ = std::make_shared<cardsim::Programmer_t>();
        cardsim::Attach(programmer_);
    }
    void TearDown() override { cardsim::Detach(); }

    std::unique_ptr<usb::DataCard_t> Open(CardAccess_t access = CardAccess_t::kWrite)
    {
        return std::make_unique<usb::DataCard_t>(terminate_, cardsim::DevicePath(0), true, access);
    }
    // The data bytes of a physical range as the card holds them.
    Bytes_t Physical(std::uint64_t address, std::size_t length)
    {
        // pageSize is a power of two's exponent. With 512-byte pages, address 1030 is byte 6 of
        // page 2. The offset stays below the data size, so spare bytes never get into the result.
        const std::uint32_t d = 1u << programmer_->GetGeometry().pageSize;
        Bytes_t bytes;
        for (std::uint64_t at = address; at < address + length; ++at)
            bytes.push_back(programmer_->RawPage(static_cast<std::uint32_t>(at / d))[at % d]);
        return bytes;
    }

    std::shared_ptr<cardsim::Programmer_t> programmer_;
    thr::Event_t terminate_;
};

TEST_F(UsbCard, CardTypesGiveTheirCapacity)
{
    struct Case_t {
        std::uint8_t device, chips;
        std::set<std::uint16_t> bad;
        std::uint32_t capacity;
    };
    std::set<std::uint16_t> ten;
    for (std::uint16_t b = 100; b < 110; ++b) ten.insert(b);
    // Each bad block takes its whole size off the capacity. Two chips of 32 MiB with ten bad
    // blocks of 16 KiB leave 67108864 - 163840 = 66945024 bytes.
    const std::vector<Case_t> cases = {
        {0xEA, 1, {}, 2u << 20},
        {0xE6, 1, {7}, (8u << 20) - (8u << 10)},
        {0x75, 2, ten, 2 * (32u << 20) - 10 * (16u << 10)},
        {0x79, 1, {1, 2}, (128u << 20) - 2 * (16u << 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        programmer_->InsertNewCard(c.device, c.chips, c.bad);
        EXPECT_EQ(Open(CardAccess_t::kRead)->Capacity(), c.capacity);
    }
}

TEST_F(UsbCard, CardsThatCannotBeUsedAreToldApart)
{
    programmer_->RemoveCard();
    EXPECT_THROW(Open(), usb::DataCardMissing_t);
    programmer_->InsertNewCard(0x75, 1, {});
    // The second identity byte is the device code, and 0x99 belongs to no known card. The
    // exception has to carry the bytes as read, both in its text and in GetIdentity.
    programmer_->SetIdentity(0xEC, 0x99, 1, 1);
    try {
        Open();
        FAIL() << "opened";
    } catch (const usb::DataCardUnknown_t& e) {
        EXPECT_STREQ(e.what(), "Unknown data card (Mfr=0xEC Dev=0x99)");
        EXPECT_EQ(e.GetIdentity()[1], 0x99);
    }
    programmer_->SetIdentity(0xEC, 0x75, 1, 1);
    // The device code is a known one again, so the failure comes from the identity being two bytes
    // long instead of four.
    programmer_->SetIdentityLength(2);
    EXPECT_THROW(Open(), usb::Exception_t);
}

TEST_F(UsbCard, LogicalBytesFillTheGoodBlocksInOrder)
{
    programmer_->InsertNewCard(0x73, 1, {3, 4});
    const std::uint32_t b = 16 << 10;
    // Taken before the write, because the test has no other way to know what a bad block held.
    const Bytes_t badBefore = Physical(3 * b, 2 * b);
    auto card = Open();
    const Bytes_t data = Noise(6 * b, 1);
    // The write starts at logical block 1 and covers six blocks. With 3 and 4 bad these are the
    // physical blocks 1, 2, 5, 6, 7 and 8, so the third block of data lands in block 5.
    card->WriteBytes(b, data.data(), 6 * b);
    EXPECT_EQ(Physical(b, 2 * b), Bytes_t(data.begin(), data.begin() + 2 * b));
    EXPECT_EQ(Physical(5 * b, b), Bytes_t(data.begin() + 2 * b, data.begin() + 3 * b)) << "logical 3B is physical 5B";
    EXPECT_EQ(Physical(3 * b, 2 * b), badBefore) << "a bad block was touched";
    Bytes_t back(2 * b);
    // Logical block 2 holds the second block of data, as the write began one block into the card.
    // The read therefore has to jump from physical block 2 to 5 in the middle.
    card->ReadBytes(2 * b, back.data(), 2 * b);
    EXPECT_EQ(back, Bytes_t(data.begin() + b, data.begin() + 3 * b)) << "physical blocks 2 and 5";
}

TEST_F(UsbCard, ReadsAndWritesCrossChipsAndBadBlocksAtAChipsEnd)
{
    // Two chips of 2 MiB, 4 KiB blocks, 256-byte pages; block 511 ends chip 0.
    programmer_->InsertNewCard(0xEA, 2, {511, 513});
    const std::uint32_t b = 4 << 10;
    auto card = Open();
    EXPECT_EQ(card->Capacity(), (4u << 20) - 2 * b);
    const Bytes_t data = Noise(12 * b, 2);
    // Physical block numbers run on across the chips. Twelve blocks from 505 fill 505 to 510, skip
    // 511, fill 512 as the first of chip 1, skip 513 and end in 518. Data block 6 is thus in 512
    // and data block 7 in 514.
    const std::uint32_t at = 505 * b;
    card->WriteBytes(at, data.data(), static_cast<std::uint32_t>(data.size()));
    Bytes_t back(data.size());
    card->ReadBytes(at, back.data(), static_cast<std::uint32_t>(back.size()));
    EXPECT_EQ(back, data);
    EXPECT_EQ(Physical(512 * b, b), Bytes_t(data.begin() + 6 * b, data.begin() + 7 * b)) << "chip 1's first block";
    EXPECT_EQ(Physical(514 * b, b), Bytes_t(data.begin() + 7 * b, data.begin() + 8 * b));
}

TEST_F(UsbCard, BlockZeroKeepsTheTableInItsSecondSector)
{
    programmer_->InsertNewCard(0x75, 1, {9});
    auto card = Open();
    const std::uint32_t b = card->BlockSize();
    const Bytes_t data = Noise(2 * b, 3);
    card->EraseBytes(0, 2 * b);
    // The data covers bytes 512 to 1023 as well, where the table lies. Those 512 bytes of the
    // caller's are dropped without an error, and a later read returns the table in their place,
    // while the bytes on both sides come back as written.
    card->WriteBytes(0, data.data(), 2 * b);
    const Bytes_t table = Physical(512, 512);
    EXPECT_EQ(Text(table).substr(0, 5), "XBLKS");
    Bytes_t back(2 * b);
    card->ReadBytes(0, back.data(), 2 * b);
    EXPECT_EQ(Bytes_t(back.begin() + 512, back.begin() + 1024), table);
    EXPECT_EQ(Bytes_t(back.begin(), back.begin() + 512), Bytes_t(data.begin(), data.begin() + 512));
    EXPECT_EQ(Bytes_t(back.begin() + 1024, back.end()), Bytes_t(data.begin() + 1024, data.end()));
}

TEST_F(UsbCard, ErasingFromBlockZeroKeepsTheTableAndTheBackupBlock)
{
    programmer_->InsertNewCard(0x75, 1, {1});
    auto card = Open();
    const std::uint32_t b = card->BlockSize();
    const Bytes_t data = Noise(3 * b, 4);
    card->EraseBytes(0, 3 * b);
    // With block 1 bad, the three logical blocks are the physical blocks 0, 2 and 3. Block 2
    // therefore holds the caller's data and also serves as the backup block, which is why an erase
    // of block 0 alone must give it back unchanged.
    card->WriteBytes(0, data.data(), 3 * b);
    const Bytes_t backupBlock = Physical(2 * b, b);  // block 1 is bad: the backup is block 2
    card->EraseBytes(0, b);
    EXPECT_EQ(Physical(2 * b, b), backupBlock);
    const Bytes_t block0 = Physical(0, b);
    EXPECT_EQ(Text(Bytes_t(block0.begin() + 512, block0.begin() + 517)), "XBLKS");
    // The erase did take place: the sector in front of the table reads as erased, so the table was
    // written again rather than block 0 left alone.
    EXPECT_EQ(std::count(block0.begin(), block0.begin() + 512, 0xFF), 512);
    // The new card object has to read the table from the chips, not from what the first one kept
    // in memory.
    card.reset();
    EXPECT_EQ(Open(CardAccess_t::kRead)->GetTable().GetBadBlocks(), (std::set<std::uint16_t>{1}));
}

// Formats the page of the simulated card with the given data, as our pages are.
void PutPage(cardsim::Programmer_t& programmer, std::uint32_t page, const Bytes_t& data)
{
    const auto& g = programmer.GetGeometry();
    usb::Page_t format(1u << g.pageSize, g.spareSize);
    // The page number goes into the format as its counter. TableAtZero sets the same number before
    // its check, so a page formatted here for another position would not match it.
    format.SetCounter(page);
    // Clears data and spare bytes together, so nothing of the former page is left where the new
    // data does not reach.
    std::fill_n(programmer.RawPage(page), programmer.Stride(), 0xFF);
    format.PutFromMemory(data.data(), static_cast<std::uint32_t>(data.size()), 0, programmer.RawPage(page));
}

// Whether the page holding bytes 512 to 1023 of a card with 512-byte pages passes its check
// and holds a table.
bool TableAtZero(cardsim::Programmer_t& programmer)
{
    const auto& g = programmer.GetGeometry();
    usb::Page_t format(1u << g.pageSize, g.spareSize);
    format.SetCounter(1);
    // The check gets a copy, so looking at the page cannot change what the card holds for the rest
    // of the test.
    Bytes_t page(programmer.RawPage(1), programmer.RawPage(1) + programmer.Stride());
    try {
        format.CheckPage(page.data());
        // An erased page gives false here, as Parse finds no table in it, while a page with more
        // flipped bits than can be corrected ends in the handler below.
        return usb::BadBlockTable_t().Parse(page.data(), 512);
    } catch (const usb::CardCorrupted_t&) {
        return false;
    }
}

TEST_F(UsbCard, TheTableIsLoadedAndOnlyAWriteRepairsIt)
{
    enum class Card_t { kNew, kBlank, kCopyInBlock5, kDoubleFlip, kSingleFlip };
    struct Case_t {
        const char* what;
        Card_t card;
        CardAccess_t access;
        bool opens;
        bool writes;  // anything erased or programmed by the open
        bool tableAtZero;  // afterwards
    };
    // Opening for reading never changes the card, even when the table is found only in a copy.
    // Opening for writing puts a table into block 0 when there is none: the copy if one is found,
    // otherwise an empty one. An unreadable table is different from a missing one: both kinds of
    // access refuse the card and leave it as it is, so a damaged table is not replaced by an empty
    // one.
    const std::vector<Case_t> cases = {
        {"new card read", Card_t::kNew, CardAccess_t::kRead, true, false, true},
        {"new card written", Card_t::kNew, CardAccess_t::kWrite, true, false, true},
        {"blank card read", Card_t::kBlank, CardAccess_t::kRead, true, false, false},
        {"blank card written", Card_t::kBlank, CardAccess_t::kWrite, true, true, true},
        {"copy only, read", Card_t::kCopyInBlock5, CardAccess_t::kRead, true, false, false},
        {"copy only, written", Card_t::kCopyInBlock5, CardAccess_t::kWrite, true, true, true},
        {"unreadable table, read", Card_t::kDoubleFlip, CardAccess_t::kRead, false, false, false},
        {"unreadable table, written", Card_t::kDoubleFlip, CardAccess_t::kWrite, false, false, false},
        {"one flipped bit", Card_t::kSingleFlip, CardAccess_t::kRead, true, false, true},
    };
    const std::uint32_t tablePage = 1;  // 512-byte pages
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        programmer_->InsertNewCard(0x76, 1, {12, 13});
        Bytes_t record(512);
        // The valid record has to be saved while the new card still has it, since the copy case
        // below erases that page and plants the record elsewhere.
        std::copy_n(programmer_->RawPage(tablePage), 512, record.begin());
        PutPage(*programmer_, 0, Noise(512, 5));  // the image's first sector
        // This replaces the card, and with it the sector just written. The blocks 12 and 13 given
        // here are not in any table, so the open is expected to report an empty one.
        if (c.card == Card_t::kBlank) programmer_->InsertBlankCard(0x76, 1, {12, 13});
        if (c.card == Card_t::kCopyInBlock5) {
            std::fill_n(programmer_->RawPage(tablePage), programmer_->Stride(), 0xFF);
            // A block has 32 pages of 512 bytes, so this is page 161, the second page of block 5.
            // The copy sits at the same place in its block as the table does in block 0.
            PutPage(*programmer_, 5 * 32 + 1, record);
        }
        // 0x11 flips two bits of one byte, more than the page check can put right. The 0x10 of the
        // next case flips a single bit, which is corrected on reading, so the table still counts
        // as present.
        if (c.card == Card_t::kDoubleFlip) programmer_->RawPage(tablePage)[40] ^= 0x11;
        if (c.card == Card_t::kSingleFlip) programmer_->RawPage(tablePage)[3] ^= 0x10;
        // Taken after the card was prepared and before it is opened, so the comparison at the end
        // covers only what the open did.
        const Bytes_t firstSector = Physical(0, 512);
        // Preparing the card may have counted too, so only the difference across the open says
        // whether it erased or wrote anything.
        const std::uint32_t erases = programmer_->EraseCount(), writes = programmer_->WriteCount();
        std::unique_ptr<usb::DataCard_t> card;
        if (c.opens) {
            card = Open(c.access);
            const std::set<std::uint16_t> expected =
                c.card == Card_t::kBlank ? std::set<std::uint16_t>{} : std::set<std::uint16_t>{12, 13};
            EXPECT_EQ(card->GetTable().GetBadBlocks(), expected);
        } else {
            EXPECT_THROW(Open(c.access), usb::BbtCorrupted_t);
        }
        EXPECT_EQ(programmer_->EraseCount() != erases || programmer_->WriteCount() != writes, c.writes);
        EXPECT_EQ(TableAtZero(*programmer_), c.tableAtZero);
        EXPECT_EQ(Physical(0, 512), firstSector) << "the rest of block 0 is kept";
    }
}

TEST_F(UsbCard, UnknownCreatorAndZeroExtraAreWrittenBackAsZero)
{
    programmer_->InsertBlankCard(0x75, 1, {});
    usb::BadBlockTable_t table;
    table.BadBlocks() = {6};
    Bytes_t record(512);
    table.Serialize(record.data(), record.size());
    // With a single block the list ends at byte 10, so the creator is byte 10, the reserve byte 11
    // and the extra value bytes 12 to 15. They are not part of the sum, and changing them after
    // Serialize leaves the record valid.
    record[10] = 7;  // creator code 7, extra value 0
    record[11] = 0x20;
    PutPage(*programmer_, 32 * 3 + 1, record);  // a copy in block 3 only: written back into block 0
    auto card = Open();
    EXPECT_FALSE(card->GetTable().GetCreator().has_value());
    EXPECT_FALSE(card->GetTable().GetExtra().has_value());
    // One bad block and the 0x20 bytes of the reserve come off the 32 MiB: 33554432 - 16384 - 32 =
    // 33538016.
    EXPECT_EQ(card->Capacity(), (32u << 20) - (16u << 10) - 0x20) << "the reserve byte is not usable";
    const Bytes_t written = Physical(512, 16);
    // The unknown code 7 is not carried over when the table is written into block 0, but the
    // reserve byte is.
    EXPECT_EQ(written[10], 0);
    EXPECT_EQ(written[11], 0x20);
}

TEST_F(UsbCard, FlippedBitsOnTheWayAreCorrectedOrReported)
{
    programmer_->InsertNewCard(0x75, 1, {});
    auto card = Open();
    const std::uint32_t b = card->BlockSize();
    const Bytes_t data = Noise(b, 6);
    card->EraseBytes(b, b);
    card->WriteBytes(b, data.data(), b);
    cardsim::Faults_t faults;
    // Each pair is a page and a bit counted from the start of that page. Block 1 starts at page
    // 32, and bit 4097 lies just past the 4096 data bits, in the spare bytes.
    faults.readFlips = {{32 + 3, 100}, {32 + 9, 512 * 8 + 1}};  // a data bit, a spare bit
    programmer_->SetFaults(faults);
    Bytes_t back(b);
    card->ReadBytes(b, back.data(), b);
    EXPECT_EQ(back, data);
    // Both flips now hit page 36, and two in one page cannot be corrected. The read has to name
    // that page instead of returning wrong data.
    faults.readFlips = {{32 + 4, 7}, {32 + 4, 901}};
    programmer_->SetFaults(faults);
    try {
        card->ReadBytes(b, back.data(), b);
        FAIL() << "two flips passed";
    } catch (const usb::PageCorrupted_t& e) {
        EXPECT_EQ(e.GetPage(), 36u);
    }
}

TEST_F(UsbCard, AFailureAtAnyEraseOrWriteNeverLosesTheTable)
{
    const std::set<std::uint16_t> bad = {1, 4};
    struct Operation_t {
        const char* what;
        std::function<void(usb::DataCard_t&)> run;
    };
    // With blocks 1 and 4 bad, the four logical blocks of the second operation are the physical
    // blocks 0, 2, 3 and 5. It therefore erases the table's block and the backup block 2 in one
    // call, so the two must never be without a table at the same time.
    const std::vector<Operation_t> operations = {
        {"erase of block 0", [](usb::DataCard_t& card) { card.EraseBytes(0, card.BlockSize()); }},
        {"erase of blocks 0 to 3", [](usb::DataCard_t& card) { card.EraseBytes(0, 4 * card.BlockSize()); }},
        {"erase of the card", [](usb::DataCard_t& card) {
             usb::Progress_t progress(0, usb::Phase_t::kStart);
             card.EraseAll(progress);
         }},
    };
    for (const auto& operation : operations) {
        for (bool erase : {true, false}) {
            // n is the erase or write that fails, counted from 0. It rises until the operation
            // finishes without an error, which means n is past its last erase or write, so every
            // step is hit once without the test knowing how many there are.
            for (int n = 0;; ++n) {
                SCOPED_TRACE(std::string(operation.what) + (erase ? ": erase " : ": write ") + std::to_string(n));
                programmer_->InsertNewCard(0xE6, 1, bad);
                // Opened before the faults are set, so the failure falls into the operation and
                // not into the opening.
                auto card = Open();
                cardsim::Faults_t faults;
                (erase ? faults.failErase : faults.failWrite) = n;
                programmer_->SetFaults(faults);
                bool failed = false;
                try {
                    operation.run(*card);
                } catch (const glo::Exception_t&) {
                    failed = true;
                }
                card.reset();
                // The card is opened for reading first, as that repairs nothing: the table must
                // already be found on what the failure left behind. Opening for writing may then
                // put it back into block 0.
                programmer_->SetFaults({});
                // Opened again as the next transfer would, the card comes with its table.
                for (auto access : {CardAccess_t::kRead, CardAccess_t::kWrite})
                    EXPECT_EQ(Open(access)->GetTable().GetBadBlocks(), bad);
                if (!failed) break;
            }
        }
    }
}

// An image of the given size whose bytes 512 to 1023 are zero.
Bytes_t Image(std::size_t size, unsigned seed)
{
    Bytes_t image = Noise(size, seed);
    // The sector of the table cannot hold image bytes, so an image has zeros there. The limit
    // keeps short images within their size: one of 100 bytes never enters the loop.
    for (std::size_t i = 512; i < std::min<std::size_t>(1024, size); ++i) image[i] = 0;
    return image;
}

TEST_F(UsbCard, ImagesAreWrittenAroundBadBlocksAndVerified)
{
    struct Case_t {
        std::uint8_t device, chips;
        std::set<std::uint16_t> bad;
        std::size_t size;
    };
    const std::vector<Case_t> cases = {
        {0xE6, 1, {3, 700, 1023}, 3u << 20},      // the last block of the chip is bad
        {0xEA, 2, {2, 511, 512}, (2u << 20) + 12345},  // across chips, bad at both sides of the boundary
        {0x75, 1, {}, 100},                        // less than a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        programmer_->InsertNewCard(c.device, c.chips, c.bad);
        auto card = Open();
        // One progress object serves all three steps in turn. Erasing counts blocks and writing
        // counts image bytes, so each step has to set the phase and the count anew.
        usb::Progress_t progress(0, usb::Phase_t::kStart);
        card->EraseAll(progress);
        EXPECT_EQ(progress.GetDone(), card->TotalBlocks());
        EXPECT_EQ(progress.GetTotal(), card->TotalBlocks());
        const Bytes_t image = Image(c.size, 7);
        std::istringstream in(Text(image));
        card->WriteImage(in, static_cast<std::uint32_t>(image.size()), progress);
        EXPECT_EQ(progress.GetPhase(), usb::Phase_t::kWriteImage);
        EXPECT_EQ(progress.GetDone(), image.size());
        std::istringstream again(Text(image));
        EXPECT_TRUE(card->VerifyImage(again, static_cast<std::uint32_t>(image.size()), progress));
        EXPECT_EQ(progress.GetPhase(), usb::Phase_t::kVerify);
        const std::uint32_t d = 1u << card->GetGeometry().pageSize;
        // Rounds up to whole pages, as the last page is written in full. 100 bytes become 512 with
        // 512-byte pages, and 2109497 bytes become 2109696 with 256-byte pages, leaving 199 bytes
        // of padding.
        const std::size_t rounded = (image.size() + d - 1) / d * d;
        Bytes_t back(rounded);
        card->ReadBytes(0, back.data(), static_cast<std::uint32_t>(rounded));
        // Bytes 512 to 1023 are left out, because the card returns its table there and not the
        // zeros of the image.
        for (std::size_t i = 0; i < image.size(); ++i)
            if (i < 512 || i >= 1024) ASSERT_EQ(back[i], image[i]) << i;
        EXPECT_EQ(std::count(back.begin() + static_cast<std::ptrdiff_t>(image.size()), back.end(), 0xFF),
                  static_cast<std::ptrdiff_t>(rounded - image.size())) << "the last page is padded";
        // The simulated bad blocks do not start with sixteen bytes of 0xFF, so finding these would
        // mean that the erase of the card had reached a bad block.
        for (std::uint16_t block : c.bad) EXPECT_NE(Physical(std::uint64_t{block} * card->BlockSize(), 16), Bytes_t(16, 0xFF));
        card.reset();
        EXPECT_EQ(Open(CardAccess_t::kRead)->GetTable().GetBadBlocks(), c.bad);
    }
}

TEST_F(UsbCard, VerifyFindsADifferenceAndAnImageWithBytesInTheTableSector)
{
    programmer_->InsertNewCard(0x75, 1, {5});
    auto card = Open();
    usb::Progress_t progress(0, usb::Phase_t::kStart);
    card->EraseAll(progress);
    Bytes_t image = Image(1 << 20, 8);
    std::istringstream in(Text(image));
    card->WriteImage(in, static_cast<std::uint32_t>(image.size()), progress);
    // Byte 600 lies in the table's sector, where the image must be zero. A 1 there could not be
    // stored on the card, so the verification has to fail although the card itself is intact. Byte
    // 700000 is an ordinary difference in the data.
    for (std::size_t at : {std::size_t{600}, std::size_t{700000}}) {
        SCOPED_TRACE(at);
        Bytes_t other = image;
        other[at] ^= 1;
        std::istringstream compare(Text(other));
        EXPECT_FALSE(card->VerifyImage(compare, static_cast<std::uint32_t>(other.size()), progress));
    }
}

TEST_F(UsbCard, AnAbortFromAnotherThreadEndsABlockedTransfer)
{
    programmer_->InsertNewCard(0x75, 1, {});
    auto card = Open();
    const std::uint32_t b = card->BlockSize();
    programmer_->SetLatency(2000);
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The event has to be set before the transfers are aborted. The read that fails through
        // the abort then finds it set and ends in Terminate_t; the other way round it could be
        // reported as a device error.
        terminate_.Set();
        usb::AbortTransfers(cardsim::DevicePath(0));  // the card's own handle, not a second open
    });
    Bytes_t back(b);
    const auto start = std::chrono::steady_clock::now();
    // A failed expectation does not leave the test, so the thread is still joined below. Returning
    // with the thread unjoined would end the whole test program.
    EXPECT_THROW(card->ReadBytes(b, back.data(), b), glo::Terminate_t);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    canceller.join();
    programmer_->SetLatency(0);
    // The event stays set until it is reset, and the next open would end in Terminate_t as well.
    terminate_.Reset();
    card.reset();
    EXPECT_EQ(Open(CardAccess_t::kRead)->GetTable().GetBadBlocks().size(), 0u);
}

} // namespace
