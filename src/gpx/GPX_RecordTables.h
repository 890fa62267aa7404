#ifndef GPX_RECORDTABLES_H
#define GPX_RECORDTABLES_H
// GPX_RecordTables.h - the children of the GPX records above the points (routes, tracks, track
// segments, metadata, roots) of each version, in schema order: one table of names per record and
// version, with every field's place named, from which the records of both versions read.

#include <cstddef>

namespace gpx::detail {

// A route's or track's children; kPoints is rtept for a route, trkseg for a track.
struct Route11Places_t {
    enum : std::size_t { kName, kCmt, kDesc, kSrc, kLink, kNumber, kType, kExtensions, kPoints, kCount };
};
struct Route10Places_t {
    enum : std::size_t { kName, kCmt, kDesc, kSrc, kUrl, kUrlname, kNumber, kPoints, kCount };
};

struct Segment11Places_t {
    enum : std::size_t { kTrkpt, kExtensions, kCount };
};
struct Segment10Places_t {
    enum : std::size_t { kTrkpt, kCount };
};

// GPX 1.1 metadata; GPX 1.0 has the same kind of fields in its root.
struct Metadata11Places_t {
    enum : std::size_t { kName, kDesc, kAuthor, kCopyright, kLink, kTime, kKeywords, kBounds, kExtensions, kCount };
};

struct Root11Places_t {
    enum : std::size_t { kMetadata, kWpt, kRte, kTrk, kExtensions, kCount };
};
struct Root10Places_t {
    enum : std::size_t {
        kName, kDesc, kAuthor, kEmail, kUrl, kUrlname, kTime, kKeywords, kBounds, kWpt, kRte, kTrk, kCount
    };
};

// The local names, one per place above.
extern const char16_t* const kRoute11Names[Route11Places_t::kCount];
extern const char16_t* const kTrack11Names[Route11Places_t::kCount];
extern const char16_t* const kRoute10Names[Route10Places_t::kCount];
extern const char16_t* const kTrack10Names[Route10Places_t::kCount];
extern const char16_t* const kSegment11Names[Segment11Places_t::kCount];
extern const char16_t* const kSegment10Names[Segment10Places_t::kCount];
extern const char16_t* const kMetadata11Names[Metadata11Places_t::kCount];
extern const char16_t* const kRoot11Names[Root11Places_t::kCount];
extern const char16_t* const kRoot10Names[Root10Places_t::kCount];

} // namespace gpx::detail

#endif
