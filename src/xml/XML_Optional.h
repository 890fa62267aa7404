#ifndef XML_OPTIONAL_H
#define XML_OPTIONAL_H
// XML_Optional.h - an optional child element or attribute of a binding.

#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "xml/XML_DomDocument.h"
#include "xml/XML_SchemaBuiltin.h"

#include <string>
#include <type_traits>

namespace xml {

class IStream_t;

template <class T>
class Optional_t : public glo::Optional_t<T> {
public:
    Optional_t() = default;
    Optional_t(const T& value) : glo::Optional_t<T>(value) {}  // NOLINT: implicit by design
    // Empty for a null node. A simple value whose text this program cannot hold (a time
    // outside its range, an integer too large) is left out rather than failing the document.
    template <class Node_t>
    Optional_t(Node_t* node, IStream_t& stream)
    {
        if (!node) return;
        if constexpr (std::is_base_of<detail::SimpleValue_t, T>::value) {
            try {
                this->Assign(T(node, stream));
            } catch (const glo::InvalidInput_t&) {
            }
        } else {
            this->Assign(T(node, stream));
        }
    }
    ~Optional_t() override = default;
    Optional_t(const Optional_t&) = default;
    Optional_t(Optional_t&&) noexcept = default;
    Optional_t& operator=(const Optional_t&) = default;
    Optional_t& operator=(Optional_t&&) noexcept = default;

    // Writes the value as a child when present.
    void Write(const DomElement_t& parent, const std::wstring& localName) const
    {
        if (this->IsSet()) this->Get().WriteAsChild(parent, localName);
    }
};

} // namespace xml

#endif
