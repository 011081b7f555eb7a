// The own addresses offered for the UDP and TCP ports are ones a port can
// bind, and an IPv6 address before its port is written in brackets.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "channels/uSocketIO.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "support/PortHarness.h"

namespace qx {
namespace {

TEST(OwnAddresses, EveryAddressOfferedCanBeBoundAndLinkLocalOnesCarryTheirZone) {
  const std::vector<std::string> list = ListLocalAddresses();
  ASSERT_FALSE(list.empty());
  for (const std::string& a : list) {
    SCOPED_TRACE(a);
    std::string err;
    TUdpSocket udp;
    // Port "0" lets the system choose a free port, so only the address itself decides whether
    // binding and listening succeed.
    EXPECT_TRUE(udp.Bind(a, "0", err)) << err;
    TTcpListener tcp;
    EXPECT_TRUE(tcp.Listen(a, "0", err)) << err;
  }
  // Each link-local IPv6 address of an interface that is up is offered
  // with its zone.
  ifaddrs* ifs = nullptr;
  ASSERT_EQ(getifaddrs(&ifs), 0);
  for (const ifaddrs* i = ifs; i; i = i->ifa_next) {
    // getifaddrs can list an entry with no address, so that case is checked before the family is
    // read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET6 || !(i->ifa_flags & IFF_UP)) continue;
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
    if (!IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr)) continue;
    char host[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &a6->sin6_addr, host, sizeof host);
    // Example: fe80::1 on interface lo is expected as "fe80::1%lo".
    const std::string zoned = std::string(host) + "%" + i->ifa_name;
    EXPECT_NE(std::find(list.begin(), list.end(), zoned), list.end()) << zoned;
    // The bare form without a zone must not be offered as well.
    EXPECT_EQ(std::find(list.begin(), list.end(), host), list.end()) << host;
  }
  freeifaddrs(ifs);
}

TEST(OwnAddresses, AnIPv6AddressBeforeItsPortStandsInBrackets) {
  const std::string lo = "lo";
  // The index of lo is used as the scope id, which makes fe80::1 print with "%lo".
  const unsigned loIndex = if_nametoindex(lo.c_str());
  ASSERT_NE(loIndex, 0u);
  struct Case {
    const char* family;
    const char* host;
    unsigned scope;
    std::string text;
  };
  const Case cases[] = {
      {"4", "127.0.0.1", 0, "127.0.0.1:5000"},
      {"6", "::1", 0, "[::1]:5000"},
      {"6", "fd00::2", 0, "[fd00::2]:5000"},
      {"6", "fe80::1", loIndex, "[fe80::1%lo]:5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    TSockAddr a;
    // The first character of family picks whether a sockaddr_in or a sockaddr_in6 is filled in.
    if (c.family[0] == '4') {
      auto* in = reinterpret_cast<sockaddr_in*>(&a.Addr);
      in->sin_family = AF_INET;
      in->sin_port = htons(5000);
      ASSERT_EQ(inet_pton(AF_INET, c.host, &in->sin_addr), 1);
      a.Len = sizeof *in;
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.Addr);
      in6->sin6_family = AF_INET6;
      in6->sin6_port = htons(5000);
      in6->sin6_scope_id = c.scope;
      ASSERT_EQ(inet_pton(AF_INET6, c.host, &in6->sin6_addr), 1);
      a.Len = sizeof *in6;
    }
    EXPECT_EQ(a.ToString(), c.text);
    // The text is read back as the same address, brackets and all.
    const size_t colon = c.text.rfind(':');
    TSockAddr back;
    std::string err;
    ASSERT_TRUE(ResolveAddress(c.text.substr(0, colon), c.text.substr(colon + 1), SOCK_DGRAM, false,
                               back, err))
        << err;
    EXPECT_EQ(back.ToString(), c.text);
  }

  // A reason line: the address that could not be bound.
  TUdpSocket first, second;
  std::string err;
  ASSERT_TRUE(first.Bind("::1", "0", err)) << err;
  const std::string port = std::to_string(first.LocalPort());
  // The second socket asks for the port the first already holds, so this bind fails and its error
  // text is checked.
  ASSERT_FALSE(second.Bind("::1", port, err));
  EXPECT_NE(err.find("[::1]:" + port), std::string::npos) << err;

  // The ports' info texts.
  test::TKeySetRig<TUDPPort> udp;
  udp.port.ClientIp = "::1";
  udp.port.ClientPort = "5000";
  EXPECT_EQ(udp.port.GetInfo(), "UDP [::1] /5000");
  test::TKeySetRig<TTCPServer> server;
  server.port.ListenIp = "::";
  EXPECT_EQ(server.port.GetInfo(), "TCP Server on [::] /8008");
  test::TKeySetRig<TTCPConnection> client;
  client.port.ClientIp = "fe80::1%lo";
  EXPECT_EQ(client.port.GetInfo(), "TCP [fe80::1%lo] /8008");
  client.port.ClientIp = "example.org";
  EXPECT_EQ(client.port.GetInfo(), "TCP example.org /8008");
}

}  // namespace
}  // namespace qx
