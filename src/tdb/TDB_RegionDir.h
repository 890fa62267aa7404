#ifndef TDB_REGIONDIR_H
#define TDB_REGIONDIR_H
// TDB_RegionDir.h - a directory of regions by id. A product's own directory holds every region of
// the product flat by id and owns them; a composite region's directory holds its direct children
// and owns nothing.

#include "bin/BIN_Stream.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"

#include <cstdint>
#include <map>

namespace tdb {

class Region_t;

class RegionDir_t : public glo::RefCounter_t, public glo::NonCopyable_t {
public:
    using Map_t = std::map<std::uint32_t, Region_t*>;
    using const_iterator = Map_t::const_iterator;

    // The region id is not in the directory. Message: "\nProduct ID: <key>\nRegion ID: <id>".
    class RegionNotFound_t : public glo::Exception_t {
    public:
        RegionNotFound_t(const char* sourceFile, unsigned line, std::uint32_t productKey, std::uint32_t regionId);

    protected:
        RegionNotFound_t(const char* sourceFile, unsigned line, std::string message);
    };
    // The one base-map region that only the base map patch of the topographic line provides.
    class NeedFernmarkBasemapPatch_t : public RegionNotFound_t {
    public:
        NeedFernmarkBasemapPatch_t(const char* sourceFile, unsigned line);
    };

    static constexpr std::uint32_t kFernmarkProductKey = 6;
    static constexpr std::uint32_t kFernmarkBasemapRegion = 5622024;

    // Empty, not owning, product key 0.
    RegionDir_t() = default;
    ~RegionDir_t() override;

    // Reads the run of 'B' and 'L' records at the stream's position and takes ownership of the
    // regions. A record cut short by the end of the file, a region whose payload does not hold
    // its fields, a duplicate id, a parent that is missing, itself or a leaf throw glo::Exception_t.
    void Read(bin::basic_istream& stream);

    const Region_t& GetRegion(std::uint32_t id) const;
    const Region_t* FindRegion(std::uint32_t id) const;
    // The sum of the sizes of the top-level regions (of every region in a child directory).
    std::uint32_t GetSize() const;

    std::uint32_t GetProductKey() const noexcept { return productKey_; }
    void SetProductKey(std::uint32_t key) noexcept { productKey_ = key; }
    bool IsOwning() const noexcept { return owning_; }
    std::size_t Count() const noexcept { return regions_.size(); }
    const_iterator begin() const noexcept { return regions_.begin(); }
    const_iterator end() const noexcept { return regions_.end(); }

    // Files a region under its id without taking ownership; an id present already is kept.
    void AddChild(Region_t& region);

private:
    bool owning_ = false;
    std::uint32_t productKey_ = 0;
    Map_t regions_;
};

} // namespace tdb

#endif
