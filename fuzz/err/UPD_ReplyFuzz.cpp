// Replies of the update server from memory: validated against the update schema, read, and the
// update that applies chosen for a release and a beta build.

#include "ERR_SchemaFiles.h"
#include "FUZZ_XercesMemory.h"
#include "upd/UPD_ServerSession.h"
#include "upd/UPD_Update.h"
#include "xml/XML_Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

// libFuzzer calls this once before the first input, so the Xerces memory set-up is in place before
// any document is parsed.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::UseRecyclingXercesMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzerr::ServeSchemaFiles();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The three exception types caught below are the accepted ways to refuse a reply; any other
    // type escapes and ends the run as a crash.
    try {
        const xml::WildcardPtr_t root = updpc2::ReadDocument(bytes);
        // A document can read well and still have another root type; the cast then gives null and
        // the input ends here.
        const auto* responses = dynamic_cast<const updpc2::Responses_t*>(root.Get());
        if (!responses) return 0;
        for (const char* buildType : {"Release", "Beta"}) {
            upd::Program_t program;
            // The part number comes from the first response, so at least that one is matched
            // against its own part.
            program.partNumber = responses->responses.empty() ? "" : responses->responses[0].requestedPartNumber;
            program.buildType = buildType;
            for (const updpc2::Response_t& response : responses->responses) {
                const upd::UpdateInfo_t info(response, program);
                for (const upd::UpdateFile_t& file : info.list.files) (void)file.GetSizeText();
            }
        }
        (void)updpc2::WriteDocument(*responses);
    } catch (const xml::Exception_t&) {
    } catch (const upd::InvalidResponse_t&) {
    } catch (const glo::OutOfRange_t&) {
    }
    return 0;
}
