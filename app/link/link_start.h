// The link as the program uses it: the transport (platform/link.h) attached to
// the protocol's link hooks, with the traces masked by the protocol's rules.
#pragma once

// Attaches link_send, the transport type and link_stop to the protocol's hooks,
// sets the trace masks and opens the transport of link_type (link_open).
bool link_start();
