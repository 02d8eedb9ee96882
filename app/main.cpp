// The control surface: start-up, then the main loop until the window closes.
#include "app/startup.h"

int main(int argc, char **argv) { return app_run(argc, argv); }
