#ifndef XML_SCHEMABUILTIN_H
#define XML_SCHEMABUILTIN_H
// XML_SchemaBuiltin.h - a value of an XML Schema built-in simple type, read from an element or
// attribute and written as a child element or an attribute.

#include "xml/XML_DomDocument.h"
#include "xml/XML_TypeConverters.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>

namespace xml {

class IStream_t;

namespace detail {

// The common base by which xml::Optional_t tells simple values from complex ones.
class SimpleValue_t {
protected:
    ~SimpleValue_t() = default;
};

// The text of an attribute, or of an element: all its text and CDATA children joined, processing
// instructions skipped. False when there is no text (an empty element or attribute). Asserts
// that the node exists; an element child throws glo::InvalidInput_t.
bool ReadNodeText(const xercesc::DOMNode* node, std::wstring& text);

// The writing halves of SchemaBuiltIn_t, shared by every converter.
void WriteSimpleChild(const DomElement_t& parent, const std::wstring& localName, const std::wstring& text);
void WriteSimpleAttribute(const DomElement_t& element, const std::wstring& name, const std::wstring& text);

} // namespace detail

template <class Converter_t>
class SchemaBuiltIn_t : public detail::SimpleValue_t {
public:
    using Value_t = typename Converter_t::Value_t;

    SchemaBuiltIn_t() : value_() {}
    SchemaBuiltIn_t(const Value_t& value) : value_(value) {}  // NOLINT: implicit by design
    // From an element or an attribute of the document being read; an empty one leaves the value
    // as default-constructed.
    SchemaBuiltIn_t(const xercesc::DOMNode* node, IStream_t&) : value_()
    {
        std::wstring text;
        if (detail::ReadNodeText(node, text)) value_ = Converter_t::FromText(text);
    }
    virtual ~SchemaBuiltIn_t() = default;

    // For converters that read text.
    static SchemaBuiltIn_t FromText(const std::wstring& text) { return SchemaBuiltIn_t(Converter_t::FromText(text)); }

    const Value_t& Get() const noexcept { return value_; }
    Value_t& Get() noexcept { return value_; }
    void Set(const Value_t& value) { value_ = value; }
    // The value of a non-empty text, as read from a document.
    void SetFromText(const std::wstring& text) { value_ = Converter_t::FromText(text); }
    std::wstring ToText() const { return Converter_t::ToText(value_); }

    // The child carries the parent's prefix and lies in the parent's namespace.
    virtual void WriteAsChild(const DomElement_t& parent, const std::wstring& localName) const
    {
        detail::WriteSimpleChild(parent, localName, ToText());
    }
    // An attribute without a namespace.
    virtual void WriteAsAttribute(const DomElement_t& element, const std::wstring& name) const
    {
        detail::WriteSimpleAttribute(element, name, ToText());
    }

    bool operator==(const SchemaBuiltIn_t& other) const { return value_ == other.value_; }
    bool operator!=(const SchemaBuiltIn_t& other) const { return !(value_ == other.value_); }

protected:
    Value_t value_;
};

using String_t = SchemaBuiltIn_t<stringConverter_t>;
using Boolean_t = SchemaBuiltIn_t<booleanConverter_t>;
using Integer_t = SchemaBuiltIn_t<integerConverter_t>;
using GYear_t = SchemaBuiltIn_t<gYearConverter_t>;
using UnsignedInt_t = SchemaBuiltIn_t<unsignedIntConverter_t>;
using UnsignedShort_t = SchemaBuiltIn_t<unsignedShortConverter_t>;
using UnsignedByte_t = SchemaBuiltIn_t<unsignedByteConverter_t>;
using Decimal_t = SchemaBuiltIn_t<decimalConverter_t>;
using HexBinary_t = SchemaBuiltIn_t<hexBinaryConverter_t>;
using DateTime_t = SchemaBuiltIn_t<dateTimeConverter_t>;

// The value of a string-typed simple value as multibyte text of the locale.
std::string ConvertToMultiByte(const String_t& value, const std::locale& locale);

} // namespace xml

#endif
