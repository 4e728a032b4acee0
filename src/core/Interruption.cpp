#include "core/Interruption.h"

#include <atomic>
#include <csignal>

using namespace Qt::StringLiterals;

namespace Interruption {

namespace {

// The stops handled. Windows' C runtime calls a SIGINT or SIGBREAK handler on a
// thread of its own; the state is atomic for that.
constexpr int Stops[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

std::atomic<int> depth{0};
std::atomic<int> stop{0};
std::atomic<bool> endAfterHeld{false};

// The stop's own action, as if no handler were there.
void endAsAsked(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onStop(int signal)
{
    if (depth.load() == 0) {
        endAsAsked(signal);
        return;
    }
    int none = 0;
    stop.compare_exchange_strong(none, signal);
#ifdef Q_OS_WIN
    // The runtime puts the default back before it calls a handler.
    std::signal(signal, onStop);
#endif
}

} // namespace

void install(AfterHeld after)
{
    endAfterHeld = after == AfterHeld::End;
    for (const int signal : Stops) {
#ifdef Q_OS_UNIX
        // A call that the stop interrupts goes on: the run looks at the stop between
        // its steps.
        struct sigaction action = {};
        action.sa_handler = onStop;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
#else
        std::signal(signal, onStop);
#endif
    }
}

Held::Held()
{
    ++depth;
}

Held::~Held()
{
    if (--depth == 0 && endAfterHeld && stop.load() != 0)
        endAsAsked(stop.load());
}

int pending()
{
    return stop.load();
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return u"SIGINT"_s;
    case SIGTERM:
        return u"SIGTERM"_s;
#ifdef SIGHUP
    case SIGHUP:
        return u"SIGHUP"_s;
#endif
#ifdef SIGBREAK
    case SIGBREAK:
        return u"SIGBREAK"_s;
#endif
    default:
        return u"sinal %1"_s.arg(signal);
    }
}

int exitCode(int signal)
{
    return 128 + signal;
}

} // namespace Interruption
