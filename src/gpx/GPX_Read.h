#ifndef GPX_READ_H
#define GPX_READ_H
// GPX_Read.h - the small reading steps every GPX record uses: an optional part, a list, a
// required attribute.

#include "glo/GLO_Exception.h"
#include "gpx/GPX_Children.h"
#include "gpx/GPX_Exception.h"
#include "xml/XML_Optional.h"

#include <vector>

namespace xml {
class IStream_t;
}

namespace gpx::detail {

template <class T>
xml::Optional_t<T> ReadOptional(const Children_t& children, std::size_t index, xml::IStream_t& stream)
{
    return xml::Optional_t<T>(children.First(index), stream);
}

// For optional parts the program does not use (document bounds): one that cannot be read from a
// file that failed validation is left out rather than failing the file.
template <class T>
xml::Optional_t<T> ReadOptionalOrDrop(const Children_t& children, std::size_t index, xml::IStream_t& stream)
{
    try {
        return xml::Optional_t<T>(children.First(index), stream);
    } catch (const gpx::Exception_t&) {
    } catch (const glo::InvalidInput_t&) {
    }
    return xml::Optional_t<T>();
}

template <class T>
std::vector<T> ReadList(const Children_t& children, std::size_t index, xml::IStream_t& stream)
{
    std::vector<T> values;
    const std::vector<const xercesc::DOMElement*> elements = children.All(index);
    values.reserve(elements.size());
    for (const xercesc::DOMElement* element : elements) values.emplace_back(element, stream);
    return values;
}

template <class T>
T ReadAttribute(const xercesc::DOMElement* element, const char16_t* name, xml::IStream_t& stream)
{
    return T(RequireAttribute(element, name), stream);
}

// An attribute a file may leave out although its schema requires it (a root's creator): the
// fallback then.
template <class T>
T ReadAttributeOr(const xercesc::DOMElement* element, const char16_t* name, xml::IStream_t& stream, const T& fallback)
{
    const xercesc::DOMAttr* attribute = FindAttribute(element, name);
    return attribute ? T(attribute, stream) : fallback;
}

} // namespace gpx::detail

#endif
