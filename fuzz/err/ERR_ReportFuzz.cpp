// Error report files from memory: validated against the report's schema, read into records,
// summarised and written back.

#include "ERR_SchemaFiles.h"
#include "FUZZ_XercesMemory.h"
#include "err/ERR_ClientError.h"
#include "xml/XML_Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::UseRecyclingXercesMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzerr::ServeSchemaFiles();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto report = ae1::ReadReport(bytes);
        if (!report) return 0;
        for (const ae1::Error_t& error : report->errors) (void)err::ClientError_t(error).GetSummary();
        (void)ae1::WriteReport(*report);
    } catch (const xml::Exception_t&) {
    } catch (const glo::OutOfRange_t&) {
    }
    return 0;
}
