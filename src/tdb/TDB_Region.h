#ifndef TDB_REGION_H
#define TDB_REGION_H
// TDB_Region.h - the regions of a product: composite regions group other regions, leaf regions
// are single maps (a leaf's id is the map's number). Read from the 'B' and 'L' records:
//
//   common   u32 id, u32 parent id (0 at the top), i32 north, east, south, west, z-text description
//   'L' then u16 value A, u16 subfile count N, N x u32 subfile size, u8 value B
//            [u8 u8 first pair, u32 value C] [N z-text subfile names] [u16 M, M x (u8 u8) pairs]
//
// Each bracketed group is present when the payload holds at least one byte at its start.

#include "glo/GLO_SmartPtr.h"
#include "tdb/TDB_BoundingBox.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tdb {

class RegionDir_t;

class Region_t {
public:
    virtual ~Region_t() = default;
    virtual std::uint32_t GetId() const = 0;
    virtual const std::string& GetDescription() const = 0;
    // Bytes of map data: a leaf's subfile sizes, a composite's regions below it (32-bit, wrapping).
    virtual std::uint32_t GetSize() const = 0;
    virtual std::uint32_t GetParentId() const = 0;
    virtual std::uint32_t GetProductKey() const = 0;
    virtual const BoundingBox_t& GetBoundingBox() const = 0;
    // Files a child under a composite; a leaf throws glo::Exception_t.
    virtual void AddChild(Region_t& region) = 0;
    // Reads the fields from a record's payload; a payload that ends early leaves it failed.
    virtual void Read(bin::basic_istream& record) = 0;
    // One line of tab-separated text.
    virtual void Dump(std::ostream& out) const = 0;

protected:
    Region_t() = default;
    Region_t(const Region_t&) = default;
    Region_t& operator=(const Region_t&) = default;
};

class AbstRegion_t : public Region_t {
public:
    explicit AbstRegion_t(std::uint32_t productKey) : productKey_(productKey) {}

    std::uint32_t GetId() const override { return id_; }
    const std::string& GetDescription() const override { return description_; }
    std::uint32_t GetParentId() const override { return parentId_; }
    std::uint32_t GetProductKey() const override { return productKey_; }
    const BoundingBox_t& GetBoundingBox() const override { return box_; }
    void AddChild(Region_t& region) override;
    void Read(bin::basic_istream& record) override;
    void Dump(std::ostream& out) const override;

    // By product key, then by id.
    virtual bool operator<(const AbstRegion_t& other) const;

private:
    std::uint32_t productKey_;
    std::uint32_t id_ = 0;
    std::uint32_t parentId_ = 0;
    BoundingBox_t box_;
    std::string description_;
};

class CompositeRegion_t : public AbstRegion_t {
public:
    explicit CompositeRegion_t(std::uint32_t productKey);
    ~CompositeRegion_t() override;

    // The sum over every leaf below it, found without recursion (nesting depth comes from the file).
    std::uint32_t GetSize() const override;
    void AddChild(Region_t& region) override;
    void Dump(std::ostream& out) const override;

    // The direct children; owns nothing.
    const RegionDir_t& GetChildren() const { return *children_; }

private:
    glo::SmartPtr_t<RegionDir_t> children_;
};

class LeafRegion_t : public AbstRegion_t {
public:
    struct Subfile_t {
        std::uint32_t size = 0;
        std::string name;  // empty when the record carries no names
    };
    using Pair_t = std::pair<std::uint8_t, std::uint8_t>;

    explicit LeafRegion_t(std::uint32_t productKey) : AbstRegion_t(productKey) {}
    ~LeafRegion_t() override = default;

    std::uint32_t GetSize() const override { return size_; }
    // A count that cannot fit in the payload throws glo::Exception_t before anything is allocated.
    void Read(bin::basic_istream& record) override;
    void Dump(std::ostream& out) const override;

    std::uint16_t GetValueA() const noexcept { return valueA_; }
    std::uint8_t GetValueB() const noexcept { return valueB_; }
    std::uint32_t GetValueC() const noexcept { return valueC_; }
    const std::vector<Pair_t>& GetPairs() const noexcept { return pairs_; }
    const std::vector<Subfile_t>& GetSubfiles() const noexcept { return subfiles_; }

private:
    std::uint16_t valueA_ = 0;
    std::uint32_t size_ = 0;
    std::uint8_t valueB_ = 0;
    std::vector<Pair_t> pairs_;
    std::uint32_t valueC_ = 0;
    std::vector<Subfile_t> subfiles_;
};

} // namespace tdb

#endif
