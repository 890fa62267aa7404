#ifndef QUA_SYMBOLIZER_H
#define QUA_SYMBOLIZER_H
// QUA_Symbolizer.h - the functions and source lines of a report's return addresses, found by
// libdw in the module files the addresses were recorded in (the module's build id must still be
// the recorded one, else the file has changed since and the address says nothing).

#include "err/AE1_ErrorReport.h"

#include <map>
#include <memory>
#include <string>

namespace quaverel {

class Symbolizer_t {
public:
    Symbolizer_t();
    ~Symbolizer_t();
    Symbolizer_t(const Symbolizer_t&) = delete;
    Symbolizer_t& operator=(const Symbolizer_t&) = delete;

    // "function (file:line)", "function", or "" when nothing is known of the address.
    std::string Describe(const ae1::ReturnAddress_t& entry, bool returnAddress = true);
    // One line per entry: "#n 0xADDRESS module+0xOFFSET function (file:line)". A fault's trace
    // begins with the faulting instruction itself, not a return address.
    std::string DescribeTrace(const std::vector<ae1::ReturnAddress_t>& trace, bool firstIsFault);

private:
    struct Module_t;
    Module_t* Open(const std::string& path);
    std::map<std::string, std::unique_ptr<Module_t>> modules_;
};

} // namespace quaverel

#endif
