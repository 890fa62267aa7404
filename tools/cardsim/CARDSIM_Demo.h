#ifndef CARDSIM_DEMO_H
#define CARDSIM_DEMO_H
// CARDSIM_Demo.h - the simulated programmer's card files for velmor-demo:
//   velmor-demo programmer --card FILE [--type CODE] [--chips N] [--bad B,B...]
//       a new card in FILE (default type 0x79, 128 MiB; the maker's table lists the bad blocks)
//   velmor-demo programmer --show FILE
//       the card's type and bad blocks, the maps of its image and its user-data files
#include <iosfwd>

namespace cardsim {

int RunProgrammer(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace cardsim

#endif
