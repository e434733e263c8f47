/*
 * Answers HTTP requests in place of a real service, with faults and canned replies on demand.
 * Apart from the request listing, cpp-httplib's worker threads bring requests into handle(), which
 * records them and then tries in turn a fault, a script, the fault control and the registered
 * handlers. The recorded requests, scripts, fault state and stop flag are shared between those
 * threads and the caller under mutex_, while the counts of requests in progress have
 * inFlightMutex_. The port has to be bound before listening, so start() and run() both call bind()
 * first; stop() ends the waits in answer() before it joins the thread.
 */
#include "standin/StandinServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/log/Log.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe::standin {

using nlohmann::ordered_json;

namespace {

// The pre-routing handler keeps the real multipart type under this name; handle() reads it back
// and leaves the name itself out of the record.
constexpr const char* kPutAsideContentType = "X-Standin-Multipart-Content-Type";

}  // namespace

StandinScript StandinScript::text(std::string body, int status) {
  StandinScript script;
  script.status = status;
  script.body = std::move(body);
  return script;
}

// Goes through text() and then overrides the plain-text type that a new script starts with.
StandinScript StandinScript::json(const ordered_json& body, int status) {
  StandinScript script = text(body.dump(), status);
  script.contentType = "application/json; charset=utf-8";
  return script;
}

// Once the wait is over the reply is an ordinary success, so a client that outlasts the delay sees
// no error.
StandinScript StandinScript::delayed(std::chrono::milliseconds delay) {
  StandinScript script = json({{"result", 1}, {"msg", "ok"}});
  script.delay = delay;
  return script;
}

// The status stays 200, because the status line still goes out before the connection closes.
StandinScript StandinScript::dropped() {
  StandinScript script;
  script.dropConnection = true;
  return script;
}

// The body is stored whole; answer() does the halving, so that the full length can be announced.
StandinScript StandinScript::cut(std::string body, int status) {
  StandinScript script = text(std::move(body), status);
  script.contentType = "application/json; charset=utf-8";
  script.cutBody = true;
  return script;
}

const char* nameOf(StandinFault fault) {
  switch (fault) {
    case StandinFault::dropped:
      return "dropped";
    case StandinFault::delayed:
      return "delayed";
    case StandinFault::serverError:
      return "serverError";
    case StandinFault::cutBody:
      return "cutBody";
  }
  // Reached only by a value outside the enumeration, since the switch covers its four kinds.
  return "";
}

StandinScript StandinScript::chunked(std::string body, std::size_t chunkSize) {
  StandinScript script = text(std::move(body));
  // A chunkSize of 0 means an unchunked reply in answer(), so 0 is raised to 1 to keep the script
  // chunked.
  script.chunkSize = std::max<std::size_t>(chunkSize, 1);
  return script;
}

// The store takes its folder from options_.data, as the parameter has been moved from by then;
// options_ is declared ahead of store_ and is therefore ready.
StandinServer::StandinServer(Options options)
    : options_(std::move(options)),
      store_(std::make_unique<StandinStore>(options_.data)),
      server_(std::make_unique<httplib::Server>()) {
  // Schemas come before seeds, because the seeds work on the store that the schemas have set up.
  for (const auto& schema : handlers_.schemas()) store_->executeScript(schema);
  for (const auto& seed : handlers_.seeds()) seed(*store_, options_.bank);

  // An idle connection gives its worker back after one second, which keeps the 64 workers below
  // from being tied up by clients that have gone quiet.
  server_->set_keep_alive_timeout(1);
  server_->set_tcp_nodelay(true);
  // cpp-httplib listens with a backlog of 5, so that many clients connecting at once would wait for
  // SYN retransmissions: the listening socket is noted here and its backlog raised after binding.
  server_->set_socket_options([this](int socket) {
    // A callback set here replaces cpp-httplib's default socket options, so address reuse has to
    // be requested explicitly.
    int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    listeningSocket_ = socket;
  });
  // Each kept connection holds a worker until it closes: enough workers for many clients at once.
  server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
  // 64 MiB, or 67108864 bytes; cpp-httplib refuses a longer body itself.
  server_->set_payload_max_length(64 * 1024 * 1024);
  // Has to be registered before the ".*" route for GET: cpp-httplib takes the first pattern that
  // matches, and the catch-all would swallow this path.
  server_->Get("/_standin/requests", [this](const httplib::Request&, httplib::Response& response) {
    ordered_json list = ordered_json::array();
    for (const auto& request : requests()) list.push_back(request.toJson());
    // Recorded bodies are raw bytes. With the default error handler, dump() throws on invalid
    // UTF-8; here such bytes become replacement characters.
    std::string printed = list.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    // The listing is read by people and pasted into reports: the accounts' passwords and the tokens
    // the stand-in issued never show in it.
    for (const char* secrets : {"SELECT token AS secret FROM access_tokens",
                                "SELECT password AS secret FROM accounts WHERE password IS NOT NULL"}) {
      for (const auto& row : store_->query(secrets)) {
        const std::string secret = row.at("secret").value_or("");
        if (secret.size() < 4) continue;
        // The search resumes 10 characters on, the length of "[redacted]". Starting again at the
        // same place would loop forever on a secret such as "redacted", which the replacement
        // itself contains.
        for (auto at = printed.find(secret); at != std::string::npos; at = printed.find(secret, at + 10))
          printed.replace(at, secret.size(), "[redacted]");
      }
    }
    response.set_content(printed, "application/json; charset=utf-8");
  });
  // Requests with a body are read raw, so that a multipart body that does not close (the photo
  // upload's) reaches its handler as it was sent: cpp-httplib would parse (and refuse) it, so its
  // content type is put aside before the body is read and restored in the record.
  server_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    if (request.is_multipart_form_data()) {
      auto& editable = const_cast<httplib::Request&>(request);  // the server's own request object
      std::string contentType = editable.get_header_value("Content-Type");
      editable.headers.erase("Content-Type");
      editable.headers.emplace("Content-Type", "application/octet-stream");
      editable.headers.emplace(kPutAsideContentType, contentType);
    }
    // Unhandled lets cpp-httplib go on to the routes below; Handled would end the request here
    // with an empty reply.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& reader) {
    // cpp-httplib parses a multipart body itself (and throws without a part receiver) when the
    // request's type says multipart; the type is hidden while the raw bytes are read and put back
    // before the request is recorded. The request object itself is not const.
    auto& headers = const_cast<httplib::Request&>(request).headers;
    std::optional<std::string> multipartType;
    if (auto type = headers.find("Content-Type"); type != headers.end() && request.is_multipart_form_data()) {
      multipartType = type->second;
      type->second = "application/octet-stream";
    }
    std::string body;
    // The body arrives in pieces, so they are appended; returning true asks for the next one.
    reader([&](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    if (multipartType) headers.find("Content-Type")->second = *multipartType;
    handle(request, response, body);
  };
  auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response, request.body);
  };
  // The patterns match any path, so choosing an endpoint, and the 404 for an unknown one, is left
  // to handle().
  server_->Get(".*", withoutBody);
  server_->Delete(".*", withoutBody);
  server_->Post(".*", withBody);
  server_->Put(".*", withBody);
  server_->Patch(".*", withBody);
}

// A std::thread destroyed while joinable ends the process, and the serving thread uses server_, so
// it is joined before the members go.
StandinServer::~StandinServer() { stop(); }

// Port 0 lets the system choose, and port_ then holds the chosen number. A failed bind leaves -1
// in port_ in either case.
bool StandinServer::bind() {
  port_ = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                             : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    platform::log::error("stand-in service: cannot listen on {}:{}", options_.host, options_.port);
    return false;
  }
  // The socket is already listening; a second listen() on it only raises the backlog.
  if (listeningSocket_ >= 0) ::listen(listeningSocket_, SOMAXCONN);
  return true;
}

// port_ is set before the thread exists, so the caller can use baseAddress() as soon as this
// returns true.
bool StandinServer::start() {
  if (!bind()) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a server that has begun to listen.
  while (!server_->is_running()) std::this_thread::yield();
  return true;
}

bool StandinServer::run() {
  if (!bind()) return false;
  return server_->listen_after_bind();
}

// The flag is set under mutex_ so that a delayed answer cannot miss it between testing it and
// going to sleep. Without the wake-up, the join would last as long as the longest pending delay.
// Nothing resets stopped_, so later delays end at once.
void StandinServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string StandinServer::baseAddress() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

std::vector<StandinRequest> StandinServer::requests() const {
  std::lock_guard lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

// requests() returns a copy, so moving elements out of it leaves the kept requests untouched. The
// comparison is exact and on the decoded path, without the query.
std::vector<StandinRequest> StandinServer::requestsTo(const std::string& path) const {
  std::vector<StandinRequest> matching;
  for (auto& request : requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

void StandinServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Scripts for one path queue up behind each other and are used in the order they were added.
void StandinServer::script(const std::string& path, StandinScript script, bool always) {
  std::lock_guard lock(mutex_);
  scripts_[path].push_back({std::move(script), always});
}

void StandinServer::clearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

void StandinServer::setFaults(std::optional<StandinFaults> faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
  faultCount_ = 0;
  faultTurn_ = 0;
  faultsGiven_.clear();
}

std::vector<StandinGivenFault> StandinServer::faultsGiven() const {
  std::lock_guard lock(mutex_);
  return faultsGiven_;
}

platform::TimePoint StandinServer::now() const {
  return options_.clock ? options_.clock->now() : platform::time::now();
}

// A GET reports the current setting and the faults given; another method replaces the setting from
// a JSON body.
StandinReply StandinServer::faultControl(const StandinRequest& request) {
  if (request.method == "GET") {
    ordered_json given = ordered_json::array();
    // faultsGiven() locks mutex_ itself, so the lock below may only be taken after this loop;
    // std::mutex cannot be locked twice by one thread.
    for (const auto& fault : faultsGiven())
      given.push_back({{"path", fault.path}, {"fault", nameOf(fault.fault)}});
    std::lock_guard lock(mutex_);
    return StandinReply::json({{"every", faults_ ? faults_->every : 0}, {"given", given}});
  }
  const ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::error("invalid_request", "a JSON object");
  StandinFaults faults;
  // Negative numbers become 0, which turns the mode off below, instead of wrapping to a huge
  // unsigned count.
  faults.every = static_cast<std::size_t>(
      std::max<long long>(0, platform::text::integerValue(platform::text::valueText(body, "every"))));
  if (body.contains("delayMs")) {
    faults.delay = std::chrono::milliseconds(
        std::max<long long>(0, platform::text::integerValue(platform::text::valueText(body, "delayMs"))));
  }
  if (body.contains("paths") && body["paths"].is_array()) {
    for (const auto& path : body["paths"]) {
      if (path.is_string()) faults.paths.push_back(path.get<std::string>());
    }
  }
  setFaults(faults.every > 0 ? std::optional(faults) : std::nullopt);
  return StandinReply::json({{"msg", "ok"}});
}

// Requests to paths outside the list return before the count goes up, so they do not shift the
// rhythm. With every = 3, counted requests 3, 6, 9 and 12 get dropped, delayed, serverError and
// cutBody, and number 15 starts again with dropped. The delay argument is written only when a
// fault is given.
std::optional<StandinFault> StandinServer::takeFault(const std::string& path,
                                                     std::chrono::milliseconds& delay) {
  std::lock_guard lock(mutex_);
  if (!faults_ || faults_->every == 0) return std::nullopt;
  if (!faults_->paths.empty() &&
      std::find(faults_->paths.begin(), faults_->paths.end(), path) == faults_->paths.end())
    return std::nullopt;
  if (++faultCount_ % faults_->every != 0) return std::nullopt;
  constexpr StandinFault kTurns[] = {StandinFault::dropped, StandinFault::delayed, StandinFault::serverError,
                                     StandinFault::cutBody};
  const StandinFault fault = kTurns[faultTurn_++ % std::size(kTurns)];
  faultsGiven_.push_back({path, fault});
  delay = faults_->delay;
  return fault;
}

std::optional<StandinScript> StandinServer::takeScript(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = scripts_.find(path);
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  StandinScript script = it->second.front().script;
  // An "always" script stays at the front, so scripts queued behind it are not reached until
  // clearScripts().
  if (!it->second.front().always) it->second.erase(it->second.begin());
  return script;
}

// The first flag that applies wins: a drop before a cut, a cut before chunking. The delay comes
// ahead of them and combines with any.
void StandinServer::answer(const StandinScript& script, httplib::Response& response) {
  if (script.delay.count() > 0) {
    // wait_for releases mutex_ while it sleeps, so other requests go on during the delay; stop()
    // ends it early.
    std::unique_lock lock(mutex_);
    stopping_.wait_for(lock, script.delay, [this] { return stopped_; });
  }
  response.status = script.status;
  if (script.dropConnection) {
    // Headers go out, then the connection closes before the body.
    response.set_chunked_content_provider("text/plain",
                                          [](std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  if (script.cutBody) {
    // cpp-httplib calls the provider after this function has returned and the script may be gone,
    // so the lambda shares ownership of its own copy.
    auto body = std::make_shared<std::string>(script.body);
    response.set_content_provider(body->size(), script.contentType,
                                  [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    // For a body of 10 bytes, 10 are announced, the first call
                                    // writes 5, and the call at offset 5 returns false.
                                    const std::size_t half = body->size() / 2;
                                    if (offset >= half) return false;  // the connection closes here
                                    return sink.write(body->data() + offset, std::min(length, half - offset));
                                  });
    return;
  }
  if (script.chunkSize > 0) {
    auto body = std::make_shared<std::string>(script.body);
    std::size_t size = script.chunkSize;
    response.set_chunked_content_provider(script.contentType,
                                          [body, size](std::size_t offset, httplib::DataSink& sink) {
                                            if (offset >= body->size()) {
                                              sink.done();
                                              return true;
                                            }
                                            // A body of 10 bytes with size 4 goes out as 4, 4 and
                                            // 2; the call at offset 10 then ends the reply
                                            // properly with done().
                                            std::size_t length = std::min(size, body->size() - offset);
                                            return sink.write(body->data() + offset, length);
                                          });
    return;
  }
  response.set_content(script.body, script.contentType);
}

// Looks the path up with find(), since operator[] would insert an entry; a path not yet requested
// gives 0.
std::size_t StandinServer::maxInFlight(const std::string& path) const {
  std::lock_guard lock(inFlightMutex_);
  auto found = inFlight_.find(path);
  return found == inFlight_.end() ? 0 : found->second.second;
}

void StandinServer::handle(const httplib::Request& request, httplib::Response& response,
                           const std::string& body) {
  StandinRequest recorded;
  recorded.method = request.method;
  recorded.host = request.get_header_value("Host");
  recorded.path = request.path;
  recorded.target = request.target;
  // Parsed from the raw target, because cpp-httplib keeps its parameters in a multimap sorted by
  // name and the sent order would be lost.
  recorded.query = StandinRequest::queryOf(request.target);
  const bool putAside = request.has_header(kPutAsideContentType);
  for (const auto& [name, value] : request.headers) {
    // cpp-httplib adds the peer's address among the headers; they were not sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    // While a type is put aside, Content-Type holds only the substitute; the real one is appended
    // after the loop.
    if (name == kPutAsideContentType || (putAside && name == "Content-Type")) continue;
    recorded.headers.emplace_back(name, value);
  }
  if (putAside) recorded.headers.emplace_back("Content-Type", request.get_header_value(kPutAsideContentType));
  recorded.body = body;
  recorded.remotePort = request.remote_port;
  // The stand-in's own paths are neither recorded nor faulted.
  const bool control = recorded.path.rfind("/_standin/", 0) == 0;
  // Counts the request for as long as handle() runs, delays included, and the destructor takes it
  // off again on every return and on an exception.
  struct InFlight {
    StandinServer& server;
    const std::string path;
    InFlight(StandinServer& s, std::string p) : server(s), path(std::move(p)) {
      std::lock_guard lock(server.inFlightMutex_);
      // Two overlapping requests bring the pair to (2, 2); when one ends it is (1, 2), so the peak
      // stays.
      auto& [now, most] = server.inFlight_[path];
      most = std::max(most, ++now);
    }
    ~InFlight() {
      std::lock_guard lock(server.inFlightMutex_);
      --server.inFlight_[path].first;
    }
  } inFlight(*this, recorded.path);
  // A limit of 0 turns recording off. Otherwise the oldest request goes before the new one is
  // added, so the limit is not exceeded.
  if (options_.keepRequests > 0 && !control) {
    std::lock_guard lock(mutex_);
    if (requests_.size() >= options_.keepRequests) requests_.pop_front();
    requests_.push_back(recorded);
  }

  std::chrono::milliseconds faultDelay{0};
  std::optional<StandinFault> fault;
  if (!control) fault = takeFault(recorded.path, faultDelay);
  // The fallback has no meaning of its own: each use of kind tests fault first.
  const StandinFault kind = fault.value_or(StandinFault::delayed);
  // Dropped and serverError return before takeScript(), so a one-time script for the path is still
  // there for the next request.
  if (fault && kind == StandinFault::dropped) return answer(StandinScript::dropped(), response);
  if (fault && kind == StandinFault::serverError) {
    return answer(
        StandinScript::json({{"error", "server_error"}, {"msg", "the stand-in failed this request"}}, 500),
        response);
  }
  // A delayed or cut reply is the real one: the request is handled, its reply lost on the way.
  auto faulted = [&](StandinScript script) {
    // The longer wait wins: a script with 500 ms under a fault of 2000 ms waits 2000 ms.
    if (fault && kind == StandinFault::delayed) script.delay = std::max(script.delay, faultDelay);
    if (fault && kind == StandinFault::cutBody) script.cutBody = true;
    return script;
  };

  if (auto script = takeScript(recorded.path)) return answer(faulted(*script), response);

  StandinReply reply;
  // Comes before the fault control and the handlers, which may parse the body; a scripted path has
  // already been answered whatever its body.
  if (platform::BoundedJson::nestsTooDeep(recorded.body)) {
    reply = StandinReply::error("too_deep", "the request body nests deeper than " +
                                                std::to_string(platform::BoundedJson::kMaxDepth) + " levels");
  } else if (recorded.path == "/_standin/faults") {
    reply = faultControl(recorded);
  } else if (const auto* entry = handlers_.find(recorded.method, recorded.path)) {
    StandinContext context{*store_, options_.bank, now()};
    reply = entry->handler(recorded, context);
  } else {
    reply = StandinReply::error(
        "not_found", "the stand-in service has no endpoint " + recorded.method + " " + recorded.path, 404);
  }
  // Only delayed and cutBody get here. The reply is turned into a script so that answer() can
  // apply the fault to it.
  if (fault) {
    StandinScript script = StandinScript::text(reply.body, reply.status);
    script.contentType = reply.contentType;
    return answer(faulted(script), response);
  }
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  response.set_content(reply.body, reply.contentType);
}

}  // namespace zorbe::standin
