// A widget reaching into a page.
#include "app/widgets/knob.h"
#include "app/pages/home.h"
#include "gui/obj.h"
