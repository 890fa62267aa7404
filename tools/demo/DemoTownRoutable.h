#ifndef TOOLS_DEMO_DEMOTOWNROUTABLE_H
#define TOOLS_DEMO_DEMOTOWNROUTABLE_H
// DemoTownRoutable.h - Demo Town as velmor-demo make writes it: the town's streets, places and
// points of interest described as an OpenStreetMap file (with invented addresses along the
// streets) and made by velmor-mapgen's writer into a product with route data and a search
// index, keeping the harbour's tide station, the demo's product code, map number and names.

#include <string>

namespace demo {

// The town as an OSM XML document (UTF-8): every street a highway way whose junctions share
// their nodes, the river, lake, park and railway, the town's place node, its points of interest
// and address nodes near the streets.
std::string DemoTownOsm();

// Writes the routable, searchable demo product into the folder (new, empty or an earlier demo),
// laid out as DemoLayout_t says for the registry. Throws std::exception subclasses with a clear
// message.
void MakeRoutableDemoProduct(const std::string& folder);

} // namespace demo

#endif
