// main.cpp - Tarvik, moving-map navigation with a GPS receiver.

#include "APP_Application.h"

int main(int argc, char** argv)
{
    app::Application_t application(argc, argv);
    if (!application.InitInstance()) return application.ExitCode();
    return application.Run();
}
