// Speeds outside the standard termios table (the mixer's port runs at 128000
// bit/s) through the kernel's termios2 interface. Kept apart because its header
// clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/link_internal.h"

bool serial_set_custom_speed(int fd, int speed)
{
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(tcflag_t)CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = (speed_t)speed;
    t.c_ospeed = (speed_t)speed;
    return ioctl(fd, TCSETS2, &t) == 0;
}
