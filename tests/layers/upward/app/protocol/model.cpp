// Downward only: allowed.
#include "app/protocol/frame.h"
#include "platform/ini.h"
