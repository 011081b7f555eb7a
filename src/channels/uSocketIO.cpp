/*
 * Provides the shared non-blocking I/O layer: deadline helpers, WaitFd that polls one descriptor
 * together with an optional eventfd wake event, the owning descriptor TFd, address resolution and
 * formatting, a UDP socket, a TCP client socket and a TCP listener. Every socket is created
 * non-blocking. Each operation tries its system call first and waits in WaitFd only on EAGAIN, so
 * a TWakeEvent fired from another thread can interrupt any wait. Failure errno values go into
 * atomic lastError_ members. Addresses come from ResolveAddress, which prefers IPv4, and
 * ListLocalAddresses keeps only interface addresses that a trial bind accepts.
 */
#include "channels/uSocketIO.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>

#include "foundation/uLangText.h"

namespace qx {

namespace {

using Clock = std::chrono::steady_clock;

// After a receive that found nothing: Ok when another try is worth it,
// otherwise the status that ends the call.
TIoStatus WaitToReceive(int fd, int& timeoutMs, const TWakeEvent* wake, std::atomic<int>& err) {
  // errno still holds the result of the receive that just failed, so this must run right after
  // recv or recvfrom with no call in between. EINTR retries at once without waiting.
  if (errno == EINTR) return TIoStatus::Ok;
  if (errno != EAGAIN && errno != EWOULDBLOCK) {
    err.store(errno);
    return TIoStatus::Error;
  }
  short rev = 0;
  const TIoStatus st = WaitFd(fd, POLLIN, timeoutMs, wake, &rev, &err);
  // A call therefore waits for its full timeout at most once. For example, Receive with 500 finds
  // nothing, waits up to 500 ms, becomes readable, and if the retry still finds nothing, the next
  // wait polls with 0 and returns Timeout.
  timeoutMs = 0;  // readable now; one more try
  return st;
}

// An empty port or "0" lets the system choose the port.
bool IsAnyPort(std::string_view port) {
  return port.empty() || port == "0";
}

// Returns 0 for no socket, a getsockname failure or a non-IP family; after binding port 0 it gives
// the port that was actually assigned.
uint16_t BoundPort(int fd) {
  if (fd < 0) return 0;
  TSockAddr a;
  a.Len = sizeof a.Addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a.Addr), &a.Len) != 0) return 0;
  return a.Port();
}

// Strips only spaces and tabs from both ends.
void Trim(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
}

}  // namespace

Clock::time_point DeadlineIn(int timeoutMs) {
  // Negative timeouts clamp to now; the steady clock is unaffected by changes to the wall clock.
  return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Truncates to whole milliseconds, so 0.9 ms left already counts as 0, and a passed deadline
  // never goes negative.
  return left <= 0 ? 0 : static_cast<int>(left);
}

// err must be non-null whenever poll can fail. The deadline is fixed before the loop, so EINTR
// retries shrink the remaining wait instead of restarting it.
TIoStatus WaitFd(int fd, short events, int timeoutMs, const TWakeEvent* wake, short* revents,
                 std::atomic<int>* err) {
  const auto deadline = DeadlineIn(timeoutMs);
  for (;;) {
    // The wake slot is passed to poll only when wake is given, since the count is 1 otherwise.
    pollfd p[2] = {{fd, events, 0}, {wake ? wake->Fd() : -1, POLLIN, 0}};
    const int n = poll(p, wake ? 2 : 1, RemainingMs(deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      err->store(errno);
      return TIoStatus::Error;
    }
    // The wake check comes first, so a wake wins even when the descriptor is ready at the same
    // moment; revents is written only on Ok.
    if (wake && (p[1].revents & POLLIN)) return TIoStatus::Woken;
    if (n == 0) return TIoStatus::Timeout;
    // POLLNVAL means the descriptor is not open; reporting it as EBADF lets the serial layer map
    // it to Gone.
    if (p[0].revents & POLLNVAL) {
      err->store(EBADF);
      return TIoStatus::Error;
    }
    *revents = p[0].revents;
    return TIoStatus::Ok;
  }
}

TFd& TFd::operator=(TFd&& o) noexcept {
  // The self-move guard keeps Reset from closing the very descriptor it is about to adopt.
  if (this != &o) Reset(o.Release());
  return *this;
}

int TFd::Release() {
  // Gives up ownership without closing, leaving -1 behind.
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void TFd::Reset(int fd) {
  // Closes the held descriptor, if any, before adopting the new one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string ErrnoText(int err) {
  char buf[256];
  // GNU strerror_r may return a static text instead of filling buf.
  const char* s = strerror_r(err, buf, sizeof buf);
  // GNU strerror_r returns a pointer that may be a static string rather than buf, so the pointer
  // and not buf is used.
  return s ? std::string(s) : std::string("error ") + std::to_string(err);
}

// A non-blocking eventfd counter starting at 0; it is readable while the counter is above 0, which
// is what WaitFd and WaitFor watch for.
TWakeEvent::TWakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void TWakeEvent::Wake() {
  // Each Wake adds 1, so several wakes pile up until one Clear.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd_.Get(), &one, sizeof one);
}

void TWakeEvent::Clear() {
  uint64_t v = 0;
  // One read returns the whole counter and resets it to 0. Until then every wait that includes
  // this event returns Woken immediately.
  [[maybe_unused]] const ssize_t n = ::read(fd_.Get(), &v, sizeof v);
}

bool TWakeEvent::IsWoken() const {
  // Polls with timeout 0 and leaves the counter untouched.
  return WaitFor(0);
}

bool TWakeEvent::WaitFor(int ms) const {
  const auto deadline = DeadlineIn(ms);
  for (;;) {
    pollfd p{fd_.Get(), POLLIN, 0};
    const int n = poll(&p, 1, RemainingMs(deadline));
    if (n < 0 && errno == EINTR) continue;
    // Like IsWoken, waiting does not consume the wake; EINTR retries within the same deadline.
    return n > 0 && (p.revents & POLLIN);
  }
}

uint16_t TSockAddr::Port() const {
  // Returns the port in host byte order, or 0 for any other family.
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&Addr)->sin_port);
  if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&Addr)->sin6_port);
  return 0;
}

std::string AddressText(const sockaddr* sa) {
  // Returns "?" for a null address or a non-IP family.
  char host[INET6_ADDRSTRLEN] = "?";
  if (!sa) return host;
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, host, sizeof host);
    return host;
  }
  if (sa->sa_family != AF_INET6) return host;
  const auto* a6 = reinterpret_cast<const sockaddr_in6*>(sa);
  inet_ntop(AF_INET6, &a6->sin6_addr, host, sizeof host);
  std::string text(host);
  // A link-local address means something only on its own link: without
  // its zone it cannot be bound or reached.
  if (a6->sin6_scope_id != 0 &&
      (IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr) || IN6_IS_ADDR_MC_LINKLOCAL(&a6->sin6_addr))) {
    char name[IF_NAMESIZE] = "";
    text += '%';
    text += if_indextoname(a6->sin6_scope_id, name) ? std::string(name)
                                                    : std::to_string(a6->sin6_scope_id);
  }
  return text;
}

std::string HostPortText(std::string_view host, std::string_view port) {
  std::string text = BracketIPv6(host);
  text += ':';
  text += port;
  return text;
}

std::string BracketIPv6(std::string_view host) {
  // Only an IPv6 address holds a colon; its own colons would run into the
  // port's.
  if (host.find(':') == std::string_view::npos || host.starts_with('[')) return std::string(host);
  std::string text;
  text.reserve(host.size() + 2);
  text += '[';
  text += host;
  text += ']';
  return text;
}

std::string TSockAddr::ToString() const {
  // Produces text such as "[::1]:8080", which ResolveAddress can parse back.
  return HostPortText(AddressText(reinterpret_cast<const sockaddr*>(&Addr)),
                      std::to_string(Port()));
}

bool ResolveAddress(std::string_view host, std::string_view port, int sockType, bool passive,
                    TSockAddr& out, std::string& error) {
  // Trimming and unbracketing let the output of HostPortText be fed back in as a host.
  Trim(host);
  Trim(port);
  // An IPv6 address as the program writes it beside a port: "[::1]".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned portNumber = 0;
  // The end check rejects trailing text such as "80x", and the range check rejects "70000"; an
  // empty port is allowed and becomes "0".
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
  if (!port.empty() &&
      (ec != std::errc() || end != port.data() + port.size() || portNumber > 65535)) {
    error = LangText("usocketio.sinvalidport", "Ung\xC3\xBCltiger Port \"%1\"", {port});
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = sockType;
  // AI_NUMERICSERV rules out service names, which the check above already guarantees.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string h(host);
  const std::string p = port.empty() ? std::string("0") : std::string(port);
  addrinfo* res = nullptr;
  // An empty host becomes null, which getaddrinfo turns into the wildcard address when passive and
  // into loopback otherwise.
  const int rc = getaddrinfo(h.empty() ? nullptr : h.c_str(), p.c_str(), &hints, &res);
  if (rc != 0 || !res) {
    error = LangText("usocketio.scannotresolve",
                     "Adresse \"%1\" Port \"%2\" nicht aufl\xC3\xB6"
                     "sbar",
                     {h, p}) +
            ": " + gai_strerror(rc);
    if (res) freeaddrinfo(res);
    return false;
  }
  // Prefer IPv4 when a name gives both, as most devices speak IPv4 only.
  const addrinfo* pick = res;
  for (const addrinfo* a = res; a; a = a->ai_next)
    if (a->ai_family == AF_INET) {
      pick = a;
      break;
    }
  // Copies the chosen entry's address and length before the list is freed.
  std::memcpy(&out.Addr, pick->ai_addr, pick->ai_addrlen);
  out.Len = pick->ai_addrlen;
  freeaddrinfo(res);
  return true;
}

// ---------------------------------------------------------------- UDP

bool TUdpSocket::Bind(std::string_view host, std::string_view port, std::string& error) {
  TSockAddr a;
  if (!ResolveAddress(host, port, SOCK_DGRAM, true, a, error)) return false;
  // The socket family follows the resolved address, so an IPv6 host gets an IPv6 socket.
  TFd fd(socket(a.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid() || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&a.Addr), a.Len) != 0) {
    lastError_.store(errno);
    error = LangText("usocketio.scannotbindudp", "UDP kann nicht an %1 gebunden werden",
                     {a.ToString()}) +
            ": " + ErrnoText(lastError_);
    return false;
  }
  // A larger receive buffer rides out bursts while the hub is busy.
  const int size = 4 << 20;
  // The result is ignored because the kernel may limit the size; a smaller buffer still works.
  setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // Binding again replaces any previous socket through TFd's move assignment.
  fd_ = std::move(fd);
  return true;
}

bool TUdpSocket::SetDestination(std::string_view host, std::string_view port, std::string& error) {
  TSockAddr a;
  if (!ResolveAddress(host, port, SOCK_DGRAM, false, a, error)) return false;
  // Stores the resolved address for Send only; the socket itself is not touched.
  dest_ = a;
  return true;
}

TIoStatus TUdpSocket::Receive(char* buf, size_t cap, size_t& got, int timeoutMs,
                              const TWakeEvent* wake, TSockAddr* from) {
  got = 0;
  if (!fd_.Valid()) return TIoStatus::Error;
  for (;;) {
    TSockAddr src;
    src.Len = sizeof src.Addr;
    const ssize_t n = recvfrom(fd_.Get(), buf, cap, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&src.Addr), &src.Len);
    // A zero-length datagram is valid, so 0 counts as Ok; from is filled only on success.
    if (n >= 0) {
      got = static_cast<size_t>(n);
      if (from) *from = src;
      return TIoStatus::Ok;
    }
    const TIoStatus st = WaitToReceive(fd_.Get(), timeoutMs, wake, lastError_);
    if (st != TIoStatus::Ok) return st;
  }
}

TIoStatus TUdpSocket::Send(std::string_view data) {
  if (dest_.Len == 0) {
    // Without SetDestination there is no target, so the call fails with EDESTADDRREQ.
    lastError_.store(EDESTADDRREQ);
    return TIoStatus::Error;
  }
  return SendTo(dest_, data);
}

TIoStatus TUdpSocket::SendTo(const TSockAddr& to, std::string_view data) {
  if (!fd_.Valid()) return TIoStatus::Error;
  for (;;) {
    const ssize_t n = sendto(fd_.Get(), data.data(), data.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to.Addr), to.Len);
    if (n >= 0) return TIoStatus::Ok;
    if (errno == EINTR) continue;
    lastError_.store(errno);
    // A datagram goes out whole or not at all, so EAGAIN returns Timeout at once, without waiting.
    return errno == EAGAIN ? TIoStatus::Timeout : TIoStatus::Error;
  }
}

uint16_t TUdpSocket::LocalPort() const {
  return BoundPort(fd_.Get());
}

// ---------------------------------------------------------------- TCP

TIoStatus TTcpSocket::Connect(std::string_view localHost, std::string_view localPort,
                              std::string_view remoteHost, std::string_view remotePort,
                              int timeoutMs, const TWakeEvent* wake, std::string& error) {
  // Closing first means any failure below leaves the socket closed.
  Close();
  TSockAddr remote;
  if (!ResolveAddress(remoteHost, remotePort, SOCK_STREAM, false, remote, error))
    return TIoStatus::Error;
  TFd fd(socket(remote.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    lastError_.store(errno);
    error = LangText("usocketio.snosocket",
                     "Kein Socket verf\xC3\xBC"
                     "gbar") +
            ": " + ErrnoText(lastError_);
    return TIoStatus::Error;
  }
  Trim(localHost);
  Trim(localPort);
  // A local bind happens only for an explicit host or a non-zero port.
  if (!localHost.empty() || !IsAnyPort(localPort)) {
    TSockAddr local;
    if (!ResolveAddress(localHost, localPort, SOCK_STREAM, true, local, error))
      return TIoStatus::Error;
    // A fixed local port is re-bound at every reconnect.
    const int one = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local.Addr), local.Len) != 0) {
      lastError_.store(errno);
      error = LangText("usocketio.scannotbindtcp", "TCP kann nicht an %1 gebunden werden",
                       {local.ToString()}) +
              ": " + ErrnoText(lastError_);
      return TIoStatus::Error;
    }
  }
  // A non-blocking connect normally answers EINPROGRESS, and EINTR leaves the attempt running too;
  // both wait for writability and then read SO_ERROR for the outcome.
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&remote.Addr), remote.Len) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      lastError_.store(errno);
      error = LangText("usocketio.scannotconnect", "Keine Verbindung zu %1", {remote.ToString()}) +
              ": " + ErrnoText(lastError_);
      return TIoStatus::Error;
    }
    short rev = 0;
    const TIoStatus st = WaitFd(fd.Get(), POLLOUT, timeoutMs, wake, &rev, &lastError_);
    if (st != TIoStatus::Ok) {
      error = st == TIoStatus::Timeout
                  ? LangText("usocketio.sconnecttimeout",
                             "Verbindung zu %1: Zeit \xC3\xBC"
                             "berschritten",
                             {remote.ToString()})
                  : LangText("usocketio.sconnectcancelled", "Verbindung zu %1 abgebrochen",
                             {remote.ToString()});
      // Woken and Error come back as they are, both with the cancelled text.
      return st;
    }
    int soErr = 0;
    socklen_t len = sizeof soErr;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soErr, &len) != 0) soErr = errno;
    if (soErr != 0) {
      lastError_.store(soErr);
      error = LangText("usocketio.scannotconnect", "Keine Verbindung zu %1", {remote.ToString()}) +
              ": " + ErrnoText(soErr);
      return TIoStatus::Error;
    }
  }
  const int one = 1;
  // TCP_NODELAY sends small writes at once instead of collecting them.
  setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = std::move(fd);
  return TIoStatus::Ok;
}

TIoStatus TTcpSocket::Receive(char* buf, size_t cap, size_t& got, int timeoutMs,
                              const TWakeEvent* wake) {
  got = 0;
  if (!fd_.Valid()) return TIoStatus::Error;
  for (;;) {
    const ssize_t n = recv(fd_.Get(), buf, cap, MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return TIoStatus::Ok;
    }
    // 0 bytes means the peer finished sending.
    if (n == 0) return TIoStatus::Closed;
    const TIoStatus st = WaitToReceive(fd_.Get(), timeoutMs, wake, lastError_);
    if (st != TIoStatus::Ok) return st;
  }
}

TIoStatus TTcpSocket::SendAll(std::string_view data, int timeoutMs, const TWakeEvent* wake) {
  if (!fd_.Valid()) return TIoStatus::Error;
  const auto deadline = DeadlineIn(timeoutMs);
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a broken connection into EPIPE instead of SIGPIPE.
    const ssize_t n = send(fd_.Get(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      lastError_.store(errno);
      return errno == EPIPE || errno == ECONNRESET ? TIoStatus::Closed : TIoStatus::Error;
    }
    short rev = 0;
    const int left = RemainingMs(deadline);
    if (left == 0) return TIoStatus::Timeout;
    const TIoStatus st = WaitFd(fd_.Get(), POLLOUT, left, wake, &rev, &lastError_);
    if (st != TIoStatus::Ok) return st;
    // An error or hang-up while waiting to send is reported as Closed with EPIPE.
    if (rev & (POLLERR | POLLHUP)) {
      lastError_.store(EPIPE);
      return TIoStatus::Closed;
    }
  }
  return TIoStatus::Ok;
}

void TTcpSocket::Shutdown() {
  // Ends both directions but keeps the descriptor, so blocked operations return while the object
  // still owns it.
  if (fd_.Valid()) ::shutdown(fd_.Get(), SHUT_RDWR);
}

void TTcpSocket::Abort() {
  if (!fd_.Valid()) return;
  // Linger 0 makes the close reset the connection and drop unsent data instead of closing
  // gracefully.
  const linger l{1, 0};
  setsockopt(fd_.Get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
  fd_.Reset();
}

uint16_t TTcpSocket::LocalPort() const {
  return BoundPort(fd_.Get());
}

bool TTcpListener::Listen(std::string_view host, std::string_view port, std::string& error,
                          bool dropOnClose) {
  TSockAddr a;
  if (!ResolveAddress(host, port, SOCK_STREAM, true, a, error)) return false;
  TFd fd(socket(a.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    const int err = errno;
    error = LangText("usocketio.snosocket",
                     "Kein Socket verf\xC3\xBC"
                     "gbar") +
            ": " + ErrnoText(err);
    return false;
  }
  // Re-listening right after a run must not wait for TIME_WAIT; a second
  // listener on the same port still fails on Linux.
  const int one = 1;
  setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (dropOnClose) {
    // Linger 0 makes the close reset the connection instead of finishing it gracefully.
    const linger l{1, 0};  // accepted sockets inherit it
    setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  // The system's longest accept queue: many clients connecting at once must
  // not wait for resent connection requests.
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&a.Addr), a.Len) != 0 ||
      listen(fd.Get(), SOMAXCONN) != 0) {
    const int err = errno;
    error = LangText("usocketio.scannotlisten", "Kann auf %1 keine Verbindungen annehmen",
                     {a.ToString()}) +
            ": " + ErrnoText(err);
    return false;
  }
  fd_ = std::move(fd);
  return true;
}

TIoStatus TTcpListener::Accept(TTcpSocket& out, int timeoutMs, const TWakeEvent* wake) {
  if (!fd_.Valid()) return TIoStatus::Error;
  for (;;) {
    // Passing null for the address means the peer's address is not collected.
    const int c = accept4(fd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c >= 0) {
      const int one = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      out = TTcpSocket(TFd(c));
      return TIoStatus::Ok;
    }
    // ECONNABORTED means a client left before being accepted, so the next one is tried.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return TIoStatus::Error;
    short rev = 0;
    // Errors are kept in a local variable because the listener has no error field.
    std::atomic<int> err{0};
    const TIoStatus st = WaitFd(fd_.Get(), POLLIN, timeoutMs, wake, &rev, &err);
    if (st != TIoStatus::Ok) return st;
    // As in WaitToReceive, only the first wait uses the full timeout.
    timeoutMs = 0;
  }
}

uint16_t TTcpListener::LocalPort() const {
  return BoundPort(fd_.Get());
}

bool CanBind(std::string_view host) {
  // A trial UDP bind to port 0 on the host; the probe is discarded on return.
  TUdpSocket probe;
  std::string error;
  return probe.Bind(host, "0", error);
}

std::vector<std::string> ListLocalAddresses() {
  std::vector<std::string> v4, v6, loop;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // Entries without an address and interfaces that are down are skipped.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
    const int fam = i->ifa_addr->sa_family;
    if (fam != AF_INET && fam != AF_INET6) continue;
    const std::string host = AddressText(i->ifa_addr);
    // Addresses go into three groups, each kept in interface order with duplicates removed per
    // group.
    auto& dst = (i->ifa_flags & IFF_LOOPBACK) ? loop : (fam == AF_INET ? v4 : v6);
    bool dup = false;
    for (const auto& s : dst) dup = dup || s == host;
    // The list is for choosing an own address: only one a port can bind (an
    // IPv6 address still being checked for duplicates cannot).
    if (!dup && CanBind(host)) dst.push_back(host);
  }
  freeifaddrs(list);
  // Final order: IPv4, then IPv6, then loopback; a getifaddrs failure gives an empty list.
  v4.insert(v4.end(), v6.begin(), v6.end());
  v4.insert(v4.end(), loop.begin(), loop.end());
  return v4;
}

}  // namespace qx
