/*
 * Finds a dialog program once, then builds an argument vector for it. It spawns the program with
 * standard output on a pipe and standard error sent to /dev/null, and reads the chosen path from
 * that pipe. The result is classified from the exit status, the text read and whether it fit. A
 * separate atomic pointer carries one heap-allocated text between threads: storing replaces and
 * frees the previous text, taking leaves the slot empty.
 */
#include "platform/file_dialog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::atomic<char *> mailbox {nullptr};

// Walks the colon-separated PATH entries, joins each with name and tests execute permission; empty
// entries and ones too long for the buffer are skipped rather than taken as the current directory.
bool on_path(const char *name)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    char dir[4096];
    while (*path) {
        const char *end = std::strchr(path, ':');
        size_t n = end ? size_t(end - path) : std::strlen(path);
        // The + 2 covers the slash and the terminator.
        if (n > 0 && n + std::strlen(name) + 2 < sizeof dir) {
            std::memcpy(dir, path, n);
            dir[n] = '/';
            std::strcpy(dir + n + 1, name);
            if (access(dir, X_OK) == 0)
                return true;
        }
        if (!end)
            break;
        path = end + 1;
    }
    return false;
}

dialog_tool find_tool()
{
    // An unrecognized value falls through to the normal search.
    const char *forced = std::getenv("KL57_FILE_DIALOG");
    if (forced) {
        if (std::strcmp(forced, "zenity") == 0)
            return dialog_tool::zenity;
        if (std::strcmp(forced, "kdialog") == 0)
            return dialog_tool::kdialog;
        if (std::strcmp(forced, "none") == 0)
            return dialog_tool::none;
    }
    if (on_path("zenity"))
        return dialog_tool::zenity;
    if (on_path("kdialog"))
        return dialog_tool::kdialog;
    return dialog_tool::none;
}

} // namespace

dialog_tool file_dialog_tool()
{
    // As a function-local static it is initialized once, even with concurrent first calls, so the
    // PATH search runs only on the first call.
    static const dialog_tool tool = find_tool();
    return tool;
}

bool add_default_extension(char *path, size_t path_size)
{
    const char *slash = std::strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    // A name that is empty (the path ends in '/') or already holds a dot anywhere, even a leading
    // one, is left as it is and counts as success.
    if (!*name || std::strchr(name, '.'))
        return true;
    size_t n = std::strlen(path);
    // Five bytes: four for ".scn" and one for the terminator.
    if (n + 5 > path_size)
        return false;
    std::strcpy(path + n, ".scn");
    return true;
}

dialog_result file_dialog_run(bool save, const char *title, unsigned long owner, char *path,
                              size_t path_size)
{
    dialog_tool tool = file_dialog_tool();
    // A buffer below 2 bytes cannot hold one character plus the terminator.
    if (tool == dialog_tool::none || path_size < 2)
        return dialog_result::failed;

    // zenity takes the window id inside one --attach= argument, kdialog as a separate argument, so
    // both spellings are prepared.
    char attach[64];
    std::snprintf(attach, sizeof attach, "--attach=%lu", owner);
    char parent[32];
    std::snprintf(parent, sizeof parent, "%lu", owner);
    const char *home = std::getenv("HOME");
    char start[4096];
    // The save dialog starts on a suggested scene.scn in the home directory, the open dialog on
    // the home directory itself (trailing slash); without HOME the current directory is used.
    std::snprintf(start, sizeof start, "%s/%s", home && *home ? home : ".",
                  save ? "scene.scn" : "");
    char title_opt[256];
    std::snprintf(title_opt, sizeof title_opt, "--title=%s", title ? title : "");
    char filename_opt[4200];
    std::snprintf(filename_opt, sizeof filename_opt, "--filename=%s", start);

    // 16 slots cover the longest vector, zenity saving with an owner: 9 arguments plus the
    // terminating null.
    const char *argv[16];
    int n = 0;
    if (tool == dialog_tool::zenity) {
        argv[n++] = "zenity";
        argv[n++] = "--file-selection";
        if (save) {
            argv[n++] = "--save";
            argv[n++] = "--confirm-overwrite";
        }
        argv[n++] = title_opt;
        argv[n++] = filename_opt;
        argv[n++] = "--file-filter=SCN Files (*.scn) | *.scn";
        argv[n++] = "--file-filter=All Files (*.*) | *";
        if (owner)
            argv[n++] = attach;
    } else {
        argv[n++] = "kdialog";
        argv[n++] = save ? "--getsavefilename" : "--getopenfilename";
        argv[n++] = start;
        argv[n++] = "*.scn|SCN Files (*.scn)\n*|All Files (*.*)";
        argv[n++] = "--title";
        argv[n++] = title ? title : "";
        if (owner) {
            argv[n++] = "--attach";
            argv[n++] = parent;
        }
    }
    argv[n] = nullptr;

    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child except through the dup2 onto its standard
    // output.
    if (pipe2(out, O_CLOEXEC) != 0)
        return dialog_result::failed;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write end at once, so read sees end-of-file when the child exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return dialog_result::failed;
    }
    size_t got = 0;
    bool too_long = false;
    for (;;) {
        char buf[512];
        ssize_t r = read(out[0], buf, sizeof buf);
        // A read interrupted by a signal is retried; any other error or end-of-file ends the loop.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        for (ssize_t i = 0; i < r; i++) {
            // One byte is always kept for the terminator; excess output is still drained but
            // dropped, so the child does not block on a full pipe.
            if (got + 1 < path_size)
                path[got++] = buf[i];
            else
                too_long = true;
        }
    }
    close(out[0]);
    path[got] = 0;
    int status = 0;
    // Reaping happens only after the pipe is drained; EINTR restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // One line: the chosen path.
    if (char *nl = std::strchr(path, '\n'))
        *nl = 0;
    // Death by signal is a failure and a non-zero exit or empty answer a cancel; truncation is
    // checked only after these, so a cancelled dialog with overlong output still counts as
    // cancelled.
    if (!WIFEXITED(status))
        return dialog_result::failed;
    if (WEXITSTATUS(status) != 0 || !path[0])
        return dialog_result::cancelled;
    if (too_long)
        return dialog_result::failed;
    return dialog_result::chosen;
}

// exchange swaps in the new text and frees whatever was still waiting, so an untaken text is
// discarded rather than leaked; freeing null does nothing.
void import_mailbox_put(char *text) { std::free(mailbox.exchange(text)); }

// Leaves the slot empty, so each text is handed out once.
char *import_mailbox_take() { return mailbox.exchange(nullptr); }
