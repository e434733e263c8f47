// The stand-in service as a program: serves the application on loopback until it is stopped.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/log/Log.h"
#include "standin/StandinServer.h"

namespace {

int usage() {
  std::fputs(
      "usage: zorbe-standin [--port N] [--port-file FILE] [--bank DIR] [--data DIR] [--host ADDRESS]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zorbe::standin::StandinServer::Options options;
  std::string portFile;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help") return usage();
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (option == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return usage();
      options.port = static_cast<int>(port);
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
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  zorbe::standin::StandinServer server(options);
  if (!server.start()) return 1;
  if (!portFile.empty()) {
    // Written under another name first, so that a reader never sees a half-written port.
    std::string partial = portFile + ".partial";
    std::ofstream(partial) << server.port() << "\n";
    std::rename(partial.c_str(), portFile.c_str());
  }
  zorbe::platform::log::info("zorbe-standin: serving {}", server.baseAddress());
  std::printf("zorbe-standin: serving %s\n", server.baseAddress().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  return 0;
}
