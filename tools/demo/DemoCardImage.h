#ifndef TOOLS_DEMO_DEMOCARDIMAGE_H
#define TOOLS_DEMO_DEMOCARDIMAGE_H
// DemoCardImage.h - a device map image on a folder standing for a memory card:
//   velmor-demo send-maps DIR CARD [MAP...]  the maps of the velmor-mapgen product of DIR (all, or
//       the given map numbers 1, 2, ... of its index) with the search index trimmed to them, as
//       one image copied to CARD/velmor/vmapsupp.img (the old image stays until the new one is whole)
//   velmor-demo show-image IMAGE [TEXT]      the maps an image holds, and the streets its trimmed
//       index finds for TEXT (default: every street, the first 20)

#include <iosfwd>

namespace demo {

int RunSendMaps(int argc, char** argv, std::ostream& out, std::ostream& err);
int RunShowImage(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
