/*
 * Restarts the process with a library preloaded and, at the end, turns a non-empty log into a
 * failing exit code. RunGuarded hands the log path and the owner's process id through the
 * environment, which survives the exec, and Finish reads them there. Work done before RunGuarded
 * is lost and runs again, since the exec starts the program anew.
 */
#include "support/NetGuard.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace NetGuard {

namespace {
constexpr const char* kLog = "TARNWICK_NETGUARD_LOG";
constexpr const char* kOwner = "TARNWICK_NETGUARD_OWNER";
}

void RunGuarded(char** argv)
{
    if (std::getenv(kLog)) {
        if (dlsym(RTLD_DEFAULT, "tarnwick_netguard_loaded"))
            return;
        // Run again without it, this would never end.
        std::fprintf(stderr, "netguard: %s is set but %s is not loaded.\n", kLog, TARNWICK_NETGUARD_SHIM);
        std::exit(2);
    }
    const char* folder = std::getenv("TMPDIR");
    std::string log = std::string(folder && *folder ? folder : "/tmp") + "/tarnwick-netguard-XXXXXX";
    // mkstemp replaces the X's in place, so `log` holds the real path afterwards.
    const int fd = mkstemp(log.data());
    if (fd < 0) {
        std::perror("netguard: no log file");
        std::exit(2);
    }
    close(fd);
    // The shim comes first, so its symbols win over those of libraries already preloaded.
    std::string preload = TARNWICK_NETGUARD_SHIM;
    if (const char* other = std::getenv("LD_PRELOAD"); other && *other)
        preload += std::string(":") + other;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv(kLog, log.c_str(), 1);
    // exec keeps the process id: the same process owns the log after it.
    setenv(kOwner, std::to_string(getpid()).c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("netguard: could not run again under the guard");
    std::exit(2);
}

int Finish(int result)
{
    const char* log = std::getenv(kLog);
    const char* owner = std::getenv(kOwner);
    // Children inherit both variables; the id check stops one from removing the log early.
    if (!log || !owner || std::to_string(getpid()) != owner)
        return result;
    std::ifstream file(log);
    std::stringstream recorded;
    recorded << file.rdbuf();
    std::remove(log);
    if (recorded.str().empty())
        return result;
    std::fprintf(stderr,
                 "\nFAILED: name lookups or connections beyond 127.0.0.1 were made (process id, call, target):\n%s",
                 recorded.str().c_str());
    // A failing result keeps its own code; only 0 becomes 1.
    return result == 0 ? 1 : result;
}

} // namespace NetGuard
