#ifndef TESTS_GEO_GEO_PROJREFERENCE_H
#define TESTS_GEO_GEO_PROJREFERENCE_H
// GEO_ProjReference.h - PROJ as the independent implementation the grid tests compare with:
// a projection from a PROJ string, forward from degrees to metres.

#include <string>

struct PJconsts;

namespace geotest {

struct Metres_t {
    double x = 0;
    double y = 0;
};

class ProjReference_t {
public:
    explicit ProjReference_t(const std::string& definition);
    ~ProjReference_t();
    ProjReference_t(const ProjReference_t&) = delete;
    ProjReference_t& operator=(const ProjReference_t&) = delete;

    Metres_t Forward(double latitudeDegrees, double longitudeDegrees) const;

private:
    PJconsts* pj_;
};

} // namespace geotest

#endif
