// The stand-in service as a program: serves the application on loopback until it is stopped.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/log/Log.h"
#include "standin/StandinServer.h"

namespace {

constexpr const char* kUsage =
    "usage: zorbe-standin [--port N] [--port-file FILE] [--bank DIR] [--data DIR] [--host ADDRESS]\n"
    "                     [--keep-requests N]\n";

constexpr const char* kHelp =
    "Serves the stand-in API, resource and web service on loopback until SIGINT or SIGTERM.\n"
    "  --port N             the port to listen on (0, the default: any free port)\n"
    "  --port-file FILE     writes the port there once listening\n"
    "  --bank DIR           the demo question bank (default: the source tree's standin/bank)\n"
    "  --data DIR           keeps the store in DIR/standin.sqlite (default: in memory)\n"
    "  --host ADDRESS       the address to listen on (default 127.0.0.1)\n"
    "  --keep-requests N    GET /_standin/requests lists the N most recent requests; older ones are\n"
    "                       dropped (default 10000, 0 keeps none)\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A whole decimal number within [0, limit].
bool readNumber(const std::string& text, unsigned long long limit, unsigned long long& number) {
  // Digits only: strtoull by itself would skip leading spaces and accept a sign, turning "-1" into
  // a huge positive number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but does not clear it on success, so it is zeroed first. A
  // number too long for the type is then refused instead of being taken as the largest value.
  errno = 0;
  char* end = nullptr;
  number = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && number <= limit;
}

}  // namespace

int main(int argc, char** argv) {
  zorbe::standin::StandinServer::Options options;
  std::string portFile;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // The one option without a value, so it is matched before the check below that a value
    // follows.
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (i + 1 >= argc) return usage();
    // Steps over the value, so the loop's own increment lands on the next option: for "--port
    // 8080", i goes from 1 to 2 here and to 3 in the loop.
    std::string value = argv[++i];
    unsigned long long number = 0;
    if (option == "--port") {
      if (!readNumber(value, 65535, number)) return usage();
      options.port = static_cast<int>(number);
    } else if (option == "--keep-requests") {
      if (!readNumber(value, 100000000, number)) return usage();
      options.keepRequests = static_cast<std::size_t>(number);
    } else if (option == "--port-file") {
      portFile = value;
    } else if (option == "--bank") {
      options.bank = value;
    } else if (option == "--data") {
      options.data = value;
    } else if (option == "--host") {
      options.host = value;
    } else {
      return usage();
    }
  }

  // The server's threads inherit the blocked signals; this thread waits for them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before the server starts. A thread created earlier would leave the signals
  // unblocked, and SIGINT could then end the process by its default action, without reaching
  // server.stop().
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  zorbe::standin::StandinServer server(options);
  if (!server.start()) return 1;
  if (!portFile.empty()) {
    // Written under another name first, so that a reader never sees a half-written port.
    std::string partial = portFile + ".partial";
    // The temporary stream is flushed and closed at the end of this statement, so the text is
    // complete before the rename.
    std::ofstream(partial) << server.port() << "\n";
    std::rename(partial.c_str(), portFile.c_str());
  }
  zorbe::platform::log::info("zorbe-standin: serving {}", server.baseAddress());
  std::printf("zorbe-standin: serving %s\n", server.baseAddress().c_str());
  // Standard output to a pipe is buffered in blocks; without the flush, a program waiting for this
  // line might not see it while sigwait blocks.
  std::fflush(stdout);
  int received = 0;
  // A blocked signal that came during the start is still pending and makes this return at once.
  sigwait(&signals, &received);
  server.stop();
  return 0;
}
