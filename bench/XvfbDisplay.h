#pragma once

// A virtual X display of the benchmark's own (Linux only): Xvfb started on a free
// display number, which it announces through a pipe, and ended with the object.
// The screen is 1600 x 1200 at 24 bits, where the window opens at its design place
// and scale, with no window manager.

#ifdef __linux__

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        int announce[2];
        if (pipe2(announce, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, announce[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char *const argv[] = {const_cast<char *>("Xvfb"), const_cast<char *>("-displayfd"), const_cast<char *>("3"),
            const_cast<char *>("-screen"), const_cast<char *>("0"), const_cast<char *>("1600x1200x24"),
            const_cast<char *>("-nolisten"), const_cast<char *>("tcp"), const_cast<char *>("-noreset"), nullptr};
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(announce[1]);
        if (spawned != 0) {
            m_pid = 0;
            close(announce[0]);
            return;
        }
        // The number, then a newline, once the server takes clients.
        std::string number;
        pollfd ready{announce[0], POLLIN, 0};
        while (poll(&ready, 1, 10'000) > 0) {
            char c = 0;
            if (read(announce[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(announce[0]);
        if (!number.empty())
            m_name = ':' + number;
    }

    ~XvfbDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // ":N", empty when the server did not start.
    const std::string &name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

#endif
