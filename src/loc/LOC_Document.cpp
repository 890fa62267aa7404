#include "loc/LOC_Document.h"

#include "xml/XML_IStream.h"

namespace loc {

InvalidLocFile_t::InvalidLocFile_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}

xml::SchemaTable_t MakeSchemaTable()
{
    xml::SchemaTable_t table;
    xml::SchemaEntry_t& entry = table[L""];
    entry.schemaId = kLocSchemaId;
    entry.factories[L"loc"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<loc1::Loc_t>());
    return table;
}

Document_t::Document_t(const std::string& path)
{
    xml::IFileStream_t stream(path, MakeSchemaTable());
    Read(stream);
}

std::unique_ptr<Document_t> Document_t::FromText(const std::string& bytes)
{
    std::unique_ptr<Document_t> document(new Document_t());
    xml::IStringStream_t stream(bytes, MakeSchemaTable());
    document->Read(stream);
    return document;
}

void Document_t::Read(xml::IStream_t& stream)
{
    const xml::WildcardPtr_t root = stream.Read();
    auto* locRoot = dynamic_cast<loc1::Loc_t*>(root.Get());
    if (!locRoot) throw InvalidLocFile_t("LOC_Document", 43, "The file is not a LOC file: its root is not \"loc\".");
    root_ = glo::SmartPtr_t<loc1::Loc_t>(locRoot);
}

} // namespace loc
