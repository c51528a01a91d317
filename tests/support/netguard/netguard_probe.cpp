// The guard itself, loaded into this process: every kind of lookup and connection beyond the
// loopback is refused and recorded, and the loopback's pass untouched.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Makes real lookups and connections with the guard preloaded and compares what the callers get
// back with what the guard wrote down. Expect counts failures instead of stopping, so one run
// reports every broken check. The log path goes into the environment before the first call, and
// the file is read back only after the last one. The exit code is 1 when anything failed, else 0.
int failures = 0;

void Expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

// Only the return code counts. The port is given as a number, so no service name has to be looked
// up.
bool Resolves(const char* name)
{
    addrinfo* result = nullptr;
    const int code = getaddrinfo(name, "443", nullptr, &result);
    if (result)
        freeaddrinfo(result);
    return code == 0;
}

// 0 when connected, else the errno.
int ConnectTo(int family, const char* address, int port, int type = SOCK_STREAM)
{
    const int fd = socket(family, type, 0);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        inet_pton(AF_INET, address, &v4->sin_addr);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        inet_pton(AF_INET6, address, &v6->sin6_addr);
        length = sizeof *v6;
    }
    // The errno is taken before close, which could overwrite it.
    const int code = connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 ? 0 : errno;
    close(fd);
    return code;
}

} // namespace

int main()
{
    // Without the guard, the lookups below would go out: stop before them.
    if (!dlsym(RTLD_DEFAULT, "tarnwick_netguard_loaded")) {
        std::fprintf(stderr, "FAILED: the guard is not loaded\n");
        return 1;
    }
    char log[] = "/tmp/tarnwick-netguard-probe-XXXXXX";
    close(mkstemp(log));
    // The guard reads this variable at each refusal, so setting it here is early enough even
    // though the library is already loaded.
    setenv("TARNWICK_NETGUARD_LOG", log, 1);

    Expect(Resolves("localhost"), "localhost resolves");
    Expect(Resolves("127.0.0.1"), "127.0.0.1 resolves");
    Expect(Resolves("::1"), "::1 resolves");
    Expect(!Resolves("www.tarnwick.example"), "a placeholder name is refused");
    Expect(!Resolves("10.1.2.3"), "an address beyond the loopback is refused");
    Expect(gethostbyname("deb.debian.org") == nullptr, "gethostbyname is refused");
    // ECONNREFUSED can only come from the real connect, as the guard answers ENETUNREACH. It
    // therefore proves that the call was passed on, provided nothing listens on port 1.
    Expect(ConnectTo(AF_INET, "127.0.0.1", 1) == ECONNREFUSED, "a loopback connection reaches the loopback");
    Expect(ConnectTo(AF_INET, "192.0.2.1", 443) == ENETUNREACH, "a connection beyond the loopback is refused");
    Expect(ConnectTo(AF_INET6, "2001:db8::1", 443) == ENETUNREACH, "an IPv6 connection beyond the loopback is refused");
    Expect(ConnectTo(AF_INET, "192.0.2.53", 53, SOCK_DGRAM) == ENETUNREACH, "a datagram name server is refused");
    {
        // An unconnected socket, so the address travels with sendto and connect is never called.
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(53);
        inet_pton(AF_INET, "192.0.2.53", &server.sin_addr);
        Expect(sendto(fd, "q", 1, 0, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0 && errno == ENETUNREACH,
               "a datagram sent beyond the loopback is refused");
        close(fd);
    }

    std::ifstream file(log);
    std::stringstream recorded;
    recorded << file.rdbuf();
    std::remove(log);
    const std::string text = recorded.str();
    // Each entry starts with a space because the process id stands before it in the line, and ends
    // with the newline so that a longer target cannot match.
    for (const char* entry : {" getaddrinfo www.tarnwick.example\n", " getaddrinfo 10.1.2.3\n", " gethostbyname deb.debian.org\n",
                              " connect 192.0.2.1:443\n", " connect [2001:db8::1]:443\n", " connect 192.0.2.53:53\n",
                              " sendto 192.0.2.53:53\n"}) {
        if (text.find(entry) == std::string::npos) {
            std::fprintf(stderr, "FAILED: not recorded:%s", entry);
            ++failures;
        }
    }
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // Two getaddrinfo, one gethostbyname, three connect and one sendto make seven. An eighth line
    // would mean that a loopback call was recorded too.
    Expect(lines == 7, "only what went beyond the loopback is recorded");
    if (failures)
        std::fprintf(stderr, "Recorded:\n%s", text.c_str());
    return failures ? 1 : 0;
}
