// An upward include: the transport reaches into the protocol.
#include "app/protocol/frame.h"
#include "platform/ring.h"
