#ifndef DEMO_DEMOUNIT_H
#define DEMO_DEMOUNIT_H
// DemoUnit.h - "velmor-demo unit --pty": a simulated GPS unit on a pseudo-terminal, for a
// person to point the program at.

namespace demo {

// argv holds the words after "unit"; returns the process exit code.
int RunUnit(int argc, char** argv);

} // namespace demo

#endif
