#ifndef GPX_ROOT_H
#define GPX_ROOT_H
// GPX_Root.h - what the roots of both GPX versions share: each makes the document of its own
// version, so that a root read from a file picks its document without a test of its class.

#include "xml/XML_Wildcards.h"

#include <memory>

namespace gpx {
class Document_t;
}

namespace gpx::detail {

class Root_t : public xml::Wildcard_t {
public:
    using xml::Wildcard_t::Wildcard_t;
    // A document of the root's version holding this root (shared, not copied).
    virtual std::unique_ptr<Document_t> NewDocument() = 0;
};

} // namespace gpx::detail

#endif
