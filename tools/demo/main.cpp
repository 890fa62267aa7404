// velmor-demo: makes the demo product in a folder, and shows what the program finds there.

#include "common/TOOL_Options.h"
#include "CARDSIM_Demo.h"
#include "DemoFind.h"
#include "DemoGpx.h"
#include "DemoReplay.h"
#include "DemoRoute.h"
#include "DemoShow.h"
#include "DemoTown.h"
#include "DemoTownRoutable.h"
#include "DemoUnit.h"
#include "DemoUpdateServer.h"
#include "DemoView.h"
#include "DemoCardImage.h"

#include <exception>
#include <stdexcept>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Turns the first argument into one subcommand and the subcommand's result into the exit status.
// Commands with arguments of their own are handed over first, with program and command name
// stripped; those taking just a folder share one try block at the end of main. Help and version
// requests are answered before any of them. Status 0 means success and 1 a failure reported on
// standard error. Status 2 comes from the usage text, which is also where command lines of the
// wrong shape end.
int Usage()
{
    std::cerr << "usage: velmor-demo make DIR   write the demo product (maps with route data, search index, product\n"
                 "                              file, registry) into DIR\n"
                 "       velmor-demo make DIR --drawn  the town drawn only: no route data, no search index (a product\n"
                 "                              with a notice that it is not meant for route calculation)\n"
                 "       velmor-demo osm        the demo town as an OpenStreetMap file (on standard output)\n"
                 "       velmor-demo show DIR   open the product of DIR/registry and show its maps\n"
                 "       velmor-demo check DIR  exit 0 when the product of DIR opens with its maps, 1 otherwise\n"
                 "       velmor-demo find DIR KIND TEXT...  search the index of a velmor-mapgen product\n"
                 "                              (KIND: city, street, point, postal code)\n"
                 "       velmor-demo route DIR LAT1 LON1 LAT2 LON2 [--shortest|--fastest] [--geojson]\n"
                 "                              a route over the product of DIR: length, time, maps, manoeuvres\n"
                 "       velmor-demo view DIR   the map of the product of DIR in a window\n"
                 "       velmor-demo render DIR --center LAT,LON --scale M --size WxH [--night] [--shade] --png FILE\n"
                 "       velmor-demo gpx FILE [--udb OUT]  what Tarvik's import keeps of a GPX file: counts, times,\n"
                 "                              bounds, lengths, warnings (and the user data, saved as OUT)\n"
                 "       velmor-demo gpx-export UDB OUT [--gpx10]  write a user-data file as a GPX file\n"
                 "       velmor-demo replay DIR TRACK.gpx --to LAT LON [--shortest]  a recorded drive through the map\n"
                 "                              matcher and the navigator, guided to LAT LON: one line per fix\n"
                 "       velmor-demo update-server DIR [--version V] [--no-update] [--tamper]  a signed update on loopback\n"
                 "       velmor-demo send-maps DIR CARD [MAP...]  maps of a velmor-mapgen product (all, or map numbers\n"
                 "                              1, 2, ...) with their trimmed index as CARD/velmor/vmapsupp.img\n"
                 "       velmor-demo show-image IMAGE [TEXT]  the maps of a device image and its streets for TEXT\n"
                 "       velmor-demo programmer --card FILE | --show FILE  a simulated data-card programmer's card\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, so a request for help or the version never reaches a command. A value in the
    // result means the question was answered, and it becomes the exit status; otherwise dispatch
    // goes on.
    if (const auto answered = tools::AnswerHelpOrVersion(argc, argv, "velmor-demo", Usage)) return *answered;
    // argc is tested before argv[1] is read, since argv[argc] is a null pointer and cannot become
    // a std::string. The handler sees only what follows its name: "velmor-demo find DIR city Rome"
    // has argc 5 and passes on three arguments, the first being DIR. These direct returns stand
    // outside the try blocks of main, so the handlers turn their failures into a status
    // themselves.
    if (argc >= 2 && std::string(argv[1]) == "unit") return demo::RunUnit(argc - 2, argv + 2);
    if (argc >= 2 && std::string(argv[1]) == "update-server") return demo::RunUpdateServer(argc - 2, argv + 2);
    if (argc >= 2 && std::string(argv[1]) == "find") return demo::RunFind(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "route") return demo::RunRoute(argc - 2, argv + 2);
    if (argc >= 2 && std::string(argv[1]) == "replay") return demo::RunReplay(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "programmer") return cardsim::RunProgrammer(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "send-maps") return demo::RunSendMaps(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "show-image") return demo::RunShowImage(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "gpx") return demo::RunGpx(argc - 2, argv + 2, std::cout, std::cerr);
    if (argc >= 2 && std::string(argv[1]) == "gpx-export")
        return demo::RunGpxExport(argc - 2, argv + 2, std::cout, std::cerr);
    // Unlike the commands above, view and render get a try block here: a std::exception from them
    // becomes one line on standard error and status 1.
    if (argc >= 2 && (std::string(argv[1]) == "view" || std::string(argv[1]) == "render")) {
        try {
            return std::string(argv[1]) == "view" ? demo::RunView(argc - 2, argv + 2) : demo::RunRender(argc - 2, argv + 2);
        } catch (const std::exception& e) {
            std::cerr << "velmor-demo " << argv[1] << ": " << e.what() << "\n";
            return 1;
        }
    }
    // Needs to stand alone on the command line. With one extra word argc is 3, so "osm" is taken
    // as a folder command below, matches none there and ends in the usage text.
    if (argc == 2 && std::string(argv[1]) == "osm") {
        std::cout << demo::DemoTownOsm();
        return 0;
    }
    // Must be tested before the argc check below, which would turn four arguments away. The option
    // counts only after the folder: "make --drawn DIR" fails the argv[3] comparison and prints the
    // usage.
    if (argc == 4 && std::string(argv[1]) == "make" && std::string(argv[3]) == "--drawn") {
        try {
            demo::MakeDemoProduct(argv[2]);
            std::cout << "Demo product \"" << demo::kProductName << "\" (drawn only) written to " << demo::DemoLayout_t(argv[2]).folder << "\n";
            return 0;
        } catch (const std::exception& e) {
            std::cerr << "velmor-demo make: " << e.what() << "\n";
            return 1;
        }
    }
    // From here on exactly a command and a folder are present, so argv[1] and argv[2] can be read
    // without further tests. A bare "velmor-demo" also ends here.
    if (argc != 3) return Usage();
    const std::string command = argv[1];
    const std::string folder = argv[2];
    try {
        if (command == "make") {
            demo::MakeRoutableDemoProduct(folder);
            // Built only to print where things were written; the product has been made by then.
            const demo::DemoLayout_t layout(folder);
            std::cout << "Demo product \"" << demo::kProductName << "\" (routable, with a search index) written to "
                      << layout.folder << "\n"
                      << "  maps         " << layout.product << "/maps\n"
                      << "  registry     " << layout.registry << "\n";
            return 0;
        }
        if (command == "check") {
            const std::vector<demo::ProductReport_t> products = demo::InspectInstalled(folder);
            // The empty test has to come first, because products[0] does not exist in an empty
            // list. Only the first product decides. The throw is caught below, so a product
            // without maps gives status 1 just as one that fails to open.
            if (products.empty() || products[0].maps.empty())
                throw std::runtime_error("the demo product in " + folder + " holds no map");
            return 0;
        }
        if (command == "show") {
            // No test for emptiness here: show prints whatever was found and returns 0 even where
            // check would return 1.
            demo::Print(demo::InspectInstalled(folder), std::cout);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "velmor-demo " << command << ": " << e.what() << "\n";
        return 1;
    } catch (...) {
        // Exceptions not derived from std::exception carry no text to print, but still give status
        // 1.
        std::cerr << "velmor-demo " << command << ": an unknown failure\n";
        return 1;
    }
    // Reached by two arguments with an unknown command, such as "velmor-demo list DIR". It returns
    // 2, which keeps a mistyped command apart from a failed one.
    return Usage();
}
