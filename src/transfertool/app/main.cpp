// main.cpp - Moravel, which sends the maps of the installed map products to memory cards and
// GPS devices.

#include "APP_Application.h"

int main(int argc, char** argv)
{
    app::Application_t application(argc, argv);
    application.InitInstance();
    return application.ExitInstance();
}
