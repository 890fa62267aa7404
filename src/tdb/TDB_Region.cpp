/*
 * Reads map regions from their records, adds up their sizes and prints them as tab-separated
 * lines. AbstRegion_t handles the fields both kinds share, and LeafRegion_t continues from where
 * it stopped, in the record as in the printed line. A composite has no size of its own but sums
 * the leaves below it.
 */
#include "tdb/TDB_Region.h"

#include "glo/GLO_Exception.h"
#include "tdb/TDB_Payload.h"
#include "tdb/TDB_RegionDir.h"

#include <vector>

namespace tdb {

// The default for regions without children; CompositeRegion_t replaces it.
void AbstRegion_t::AddChild(Region_t&)
{
    throw glo::Exception_t(__FILE__, __LINE__, "a map region cannot hold other regions", {});
}

void AbstRegion_t::Read(bin::basic_istream& record)
{
    bin::ReadLE(record, id_);
    bin::ReadLE(record, parentId_);
    box_.Read(record);
    bin::ReadZString(record, description_);
}

void AbstRegion_t::Dump(std::ostream& out) const
{
    out << description_ << '\t' << id_ << '\t' << parentId_ << '\t';
    box_.Dump(out);
    // The line stays open after this tab: the derived Dump adds its own columns and the newline.
    out << '\t';
}

bool AbstRegion_t::operator<(const AbstRegion_t& other) const
{
    // The product key decides first, so regions of different products stay distinct even with
    // equal ids.
    if (productKey_ != other.productKey_) return productKey_ < other.productKey_;
    return id_ < other.id_;
}

CompositeRegion_t::CompositeRegion_t(std::uint32_t productKey)
    : AbstRegion_t(productKey), children_(new RegionDir_t) {}

CompositeRegion_t::~CompositeRegion_t() = default;

std::uint32_t CompositeRegion_t::GetSize() const
{
    std::uint32_t total = 0;
    // A work list takes the place of recursion, so deep nesting does not use up the call stack.
    // With a leaf of 100 and an inner composite of leaves 20 and 30, the first pass adds 100 and
    // queues the inner directory, the second brings the total to 150.
    std::vector<const RegionDir_t*> pending{children_.Get()};
    while (!pending.empty()) {
        const RegionDir_t* dir = pending.back();
        pending.pop_back();
        for (const auto& entry : *dir) {
            if (const auto* composite = dynamic_cast<const CompositeRegion_t*>(entry.second))
                pending.push_back(&composite->GetChildren());
            else
                total += entry.second->GetSize();
        }
    }
    return total;
}

void CompositeRegion_t::AddChild(Region_t& region)
{
    // The child directory only refers to regions; the one passed in stays with its owner.
    glo::Assert(!children_->IsOwning(), __FILE__, __LINE__);
    children_->AddChild(region);
}

void CompositeRegion_t::Dump(std::ostream& out) const
{
    AbstRegion_t::Dump(out);
    out << "\t\n";
}

void LeafRegion_t::Read(bin::basic_istream& record)
{
    AbstRegion_t::Read(record);
    bin::ReadLE(record, valueA_);
    std::uint16_t count = 0;
    bin::ReadLE(record, count);
    if (record.fail()) return;

    // Checked before anything is reserved, in 64 bits so the product cannot overflow: a count of 3
    // needs 12 bytes, so 10 bytes left throws.
    if (std::uint64_t(count) * 4 > detail::BytesLeft(record))
        detail::ThrowBadRecord(__FILE__, __LINE__,
                               "map " + std::to_string(GetId()) + ": " + std::to_string(count) +
                                   " subfile sizes do not fit in its record");
    size_ = 0;
    subfiles_.clear();
    subfiles_.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        bin::ReadLE(record, size);
        size_ += size;
        subfiles_.push_back({size, {}});
    }
    bin::ReadLE(record, valueB_);

    // From here on the record may end after each group: first pair with valueC_, subfile names,
    // further pairs. A group that is absent leaves its members untouched.
    if (record.fail() || detail::BytesLeft(record) == 0) return;
    std::uint8_t pair[2] = {0, 0};
    bin::ReadLE(record, pair[0]);
    bin::ReadLE(record, pair[1]);
    if (record.fail()) return;
    pairs_.emplace_back(pair[0], pair[1]);
    bin::ReadLE(record, valueC_);

    if (record.fail() || detail::BytesLeft(record) == 0) return;
    // The names carry no count of their own; they follow the order of the sizes read above.
    for (Subfile_t& subfile : subfiles_) bin::ReadZString(record, subfile.name);

    if (record.fail() || detail::BytesLeft(record) == 0) return;
    std::uint16_t pairCount = 0;
    bin::ReadLE(record, pairCount);
    if (record.fail()) return;
    if (std::uint64_t(pairCount) * 2 > detail::BytesLeft(record))
        detail::ThrowBadRecord(__FILE__, __LINE__,
                               "map " + std::to_string(GetId()) + ": " + std::to_string(pairCount) +
                                   " pairs do not fit in its record");
    // The first pair is already in the list, so a pairCount of 4 makes room for 5.
    pairs_.reserve(pairs_.size() + pairCount);
    for (std::uint16_t i = 0; i < pairCount; ++i) {
        bin::ReadLE(record, pair[0]);
        bin::ReadLE(record, pair[1]);
        pairs_.emplace_back(pair[0], pair[1]);
    }
}

void LeafRegion_t::Dump(std::ostream& out) const
{
    AbstRegion_t::Dump(out);
    // The casts print byte values as numbers; a stream would write a uint8_t as a character.
    out << size_ << '\t' << unsigned(valueB_) << '\t' << valueC_ << '\t' << valueA_ << '\t';
    for (const Pair_t& pair : pairs_) out << unsigned(pair.first) << ',' << unsigned(pair.second) << "; ";
    out << '\t';
    for (const Subfile_t& subfile : subfiles_) out << subfile.name << ',' << subfile.size << "; ";
    out << '\n';
}

} // namespace tdb
