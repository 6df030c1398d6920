#pragma once
// Whether this machine has a network connection, answered by the system alone (never by a
// request of our own): some interface other than the loopback one is up and running and
// carries a route. Interfaces come from getifaddrs, routes from the kernel's tables
// (/proc/net/route for IPv4, /proc/net/ipv6_route for IPv6, where link-local and multicast
// routes do not count: every interface has those).

#include <set>
#include <string>

class NetworkReachability {
 public:
  /// Asks the system. False with `error` set when it cannot tell (no interface list, no
  /// IPv4 route table); `connected` is then false too.
  static bool Query(bool& connected, std::string& error);

  /// Whether an IPv4 route table (the text of /proc/net/route) has a route that is up on one
  /// of `upInterfaces`.
  static bool HasIPv4Route(const std::string& table, const std::set<std::string>& upInterfaces);
  /// The same for the text of /proc/net/ipv6_route, leaving out link-local (fe80::/10) and
  /// multicast (ff00::/8) destinations.
  static bool HasIPv6Route(const std::string& table, const std::set<std::string>& upInterfaces);

  /// Where the route tables are read (tests point them elsewhere; empty restores the system's).
  static void SetRouteTables(std::string ipv4, std::string ipv6);
};
