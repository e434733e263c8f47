/*
 * Shows web pages by driving one Chromium process, shared by the hosts, over a DevTools pipe; a
 * host has a target and a session of its own in it. A load takes a new generation number, waits
 * for a session, installs the bridge script and navigates. The requests the page then makes come
 * back as paused events and are answered from the given HTML, the cache, files or the network.
 * When the page reports ready, messages held until then are delivered. Events arrive on the pipe's
 * thread, so changes to a load's state are posted to the main loop and check the generation again
 * there; document_ is shared under documentMutex_.
 */
#include "platform/ui/ChromiumPageHost.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/Image.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Base64.h"

namespace zorbe::platform {

namespace {

// The script below spells this name out in its own text, so the two must change together.
// handleEvent also compares it with the name of each binding call.
constexpr const char* kBinding = "__zorbeBridgeSend";

// The page's side of the bridge, put in every document of the target before its own scripts. It
// gives the page window.ZorbeBridge (send, on); the native side reaches the handlers through
// window.__zorbeHost.deliver once the page has reported ready (its load event). Each message out
// carries the load's number, so a message of an earlier document never counts for the current one.
// It also tells the host what the page shows and finds the element a person taps.
constexpr const char* kBridgeScript = R"JS((function (load) {
  'use strict';
  if (window.ZorbeBridge) return;
  const out = (text) => window.__zorbeBridgeSend(text);
  const handlers = new Map();
  let ready = false;
  function send(message) { message.g = load; out(JSON.stringify(message)); }
  function deliver(name, json) {
    const list = handlers.get(name);
    if (!list) return;
    const value = json === undefined ? undefined : JSON.parse(json);
    for (const handler of list) {
      try { handler(value); } catch (error) { console.error(name, error); }
    }
  }
  const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const textOf = (e) => (e.innerText || e.getAttribute('alt') || e.getAttribute('title') || e.value || '')
      .replace(/\s+/g, ' ').trim();
  // Links, buttons, inputs and the outermost elements that show a pointer: what takes a tap.
  function tappable() {
    const found = [];
    for (const e of document.body ? document.body.querySelectorAll('*') : []) {
      if (!visible(e)) continue;
      const own = e.matches('a[href], button, input, textarea, select, [onclick], [role=button]');
      const pointer = getComputedStyle(e).cursor === 'pointer' &&
          !(e.parentElement && getComputedStyle(e.parentElement).cursor === 'pointer');
      if ((own || pointer) && !found.some((f) => f.contains(e) && f !== e && !own)) found.push(e);
    }
    return found;
  }
  function locate(text) {
    const all = [...(document.body ? document.body.querySelectorAll('*') : [])].filter(visible);
    const taps = tappable();
    const inTap = (e) => taps.some((t) => t === e || t.contains(e));
    for (const match of [(t) => t === text, (t) => t.includes(text)]) {
      let best = null;
      for (const e of all) {
        if (!match(textOf(e))) continue;
        // The smallest element showing it, among those that take taps when there are such.
        if (!best || (inTap(e) && !inTap(best)) || (inTap(e) === inTap(best) && best.contains(e))) best = e;
      }
      if (best) {
        best.scrollIntoView({ block: 'center', inline: 'center' });
        const r = best.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }
    }
    return null;
  }
  Object.defineProperty(window, 'ZorbeBridge', {
    value: Object.freeze({
      send(name, value) {
        const message = { n: String(name) };
        if (value !== undefined) message.v = JSON.parse(JSON.stringify(value));
        send(message);
      },
      on(name, handler) {
        if (typeof handler !== 'function') throw new TypeError('ZorbeBridge.on needs a function');
        const key = String(name);
        if (!handlers.has(key)) handlers.set(key, []);
        handlers.get(key).push(handler);
      },
    }),
  });
  Object.defineProperty(window, '__zorbeHost', {
    value: Object.freeze({
      deliver,
      loaded() { if (!ready) { ready = true; send({ ready: true }); } },
      rendered() {
        return { text: document.body ? document.body.innerText : '', tappable: tappable().map(textOf) };
      },
      locate,
      focus(id) {
        const e = document.getElementById(id);
        if (!e || !visible(e) || !(e.matches('input, textarea') || e.isContentEditable)) return false;
        e.focus();
        return true;
      },
    }),
  });
  if (location.href !== 'about:blank') window.addEventListener('load', () => window.__zorbeHost.loaded());
}))JS";

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// Without a '#', find returns npos and substr keeps the whole address. "a.html#q2" becomes
// "a.html", so two addresses that differ in the fragment alone compare equal.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The file a file address names (its path, percent-decoded).
std::string filePathOf(const std::string& url) {
  // Stays empty when the address can't be parsed, so the caller's read is tried with an empty
  // path.
  std::string path;
  if (CURLU* handle = curl_url()) {
    char* value = nullptr;
    // The flag lets an address parse even if this libcurl was built without its scheme.
    // CURLU_URLDECODE turns "my%20page.html" into "my page.html", the name as it is on disk.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PATH, &value, CURLU_URLDECODE) == CURLUE_OK && value)
      path = value;
    // libcurl allocated the text, so libcurl frees it; path already holds its own copy. When a
    // call above failed, value is still null and this does nothing.
    curl_free(value);
    curl_url_cleanup(handle);
  }
  return path;
}

std::string contentTypeOf(const std::string& url) {
  std::string path = withoutFragment(url).substr(0, url.find('?'));
  auto dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> types[] = {{"html", "text/html; charset=utf-8"},
                                                              {"htm", "text/html; charset=utf-8"},
                                                              {"js", "text/javascript; charset=utf-8"},
                                                              {"css", "text/css; charset=utf-8"},
                                                              {"png", "image/png"},
                                                              {"jpg", "image/jpeg"},
                                                              {"jpeg", "image/jpeg"},
                                                              {"gif", "image/gif"},
                                                              {"svg", "image/svg+xml"},
                                                              {"mp4", "video/mp4"},
                                                              {"mp3", "audio/mpeg"},
                                                              {"json", "application/json"}};
  for (const auto& [known, type] : types)
    if (extension == known) return type;
  return "application/octet-stream";
}

// The run's browser, on the main thread.
struct Browser {
  // Null before the first start and after endBrowser, but it may also hold a pipe whose process
  // has died, so users check isAlive as well.
  std::shared_ptr<DevToolsPipe> pipe;
  // Zero until a newly started browser has created its first target; openSession measures it.
  std::chrono::microseconds lastStart{0};
  // Weak, so that the list doesn't keep hosts alive. It exists so that the closed handler can find
  // the hosts whose browser went away.
  std::vector<std::weak_ptr<ChromiumPageHost>> hosts;
  static Browser& shared() {
    static Browser* browser = new Browser();  // lives to the program's end
    return *browser;
  }
};

}  // namespace

// A host has to be owned by a shared_ptr: its callbacks hold weak_from_this(), which would be
// empty otherwise, and each of them would then return without doing its work. Expired entries are
// dropped here, so the list doesn't grow with every host ever made.
std::shared_ptr<ChromiumPageHost> ChromiumPageHost::make(Options options) {
  std::shared_ptr<ChromiumPageHost> host(new ChromiumPageHost(options));
  auto& hosts = Browser::shared().hosts;
  std::erase_if(hosts, [](const auto& weak) { return weak.expired(); });
  hosts.push_back(host);
  return host;
}

// Closes this host's target and leaves the browser running, since other hosts may share the pipe.
// The event handler goes first, so that events of the closing target have no receiver.
ChromiumPageHost::~ChromiumPageHost() {
  if (!pipe_) return;
  if (!sessionId_.empty()) pipe_->setEventHandler(sessionId_, nullptr);
  if (!targetId_.empty()) pipe_->send("Target.closeTarget", {{"targetId", targetId_}});
}

pid_t ChromiumPageHost::browserProcess() {
  auto& pipe = Browser::shared().pipe;
  return pipe && pipe->isAlive() ? pipe->pid() : -1;
}

std::shared_ptr<DevToolsPipe> ChromiumPageHost::browserPipe() {
  auto& pipe = Browser::shared().pipe;
  return pipe && pipe->isAlive() ? pipe : nullptr;
}

std::chrono::microseconds ChromiumPageHost::lastBrowserStart() { return Browser::shared().lastStart; }

// Hosts keep their own pointer to the ended pipe; withSession notices through isAlive and opens a
// new session, which starts another browser because the shared pipe is now null.
void ChromiumPageHost::endBrowser() {
  auto& browser = Browser::shared();
  if (browser.pipe) browser.pipe->terminate();
  browser.pipe.reset();
}

// With a live session the callback runs before this returns; otherwise it is queued and runs later
// from the main loop. Callers must cope with both.
void ChromiumPageHost::withSession(std::function<void(bool ok)> then) {
  if (pipe_ && pipe_->isAlive() && !sessionId_.empty()) {
    then(true);
    return;
  }
  waiting_.push_back(std::move(then));
  // One opening serves all the queued callbacks: a second load during it joins waiting_ and does
  // not create a second target.
  if (!opening_) openSession();
}

// Runs as a chain in which each step starts in the answer to the one before: start the browser if
// needed, create a blank target, attach to it, switch on what the host needs. Every way out goes
// through done, which resets opening_; a path that skipped it would leave later loads queued for
// good.
void ChromiumPageHost::openSession() {
  opening_ = true;
  // The old ids belong to a session that is gone. Left in place, they would make withSession and
  // the destructor act on it.
  sessionId_.clear();
  targetId_.clear();
  scriptId_.clear();
  auto& browser = Browser::shared();
  std::weak_ptr<ChromiumPageHost> weak = weak_from_this();
  // May be called on the pipe's thread, so it touches nothing of the host and posts the outcome to
  // the main loop. The weak pointer lets the host be destroyed while the browser is still
  // starting.
  auto done = [weak](bool ok, std::string targetId, std::string sessionId) {
    RunLoop::main().post([weak, ok, targetId, sessionId] {
      auto self = weak.lock();
      if (!self) return;
      self->opening_ = false;
      if (ok) self->sessionOpened(targetId, sessionId);
      // The list is taken out before it is run, because a callback may report a failure whose
      // handler loads again and so adds to waiting_ during the loop.
      auto waiting = std::move(self->waiting_);
      self->waiting_.clear();
      // sessionOpened leaves sessionId_ empty when the pipe has died in the meantime, so ok alone
      // doesn't prove that there is a session.
      for (auto& then : waiting) then(ok && !self->sessionId_.empty());
    });
  };
  // Taken before the process starts and read once the first target exists, so lastStart covers
  // both.
  const auto started = std::chrono::steady_clock::now();
  const bool fresh = !browser.pipe || !browser.pipe->isAlive();
  if (fresh) {
    std::string error;
    browser.pipe = DevToolsPipe::start(Sandbox::caches() / "browser", &error);
    if (!browser.pipe) {
      log::warn("the browser did not start: {}", error);
      done(false, {}, {});
      return;
    }
    // A browser that goes away fails the pages it showed; the next load starts another.
    std::weak_ptr<DevToolsPipe> weakPipe = browser.pipe;
    // The handler holds the pipe weakly because the pipe holds the handler; a strong pointer would
    // keep the pipe alive through itself. Comparing with the pipe that closed spares hosts that
    // already use a newer browser.
    browser.pipe->setClosedHandler([weakPipe] {
      RunLoop::main().post([weakPipe] {
        auto gone = weakPipe.lock();
        for (auto& host : Browser::shared().hosts)
          if (auto live = host.lock(); live && live->pipe_ && live->pipe_ == gone) live->browserGone();
      });
    });
  }
  pipe_ = browser.pipe;
  auto pipe = pipe_;
  std::weak_ptr<DevToolsPipe> weakPipe = pipe;
  const auto timeout = options_.commandTimeout;
  pipe->send(
      "Target.createTarget", {{"url", "about:blank"}}, {},
      [weakPipe, done, timeout, started, fresh](const std::optional<Json>& result) {
        auto pipe = weakPipe.lock();
        if (!pipe || !result || !result->contains("targetId")) {
          // A browser that does not answer is ended: the next load starts another.
          if (pipe) pipe->terminate();
          done(false, {}, {});
          return;
        }
        if (fresh) {
          const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
              std::chrono::steady_clock::now() - started);
          // Browser's fields belong to the main thread, and this answer arrives elsewhere, so the
          // write is posted.
          RunLoop::main().post([took] { Browser::shared().lastStart = took; });
        }
        const std::string targetId = (*result)["targetId"];
        // With flatten, the session's commands and events travel over the same pipe marked with
        // the session id. That is what lets send and setEventHandler be addressed by sessionId.
        pipe->send(
            "Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, {},
            [weakPipe, done, targetId, timeout](const std::optional<Json>& attached) {
              auto pipe = weakPipe.lock();
              if (!pipe || !attached || !attached->contains("sessionId")) {
                if (pipe) pipe->terminate();
                done(false, {}, {});
                return;
              }
              // A new target takes some commands before its page is there to run them: the
              // session is ready once all of these have answered.
              const std::string sessionId = (*attached)["sessionId"];
              // Shared by the answers to the four commands below. The count must equal the number
              // of sends that use answered: with a fifth send, done would run one answer early,
              // and with three it would not run at all.
              struct Setup {
                std::atomic<int> remaining{4};
                std::atomic<bool> ok{true};
              };
              auto setup = std::make_shared<Setup>();
              auto answered = [setup, done, targetId, sessionId](const std::optional<Json>& result) {
                // A failed command still counts down, so done runs once, after the last answer,
                // and reports false if one of them failed.
                if (!result) setup->ok = false;
                if (--setup->remaining == 0) done(setup->ok, targetId, sessionId);
              };
              pipe->send("Page.enable", {}, sessionId, answered, timeout);
              pipe->send("Runtime.enable", {}, sessionId, answered, timeout);
              // Puts a function of this name in the page's window; a call to it arrives in
              // handleEvent as Runtime.bindingCalled.
              pipe->send("Runtime.addBinding", {{"name", kBinding}}, sessionId, answered, timeout);
              // The pattern pauses every request before it is sent, so a request gets no further
              // until answerRequest answers it.
              pipe->send("Fetch.enable",
                         {{"patterns", Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}},
                         sessionId, answered, timeout);
            },
            timeout);
      },
      timeout);
}

// Runs on the main loop, from done. If the pipe has died since, it stores nothing, and the callers
// waiting for a session are told of a failure.
void ChromiumPageHost::sessionOpened(const std::string& targetId, const std::string& sessionId) {
  if (!pipe_ || !pipe_->isAlive()) return;
  targetId_ = targetId;
  sessionId_ = sessionId;
  {
    // A second copy of the ids, which answerRequest takes under the same lock when it runs on the
    // pipe's thread.
    std::lock_guard lock(documentMutex_);
    document_.pipe = pipe_;
    document_.sessionId = sessionId;
    document_.targetId = targetId;
  }
  std::weak_ptr<ChromiumPageHost> weak = weak_from_this();
  // The host holds the pipe and the pipe holds this handler, so a strong pointer here would be a
  // cycle that keeps both alive.
  pipe_->setEventHandler(sessionId_, [weak](const Json& message) {
    if (auto self = weak.lock()) self->handleEvent(message);
  });
  // A size given before there was a session has been kept in size_ and takes effect now.
  applyPageSize();
}

// Ignores empty and unchanged sizes. A new size is remembered even without a session, for
// sessionOpened to apply.
void ChromiumPageHost::setPageSize(double width, double height) {
  if (width <= 0 || height <= 0 || std::pair{width, height} == size_) return;
  size_ = {width, height};
  applyPageSize();
}

// Fractions are cut off: a width of 390.6 is sent as 390. With a scale factor of 1, one point of
// the page is one pixel of the screenshot.
void ChromiumPageHost::applyPageSize() {
  if (!pipe_ || sessionId_.empty() || size_.first <= 0) return;
  pipe_->send("Emulation.setDeviceMetricsOverride",
              {{"width", static_cast<int>(size_.first)},
               {"height", static_cast<int>(size_.second)},
               {"deviceScaleFactor", 1},
               {"mobile", true}},
              sessionId_);
}

// The number changes when the old page is unloaded and once more here: from 4 with a page showing,
// it goes to 5 and then 6. Callbacks of the earlier load carry the earlier number and drop out at
// their checks.
void ChromiumPageHost::loadPage(const std::string& html, const std::string& url) {
  unloadPage();
  loaded_ = true;
  const unsigned long generation = ++generation_;
  {
    std::lock_guard lock(documentMutex_);
    document_.generation = generation;
    document_.url = url;
    document_.html = html;
    // Lets answerRequest hand out the HTML once for this load; a later request for the main
    // document counts as a link.
    document_.served = false;
  }
  std::weak_ptr<ChromiumPageHost> weak = weak_from_this();
  withSession([weak, generation](bool ok) {
    auto self = weak.lock();
    // Opening a session takes time, and the page may have been unloaded or replaced by then. Such
    // a load ends silently, without calling the load-end handler.
    if (!self || self->generation_ != generation || !self->loaded_) return;
    if (!ok) {
      self->fail(generation, HttpRequest::ConnectionFailureErrorType, "the browser did not start");
      return;
    }
    self->navigate(generation);
  });
  // The count is divided by 1000.0 to get seconds, so 15000 becomes 15. The timer is not cancelled
  // when a load ends; the checks inside make it do nothing for a page that is ready, unloaded or
  // replaced.
  RunLoop::main().postDelayed(durationFromSeconds(options_.loadTimeout.count() / 1000.0), [weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation || !self->loaded_ || self->ready_) return;
    self->fail(generation, HttpRequest::RequestTimedOutErrorType, "the page did not load in time");
    // A browser that does not answer either is ended, so that the next load starts another.
    if (auto pipe = self->pipe_) {
      std::weak_ptr<DevToolsPipe> weakPipe = pipe;
      pipe->send(
          "Browser.getVersion", {}, {},
          [weakPipe](const std::optional<Json>& answer) {
            if (auto pipe = weakPipe.lock(); pipe && !answer) pipe->terminate();
          },
          std::chrono::seconds(3));
    }
  });
}

// Needs an open session. What the callbacks need is copied into locals first, because they run
// later, away from the main thread, when the members may already describe another load.
void ChromiumPageHost::navigate(unsigned long generation) {
  std::string url, html;
  {
    std::lock_guard lock(documentMutex_);
    url = document_.url;
    html = document_.html;
  }
  auto pipe = pipe_;
  const std::string session = sessionId_, target = targetId_;
  const auto timeout = options_.commandTimeout;
  // The script of the previous load has to go. It carries the old number, and if it ran first, the
  // new one would return early at its window.ZorbeBridge check, so the page's messages would be
  // dropped as stale.
  if (!scriptId_.empty())
    pipe->send("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", scriptId_}}, session);
  scriptId_.clear();
  std::weak_ptr<ChromiumPageHost> weak = weak_from_this();
  std::weak_ptr<DevToolsPipe> weakPipe = pipe;
  // Also receives the good answers: a result without errorText, or with an empty one, means that
  // the navigation was accepted. An errorText, or no answer from a dead browser, is a connection
  // failure; no answer from a live one is a timeout.
  auto failed = [weak, weakPipe, generation](const std::optional<Json>& result) {
    if (result && result->value("errorText", std::string()).empty()) return;
    // No answer from a browser still there: it hangs, and is ended (the next load starts another).
    auto pipe = weakPipe.lock();
    const bool hangs = !result && pipe && pipe->isAlive();
    if (hangs) pipe->terminate();
    RunLoop::main().post([weak, generation, result, hangs] {
      if (auto self = weak.lock())
        self->fail(generation,
                   hangs ? HttpRequest::RequestTimedOutErrorType : HttpRequest::ConnectionFailureErrorType,
                   result ? (*result)["errorText"].get<std::string>() : "the browser did not answer");
    });
  };
  // The bridge goes into the page's document: the navigation starts once the browser has it.
  pipe->send(
      "Page.addScriptToEvaluateOnNewDocument",
      {{"source", std::string(kBridgeScript) + "(" + std::to_string(generation) + ");"}}, session,
      [weak, weakPipe, generation, url, html, session, target, timeout,
       failed](const std::optional<Json>& result) {
        auto self = weak.lock();
        auto pipe = weakPipe.lock();
        if (!self || !pipe || self->generation_ != generation) return;
        if (!result || !result->contains("identifier")) {
          failed(std::nullopt);
          return;
        }
        // navigate reads and clears scriptId_ on the main thread, so it is set there too.
        RunLoop::main().post([weak, id = (*result)["identifier"].get<std::string>()] {
          if (auto self = weak.lock()) self->scriptId_ = id;
        });
        // For these schemes the browser goes to the real address, but answerRequest replies with
        // document_.html. The given text thus runs under that address, and its relative links
        // resolve against it.
        const auto scheme = schemeOf(url);
        if (scheme == "http" || scheme == "https" || scheme == "file") {
          pipe->send("Page.navigate", {{"url", url}}, session, failed, timeout);
          return;
        }
        // A text without an address of its own goes into a blank document.
        pipe->send("Page.navigate", {{"url", "about:blank"}}, session, failed, timeout);
        // The target's id serves as the id of its main frame; answerRequest relies on the same
        // match.
        pipe->send("Page.setDocumentContent", {{"frameId", target}, {"html", html}}, session, failed,
                   timeout);
        // On about:blank the script installs no load listener, so ready has to be reported by
        // hand. It is sent last, after the content, so that the document is filled when held
        // messages arrive.
        pipe->send("Runtime.evaluate", {{"expression", "window.__zorbeHost && window.__zorbeHost.loaded()"}},
                   session);
      },
      timeout);
}

// Changing the number is what cancels the load: callbacks still under way find a mismatch and
// return. The load-end handler is not called, the target keeps its old document until the next
// navigation, and held_ is left as it is.
void ChromiumPageHost::unloadPage() {
  if (!loaded_) return;
  ++generation_;
  loaded_ = false;
  ready_ = false;
  state_ = nullptr;
}

// Messages posted before the page is ready wait in held_. Checking held_ as well keeps the order,
// since a new message can't overtake one that still waits.
void ChromiumPageHost::postMessage(const std::string& name, const nlohmann::ordered_json& value) {
  if (ready_ && held_.empty()) {
    deliver(name, value);
  } else {
    held_.emplace_back(name, value);
  }
}

// The value is dumped twice, first to JSON and then to a string literal that the page's script
// parses: {"a":1} is sent as "{\"a\":1}". A null value becomes undefined, for which the script
// skips the parsing.
void ChromiumPageHost::deliver(const std::string& name, const nlohmann::ordered_json& value) {
  if (!pipe_ || sessionId_.empty()) return;
  const std::string json = value.is_null() ? "undefined" : Json(value.dump()).dump();
  pipe_->send("Runtime.evaluate",
              {{"expression",
                "window.__zorbeHost && window.__zorbeHost.deliver(" + Json(name).dump() + ", " + json + ")"}},
              sessionId_);
}

// The ready_ check lets a load become ready once, even if the page reports it again.
void ChromiumPageHost::becomeReady(unsigned long generation) {
  if (generation != generation_ || !loaded_ || ready_) return;
  // The web view tells its delegate of the finish first: what it posts then is held with the rest.
  if (const auto& handler = loadEndHandler()) handler(0, {});
  // The handler may have loaded another page or unloaded this one, and then the held messages are
  // not for this document.
  if (generation != generation_ || !loaded_) return;
  ready_ = true;
  auto held = std::move(held_);
  held_.clear();
  for (const auto& [name, value] : held) deliver(name, value);
}

// Unloads before calling the handler, so that a handler which loads again isn't undone afterwards.
// The number changes with it, so a second failure of the same load, such as a timeout after a
// crash, is ignored.
void ChromiumPageHost::fail(unsigned long generation, int code, const std::string& message) {
  if (generation != generation_ || !loaded_) return;
  log::warn("question page failed: {}", message);
  unloadPage();
  if (const auto& handler = loadEndHandler()) handler(code, message);
}

// The pipe and the ids are cleared before the failure is reported: if the handler loads again at
// once, withSession finds no session and opens one in a new browser.
void ChromiumPageHost::browserGone() {
  pipe_.reset();
  sessionId_.clear();
  targetId_.clear();
  scriptId_.clear();
  if (loaded_) fail(generation_, HttpRequest::ConnectionFailureErrorType, "the browser went away");
}

void ChromiumPageHost::handleEvent(const Json& message) {
  const std::string method = message.value("method", std::string());
  // One branch makes a temporary, so the whole expression yields a copy, which lives as long as
  // the reference. What the posted tasks need is captured by value, since they outlive this call.
  const Json& params = message.contains("params") ? message["params"] : Json::object();
  std::weak_ptr<ChromiumPageHost> weak = weak_from_this();
  if (method == "Fetch.requestPaused") {
    answerRequest(params);
  } else if (method == "Runtime.bindingCalled" && params.value("name", std::string()) == kBinding) {
    // The page can call the binding with any text. With exceptions off, bad JSON gives a discarded
    // value, which is not an object and is dropped below.
    Json payload = Json::parse(params.value("payload", std::string()), nullptr, false);
    // During load 7, a message with g equal to 6 comes from an earlier document and stops here.
    // The number is compared again on the main loop, because a new load may begin before the
    // posted task runs.
    if (!payload.is_object() || !payload.contains("g") || payload["g"] != generation_.load()) return;
    const unsigned long generation = payload["g"];
    RunLoop::main().post([weak, generation, payload] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation || !self->loaded_) return;
      if (payload.contains("ready")) {
        self->becomeReady(generation);
        return;
      }
      const std::string name = payload.value("n", std::string());
      // The two JSON types differ, so the value is carried over as text. A message sent without a
      // value arrives as null.
      nlohmann::ordered_json value = payload.contains("v")
                                         ? nlohmann::ordered_json::parse(payload["v"].dump())
                                         : nlohmann::ordered_json();
      // This message is kept in state_, which unloadPage resets, and is not passed on to the reply
      // handler.
      if (name == "pageState") {
        self->state_ = std::move(value);
        return;
      }
      if (const auto& handler = self->replyHandler()) handler(name, value);
    });
  } else if (method == "Inspector.targetCrashed" || method == "Inspector.detached") {
    // Just the page's session is lost here, so pipe_ is kept: the next load opens a new target in
    // the same browser if that still runs.
    RunLoop::main().post([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->sessionId_.clear();
      if (self->loaded_)
        self->fail(self->generation_, HttpRequest::ConnectionFailureErrorType,
                   "the page's process went away");
    });
  }
}

// Tries the load's own HTML, then the cache, files and the network, in that order. Each way out
// must fulfil or fail the request, because the browser keeps it paused until then.
void ChromiumPageHost::answerRequest(const Json& params) {
  const std::string requestId = params.value("requestId", std::string());
  const Json request = params.value("request", Json::object());
  const std::string url = request.value("url", std::string());
  std::weak_ptr<DevToolsPipe> weakPipe;
  std::string session, target;
  {
    // Copied so that the two lambdas below need no host: a network answer may come after the host
    // is destroyed, and is dropped if the pipe has gone too.
    std::lock_guard lock(documentMutex_);
    weakPipe = document_.pipe;
    session = document_.sessionId;
    target = document_.targetId;
  }
  auto failRequest = [weakPipe, session, requestId](const char* reason) {
    if (auto pipe = weakPipe.lock())
      pipe->send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", reason}}, session);
  };
  // The protocol carries the body as base64, which also lets binary data such as images pass
  // through JSON.
  auto fulfill = [weakPipe, session, requestId](int status, const std::string& type,
                                                const std::string& body) {
    if (auto pipe = weakPipe.lock())
      pipe->send("Fetch.fulfillRequest",
                 {{"requestId", requestId},
                  {"responseCode", status},
                  {"responseHeaders", Json::array({{{"name", "Content-Type"}, {"value", type}}})},
                  {"body", Base64::encode(body)}},
                 session);
  };
  std::string mainURL;
  // Documents of inner frames have another frame id and are answered like any other resource.
  if (params.value("resourceType", std::string()) == "Document" &&
      params.value("frameId", std::string()) == targetId_) {
    std::unique_lock lock(documentMutex_);
    if (!document_.served && document_.generation == generation_ &&
        withoutFragment(url) == withoutFragment(document_.url)) {
      document_.served = true;
      const std::string html = document_.html;
      // The lock is released before sending, so that the mutex isn't held during work on the pipe.
      lock.unlock();
      fulfill(200, "text/html; charset=utf-8", html);
      return;
    }
    lock.unlock();
    // The page follows a link by itself: the web view's delegate decides, and the web view loads
    // it if it may.
    failRequest("Aborted");
    const unsigned long generation = generation_;
    RunLoop::main().post([weak = weak_from_this(), generation, url] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation || !self->loaded_) return;
      if (const auto& handler = self->navigationHandler()) handler(url);
    });
    return;
  }
  {
    std::lock_guard lock(documentMutex_);
    mainURL = document_.url;
  }
  // The cache and the files answer at once, on the pipe's thread; the network from a worker.
  const auto scheme = schemeOf(url);
  // The cache is asked before the scheme is looked at, so a stored response wins over a file or
  // the network. It is served with status 200, and with a type guessed from the address if none
  // was stored.
  if (auto cache = URLCache::sharedURLCache())
    if (auto cached = cache->cachedResponseForRequest(URLRequest{url, mainURL})) {
      fulfill(200, cached->MIMEType.empty() ? contentTypeOf(url) : cached->MIMEType, cached->data);
      return;
    }
  if (scheme == "file") {
    if (auto text = readFile(filePathOf(url))) {
      fulfill(200, contentTypeOf(url), *text);
    } else {
      failRequest("FileNotFound");
    }
    return;
  }
  if (scheme != "http" && scheme != "https") {
    failRequest("AccessDenied");
    return;
  }
  // The fetch blocks for up to 20 seconds. On the pipe's thread it would hold up the other answers
  // and events, so a worker runs it with copies of what it needs.
  dispatchGlobal(QueuePriority::Default, [url, request, failRequest, fulfill] {
    auto fetch = HttpRequest::requestWithURL(url);
    fetch->setRequestMethod(request.value("method", std::string("GET")));
    if (request.contains("postData")) fetch->setPostBody(request.value("postData", std::string()));
    fetch->setTimeOutSeconds(20);
    fetch->startSynchronous();
    if (fetch->error()) {
      failRequest("Failed");
      return;
    }
    auto headers = fetch->responseHeaders();
    auto type = headers.find("Content-Type");
    // The server's status is passed on as it is; the type is guessed from the address if the
    // response names none.
    fulfill(fetch->responseStatusCode(), type == headers.end() ? contentTypeOf(url) : type->second,
            fetch->responseData());
  });
}

// Blocks until the page answers. No value means that the page isn't ready, the browser didn't
// answer or the expression threw; a JSON null means that it ran and gave null or undefined.
std::optional<DevToolsPipe::Json> ChromiumPageHost::evaluate(const std::string& expression) {
  // A page still loading is waited for (a person looks at a page once it shows).
  if (loaded_ && !ready_ && RunLoop::main().isLoopThread())
    RunLoop::main().runUntil([&] { return ready_ || !loaded_; }, options_.commandTimeout);
  if (!pipe_ || sessionId_.empty() || !ready_) return std::nullopt;
  auto result = pipe_->call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                            sessionId_, options_.commandTimeout);
  if (!result || result->contains("exceptionDetails")) return std::nullopt;
  return (*result)["result"].value("value", Json());
}

std::optional<PageHost::RenderedPage> ChromiumPageHost::renderedPage() {
  auto value = evaluate("window.__zorbeHost ? window.__zorbeHost.rendered() : null");
  if (!value || !value->is_object()) return std::nullopt;
  RenderedPage page;
  page.text = value->value("text", std::string());
  for (const auto& text : value->value("tappable", Json::array()))
    if (text.is_string()) page.tappable.push_back(text);
  return page;
}

// The page's script scrolls the element into view and returns its centre: with left 20 and width
// 100, x is 70. Press and release are then sent there as real input, so whatever lies on top at
// that point gets the tap.
bool ChromiumPageHost::tapElement(const std::string& text) {
  // Dumping the text as JSON makes it a quoted literal, so quotes and backslashes in it can't end
  // the string early.
  auto at = evaluate("window.__zorbeHost ? window.__zorbeHost.locate(" + Json(text).dump() + ") : null");
  if (!at || !at->is_object() || !(*at)["x"].is_number() || !(*at)["y"].is_number()) return false;
  for (const char* type : {"mousePressed", "mouseReleased"})
    if (!pipe_->call(
            "Input.dispatchMouseEvent",
            {{"type", type}, {"x", (*at)["x"]}, {"y", (*at)["y"]}, {"button", "left"}, {"clickCount", 1}},
            sessionId_, options_.commandTimeout))
      return false;
  // One more answer: what the page sent because of the tap has arrived before it.
  evaluate("0");
  // Tells that an element was found and the browser took both events, not that the page reacted to
  // them.
  return true;
}

// The id is the element's HTML id. The script refuses hidden elements and those that take no text.
// The text goes in as a whole, without key events, so handlers for single keys don't run.
bool ChromiumPageHost::typeIntoElement(const std::string& id, const std::string& text) {
  auto focused = evaluate("window.__zorbeHost ? window.__zorbeHost.focus(" + Json(id).dump() + ") : false");
  if (!focused || *focused != true) return false;
  if (!pipe_->call("Input.insertText", {{"text", text}}, sessionId_, options_.commandTimeout)) return false;
  // As after a tap, one more round trip lets messages the page sent because of the input arrive
  // first.
  evaluate("0");
  return true;
}

// Needs a loaded page, not a ready one, and doesn't wait, so a picture taken during loading shows
// what has been drawn so far.
std::optional<std::string> ChromiumPageHost::snapshotPNG() const {
  if (!pipe_ || sessionId_.empty() || !loaded_) return std::nullopt;
  auto shot = pipe_->call("Page.captureScreenshot", {{"format", "png"}}, sessionId_, options_.commandTimeout);
  if (!shot || !(*shot)["data"].is_string()) return std::nullopt;
  return Base64::decode((*shot)["data"].get<std::string>());
}

}  // namespace zorbe::platform

namespace zorbe::platform {

// A failed screenshot and a PNG that can't be decoded both give a default Picture, so callers
// can't tell the two apart.
Picture ChromiumPageHost::snapshotPicture() const {
  auto png = snapshotPNG();
  auto image = png ? Image::decode(*png) : std::nullopt;
  return image ? Picture::fromImage(std::move(*image), "page") : Picture();
}

}  // namespace zorbe::platform
