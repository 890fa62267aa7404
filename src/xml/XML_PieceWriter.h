#ifndef XML_PIECEWRITER_H
#define XML_PIECEWRITER_H
// XML_PieceWriter.h - writes a document piece by piece, so that a document of millions of
// elements never exists as a whole tree: the children of the open elements are gathered in small
// batches, each written through the same printer as xml::Writer_t and cut out of its output. The
// bytes are those Writer_t gives for the whole document.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_DomDocument.h"
#include "xml/XML_Writer.h"
#include "xml/XML_XercesUser.h"

#include <functional>
#include <string>
#include <vector>

namespace xml {

class Element_t;
class OStream_t;
class Wildcard_t;

class PieceWriter_t : public glo::NonCopyable_t {
public:
    using Content_t = std::function<void(const DomElement_t&)>;

    // The root is written with its namespace, schema location and what head writes into it (its
    // attributes and the children before the streamed ones). batchSize children are gathered
    // before they are printed.
    PieceWriter_t(OStream_t& stream, const Wildcard_t& root, const Content_t& head, size_t batchSize = 512);
    ~PieceWriter_t();

    // A whole child of the innermost open element.
    void Child(const Element_t& element, const std::wstring& localName);
    // A child of the innermost open element whose own children follow (until Close); the element
    // writes what comes before them.
    void Open(const Element_t& element, const std::wstring& localName);
    // Children of the innermost open element given as the printer's own bytes (their indentation
    // and line breaks included), for callers that format many plain elements faster than the
    // printer: they are written in their place among the other children.
    void Text(const std::string& bytes);
    // The number of open elements, the root included: the depth of the children written now.
    size_t Depth() const { return levels_.size(); }
    // Ends the innermost element opened with Open; asserts that there is one.
    void Close();
    // Closes the root, writes the rest of the document and completes the stream; asserts that
    // every Open was closed. Nothing may be written afterwards.
    void Finish();

private:
    struct Level_t {
        xercesc::DOMElement* skeleton = nullptr;  // attributes only, in skeleton_
        std::string openText;
        std::string closeText;
        std::string emptyText;
        bool opened = false;
    };

    xercesc::DOMDocument* NewPathDocument(xercesc::DOMElement*& inner);
    std::string Print(xercesc::DOMDocument* document);
    void FlushBatch();
    void WritePendingOpens();
    void Emit(const std::string& text);

    XercesUser_t user_;
    OStream_t& stream_;
    Writer_t writer_;
    size_t batchSize_;
    xercesc::DOMDocument* skeleton_ = nullptr;
    std::vector<Level_t> levels_;
    xercesc::DOMDocument* batch_ = nullptr;
    xercesc::DOMElement* batchInner_ = nullptr;
    size_t batchCount_ = 0;
    bool finished_ = false;
};

} // namespace xml

#endif
