/*
 * Starts a headless Chromium and exchanges JSON messages with it over two pipes, a zero byte
 * ending each message. send numbers a message and files its reply handler in pending_; the reader
 * thread matches answers to it by number and passes events to their session's handler, while the
 * timer thread answers overdue entries with nullopt. mutex_ guards this shared state, and handlers
 * run with it released so that they can use the pipe again. Once the browser is gone, closed()
 * answers whatever is left, and the destructor ends the process, the threads and the profile
 * folder.
 */
#include "platform/ui/DevToolsPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

#include "platform/log/Log.h"

namespace zorbe::platform {

namespace {

// Writes all of `bytes`; false when the pipe is gone.
bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    // A pipe may take only part of the bytes, so the loop goes on from where the last write
    // stopped.
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DevToolsPipe::browserPath() {
  const char* named = std::getenv("ZORBE_CHROMIUM");
  // A variable that is set but empty counts as unset.
  return named && *named ? named : "/usr/bin/chromium";
}

bool DevToolsPipe::browserInstalled() { return ::access(browserPath().c_str(), X_OK) == 0; }

std::shared_ptr<DevToolsPipe> DevToolsPipe::start(const std::filesystem::path& profileParent,
                                                  std::string* error, const std::string& program) {
  auto fail = [&](std::string why) -> std::shared_ptr<DevToolsPipe> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::error_code fsError;
  std::filesystem::create_directories(profileParent, fsError);
  std::string pattern = (profileParent / "chromium-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    return fail("cannot make a browser profile folder: " + std::string(std::strerror(errno)));
  // The last owner may be a reply or event handler on one of the pipe's own threads: the pipe then
  // ends on a thread of its own, which can wait for them.
  std::shared_ptr<DevToolsPipe> pipe(new DevToolsPipe(), [](DevToolsPipe* ending) {
    const auto self = std::this_thread::get_id();
    if (self == ending->reader_.get_id() || self == ending->timer_.get_id()) {
      std::thread([ending] { delete ending; }).detach();
    } else {
      delete ending;
    }
  });
  // mkdtemp has put the real folder name into the pattern. From here on an early return removes
  // the folder too, through the pipe's destructor.
  pipe->profile_ = pattern;

  int toBrowser[2], fromBrowser[2];
  if (::pipe2(toBrowser, O_CLOEXEC) != 0) return fail("no pipe for the browser");
  if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
    ::close(toBrowser[0]);
    ::close(toBrowser[1]);
    return fail("no pipe for the browser");
  }
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> arguments{
      program, "--headless", "--remote-debugging-pipe", "--user-data-dir=" + pipe->profile_.string(),
      "--no-first-run", "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-default-apps", "--mute-audio", "--hide-scrollbars",
      // Every request of a page is answered by the host; the browser
      // itself reaches no address.
      "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>"};
  // Chromium refuses to run as root with its sandbox on.
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back("about:blank");
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must not change from here until the
  // exec. The same holds for `environment` and envp below.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // What the browser keeps of its own (settings, caches, crash reports) stays in the profile.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view entry(*variable);
    if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_CONFIG_HOME=") &&
        !entry.starts_with("XDG_CACHE_HOME="))
      environment.emplace_back(entry);
  }
  for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="})
    environment.push_back(name + pipe->profile_.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // A browser gone while a message is written is seen as a failed write, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // Taken before the fork, so the child can tell whether its parent is still the same.
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1], devNull}) ::close(fd);
    return fail("cannot start the browser: " + std::string(std::strerror(errno)));
  }
  if (pid == 0) {
    // The browser dies with the program, also when the program is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGPIPE, SIG_DFL);
    // The death signal covers only a parent that dies after the prctl call. If it died earlier,
    // the child has a new parent by now and ends itself.
    if (::getppid() != parent) ::_exit(1);
    // Out of the way of 3 and 4 first, then onto them (dup2 clears close-on-exec).
    const int in = ::fcntl(toBrowser[0], F_DUPFD, 10), out = ::fcntl(fromBrowser[1], F_DUPFD, 10);
    // With --remote-debugging-pipe Chromium reads commands from descriptor 3 and writes to 4. The
    // copies start at 10, so the first dup2 cannot overwrite the source of the second, as it could
    // if fromBrowser[1] were itself 3.
    if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0) ::_exit(127);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
    }
    ::syscall(SYS_close_range, 5u, ~0u, 0u);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(toBrowser[0]);
  ::close(fromBrowser[1]);
  if (devNull >= 0) ::close(devNull);
  // The browser's pipe ends are closed in this process by now. A write end left open here would
  // keep readLoop from seeing end of file when the browser exits.
  pipe->pid_ = pid;
  pipe->toBrowser_ = toBrowser[1];
  pipe->fromBrowser_ = fromBrowser[0];
  std::weak_ptr<DevToolsPipe> weak = pipe;
  DevToolsPipe* raw = pipe.get();
  // The threads get a plain pointer, since a shared one would keep the pipe alive for as long as
  // they run. The destructor joins both before the members go.
  pipe->reader_ = std::thread([raw] { raw->readLoop(); });
  pipe->timer_ = std::thread([raw] { raw->timerLoop(); });
  log::info("browser started (process {})", pid);
  return pipe;
}

// The order matters: ending the browser gives the reader its end of file, the flag and the wake-up
// end the timer, and only after both joins is the descriptor closed that the reader was using.
DevToolsPipe::~DevToolsPipe() {
  terminate();
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the timer cannot miss the wake-up between testing the flag and going
    // to sleep.
    stopping_ = true;
  }
  timerWake_.notify_all();
  if (reader_.joinable()) reader_.join();
  if (timer_.joinable()) timer_.join();
  if (fromBrowser_ >= 0) ::close(fromBrowser_);
  if (profile_.empty()) return;
  // The browser keeps its single-instance socket in a folder of its own under the temporary folder,
  // linked from the profile; a killed browser cannot remove it, so it goes with the profile.
  std::error_code error;
  const auto socket = std::filesystem::read_symlink(profile_ / "SingletonSocket", error);
  // Only a folder with the browser's own name prefix is removed; without a link, `error` is set
  // and this step is skipped.
  if (!error && socket.parent_path().filename().string().starts_with("org.chromium.Chromium."))
    std::filesystem::remove_all(socket.parent_path(), error);
  std::filesystem::remove_all(profile_, error);
}

// Can be called again: the swap and reaped_ let one caller alone close the descriptor and kill the
// process, so a process number already waited for, which the system may reuse, is not signalled.
void DevToolsPipe::terminate() {
  int fd = -1;
  bool reap = false;
  {
    std::lock_guard lock(mutex_);
    std::swap(fd, toBrowser_);
    reap = pid_ > 0 && !reaped_;
    reaped_ = true;
  }
  if (fd >= 0) {
    std::lock_guard write(writeMutex_);
    ::close(fd);
  }
  if (reap) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  closed();
}

bool DevToolsPipe::isAlive() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

// A reply handler runs on the reader or timer thread, or on the thread that finds the pipe closed,
// which may be the caller's. Whoever takes the entry out of pending_ under the mutex runs it, so
// it runs once.
void DevToolsPipe::send(const std::string& method, Json params, const std::string& sessionId,
                        ReplyHandler reply, std::chrono::milliseconds timeout) {
  Json message{{"method", method}, {"params", params.is_null() ? Json::object() : std::move(params)}};
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  long id;
  int fd;
  {
    std::lock_guard lock(mutex_);
    if (!alive_ || toBrowser_ < 0) {
      fd = -1;
      id = 0;
    } else {
      id = ++nextId_;
      fd = toBrowser_;
      // Filed before the message is written, because the answer can arrive before the write
      // returns.
      if (reply) pending_[id] = {std::move(reply), std::chrono::steady_clock::now() + timeout};
    }
  }
  if (fd < 0) {
    if (reply) reply(std::nullopt);
    return;
  }
  // The timer may be sleeping past the new deadline: with up to a second to go, a timeout of 200
  // ms would be noticed late.
  timerWake_.notify_all();
  message["id"] = id;
  // Invalid UTF-8 is replaced, where the default would throw. Control characters are escaped in
  // the dump, so the zero byte added next is the only one.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.push_back('\0');
  bool written;
  {
    // A lock of its own keeps messages of several threads whole, while a write that blocks does
    // not hold up the reader, which needs mutex_.
    std::lock_guard write(writeMutex_);
    written = writeAll(fd, text.data(), text.size());
  }
  if (!written) closed();
}

// Blocks until the reply. On the reader thread it would hold up the very thread that reads the
// answer, and end with nullopt at the deadline; handlers there must use send.
std::optional<DevToolsPipe::Json> DevToolsPipe::call(const std::string& method, Json params,
                                                     const std::string& sessionId,
                                                     std::chrono::milliseconds timeout) {
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    std::optional<Json> result;
  };
  // Shared with the reply handler, which may still run after this call has given up waiting.
  auto wait = std::make_shared<Wait>();
  send(
      method, std::move(params), sessionId,
      [wait](const std::optional<Json>& result) {
        std::lock_guard lock(wait->mutex);
        wait->result = result;
        wait->answered = true;
        wait->done.notify_all();
      },
      timeout);
  std::unique_lock lock(wait->mutex);
  // The pipe's own timer answers at the deadline; the extra second only guards against a lost one.
  wait->done.wait_for(lock, timeout + std::chrono::seconds(1), [&] { return wait->answered; });
  return wait->result;
}

// An empty handler removes the entry, though one that dispatch has already copied may still run.
// Events without a session go to the handler under the empty id.
void DevToolsPipe::setEventHandler(const std::string& sessionId, EventHandler handler) {
  std::lock_guard lock(mutex_);
  if (handler) {
    eventHandlers_[sessionId] = std::move(handler);
  } else {
    eventHandlers_.erase(sessionId);
  }
}

void DevToolsPipe::setClosedHandler(std::function<void()> handler) {
  bool already;
  {
    std::lock_guard lock(mutex_);
    already = !alive_;
    // Moved only when it is stored; on a closed pipe the handler is still needed below, where it
    // runs at once on the caller's thread.
    if (!already) closedHandler_ = std::move(handler);
  }
  if (already && handler) handler();
}

void DevToolsPipe::readLoop() {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t begin = 0;
    // One read may hold several messages or part of one: from A, zero, B, zero, C the loop
    // dispatches A and B, and C stays in the buffer for the next read.
    for (std::size_t end; (end = buffer.find('\0', begin)) != std::string::npos; begin = end + 1)
      dispatch(buffer.substr(begin, end - begin));
    buffer.erase(0, begin);
  }
  closed();
}

void DevToolsPipe::dispatch(const std::string& text) {
  Json message = Json::parse(text, nullptr, false);
  // Parsing without exceptions turns malformed text into a value that is no object, so it is
  // dropped here.
  if (!message.is_object()) return;
  if (std::getenv("ZORBE_DEVTOOLS_TRACE")) log::debug("devtools < {}", text.substr(0, 400));
  if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    ReplyHandler reply;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(id->get<long>());
      // No entry means that the message was sent without a handler or that its reply was already
      // given, for instance at the deadline.
      if (it == pending_.end()) return;
      reply = std::move(it->second.reply);
      pending_.erase(it);
    }
    if (message.contains("error") || !message.contains("result")) {
      reply(std::nullopt);
    } else {
      reply(message["result"]);
    }
    return;
  }
  if (!message.contains("method")) return;
  EventHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = eventHandlers_.find(message.value("sessionId", std::string()));
    // Copied, as another thread may remove the entry while the handler runs.
    if (it != eventHandlers_.end()) handler = it->second;
  }
  if (handler) handler(message);
}

void DevToolsPipe::timerLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<ReplyHandler> late;
    auto next = now + std::chrono::seconds(1);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.deadline <= now) {
        late.push_back(std::move(it->second.reply));
        it = pending_.erase(it);
      } else {
        next = std::min(next, it->second.deadline);
        ++it;
      }
    }
    if (!late.empty()) {
      lock.unlock();
      for (auto& reply : late) reply(std::nullopt);
      lock.lock();
      // pending_ may have changed while the lock was released, so the deadlines are gone through
      // again before sleeping.
      continue;
    }
    timerWake_.wait_until(lock, next);
  }
}

// Reached from the reader, a failed write and terminate; alive_ lets the first one through. As
// send checks alive_ under the same mutex, no entry can be added after the swap and stay
// unanswered. Pending replies run before the closed handler.
void DevToolsPipe::closed() {
  std::map<long, Pending> pending;
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    alive_ = false;
    pending.swap(pending_);
    handler = std::move(closedHandler_);
  }
  for (auto& [id, entry] : pending) entry.reply(std::nullopt);
  if (handler) handler();
}

}  // namespace zorbe::platform
