#ifndef UDB_FILEHEADER_H
#define UDB_FILEHEADER_H
// UDB_FileHeader.h - the three headers the program writes: the current form (header version 102,
// data version 108), the previous form (102, 107) and the oldest (100, 105) of ".dvh" files.

#include "doc/DOC_Info.h"

#include <string>

namespace udb {

const doc::Info_t& FileHeader();
const doc::Info_t& FileHeaderPrevious();
const doc::Info_t& FileHeaderOldest();

// "1" for data version 107, "2" for 108; asserts the program's signature and one of these two.
std::string FileVersionText(const doc::Info_t& header);
// String 7508 with "%0" replaced by the current label.
std::string FileVersionDescription();

constexpr std::uint32_t kFileVersionDescriptionString = 7508;

} // namespace udb

#endif
