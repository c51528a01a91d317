/*
 * Judges reachability from local knowledge alone: the spelling of a host name, and the state and
 * addresses of the network interfaces. A probe, when set, takes the place of the interface check.
 */
#include "platform/Reachability.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>

namespace Reachability {

namespace {
// Guards gProbe, which may be set and asked from different threads.
QMutex gProbeLock;
std::function<bool()> gProbe;
}

bool IsPlaceholderHost(const QString& host)
{
    QString name = host.toLower();
    // A fully qualified name may end in the root's dot: "example.com." is the same host.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    for (const char* domain : {"example", "invalid", "test", "example.com", "example.net", "example.org"}) {
        const QLatin1String suffix(domain);
        if (name == suffix || (name.endsWith(suffix) && name.at(name.size() - suffix.size() - 1) == QLatin1Char('.')))
            return true;
    }
    return false;
}

bool ComputerIsOffline()
{
    {
        QMutexLocker locker(&gProbeLock);
        // The probe runs with the lock held, so it must not call back into ComputerIsOffline or
        // SetOfflineProbe.
        if (gProbe)
            return gProbe();
    }
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // One address that reaches past its own link is enough; a self-assigned 169.254.x.x or
            // fe80:: address does not count.
            if (!address.isLoopback() && !address.isLinkLocal() && !address.isNull())
                return false;
        }
    }
    return true;
}

void SetOfflineProbe(std::function<bool()> probe)
{
    QMutexLocker locker(&gProbeLock);
    gProbe = std::move(probe);
}

} // namespace Reachability
