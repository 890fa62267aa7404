/*
 * Prints the open elements and small batches of their children as separate little documents, and
 * copies the wanted slice of each result to the stream. An open element has a level holding its
 * printed start, its printed end and its whole childless form, plus a childless copy in the
 * skeleton document from which batches rebuild their ancestors. Children gather until the batch is
 * full or another kind of call flushes it. An element's start is held back until something is
 * written inside it, so that a childless one can still take its short form.
 */
#include "xml/XML_PieceWriter.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_Element.h"
#include "xml/XML_OStream.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Wildcards.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

namespace {

// Markers the printer writes on lines of their own: comments beside the gathered children, and
// an element inside an element that is opened (the printer keeps comments that are all of an
// element's content on its line). Text and attributes never hold "<", so neither can be taken
// for content.
const XMLCh kPieceWriterStart[] = {u'[', u'a', 0};
const XMLCh kPieceWriterEnd[] = {u'[', u'z', 0};
const XMLCh kPieceWriterMiddle[] = u"velmorPieceMark";
// Must stay equal to what the printer makes of the three names above, since the output is searched
// for them.
const char kPieceWriterStartText[] = "<!--[a-->";
const char kPieceWriterEndText[] = "<!--[z-->";
const char kPieceWriterMiddleText[] = "<velmorPieceMark";

// The text from the end of the first marker to the line break before the second.
std::string PieceWriterBetween(const std::string& text, const char* first, const char* second)
{
    const size_t from = first ? text.find(first) : std::string::npos;
    const size_t start = first ? from + std::char_traits<char>::length(first) : 0;
    const size_t to = text.find(second, start);
    glo::Assert((!first || from != std::string::npos) && to != std::string::npos, __FILE__, __LINE__);
    // The break before the second marker is left out and the one after the first is kept:
    // "<!--[a-->\n  <x/>\n  <!--[z-->" gives "\n  <x/>", so slices join without gaps or doubled
    // breaks.
    const size_t lineBreak = text.rfind('\n', to);
    glo::Assert(lineBreak != std::string::npos && lineBreak >= start, __FILE__, __LINE__);
    return text.substr(start, lineBreak - start);
}

std::string PieceWriterAfter(const std::string& text, const char* marker)
{
    const size_t at = text.find(marker);
    const size_t end = text.find('>', at);
    glo::Assert(at != std::string::npos && end != std::string::npos, __FILE__, __LINE__);
    return text.substr(end + 1);
}

} // namespace

PieceWriter_t::PieceWriter_t(OStream_t& stream, const Wildcard_t& root, const Content_t& head, size_t batchSize)
    : stream_(stream), batchSize_(batchSize == 0 ? 1 : batchSize)
{
    skeleton_ = CreateDocument(root.GetNamespace(), root.GetPrefix(), root.GetName());
    try {
        const DomElement_t element(skeleton_->getDocumentElement());
        root.WriteSchemaLocation(element);
        if (root.GetDeclareInstanceNamespace())
            SchemaBuiltIn_t<stringConverter_t>(std::wstring(kSchemaInstanceNamespace))
                .WriteAsAttribute(element, L"xmlns:xsi");
        head(element);
        Level_t level;
        // Printed before the marker goes in: this is the whole document, used by Finish if nothing
        // is ever streamed.
        level.emptyText = Print(skeleton_);
        element.Get()->appendChild(skeleton_->createElementNS(nullptr, kPieceWriterMiddle));
        const std::string text = Print(skeleton_);
        level.openText = PieceWriterBetween(text, nullptr, kPieceWriterMiddleText);
        level.closeText = PieceWriterAfter(text, kPieceWriterMiddleText);
        // The skeleton keeps the start of each open element for the batches, not its children.
        while (xercesc::DOMNode* child = element.Get()->getFirstChild()) element.Get()->removeChild(child);
        level.skeleton = element.Get();
        levels_.push_back(std::move(level));
    } catch (...) {
        // The destructor does not run when the constructor throws, so the document is released
        // here.
        skeleton_->release();
        throw;
    }
}

PieceWriter_t::~PieceWriter_t()
{
    if (batch_) batch_->release();
    skeleton_->release();
}

std::string PieceWriter_t::Print(xercesc::DOMDocument* document)
{
    OStringStream_t text;
    writer_.Write(text, document);
    return text.GetText();
}

void PieceWriter_t::Emit(const std::string& text)
{
    stream_.GetFormatTarget()->writeChars(reinterpret_cast<const XMLByte*>(text.data()), text.size(), nullptr);
}

// Copies the open elements with their attributes but without children, so that the printer indents
// the batch at its true depth with the ancestors' namespace declarations in scope. The caller
// releases the document.
xercesc::DOMDocument* PieceWriter_t::NewPathDocument(xercesc::DOMElement*& inner)
{
    xercesc::DOMDocument* document = skeleton_->getImplementation()->createDocument();
    xercesc::DOMNode* parent = document;
    for (const Level_t& level : levels_)
        parent = parent->appendChild(document->importNode(level.skeleton, false));
    inner = static_cast<xercesc::DOMElement*>(parent);
    inner->appendChild(document->createComment(kPieceWriterStart));
    return document;
}

void PieceWriter_t::WritePendingOpens()
{
    for (Level_t& level : levels_) {
        if (level.opened) continue;
        Emit(level.openText);
        level.opened = true;
    }
}

void PieceWriter_t::FlushBatch()
{
    // Without a batch the held-back starts stay held back; Close and Finish rely on this to
    // recognise a childless element.
    if (!batch_) return;
    batchInner_->appendChild(batch_->createComment(kPieceWriterEnd));
    const std::string text = Print(batch_);
    batch_->release();
    batch_ = nullptr;
    batchCount_ = 0;
    WritePendingOpens();
    Emit(PieceWriterBetween(text, kPieceWriterStartText, kPieceWriterEndText));
}

void PieceWriter_t::Child(const Element_t& element, const std::wstring& localName)
{
    glo::Assert(!finished_, __FILE__, __LINE__);
    if (!batch_) batch_ = NewPathDocument(batchInner_);
    element.WriteAsChild(DomElement_t(batchInner_), localName);
    // With a batch size of 512, 1300 children are printed as 512 and 512; the last 276 wait for
    // the next Open, Text, Close or Finish.
    if (++batchCount_ >= batchSize_) FlushBatch();
}

void PieceWriter_t::Text(const std::string& bytes)
{
    glo::Assert(!finished_, __FILE__, __LINE__);
    // Gathered children come earlier in the document, so they go out before these bytes.
    FlushBatch();
    WritePendingOpens();
    Emit(bytes);
}

void PieceWriter_t::Open(const Element_t& element, const std::wstring& localName)
{
    glo::Assert(!finished_, __FILE__, __LINE__);
    FlushBatch();
    xercesc::DOMElement* inner = nullptr;
    xercesc::DOMDocument* document = NewPathDocument(inner);
    try {
        element.WriteAsChild(DomElement_t(inner), localName);
        // Taken before the end comment is appended, while the new element is still the last child.
        auto* opened = static_cast<xercesc::DOMElement*>(inner->getLastChild());
        inner->appendChild(document->createComment(kPieceWriterEnd));
        Level_t level;
        level.emptyText = PieceWriterBetween(Print(document), kPieceWriterStartText, kPieceWriterEndText);
        opened->appendChild(document->createElementNS(nullptr, kPieceWriterMiddle));
        const std::string text = Print(document);
        level.openText = PieceWriterBetween(text, kPieceWriterStartText, kPieceWriterMiddleText);
        const std::string rest = PieceWriterAfter(text, kPieceWriterMiddleText);
        // Cuts off the end comment and the ancestors' end tags. For an element b indented by two,
        // the level gets "\n  <b>", "\n  </b>" and, from the first print, "\n  <b/>".
        level.closeText = rest.substr(0, rest.rfind('\n', rest.find(kPieceWriterEndText)));
        level.skeleton = static_cast<xercesc::DOMElement*>(
            levels_.back().skeleton->appendChild(skeleton_->importNode(opened, false)));
        levels_.push_back(std::move(level));
    } catch (...) {
        document->release();
        throw;
    }
    document->release();
}

void PieceWriter_t::Close()
{
    glo::Assert(!finished_ && levels_.size() > 1, __FILE__, __LINE__);
    // Must precede the pop: flushing may still have to write this level's own start.
    FlushBatch();
    Level_t level = std::move(levels_.back());
    levels_.pop_back();
    // Released at once, or the skeleton would grow with each element closed.
    levels_.back().skeleton->removeChild(level.skeleton)->release();
    if (level.opened) {
        Emit(level.closeText);
    } else {
        // The childless element is already off the stack, so only its ancestors' starts are
        // written here; its own is part of emptyText.
        WritePendingOpens();
        Emit(level.emptyText);
    }
}

void PieceWriter_t::Finish()
{
    glo::Assert(!finished_ && levels_.size() == 1, __FILE__, __LINE__);
    FlushBatch();
    finished_ = true;
    Emit(levels_.back().opened ? levels_.back().closeText : levels_.back().emptyText);
    // Comes last, because a file stream gives out no target once it is completed.
    stream_.Complete();
}

} // namespace xml
