#!/bin/sh
# Runs one test program in a network namespace of its own that has only loopback,
# so that test programs running side by side never meet on a port, and nothing a
# test sends can leave this machine.
#   own_netns.sh PROGRAM [ARG...]
if [ "$(id -u)" = 0 ]; then
    exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' own_netns "$@"
fi
exec unshare --net --map-root-user -- sh -c 'ip link set lo up && exec "$@"' own_netns "$@"
