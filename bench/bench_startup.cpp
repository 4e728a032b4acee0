// How long the program takes from its start to its window mapped on an X display,
// against a bare Qt window with one label (startup_baseline) started the same way:
// on a display of the benchmark's own (Xvfb, no window manager), with the platform
// plugin, language and environment an operator's desktop gives, each start a new
// process. The two programs take turns, after a few starts of each to warm the
// caches, and the medians are compared.
//
// The time runs from the moment the process is spawned to the moment the X server
// reports its first ordinary (not override-redirect) top-level window mapped; the
// CPU time is what the process's threads ran until then (/proc/<pid>/task/*/
// schedstat), which another build on the machine disturbs less than the wall time.
// Once mapped, the process is killed.
#ifdef __linux__

#include "Figures.h"
#include "XvfbDisplay.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int WarmUps = 3;
constexpr int Runs = 15;

struct Start
{
    double wallMs = 0;
    double cpuMs = 0;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time on a CPU of every thread of a process, in milliseconds.
double cpuMs(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR *tasks = opendir(folder.c_str())) {
        while (const dirent *task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            std::ifstream stat(folder + '/' + task->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                total += ns / 1e6;
        }
        closedir(tasks);
    }
    return total;
}

// The environment of a program started from an operator's desktop in Brazil, on the
// benchmark's display.
std::vector<std::string> childEnvironment(const std::string &display)
{
    std::vector<std::string> kept;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "LANG" || name == "LANGUAGE"
            || name.rfind("LC_", 0) == 0 || name.rfind("QT_", 0) == 0)
            continue;
        kept.push_back(entry);
    }
    kept.push_back("DISPLAY=" + display);
    kept.push_back("LANG=pt_BR.UTF-8");
    kept.push_back("QT_QPA_PLATFORM=xcb");
    return kept;
}

class Starter
{
public:
    explicit Starter(const std::string &display)
        : m_environment(childEnvironment(display))
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie
            = xcb_change_window_attributes_checked(m_connection, screen->root, XCB_CW_EVENT_MASK, &events);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            return;
        }
        m_ready = true;
    }

    ~Starter() { xcb_disconnect(m_connection); }

    Starter(const Starter &) = delete;
    Starter &operator=(const Starter &) = delete;

    bool ready() const { return m_ready; }

    // Starts the program and waits for its window; false when it did not come.
    bool start(const char *program, Start &start)
    {
        std::vector<char *> environment;
        for (std::string &entry : m_environment)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
        char *const argv[] = {const_cast<char *>(program), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        const double begin = now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        const bool mapped = waitForMap(begin + 10'000);
        start.wallMs = now() - begin;
        start.cpuMs = cpuMs(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // The server lets the killed client's windows go before the next start.
        settle();
        return mapped;
    }

private:
    bool waitForMap(double deadline)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (true) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                    && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
                std::free(event);
                if (mapped)
                    return true;
            }
            const double left = deadline - now();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return false;
            pollfd readable{fd, POLLIN, 0};
            poll(&readable, 1, int(left) + 1);
        }
    }

    // A round trip, after which every event the server sent before it has been read;
    // those are dropped.
    void settle()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    std::vector<std::string> m_environment;
    xcb_connection_t *m_connection = nullptr;
    bool m_ready = false;
};

void report(const char *name, const std::vector<Start> &starts)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Start &start : starts) {
        wall.push_back(start.wallMs);
        cpu.push_back(start.cpuMs);
    }
    std::printf("  %-34s %8.1f %8.1f %8.1f %8.1f\n", name, median(wall), *std::min_element(wall.begin(), wall.end()),
        *std::max_element(wall.begin(), wall.end()), median(cpu));
}

} // namespace

int main()
{
    const XvfbDisplay display;
    if (display.name().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    Starter starter(display.name());
    if (!starter.ready()) {
        std::fprintf(stderr, "no connection to %s\n", display.name().c_str());
        return 1;
    }
    // REDUCAOZ_PROGRAM names another build of the program to start, one kept from
    // before a change, say.
    const char *const chosen = std::getenv("REDUCAOZ_PROGRAM");
    const char *const programs[2] = {chosen && *chosen ? chosen : REDUCAOZ_PROGRAM, REDUCAOZ_BASELINE};
    std::vector<Start> starts[2];
    for (int round = 0; round < WarmUps + Runs; ++round) {
        for (int which = 0; which < 2; ++which) {
            Start start;
            if (!starter.start(programs[which], start)) {
                std::fprintf(stderr, "%s: no window mapped\n", programs[which]);
                return 1;
            }
            if (round >= WarmUps)
                starts[which].push_back(start);
        }
    }

    std::printf("Start-up to the window mapped on Xvfb (no window manager), %d alternating starts each\n", Runs);
    std::printf("  %-34s %8s %8s %8s %8s\n", "", "median", "min", "max", "CPU");
    report("the program (ms)", starts[0]);
    report("a bare Qt window, one label (ms)", starts[1]);
    const auto ratio = [&](double Start::*field) {
        std::vector<double> program;
        std::vector<double> baseline;
        for (int i = 0; i < Runs; ++i) {
            program.push_back(starts[0][size_t(i)].*field);
            baseline.push_back(starts[1][size_t(i)].*field);
        }
        return median(program) / median(baseline);
    };
    std::printf("  ratio of the medians: %.2fx wall, %.2fx CPU\n", ratio(&Start::wallMs), ratio(&Start::cpuMs));
    return 0;
}

#else

#include <cstdio>

int main()
{
    std::printf("The start-up benchmark needs Linux and an X server (Xvfb).\n");
    return 0;
}

#endif
