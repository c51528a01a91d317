#pragma once
// What can be known about reaching a server without asking it.

#include <QString>

#include <functional>

namespace Reachability {

// True for a host under a name kept for examples (the "example", "invalid" and "test" domains,
// and example.com, .net and .org): no server of ours answers there, so an address on one is a
// placeholder that this edition leaves not configured, and nothing is sent to it.
bool IsPlaceholderHost(const QString& host);

// True when this computer has no network connection at all: no interface beyond the loopback
// is up with an address that reaches past its own link.
bool ComputerIsOffline();

// For tests: answers ComputerIsOffline instead of the interfaces; empty restores them.
void SetOfflineProbe(std::function<bool()> probe);

} // namespace Reachability
