#ifndef TOOLS_DEMO_DEMOFIND_H
#define TOOLS_DEMO_DEMOFIND_H
// DemoFind.h - velmor-demo find DIR KIND TEXT...: a name search over the search index of the
// product made in DIR (velmor-mapgen), printing what it finds as a user would see it.

#include <iosfwd>
#include <string>
#include <vector>

namespace demo {

// KIND: city, street, point, postal (or "postal code"). Returns the exit status: 0 with hits,
// 1 on failure or when nothing is found, 2 for a bad command line.
int RunFind(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
