#pragma once

#include <QString>

// Stops asked of the program from outside (Ctrl+C, the terminal closed, the system
// shutting down: SIGINT, SIGHUP, SIGTERM; on Windows SIGINT, SIGBREAK and SIGTERM)
// wait while files are replaced, so that no run is left half done.
namespace Interruption {

// What happens once a held stretch ends with a stop that came during it.
enum class AfterHeld {
    Report, // the program goes on to say what became of the run, then ends (command line)
    End, // the program ends at once, as the stop asked (window)
};

// Installs the handlers. Outside a held stretch a stop ends the program as it would
// without them. Before install() a held stretch holds nothing.
void install(AfterHeld after);

// A stretch during which a stop waits; stretches may nest.
class Held
{
public:
    Held();
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};

// The signal of a stop that came during a held stretch; 0 when none did.
int pending();

// A signal as a sentence names it ("SIGTERM").
QString signalName(int signal);

// The exit code that tells a caller the program ended on that signal: 128 and its
// number, as a shell gives it.
int exitCode(int signal);

} // namespace Interruption
