#ifndef TOOLS_DEMO_DEMOCARDIMAGE_H
#define TOOLS_DEMO_DEMOCARDIMAGE_H
// DemoCardImage.h - a device map image on a folder standing for a memory card:
//   velmor-demo send-maps DIR CARD [MAP...]  the maps of the velmor-mapgen product of DIR (all, or
//       the given map numbers 1, 2, ... in the order of their ids), built by Moravel's map builder
//       with the search index trimmed to them and copied to CARD/velmor/vmapsupp.img as Moravel
//       sends to a memory card (the old image stays until the new one is whole)
//   velmor-demo show-image IMAGE [TEXT]      the maps an image holds, and the streets its trimmed
//       index finds for TEXT (default: every street, the first 20)

#include "APP_MapChoice.h"
#include "VDX_IndexBuilder.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace demo {

// The maps of the given numbers (1, 2, ... in the product's order of map ids; all without any),
// the map set named after them. A number the product has no map of throws std::runtime_error.
vdx::MapChoice_t ChooseMaps(const app::ProductMaps_t& product, const std::vector<std::string>& numbers);

int RunSendMaps(int argc, char** argv, std::ostream& out, std::ostream& err);
int RunShowImage(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
