// Loaded into every test, benchmark and screenshot process (LD_PRELOAD): a name lookup or a
// connection beyond this machine's loopback is refused and written to the file that
// TARNWICK_NETGUARD_LOG names, so the run that made it fails. Loopback names and addresses,
// local sockets and netlink pass untouched.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

// Looked up by the processes that rely on the guard: present only when it is loaded.
__attribute__((visibility("default"))) int tarnwick_netguard_loaded = 1;

// Writes one line of process id, call and target to the log and to standard error. Without a log
// name, or when the file cannot be opened, standard error still gets it. Its system calls may
// change errno, so callers set their own errno after calling it.
static void Record(const char* call, const char* target)
{
    char line[600];
    int length = snprintf(line, sizeof line, "%d %s %s\n", (int)getpid(), call, target ? target : "(none)");
    if (length < 0)
        return;
    // snprintf returns the length the whole text would have had. For a 700-character line the
    // buffer holds 599 characters and the terminator, so length becomes 599 and the last character
    // kept, line[598], turns into the newline that ends the record.
    if (length >= (int)sizeof line)
        length = sizeof line - 1, line[length - 1] = '\n';
    const char* log = getenv("TARNWICK_NETGUARD_LOG");
    if (log && *log) {
        // Several processes may share the log. O_APPEND with a single write puts each line at the
        // current end instead of over another process's, and O_CLOEXEC keeps the descriptor out of
        // programs started meanwhile.
        const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t ignored = write(fd, line, (size_t)length);
            (void)ignored;
            close(fd);
        }
    }
    static const char prefix[] = "netguard: refused ";
    ssize_t ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, line, (size_t)length);
    (void)ignored;
}

// Decides from the text alone and never asks a resolver, since asking would be the very lookup the
// guard has to stop.
static int IsLoopbackName(const char* name)
{
    if (!name)
        return 1;   // a passive or local lookup
    if (strcasecmp(name, "localhost") == 0 || strcasecmp(name, "localhost.") == 0)
        return 1;
    const size_t length = strlen(name);
    // ".localhost" has 10 characters, so the name needs at least one more before the dot:
    // "db.localhost" passes, a bare ".localhost" does not.
    if (length > 10 && strcasecmp(name + length - 10, ".localhost") == 0)
        return 1;
    struct in_addr v4;
    if (inet_pton(AF_INET, name, &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    struct in6_addr v6;
    if (inet_pton(AF_INET6, name, &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    // Any other name counts as remote, even one that the hosts file would map to this machine.
    return 0;
}

// True for an address that stays on this machine, or is no internet address at all.
static int IsLocalAddress(const struct sockaddr* address, socklen_t length, char* text, size_t size)
{
    // Leaves text a valid empty string on the paths that format no address. Those paths all return
    // 1, so callers record text only when it holds an address.
    text[0] = 0;
    if (!address || length < (socklen_t)sizeof(sa_family_t))
        return 1;
    if (address->sa_family == AF_INET && length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* v4 = (const struct sockaddr_in*)address;
        char host[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        snprintf(text, size, "%s:%d", host, ntohs(v4->sin_port));
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= (socklen_t)sizeof(struct sockaddr_in6)) {
        const struct sockaddr_in6* v6 = (const struct sockaddr_in6*)address;
        char host[INET6_ADDRSTRLEN] = "";
        inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        // The brackets separate the port from the colons of the address. The longest result is
        // well under the 80 bytes that callers provide.
        snprintf(text, size, "[%s]:%d", host, ntohs(v6->sin6_port));
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) ||
               (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127);
    }
    return 1;   // local sockets, netlink, AF_UNSPEC (which only undoes a datagram connect)
}

// The real function, looked up once (a race only looks it up twice).
#define NEXT(name)                                                        \
    ({                                                                    \
        static __typeof__(&name) next;                                    \
        if (!next)                                                        \
            next = (__typeof__(&name))dlsym(RTLD_NEXT, #name);            \
        next;                                                             \
    })

// Takes the place of the C library's function because a preloaded library is searched first. NEXT
// uses RTLD_NEXT to reach the real one; a plain call by name would come back here. A refused name
// looks to the caller like one that does not exist, and result is left unset.
int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    if (!IsLoopbackName(node)) {
        Record("getaddrinfo", node);
        return EAI_NONAME;
    }
    return NEXT(getaddrinfo)(node, service, hints, result);
}

struct hostent* gethostbyname(const char* name)
{
    if (!IsLoopbackName(name)) {
        Record("gethostbyname", name);
        // Callers of this family read the reason from h_errno, not from errno.
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return NEXT(gethostbyname)(name);
}

struct hostent* gethostbyname2(const char* name, int family)
{
    if (!IsLoopbackName(name)) {
        Record("gethostbyname2", name);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return NEXT(gethostbyname2)(name, family);
}

// The reentrant form reports in three places: the return value, *result and *error. All three are
// set on refusal, so a caller checking any one of them sees the failure.
int gethostbyname_r(const char* name, struct hostent* entry, char* buffer, size_t size, struct hostent** result,
                    int* error)
{
    if (!IsLoopbackName(name)) {
        Record("gethostbyname_r", name);
        *result = NULL;
        *error = HOST_NOT_FOUND;
        return ENOENT;
    }
    return NEXT(gethostbyname_r)(name, entry, buffer, size, result, error);
}

int gethostbyname2_r(const char* name, int family, struct hostent* entry, char* buffer, size_t size,
                     struct hostent** result, int* error)
{
    if (!IsLoopbackName(name)) {
        Record("gethostbyname2_r", name);
        *result = NULL;
        *error = HOST_NOT_FOUND;
        return ENOENT;
    }
    return NEXT(gethostbyname2_r)(name, family, entry, buffer, size, result, error);
}

struct hostent* gethostbyaddr(const void* address, socklen_t length, int family)
{
    // The length is checked before the bytes are read, so a buffer too short for its family counts
    // as not loopback.
    const int loopback = (family == AF_INET && length >= 4 && ((const unsigned char*)address)[0] == 127) ||
                         (family == AF_INET6 && length >= 16 && IN6_IS_ADDR_LOOPBACK((const struct in6_addr*)address));
    if (!loopback) {
        char host[INET6_ADDRSTRLEN] = "";
        inet_ntop(family, address, host, sizeof host);
        Record("gethostbyaddr", host);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return NEXT(gethostbyaddr)(address, length, family);
}

// Refuses only when a host name is wanted for a remote address. A call for the service name alone,
// with no host buffer, goes through.
int getnameinfo(const struct sockaddr* address, socklen_t length, char* host, socklen_t hostSize, char* service,
                socklen_t serviceSize, int flags)
{
    char text[80];
    // A reverse lookup asks a name server; a numeric answer does not.
    if (host && hostSize && !(flags & NI_NUMERICHOST) && !IsLocalAddress(address, length, text, sizeof text)) {
        Record("getnameinfo", text);
        return EAI_NONAME;
    }
    return NEXT(getnameinfo)(address, length, host, hostSize, service, serviceSize, flags);
}

// Covers datagram sockets as well, where connect sends nothing but fixes the peer for later sends.
// A resolver that connects to its name server over UDP is therefore stopped here.
int connect(int socket, const struct sockaddr* address, socklen_t length)
{
    char text[80];
    if (!IsLocalAddress(address, length, text, sizeof text)) {
        Record("connect", text);
        // Set after Record, whose own open and write may change errno.
        errno = ENETUNREACH;
        return -1;
    }
    return NEXT(connect)(socket, address, length);
}

ssize_t sendto(int socket, const void* data, size_t size, int flags, const struct sockaddr* address, socklen_t length)
{
    char text[80];
    // Without an address the socket sends to the peer it is connected to, and connect has already
    // judged that peer.
    if (address && !IsLocalAddress(address, length, text, sizeof text)) {
        Record("sendto", text);
        errno = ENETUNREACH;
        return -1;
    }
    return NEXT(sendto)(socket, data, size, flags, address, length);
}

ssize_t sendmsg(int socket, const struct msghdr* message, int flags)
{
    char text[80];
    if (message && message->msg_name && !IsLocalAddress(message->msg_name, message->msg_namelen, text, sizeof text)) {
        Record("sendmsg", text);
        errno = ENETUNREACH;
        return -1;
    }
    return NEXT(sendmsg)(socket, message, flags);
}

// Checks every message before sending any. If the third of three goes to a remote address, the
// first two are not sent either and the call returns -1. Only the first remote address found is
// recorded.
int sendmmsg(int socket, struct mmsghdr* messages, unsigned int count, int flags)
{
    char text[80];
    for (unsigned int i = 0; i < count; ++i) {
        const struct msghdr* message = &messages[i].msg_hdr;
        if (message->msg_name && !IsLocalAddress(message->msg_name, message->msg_namelen, text, sizeof text)) {
            Record("sendmmsg", text);
            errno = ENETUNREACH;
            return -1;
        }
    }
    return NEXT(sendmmsg)(socket, messages, count, flags);
}
