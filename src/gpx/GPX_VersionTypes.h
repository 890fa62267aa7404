#ifndef GPX_VERSIONTYPES_H
#define GPX_VERSIONTYPES_H
// GPX_VersionTypes.h - the simple types of the GPX 1.0 and 1.1 records, one model for both: a
// version's latitude and longitude are degrees of that version's range (a table at the top of
// each version's header), and the other simple types are the same in both. Included by
// GPX10_Types.h and GPX11_Types.h, with what both need.

#include "glo/GLO_Exception.h"
#include "gpx/GPX_Decimal.h"
#include "gpx/GPX_PointFields.h"
#include "gpx/GPX_RecordFields.h"
#include "gpx/GPX_Root.h"
#include "gpx/GPX_Time.h"
#include "xml/XML_Element.h"
#include "xml/XML_Optional.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Wildcards.h"

#include <string>

namespace gpx::detail {

class PointParts_t;
struct PointNames_t;

// The range of a version's latitude or longitude: its ends (DegreeBound's indices), whether the
// upper end is left out, and the source its range errors name. Below the lower end throws line
// 47, above the upper end line 49; a value that does not compare (NaN) fails the lower check of a
// closed range and the upper check of a half-open one.
struct DegreeRange_t {
    int low;
    int high;
    bool upperOpen;
    const char* source;
};

// Degrees within a range, checked only when made from a value (glo::OutOfRange_t, empty
// message); written as exactly as they are held (gpx::AppendDecimal).
template <const DegreeRange_t& Range>
class Degrees_t : public ExactDecimal_t {
public:
    Degrees_t() = default;
    explicit Degrees_t(const xml::Decimal_t& value) : ExactDecimal_t(value)
    {
        const double low = DegreeBound(Range.low).Get();
        const double high = DegreeBound(Range.high).Get();
        if (Range.upperOpen ? Get() < low : !(Get() >= low)) throw glo::OutOfRange_t(Range.source, 47);
        if (!(Range.upperOpen ? Get() < high : Get() <= high)) throw glo::OutOfRange_t(Range.source, 49);
    }
    Degrees_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : ExactDecimal_t(node, stream) {}
};

// The simple types both versions' schemas share, under their schema names.
using degreesType = xml::Decimal_t;
using dgpsStationType = xml::Integer_t;
using fixType = xml::String_t;

} // namespace gpx::detail

#endif
