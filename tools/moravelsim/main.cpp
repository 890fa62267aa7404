// moravel-simulated - Moravel with simulated devices attached, for a look at the pages of the
// data-card programmer and the Pocket PC without the hardware. The shipped Moravel carries no
// simulator: this demo build attaches them through the same seams the tests use (the USB
// layer's driver factory, the Pocket PC's remote interface) and then runs Moravel unchanged.
//
//   moravel-simulated [--programmer CARD] [--pocketpc] [Moravel's own arguments]
//
// --programmer CARD: a programmer holding the card file CARD (made with velmor-demo programmer
// --card CARD) answers at the first programmer path; the card file is saved after every transfer.
// --pocketpc: a handheld "Pelto Navigator" with a storage card and its main memory.

#include "APP_Application.h"
#include "CARDSIM_Programmer.h"
#include "PPCSIM_Handheld.h"
#include "VDX_DataCard.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool AttachProgrammer(const std::string& file)
{
    auto programmer = std::make_shared<cardsim::Programmer_t>();
    std::string message;
    if (!programmer->Load(file, message)) {
        std::fprintf(stderr, "moravel-simulated: %s\n", message.c_str());
        return false;
    }
    cardsim::Attach(programmer, vdx::ProgrammerPath(0));
    vdx::SetDataCardTransferObserver([programmer, file] {
        std::string why;
        if (!programmer->Save(file, why)) std::fprintf(stderr, "moravel-simulated: %s\n", why.c_str());
    });
    return true;
}

void AttachPocketPc()
{
    auto handheld = std::make_shared<ppcsim::Handheld_t>();
    handheld->AddLocation(1, 60u << 20, 4u << 20, "Storage Card", u"\\Storage Card");
    handheld->AddLocation(1, 12u << 20, 0, "Main Memory", u"\\My Documents");
    ppcsim::Attach(handheld);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--programmer") == 0 && i + 1 < argc) {
            if (!AttachProgrammer(argv[++i])) return 2;
        } else if (std::strcmp(argv[i], "--pocketpc") == 0) {
            AttachPocketPc();
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    app::Application_t application(count, rest.data());
    application.InitInstance();
    return application.ExitInstance();
}
