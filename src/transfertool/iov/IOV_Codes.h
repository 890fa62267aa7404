#ifndef IOV_CODES_H
#define IOV_CODES_H
// IOV_Codes.h - the coded fields of the unit's records (symbols, display modes, colours, waypoint
// classes, route link kinds and directions). Each holds the unit's code and converts it through one
// table of (unit code, database value) pairs, built once and then only read, from any thread.
//
// Building from a unit code checks that the table holds it; what a miss does (a range error or an
// assertion) and what a database value without a row becomes (a default code or an assertion)
// differ per field and are part of each field's description below.

#include "glo/GLO_TwoWayLookupTable.h"
#include "iol/IOL_Frame.h"

#include <cstdint>
#include <optional>

namespace iov {

using CodeTable_t = glo::TwoWayLookupTable_t<std::uint32_t, std::int32_t>;

// How one coded field behaves.
struct CodeRules_t {
    const CodeTable_t& table;
    const char* source;
    bool rangeErrorOnBadCode;             // else an assertion
    std::optional<std::uint32_t> missCode;  // code of a database value without a row; none: assert
};

class Code_t {
public:
    Code_t(const CodeRules_t& rules, std::uint32_t code);
    virtual ~Code_t() = default;
    Code_t(const Code_t&) = default;
    Code_t& operator=(const Code_t& other);

    // The database value's code, or the field's miss rule.
    void Set(std::int32_t databaseValue);
    std::int32_t Get() const;
    std::uint32_t GetCode() const noexcept { return code_; }
    // True when the table holds the code.
    bool Holds(std::uint32_t code) const;

protected:
    const CodeRules_t* rules_;
    std::uint32_t code_;
};

// Symbols: the 221 codes of the newer units (two bytes on the wire). A received code that is not
// in the table becomes 18; building from one is a range error; a database symbol without a code
// is an assertion.
class Smbl102_t : public Code_t {
public:
    explicit Smbl102_t(std::uint32_t code = 18);
    virtual void Read(iol::FrameStream_t& in);
    virtual void Write(iol::FrameStream_t& out) const;
};
// The same table in one byte: codes above 255 go out as 18.
class Smbl101_t : public Smbl102_t {
public:
    explicit Smbl101_t(std::uint32_t code = 18) : Smbl102_t(code) {}
    void Read(iol::FrameStream_t& in) override;
    void Write(iol::FrameStream_t& out) const override;
};

#define IOV_CODE_CLASS(Name)                                                                      \
    class Name : public Code_t {                                                                  \
    public:                                                                                       \
        static const CodeRules_t& Rules();                                                        \
        explicit Name(std::uint32_t code) : Code_t(Rules(), code) {}                              \
        static bool IsCode(std::uint32_t code) { return Rules().table.FindFirst(code) != Rules().table.end(); } \
        static Name FromDatabase(std::int32_t value);                                             \
    };

IOV_CODE_CLASS(Smbl103_t)
IOV_CODE_CLASS(Dspl103_t)
IOV_CODE_CLASS(Dspl104_t)
IOV_CODE_CLASS(Color107_t)
IOV_CODE_CLASS(Color108_t)
IOV_CODE_CLASS(Color110_t)
// The colour and display bits of the D109 and D110 records.
struct DsplColor109_t {
    IOV_CODE_CLASS(Color_t)
    IOV_CODE_CLASS(Dspl_t)
};
struct DsplColor110_t {
    IOV_CODE_CLASS(Color_t)
    IOV_CODE_CLASS(Dspl_t)
};
IOV_CODE_CLASS(Type108_t)
IOV_CODE_CLASS(Type150_t)
IOV_CODE_CLASS(Type151_t)
IOV_CODE_CLASS(Type152_t)
IOV_CODE_CLASS(Type154_t)
IOV_CODE_CLASS(Type210_t)
IOV_CODE_CLASS(Direction210_t)

#undef IOV_CODE_CLASS

// The symbol table (exposed for its tests).
const CodeTable_t& Smbl102Table();

} // namespace iov

#endif
