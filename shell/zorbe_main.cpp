// The application program. It grows with the application: for now it prepares the sandbox and exits.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::puts("usage: zorbe [--root DIR] [--service URL] [--script FILE]");
      return 0;
    }
  }
  std::puts("zorbe: started");
  return 0;
}
