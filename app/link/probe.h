// Looking for a datacenter on this computer: a probe frame from 127.0.0.1 (the
// probe port) to the mixer port, answered by any valid frame.
#pragma once

// A datacenter on this computer answers the probe (up to three tries of 100 ms).
bool probe_local_datacenter();
// The -wdc wait: until three valid answers came; false only when the socket or
// its bind fails.
bool wait_local_datacenter();
