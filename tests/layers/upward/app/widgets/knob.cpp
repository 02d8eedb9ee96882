// A widget reaching into a page.
#include "app/pages/home.h"
#include "app/widgets/knob.h"
#include "gui/obj.h"
