/*
 * Forwards directory operations to a DirectoryImpl_t, which holds the entries; the two lookups
 * normalize the name on the way. The iterator walks the implementation's entry map directly and
 * makes a File_t handle for the current entry when it is dereferenced.
 */
#include "dsk/DSK_Directory.h"

#include "dsk/DSK_DirectoryImpl.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_FileName.h"

namespace dsk {

Directory_t::Directory_t(FileBuffer_t& file, unsigned depth) : impl_(std::make_unique<DirectoryImpl_t>(*this, file, depth)) {}

Directory_t::Directory_t(FileBuffer_t& root, Formatted_t) : impl_(std::make_unique<DirectoryImpl_t>(*this, root)) {}

Directory_t::~Directory_t() = default;

FileBuffer_t* Directory_t::Find(const std::string& name) { return impl_->Find(NormalizeFileName(name)); }

bool Directory_t::Exists(const std::string& name)
{
    const FileBuffer_t* file = Find(name);
    return file && !file->IsDirectory();
}

// The name goes on as given: the implementation normalizes it itself and needs the original text
// for its exception.
FileBuffer_t& Directory_t::Create(const std::string& name, bool isDirectory) { return impl_->Create(name, isDirectory); }

Directory_t* Directory_t::GetSubDirectory(const std::string& name)
{
    return impl_->GetSubDirectory(NormalizeFileName(name));
}

void Directory_t::Flush() { impl_->Flush(); }
void Directory_t::FlushChanged() { impl_->FlushChanged(); }

FileBuffer_t& Directory_t::GetFile() const { return impl_->GetFile(); }

Directory_t::Iterator_t Directory_t::Begin() { return Iterator_t(impl_->Entries().begin()); }
Directory_t::Iterator_t Directory_t::End() { return Iterator_t(impl_->Entries().end()); }

Directory_t::Iterator_t::Iterator_t(Map_t::const_iterator at) : at_(at) {}
Directory_t::Iterator_t::Iterator_t(const Iterator_t& other) : at_(other.at_) {}
Directory_t::Iterator_t& Directory_t::Iterator_t::operator=(const Iterator_t& other)
{
    at_ = other.at_;
    // The cached handle refers to the entry left behind; without the reset, operator* would go on
    // returning it.
    file_.reset();
    return *this;
}
Directory_t::Iterator_t::~Iterator_t() = default;

File_t& Directory_t::Iterator_t::operator*() const
{
    // Built on first use and kept, so a returned reference lasts until the iterator is advanced,
    // assigned to or destroyed.
    if (!file_) file_ = std::make_unique<File_t>(*at_->second);
    return *file_;
}

Directory_t::Iterator_t& Directory_t::Iterator_t::operator++()
{
    ++at_;
    file_.reset();
    return *this;
}

} // namespace dsk
