#include "platform/os/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

const char* kIPv4Routes = "/proc/net/route";
const char* kIPv6Routes = "/proc/net/ipv6_route";
std::string gIPv4Routes = kIPv4Routes;
std::string gIPv6Routes = kIPv6Routes;

constexpr unsigned long kRouteUp = 0x1;  // RTF_UP

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream s(line);
  for (std::string f; s >> f;) out.push_back(f);
  return out;
}

bool Flagged(const std::string& hex, unsigned long flag) {
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  return end != hex.c_str() && (v & flag) != 0;
}

}  // namespace

bool NetworkReachability::HasIPv4Route(const std::string& table, const std::set<std::string>& upInterfaces) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; a header line first.
  std::istringstream in(table);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> f = Fields(line);
    if (f.size() < 4) continue;
    if (f[0] == "lo" || !upInterfaces.count(f[0])) continue;
    if (Flagged(f[3], kRouteUp)) return true;
  }
  return false;
}

bool NetworkReachability::HasIPv6Route(const std::string& table, const std::set<std::string>& upInterfaces) {
  // Destination, prefix length, source, prefix length, next hop, metric, reference count, use,
  // flags, interface; no header.
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f = Fields(line);
    if (f.size() < 10 || f[0].size() < 4) continue;
    const std::string& dest = f[0];
    std::string lead = dest.substr(0, 4);
    for (char& c : lead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lead.rfind("ff", 0) == 0) continue;                                              // multicast
    if (lead == "fe80" || lead == "fe90" || lead == "fea0" || lead == "feb0") continue;  // link-local
    if (f[9] == "lo" || !upInterfaces.count(f[9])) continue;
    if (Flagged(f[8], kRouteUp)) return true;
  }
  return false;
}

bool NetworkReachability::Query(bool& connected, std::string& error) {
  connected = false;
  // 1. The interfaces that are up and running, loopback left out.
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    error = std::string("cannot list the network interfaces: ") + std::strerror(errno);
    return false;
  }
  std::set<std::string> up;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    const unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up.insert(a->ifa_name);
  }
  freeifaddrs(list);
  // 2. A route on one of them. The IPv4 table is always there on Linux; the IPv6 one only
  // when IPv6 is on.
  std::string table;
  if (!ReadFile(gIPv4Routes, table)) {
    error = "cannot read the route table " + gIPv4Routes;
    return false;
  }
  if (HasIPv4Route(table, up)) {
    connected = true;
    return true;
  }
  if (ReadFile(gIPv6Routes, table) && HasIPv6Route(table, up)) connected = true;
  return true;
}

void NetworkReachability::SetRouteTables(std::string ipv4, std::string ipv6) {
  gIPv4Routes = ipv4.empty() ? kIPv4Routes : std::move(ipv4);
  gIPv6Routes = ipv6.empty() ? kIPv6Routes : std::move(ipv6);
}
