// This file contains the platform's entry point: main() runs the program's wWinMain with its module
// handle and shuts the framework down afterwards (platform::RunProgram), so the last device is
// released after wWinMain returned. It is linked into the program alone, so that tests keep their
// own main().
#include "platform/framework/app_framework.h"
#include "platform/framework/program_run.h"

int main(int argc, char** argv)
{
    return platform::RunProgram(argc, argv, wWinMain);
}
