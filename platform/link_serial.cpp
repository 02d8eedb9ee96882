// Serial link over termios. A port is named "COMn" (the device path comes from
// the setting COMn of section "serial" of ./nativecfg.ini, else /dev/ttyS<n-1>)
// or by its device path. A reader thread moves arriving bytes into the link's
// FIFO. A port that cannot be opened, or whose device went away, is tried again
// every few seconds from the main loop.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fifo.h"
#include "platform/ini.h"
#include "platform/link.h"
#include "platform/link_internal.h"
#include "platform/link_reason.h"
#include "platform/thread.h"

namespace {

struct serial_link {
    int fd = -1;
    uint8_t fifo_data[LINK_FIFO_SIZE];
    byte_fifo fifo;
    std::atomic<bool> running {false};
    std::atomic<bool> gone {false}; // the device went away; nothing more is read
    thread_rec thread {};
    bool thread_started = false;
    uint8_t read_buffer[256];
    uint32_t tried_at = 0; // link_tick() of the last open attempt
    int last_err = -1;     // errno of the last failed attempt (-1: none yet)
};

constexpr uint32_t SERIAL_RETRY_MS = 3000;

serial_link *serial = nullptr;

speed_t standard_speed(int speed)
{
    static const struct {
        int bps;
        speed_t code;
    } table[] = {{1200, B1200},      {2400, B2400},     {4800, B4800},     {9600, B9600},
                 {19200, B19200},    {38400, B38400},   {57600, B57600},   {115200, B115200},
                 {230400, B230400},  {460800, B460800}, {500000, B500000}, {921600, B921600},
                 {1000000, B1000000}};
    for (const auto &row : table)
        if (row.bps == speed)
            return row.code;
    return 0;
}

void reader(void *arg)
{
    auto *s = (serial_link *)arg;
    while (s->running.load(std::memory_order_acquire)) {
        pollfd p = {s->fd, POLLIN, 0};
        int r = poll(&p, 1, 100);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            s->gone.store(true);
            break;
        }
        for (;;) {
            ssize_t n = read(s->fd, s->read_buffer, sizeof s->read_buffer);
            if (n > 0) {
                fifo_write(&s->fifo, s->read_buffer, (int)n);
                link_wake();
                if (n < (ssize_t)sizeof s->read_buffer)
                    break;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                break;
            // End of file or an I/O error: the device is gone.
            s->gone.store(true);
            return;
        }
    }
}

bool configure(int fd, int speed)
{
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return false;
    t.c_cflag &= ~(tcflag_t)(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &=
        ~(tcflag_t)(IXON | IXOFF | IXANY | ISTRIP | INLCR | ICRNL | IGNCR | BRKINT | PARMRK);
    t.c_oflag &= ~(tcflag_t)OPOST;
    t.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t code = standard_speed(speed);
    if (code) {
        cfsetispeed(&t, code);
        cfsetospeed(&t, code);
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return false;
    return code || serial_set_custom_speed(fd, speed);
}

bool port_open(serial_link *s, const char *name, int speed)
{
    char path[256];
    s->tried_at = link_tick();
    if (!serial_device_path(name, path, sizeof path)) {
        link_report(LINK_REASON_SERIAL_NAME, name, 0);
        s->last_err = 0;
        return false;
    }
    s->fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int err = errno;
    if (s->fd >= 0 && (ioctl(s->fd, TIOCEXCL) != 0 || !configure(s->fd, speed))) {
        err = errno;
        close(s->fd);
        s->fd = -1;
    }
    if (s->fd < 0) {
        link_report(LINK_REASON_SERIAL_OPEN, path, err);
        s->last_err = err;
        return false;
    }
    // Purged here rather than in the reader, so that no frame sent right after
    // opening can be thrown away by it.
    tcflush(s->fd, TCIOFLUSH);
    s->gone.store(false);
    s->running.store(true);
    if (thread_start(&s->thread, reader, s) != 0) {
        s->running.store(false);
        close(s->fd);
        s->fd = -1;
        link_report(LINK_REASON_SERIAL_OPEN, path, EAGAIN);
        return false;
    }
    s->thread_started = true;
    s->last_err = -1;
    link_report_ok();
    return true;
}

// Ends the reader and closes the port (the link object stays).
void port_close(serial_link *s)
{
    if (s->thread_started) {
        s->running.store(false, std::memory_order_release);
        thread_join(s->thread.id);
        s->thread_started = false;
    }
    if (s->fd >= 0)
        close(s->fd);
    s->fd = -1;
}

} // namespace

bool serial_device_path(const char *name, char *path, int path_size)
{
    if (name && name[0] == '/') {
        int n = snprintf(path, (size_t)path_size, "%s", name);
        return n > 0 && n < path_size;
    }
    if (!name || strncmp(name, "COM", 3) != 0)
        return false;
    char configured[256];
    ini_get(native_cfg_path, "serial", name, "", configured, sizeof configured);
    if (configured[0]) {
        snprintf(path, (size_t)path_size, "%s", configured);
        return true;
    }
    char *end = nullptr;
    long n = strtol(name + 3, &end, 10);
    if (name[3] < '1' || name[3] > '9' || *end || n < 1 || n > 256)
        return false;
    snprintf(path, (size_t)path_size, "/dev/ttyS%ld", n - 1);
    return true;
}

bool serial_open_link()
{
    serial = new serial_link;
    fifo_init(&serial->fifo, serial->fifo_data, LINK_FIFO_SIZE);
    if (port_open(serial, serial_port_name, serial_speed)) {
        printf("open serial port '%s' success!\r\n", serial_port_name);
        return true;
    }
    printf("open serial port '%s' fail\r\n", serial_port_name);
    return false;
}

void serial_close_link()
{
    if (!serial)
        return;
    port_close(serial);
    delete serial;
    serial = nullptr;
}

int serial_send(const uint8_t *bytes, int length)
{
    if (!serial || serial->fd < 0 || serial->gone.load())
        return 0;
    int done = 0;
    // Blocking in effect: wait for the device to take every byte.
    while (done < length) {
        ssize_t n = write(serial->fd, bytes + done, (size_t)(length - done));
        if (n > 0) {
            done += (int)n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p = {serial->fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
        }
        break;
    }
    return done;
}

int serial_receive(stream_ring *ring)
{
    if (!serial)
        return 0;
    if (serial->fd >= 0 && serial->gone.load() && fifo_count(&serial->fifo) == 0) {
        char path[256];
        if (!serial_device_path(serial_port_name, path, sizeof path))
            path[0] = 0;
        port_close(serial);
        serial->tried_at = link_tick();
        link_report(LINK_REASON_SERIAL_GONE, path, 0);
        printf("serial port '%s' went away\r\n", serial_port_name);
    }
    if (serial->fd < 0 && link_tick() - serial->tried_at >= SERIAL_RETRY_MS) {
        // Said once per kind of failure, not on every attempt.
        int before = serial->last_err;
        if (port_open(serial, serial_port_name, serial_speed))
            printf("open serial port '%s' success!\r\n", serial_port_name);
        else if (serial->last_err != before)
            printf("open serial port '%s' fail\r\n", serial_port_name);
    }
    return link_fifo_to_ring(&serial->fifo, ring);
}
