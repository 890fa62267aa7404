#ifndef TOOLS_DEMO_DEMOUPDATESERVER_H
#define TOOLS_DEMO_DEMOUPDATESERVER_H
// velmor-demo update-server DIR: a stand-in update server on 127.0.0.1 that offers a signed
// update (a stand-in installer) to whichever program asks; see the usage text.

namespace demo {

int RunUpdateServer(int argc, char** argv);

} // namespace demo

#endif
