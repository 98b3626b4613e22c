#include "foundation/WinUtil.h"
#include "setup/app/SetupApp.h"

ORVANE_WINDOWED_PROGRAM();

int main(int argc, char** argv)
{
    CSetupApp app(argc, argv);
    return app.Run();
}
