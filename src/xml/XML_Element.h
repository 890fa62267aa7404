#ifndef XML_ELEMENT_H
#define XML_ELEMENT_H
// XML_Element.h - the base of every complex-type binding.

#include "xml/XML_DomDocument.h"

#include <string>
#include <vector>

namespace xml {

class Element_t {
public:
    virtual ~Element_t() = default;
    // Appends this element as the last child of parent, in the parent's namespace and with the
    // parent's prefix.
    virtual void WriteAsChild(const DomElement_t& parent, const std::wstring& localName) const;
    // Writes the attributes and children of this element into element.
    virtual void WriteContent(const DomElement_t& element) const = 0;
};

// Writes each value of a repeated child, in order.
template <class T>
void WriteAll(const std::vector<T>& values, const DomElement_t& parent, const std::wstring& localName)
{
    for (const T& value : values) value.WriteAsChild(parent, localName);
}

} // namespace xml

#endif
