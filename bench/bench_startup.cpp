// How long the operator waits for the window: from the moment the program is started
// to its first paint, against the yardstick (startup_baseline: a frameless window of
// the same size with one label that shows a text) started the same way: on a display
// of the benchmark's own (Xvfb, no window manager), with the platform plugin,
// language and environment an operator's desktop gives, each start a new process.
// The two programs take turns, after a few starts of each to warm the caches, and
// the medians are compared.
//
// The first paint is the first drawing into a top-level window after it was mapped,
// which the X server reports through the DAMAGE extension: a window mapped empty
// does not count, the operator sees nothing in it. The CPU time is what the
// process's threads ran until then (/proc/<pid>/task/*/schedstat), which another
// build on the machine disturbs less than the wall time. Once painted, the process
// is killed.
//
// Where valgrind is installed, each program is then started once more under
// callgrind and its instructions up to the end of its first paint are counted (all
// threads).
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
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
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
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(m_connection,
            xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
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

    // Starts the program (argv) and waits for its first paint; false when none came.
    // stop: the signal that ends it then.
    bool start(const std::vector<std::string> &command, Start &start, int stop = SIGKILL, double timeoutMs = 10'000)
    {
        std::vector<char *> environment;
        for (std::string &entry : m_environment)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        const double begin = now();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        const bool painted = waitForPaint(begin + timeoutMs);
        start.wallMs = now() - begin;
        start.cpuMs = cpuMs(pid);
        kill(pid, stop);
        waitpid(pid, nullptr, 0);
        // The server lets the ended client's windows go before the next start.
        settle();
        return painted;
    }

private:
    // Every top-level window is watched for drawing from its creation on, before the
    // program can draw into it; the first drawing into one that is mapped is the
    // first paint.
    bool waitForPaint(double deadline)
    {
        std::set<xcb_window_t> mapped;
        std::vector<xcb_damage_damage_t> damages;
        const auto done = [&](bool painted) {
            for (const xcb_damage_damage_t damage : damages)
                xcb_damage_destroy(m_connection, damage);
            xcb_flush(m_connection);
            return painted;
        };
        const int fd = xcb_get_file_descriptor(m_connection);
        while (true) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7f;
                bool painted = false;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (!created->override_redirect) {
                        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                        xcb_damage_create(m_connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        damages.push_back(damage);
                        xcb_flush(m_connection);
                    }
                } else if (type == XCB_MAP_NOTIFY) {
                    const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!map->override_redirect)
                        mapped.insert(map->window);
                } else if (type == m_damageEvent) {
                    const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    painted = mapped.count(damage->drawable) > 0;
                }
                std::free(event);
                if (painted)
                    return done(true);
            }
            const double left = deadline - now();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return done(false);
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
    uint8_t m_damageEvent = 0;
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
    std::printf("  %-40s %8.1f %8.1f %8.1f %8.1f\n", name, median(wall), *std::min_element(wall.begin(), wall.end()),
        *std::max_element(wall.begin(), wall.end()), median(cpu));
}

// Which valgrind to run, where one is installed.
std::optional<std::string> valgrind()
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t to = std::min(folders.find(':', from), folders.size());
        const std::string candidate = folders.substr(from, to - from) + "/valgrind";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return std::nullopt;
}

// The instructions a program ran up to its first paint, counted by callgrind; it is
// ended by SIGTERM, on which callgrind writes its counts.
std::optional<double> instructions(Starter &starter, const std::string &valgrind, const char *program)
{
    char folder[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(folder))
        return std::nullopt;
    const std::string out = std::string(folder) + "/callgrind.out";
    Start start;
    // The counts are written once the first paint has been flushed (its first part),
    // whatever the program goes on to do before the signal reaches it.
    const bool painted = starter.start({valgrind, "--tool=callgrind", "--callgrind-out-file=" + out,
                                           "--dump-after=QWidgetRepaintManager::paintAndFlush*", program},
        start, SIGTERM, 300'000);
    std::optional<double> counted;
    std::ifstream counts(out + ".1");
    for (std::string line; painted && std::getline(counts, line);) {
        if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0)
            counted = std::stod(line.substr(line.find(' ') + 1));
    }
    if (DIR *parts = opendir(folder)) {
        while (const dirent *part = readdir(parts)) {
            if (part->d_name[0] != '.')
                std::remove((std::string(folder) + '/' + part->d_name).c_str());
        }
        closedir(parts);
    }
    rmdir(folder);
    return counted;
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
        std::fprintf(stderr, "no connection to %s, or no DAMAGE extension there\n", display.name().c_str());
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
            if (!starter.start({programs[which]}, start)) {
                std::fprintf(stderr, "%s: no first paint\n", programs[which]);
                return 1;
            }
            if (round >= WarmUps)
                starts[which].push_back(start);
        }
    }

    std::printf("Start-up to the first paint on Xvfb (no window manager), %d alternating starts each\n", Runs);
    std::printf("  %-40s %8s %8s %8s %8s\n", "", "median", "min", "max", "CPU");
    report("the program (ms)", starts[0]);
    report("frameless window, one label (ms)", starts[1]);
    const auto ratio = [&](double Start::*field) {
        std::vector<double> program;
        std::vector<double> baseline;
        for (int i = 0; i < Runs; ++i) {
            program.push_back(starts[0][size_t(i)].*field);
            baseline.push_back(starts[1][size_t(i)].*field);
        }
        return median(program) / median(baseline);
    };
    std::printf("  ratio of the medians: %.2fx wall, %.2fx CPU (goal: <= 1.1x wall)\n", ratio(&Start::wallMs),
        ratio(&Start::cpuMs));

    const std::optional<std::string> counter = valgrind();
    if (!counter) {
        std::printf("valgrind is not installed: the instruction counts are skipped.\n");
        return 0;
    }
    const std::optional<double> program = instructions(starter, *counter, programs[0]);
    const std::optional<double> baseline = instructions(starter, *counter, programs[1]);
    if (!program || !baseline) {
        std::printf("callgrind did not count both starts.\n");
        return 0;
    }
    std::printf("  instructions to the first paint (callgrind, all threads): %.1f M, yardstick %.1f M, %.2fx\n",
        *program / 1e6, *baseline / 1e6, *program / *baseline);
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
