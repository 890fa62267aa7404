#ifndef GPX_POINTFIELDS_H
#define GPX_POINTFIELDS_H
// GPX_PointFields.h - the fields a point (wpt, rtept, trkpt) has in both GPX versions, read from
// a point's parts by the version's table of places and written in schema order in three runs,
// between which each version writes the fields of its own (course and speed, url or link).

#include "gpx/GPX_Decimal.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_Time.h"
#include "xml/XML_Element.h"
#include "xml/XML_Optional.h"
#include "xml/XML_SchemaBuiltin.h"

namespace gpx::detail {

struct PointFields_t {
    PointFields_t() = default;
    // Places: Point10Places_t or Point11Places_t.
    template <class Places>
    PointFields_t(const PointParts_t& parts, xml::IStream_t& stream, Places)
        : ele(parts.Optional<ExactDecimal_t>(Places::kEle, stream)),
          time(parts.Optional<gpx::DateTime_t>(Places::kTime, stream)),
          magvar(parts.Optional<xml::Decimal_t>(Places::kMagvar, stream)),
          geoidheight(parts.Optional<xml::Decimal_t>(Places::kGeoidheight, stream)),
          name(parts.Optional<xml::String_t>(Places::kName, stream)),
          cmt(parts.Optional<xml::String_t>(Places::kCmt, stream)),
          desc(parts.Optional<xml::String_t>(Places::kDesc, stream)),
          src(parts.Optional<xml::String_t>(Places::kSrc, stream)),
          sym(parts.Optional<xml::String_t>(Places::kSym, stream)),
          type(parts.Optional<xml::String_t>(Places::kType, stream)),
          fix(parts.Optional<xml::String_t>(Places::kFix, stream)),
          sat(parts.Optional<xml::UnsignedInt_t>(Places::kSat, stream)),
          hdop(parts.Optional<xml::Decimal_t>(Places::kHdop, stream)),
          vdop(parts.Optional<xml::Decimal_t>(Places::kVdop, stream)),
          pdop(parts.Optional<xml::Decimal_t>(Places::kPdop, stream)),
          ageofdgpsdata(parts.Optional<xml::Decimal_t>(Places::kAgeofdgpsdata, stream)),
          dgpsid(parts.Optional<xml::Integer_t>(Places::kDgpsid, stream))
    {
    }

    // Whether ele and time are all the point holds of these fields.
    bool OnlyEleAndTime() const;

    // ele and time.
    void WriteFirst(const xml::DomElement_t& element) const;
    // magvar to src.
    void WriteSecond(const xml::DomElement_t& element) const;
    // sym to dgpsid.
    void WriteThird(const xml::DomElement_t& element) const;

    xml::Optional_t<ExactDecimal_t> ele;  // metres, written as exactly as it is held
    xml::Optional_t<gpx::DateTime_t> time;
    xml::Optional_t<xml::Decimal_t> magvar;  // degrees
    xml::Optional_t<xml::Decimal_t> geoidheight;
    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Optional_t<xml::String_t> sym;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<xml::String_t> fix;
    xml::Optional_t<xml::UnsignedInt_t> sat;
    xml::Optional_t<xml::Decimal_t> hdop;
    xml::Optional_t<xml::Decimal_t> vdop;
    xml::Optional_t<xml::Decimal_t> pdop;
    xml::Optional_t<xml::Decimal_t> ageofdgpsdata;
    xml::Optional_t<xml::Integer_t> dgpsid;
};

} // namespace gpx::detail

#endif
