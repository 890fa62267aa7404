/*
 * Creates a simulated card file or prints what an existing one holds. RunProgrammer reads the
 * options and picks the job: MakeCard fills a Programmer_t directly and saves it, while ShowCard
 * loads the file, attaches the programmer under a device path and reads it back through
 * vdx::DcpMedia_t. The exit status is 0 for success, 1 for a failed job and 2 for a wrong call.
 */
#include "CARDSIM_Demo.h"
#include "CARDSIM_Programmer.h"

#include "VDX_DcpMedia.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "thr/THR_Event.h"

#include <ostream>
#include <sstream>
#include <string>

namespace cardsim {

namespace {

int Usage(std::ostream& err)
{
    err << "usage: velmor-demo programmer --card FILE [--type CODE] [--chips N] [--bad B,B...]\n"
           "       velmor-demo programmer --show FILE\n";
    return 2;
}

int MakeCard(const std::string& file, unsigned type, unsigned chips, const std::set<std::uint16_t>& bad,
             std::ostream& out, std::ostream& err)
{
    usb::DevGeo_t geometry;
    // Checked before InsertNewCard, which throws for an unknown type or zero chips; MakeCard has
    // no handler for that.
    if (!GeometryOf(static_cast<std::uint8_t>(type), geometry) || chips == 0 || chips > 8) {
        err << "velmor-demo programmer: no card type 0x" << std::hex << type << std::dec << " with " << chips
            << " chips\n";
        return 1;
    }
    Programmer_t programmer;
    programmer.InsertNewCard(static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(chips), bad);
    std::string message;
    if (!programmer.Save(file, message)) {
        err << "velmor-demo programmer: " << message << "\n";
        return 1;
    }
    // chipSize is an exponent of two: one chip with chipSize 27 gives 1 << 27 >> 20 = 128 MiB.
    out << "new card in " << file << ": " << (std::uint64_t{chips} << geometry.chipSize >> 20) << " MiB, "
        << bad.size() << " bad blocks\n";
    return 0;
}

void ShowImage(vdx::DcpMedia_t& media, std::ostream& out)
{
    try {
        dsk::Disk_t disk(media, 8);
        for (unsigned i = 0; i < disk.GetPartitionCount(); ++i) {
            dsk::Partition_t& partition = disk.GetPartition(i);
            out << "partition " << i + 1 << " \"" << partition.GetDescription() << "\":\n";
            dsk::Directory_t& root = partition.GetRootDirectory();
            for (auto entry = root.Begin(); entry != root.End(); ++entry)
                if (!entry->GetName().empty()) out << "  " << entry->GetName() << "  " << entry->GetSize() << " bytes\n";
        }
    } catch (const dsk::BadStream_t&) {
        out << "no map image on the card\n";
    }
}

int ShowCard(const std::string& file, std::ostream& out, std::ostream& err)
{
    auto programmer = std::make_shared<Programmer_t>();
    std::string message;
    if (!programmer->Load(file, message)) {
        err << "velmor-demo programmer: " << message << "\n";
        return 1;
    }
    // The factory must be in place before the media opens "show". The media lives inside the try
    // block, so it is destroyed before Detach runs, after success and failure alike.
    Attach(programmer, "show");
    try {
        thr::Event_t never;
        vdx::DcpMedia_t media("show", never, true);
        const auto& identity = media.GetCard().GetIdentity();
        out << "card 0x" << std::hex << int(identity[1]) << std::dec << ", " << int(identity[2]) << " chips, "
            << media.GetSize() << " usable bytes\nbad blocks:";
        for (std::uint16_t block : media.GetCard().GetTable().GetBadBlocks()) out << " " << block;
        out << "\n";
        ShowImage(media, out);
    } catch (const std::exception& e) {
        err << "velmor-demo programmer: " << e.what() << "\n";
        Detach();
        return 1;
    }
    Detach();
    return 0;
}

} // namespace

int RunProgrammer(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::string card, show;
    unsigned type = 0x79, chips = 1;
    std::set<std::uint16_t> bad;
    // Options are read in pairs, so a last option without its value is not read here; the odd
    // count is refused after the loop.
    for (int i = 0; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        try {
            if (option == "--card") card = value;
            else if (option == "--show") show = value;
            else if (option == "--type") type = static_cast<unsigned>(std::stoul(value, nullptr, 0));
            else if (option == "--chips") chips = static_cast<unsigned>(std::stoul(value));
            else if (option == "--bad") {
                std::istringstream list(value);
                // The set drops repeats: 5,9,5 gives blocks 5 and 9. An empty piece, as in 5,,9,
                // makes stoul throw and ends in the usage text.
                for (std::string b; std::getline(list, b, ',');) bad.insert(static_cast<std::uint16_t>(std::stoul(b)));
            } else
                return Usage(err);
        } catch (const std::exception&) {
            return Usage(err);
        }
    }
    // Equal emptiness means both files or neither were named; exactly one is required.
    if (argc % 2 != 0 || card.empty() == show.empty()) return Usage(err);
    return card.empty() ? ShowCard(show, out, err) : MakeCard(card, type, chips, bad, out, err);
}

} // namespace cardsim
