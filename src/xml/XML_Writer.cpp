/*
 * Turns a DOM document into UTF-8 bytes on a stream. The constructor looks up the "LS" (load and
 * save) implementation, makes one serializer and sets its options once; Write then wraps the
 * target of the given stream in a short-lived output object and runs that same serializer. The
 * error handler registered in the constructor also guards the writing, and the stream is completed
 * only after the serializer has reported success.
 */
#include "xml/XML_Writer.h"

#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

namespace xml {

using xercesc::XMLUni;

namespace {

// Asking first matters: setParameter throws a DOMException for a parameter or value the
// implementation does not support.
void SetIfAccepted(xercesc::DOMConfiguration* configuration, const XMLCh* name, bool value)
{
    if (configuration->canSetParameter(name, value)) configuration->setParameter(name, value);
}

struct OutputReleaser_t {
    void operator()(xercesc::DOMLSOutput* output) const { output->release(); }
};

} // namespace

Writer_t::Writer_t()
{
    static const XMLCh kLS[] = {u'L', u'S', 0};
    implementation_ = static_cast<xercesc::DOMImplementationLS*>(
        xercesc::DOMImplementationRegistry::getDOMImplementation(kLS));
    if (!implementation_) throw Exception_t(__FILE__, __LINE__, "Dom LS API not supported");
    try {
        serializer_ = implementation_->createLSSerializer();
        glo::Assert(serializer_ != nullptr, __FILE__, __LINE__);
        xercesc::DOMConfiguration* configuration = serializer_->getDomConfig();
        configuration->setParameter(XMLUni::fgDOMErrorHandler, static_cast<xercesc::DOMErrorHandler*>(&errorHandler_));
        SetIfAccepted(configuration, XMLUni::fgDOMWRTSplitCdataSections, false);
        SetIfAccepted(configuration, XMLUni::fgDOMWRTDiscardDefaultContent, false);
        SetIfAccepted(configuration, XMLUni::fgDOMWRTFormatPrettyPrint, true);
        SetIfAccepted(configuration, XMLUni::fgDOMWRTBOM, false);
        // Without this the printer puts a blank line between the children of the root.
        SetIfAccepted(configuration, XMLUni::fgDOMWRTXercesPrettyPrint, false);
    } catch (const xercesc::DOMException& e) {
        // The destructor does not run for an object whose constructor throws, so the serializer
        // has to be released here.
        if (serializer_) serializer_->release();
        ThrowDomException(e, "");
    }
}

Writer_t::~Writer_t()
{
    // An exception that left the destructor would end the process.
    try {
        serializer_->release();
    } catch (...) {
    }
}

void Writer_t::Write(OStream_t& stream, const xercesc::DOMDocument* document)
{
    glo::Assert(document != nullptr, __FILE__, __LINE__);
    static const XMLCh kUtf8[] = {u'U', u'T', u'F', u'-', u'8', 0};
    const bool written = errorHandler_.Guard([&] {
        // Released on leaving the lambda, also when write throws.
        std::unique_ptr<xercesc::DOMLSOutput, OutputReleaser_t> output(implementation_->createLSOutput());
        output->setByteStream(stream.GetFormatTarget());
        output->setEncoding(kUtf8);
        return serializer_->write(document, output.get());
    });
    if (!written) throw Exception_t(__FILE__, __LINE__, "Error: \nMessage: the document could not be written");
    stream.Complete();
}

} // namespace xml
