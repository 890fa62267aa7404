#include "tdb/TDB_Copyright.h"

#include "bin/BIN_Record.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Payload.h"

#include <cstring>

namespace tdb {

const char* const Copyright_t::kDefaultLine = "Copyright 1995-1999 Velmor Ltd.";

namespace {

// The earliest product files carry two lines in capitals; they are shown in their mixed-case form.
struct LegacyLine_t {
    const char* upper;
    const char* mixed;
};
constexpr LegacyLine_t kLegacyLines[] = {
    {"COPYRIGHT 1995-1999 VELMOR LTD.", "Copyright 1995-1999 Velmor Ltd."},
    {"COPYRIGHT 1996-1999 NORTHWIND CARTOGRAPHICS INC.", "Copyright 1996-1999 Northwind Cartographics Inc."},
};

std::string Modernise(std::string text)
{
    for (const LegacyLine_t& line : kLegacyLines)
        if (text == line.upper) return line.mixed;
    return text;
}

bool Bit(std::uint32_t flags, unsigned bit) { return (flags >> bit & 1u) != 0; }

} // namespace

CopyrightEntry_t CopyrightEntry_t::FromFlags(std::uint32_t flags, std::string text)
{
    CopyrightEntry_t entry;
    entry.flag1 = Bit(flags, 2) && Bit(flags, 9);
    entry.flag2 = Bit(flags, 1) && Bit(flags, 9);
    entry.flag3 = Bit(flags, 11);
    entry.flag4 = Bit(flags, 10);
    entry.flag5 = Bit(flags, 0);
    entry.flag6 = Bit(flags, 8);
    entry.text = std::move(text);
    entry.scale = static_cast<float>(flags >> 24) * 0.1f;
    return entry;
}

CopyrightEntry_t CopyrightEntry_t::FromText(std::string text)
{
    CopyrightEntry_t entry;
    entry.flag1 = text.find("Velmor") != std::string::npos;
    entry.flag2 = true;
    entry.flag6 = true;
    entry.text = std::move(text);
    return entry;
}

void Copyright_t::Add(const std::string& text) { entries_.insert(CopyrightEntry_t::FromText(text)); }

void Copyright_t::Merge(const Copyright_t& other)
{
    for (const CopyrightEntry_t& entry : other)
        if (entry.flag6 && !entry.flag5) Add(entry.text);
}

void Copyright_t::Read(bin::basic_istream& stream)
{
    if (stream.fail()) return;
    entries_.clear();
    bin::oldrecord_t record;
    bin::ReadOldRecord(stream, record);
    if (stream.bad())
        detail::ThrowBadRecord(__FILE__, __LINE__, "the copyright record runs past the end of the product file");
    if (stream.fail()) return;
    const char type = record.GetType();
    if (type != 'C' && type != 'D')
        throw glo::Exception_t(__FILE__, __LINE__, "the product file's copyright record is of an unknown kind", {});

    std::string text;
    while (detail::BytesLeft(record) > 0) {
        if (type == 'D') {
            std::uint32_t flags = 0;
            bin::ReadLE(record, flags);
            if (record.fail())
                detail::ThrowBadRecord(__FILE__, __LINE__, "the copyright record ends inside a flags word");
            bin::ReadZString(record, text);
            if (record.fail())
                throw glo::Exception_t(__FILE__, __LINE__, "the copyright record ends inside a text", {});
            entries_.insert(CopyrightEntry_t::FromFlags(flags, text));
        } else {
            bin::ReadZString(record, text);
            if (record.fail())
                detail::ThrowBadRecord(__FILE__, __LINE__, "the copyright record ends inside a text");
            entries_.insert(CopyrightEntry_t::FromText(Modernise(text)));
        }
    }
}

} // namespace tdb
