#include "platform/ui/WebView.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Regex.h"
#include "platform/ui/HeadlessPageHost.h"

namespace zorbe::platform {

namespace {

constexpr const char* kBlankPage = "about:blank";

// Owns a curl URL handle.
struct UrlHandle {
  CURLU* handle = curl_url();
  ~UrlHandle() { curl_url_cleanup(handle); }
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;
  bool set(const std::string& url) {
    return handle && curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  }
  std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
    char* value = nullptr;
    if (!handle || curl_url_get(handle, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
  }
};

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  if (scheme.empty() || !std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }))
    return {};
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// `reference` made absolute against `base` (a reference that is absolute already stays as it is);
// nullopt when it cannot be.
std::optional<std::string> resolved(const std::string& base, const std::string& reference) {
  if (!schemeOf(reference).empty()) return reference;
  UrlHandle url;
  if (!url.set(base) || !url.set(reference)) return std::nullopt;
  return url.get(CURLUPART_URL);
}

std::optional<std::filesystem::path> filePath(const std::string& url) {
  UrlHandle handle;
  if (!handle.set(url)) return std::nullopt;
  return handle.get(CURLUPART_PATH, CURLU_URLDECODE);
}

std::string decodedEntities(std::string text) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::char_traits<char>::length(entity), character);
  return text;
}

std::string trimmed(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The addresses the document's img and script elements (src) and link elements (href) name, in
// document order, each once.
std::vector<std::string> referencedResources(const std::string& html) {
  static const Regex reference(
      "<(?:img|script|link)\\s(?:[^>]*?\\s)?(?:src|href)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))",
      Regex::CaseInsensitive | Regex::DotAll);
  std::vector<std::string> found;
  std::set<std::string> seen;
  for (const auto& match : reference.matches(html)) {
    std::string value;
    for (std::size_t group = 1; group < match.groups.size(); ++group)
      if (match.groups[group]) value = decodedEntities(trimmed(*match.groups[group]));
    if (value.empty() || value.starts_with("#")) continue;
    if (seen.insert(value).second) found.push_back(value);
  }
  return found;
}

bool isFileUrl(const std::string& url) { return schemeOf(url) == "file"; }

// A file's size and time, which tell whether a document read from it before is still its content.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  bool operator==(const FileStamp&) const = default;

  static std::optional<FileStamp> of(const std::string& url) {
    auto path = filePath(url);
    if (!path) return std::nullopt;
    std::error_code error;
    FileStamp stamp{std::filesystem::file_size(*path, error), {}};
    if (error) return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(*path, error);
    if (error) return std::nullopt;
    return stamp;
  }
};

// The file documents loaded before, with what their load found, kept while the file keeps its size
// and time. Such a document (a page template of the bundle, opened again and again) loads again
// from memory on the main loop without a worker: only when every resource it names was a local
// file then, so nothing it shows depends on the URL cache or the network.
template <typename Document>
class FileDocuments {
 public:
  static FileDocuments& shared() {
    static FileDocuments* documents = new FileDocuments();  // used by workers until the process ends
    return *documents;
  }
  std::optional<Document> find(const std::string& url, const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(url);
    if (it == entries_.end() || !(it->second.first == stamp)) return std::nullopt;
    return it->second.second;
  }
  void keep(const std::string& url, const FileStamp& stamp, const Document& document, bool localOnly) {
    std::lock_guard lock(mutex_);
    if (localOnly) {
      entries_.insert_or_assign(url, std::pair{stamp, document});
    } else {
      entries_.erase(url);
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<FileStamp, Document>> entries_;
};

}  // namespace

WebView::WebView(Rect frame, std::shared_ptr<PageHost> host)
    : View(frame), host_(host ? std::move(host) : makeDefaultPageHost()) {
  host_->setReplyHandler([this](const std::string& name, const nlohmann::ordered_json& value) {
    if (auto handler = messageHandler_.lock()) handler->webViewDidReceiveMessage(*this, name, value);
  });
  host_->setLoadEndHandler([this](int code, const std::string& message) { pageLoadEnded(code, message); });
  host_->setNavigationHandler([this](const std::string& url) { tapLink(url); });
}

WebView::~WebView() {
  host_->setReplyHandler(nullptr);
  host_->setLoadEndHandler(nullptr);
  host_->setNavigationHandler(nullptr);
  stopLoading();
}

std::function<std::shared_ptr<PageHost>()>& WebView::defaultPageHostMaker() {
  static std::function<std::shared_ptr<PageHost>()> maker;
  return maker;
}

std::shared_ptr<PageHost> WebView::makeDefaultPageHost() {
  auto& maker = defaultPageHostMaker();
  if (auto host = maker ? maker() : nullptr) return host;
  return std::make_shared<HeadlessPageHost>();
}

void WebView::pageLoadEnded(int code, const std::string& message) {
  const bool ending = loading_ && pageLoad_ == load_;
  if (ending) loading_ = false;
  if (code == 0) {
    if (ending)
      if (auto d = delegate.lock()) d->webViewDidFinishLoad(*this);
    return;
  }
  // A failed page, also one shown before its engine went away.
  if (auto d = delegate.lock()) d->didFailLoadWithError(*this, WebViewError{code, message, request_.url});
}

HeadlessPageHost* WebView::headlessPageHost() const { return dynamic_cast<HeadlessPageHost*>(host_.get()); }

nlohmann::ordered_json WebView::pageState() const { return host_->pageState(); }

void WebView::postMessage(const std::string& name, const nlohmann::ordered_json& value) {
  host_->postMessage(name, value);
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  if (baseURL.empty()) baseURL = kBlankPage;
  navigate(URLRequest{baseURL, baseURL}, WebViewNavigationType::Other, std::move(html));
}

void WebView::loadRequest(const URLRequest& request) {
  navigate(request, WebViewNavigationType::Other, std::nullopt);
}

bool WebView::tapLink(const std::string& href) {
  if (!host_->isPageLoaded()) return false;
  const std::string url = resolved(request_.url, href).value_or(href);
  return navigate(URLRequest{url, url}, WebViewNavigationType::LinkClicked, std::nullopt);
}

void WebView::stopLoading() {
  if (inFlight_) {
    std::lock_guard lock(inFlight_->mutex);
    inFlight_->cancelled = true;
    if (inFlight_->request) inFlight_->request->cancel();
  } else if (!loading_) {
    return;  // (a host's page still loading counts as loading)
  }
  inFlight_.reset();
  ++load_;
  loading_ = false;
}

bool WebView::tapLinkText(const std::string& text) {
  for (const auto& link : description_.links) {
    if (link.text != text) continue;
    const auto scheme = schemeOf(resolved(request_.url, link.href).value_or(link.href));
    return (scheme == "http" || scheme == "https") && tapLink(link.href);
  }
  return false;
}

bool WebView::navigate(URLRequest request, WebViewNavigationType type, std::optional<std::string> html) {
  if (request.mainDocumentURL.empty()) request.mainDocumentURL = request.url;
  if (auto d = delegate.lock())
    if (!d->shouldStartLoadWithRequest(*this, request, type)) return false;
  // The load under way ends as cancelled, told before the new load's start.
  if (loading_ && startTold_) {
    WebViewError cancelled{HttpRequest::RequestCancelledErrorType, "cancelled", loadingURL_};
    std::weak_ptr<View> weak = weak_from_this();
    dispatchMain([weak, cancelled] {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (!self) return;
      if (auto d = self->delegate.lock()) d->didFailLoadWithError(*self, cancelled);
    });
  }
  stopLoading();
  startTold_ = false;
  loadingURL_ = request.url;
  const unsigned long load = ++load_;
  loading_ = true;
  auto inFlight = inFlight_ = std::make_shared<InFlight>();
  std::weak_ptr<View> weak = weak_from_this();
  // The start is told from the loop, after the caller has returned; the result follows it.
  dispatchMain([weak, load] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->load_ != load) return;
    self->startTold_ = true;
    if (auto d = self->delegate.lock()) d->webViewDidStartLoad(*self);
  });
  const bool fileDocument = !html && isFileUrl(request.url);
  const auto stamp = fileDocument ? FileStamp::of(request.url) : std::nullopt;
  if (stamp) {
    if (auto known = FileDocuments<Loaded>::shared().find(request.url, *stamp)) {
      known->request = request;
      dispatchMain([weak, load, loaded = std::move(*known)]() mutable {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || self->load_ != load) return;
        self->finish(std::move(loaded));
      });
      return true;
    }
  }
  dispatchGlobal(
      QueuePriority::Default, [weak, load, inFlight, request, html = std::move(html), stamp]() mutable {
        const std::string url = request.url;
        bool readFromFile = false;
        Loaded loaded = WebView::loadDocument(std::move(request), std::move(html), inFlight, &readFromFile);
        if (stamp && readFromFile && !loaded.error && FileStamp::of(url) == stamp) {
          const bool localOnly =
              std::all_of(loaded.resources.begin(), loaded.resources.end(),
                          [](const auto& r) { return r.source == WebViewResource::Source::File; });
          FileDocuments<Loaded>::shared().keep(url, *stamp, loaded, localOnly);
        }
        dispatchMain([weak, load, loaded = std::move(loaded)]() mutable {
          auto self = std::static_pointer_cast<WebView>(weak.lock());
          if (!self || self->load_ != load) return;
          self->finish(std::move(loaded));
        });
      });
  return true;
}

WebView::Loaded WebView::loadDocument(URLRequest request, std::optional<std::string> html,
                                      const std::shared_ptr<InFlight>& inFlight, bool* readFromFile) {
  Loaded loaded;
  loaded.request = request;
  auto cache = URLCache::sharedURLCache();
  auto fail = [&](int code, std::string message) {
    loaded.error = WebViewError{code, std::move(message), request.url};
    return loaded;
  };
  if (html) {
    loaded.html = std::move(*html);
  } else if (auto cached = cache ? cache->cachedResponseForRequest(request) : std::nullopt) {
    loaded.html = std::move(cached->data);
  } else if (isFileUrl(request.url)) {
    auto path = filePath(request.url);
    auto text = path ? readFile(*path) : std::nullopt;
    if (!text) return fail(WebViewError::kFileDoesNotExist, "no such file: " + request.url);
    loaded.html = std::move(*text);
    if (readFromFile) *readFromFile = true;
  } else if (const auto scheme = schemeOf(request.url); scheme == "http" || scheme == "https") {
    auto fetch = HttpRequest::requestWithURL(request.url);
    {
      std::lock_guard lock(inFlight->mutex);
      if (inFlight->cancelled) return fail(HttpRequest::RequestCancelledErrorType, "cancelled");
      inFlight->request = fetch;
    }
    fetch->startSynchronous();
    // A reply with an error status is still a document; only a transport failure fails the load.
    if (auto error = fetch->error()) return fail(error->code, error->message);
    loaded.html = fetch->responseData();
  } else {
    return fail(WebViewError::kUnsupportedURL, "unsupported address: " + request.url);
  }
  loaded.description = HtmlDescription::of(loaded.html);
  loaded.title = loaded.description.title;
  for (const auto& reference : referencedResources(loaded.html)) {
    WebViewResource resource;
    resource.url = resolved(request.url, reference).value_or(reference);
    const auto scheme = schemeOf(resource.url);
    if (scheme == "data" || scheme == "javascript" || scheme == "about") continue;
    if (cache && cache->cachedResponseForRequest(URLRequest{resource.url, request.url})) {
      resource.source = WebViewResource::Source::Cache;
    } else if (isFileUrl(resource.url)) {
      std::error_code error;
      auto path = filePath(resource.url);
      if (path && std::filesystem::is_regular_file(*path, error))
        resource.source = WebViewResource::Source::File;
    }
    loaded.resources.push_back(std::move(resource));
  }
  return loaded;
}

void WebView::finish(Loaded loaded) {
  loading_ = false;
  inFlight_.reset();
  if (loaded.error) {
    if (auto d = delegate.lock()) d->didFailLoadWithError(*this, *loaded.error);
    return;
  }
  if (host_->reportsLoadEnd()) {
    // The host's page loads on its own: the delegate hears of the finish (or failure) from it.
    host_->unloadPage();
    request_ = std::move(loaded.request);
    title_ = std::move(loaded.title);
    description_ = std::move(loaded.description);
    resources_ = std::move(loaded.resources);
    loading_ = true;
    pageLoad_ = load_;
    host_->setPageSize(bounds().width(), bounds().height());
    host_->loadPage(loaded.html, request_.url);
    return;
  }
  // The earlier page goes before the delegate hears of the new one, so that what it posts then is
  // held for the new page; the new page reports ready after the delegate has been told.
  host_->unloadPage();
  request_ = std::move(loaded.request);
  title_ = std::move(loaded.title);
  description_ = std::move(loaded.description);
  resources_ = std::move(loaded.resources);
  const unsigned long load = load_;
  if (auto d = delegate.lock()) d->webViewDidFinishLoad(*this);
  if (load_ != load) return;  // the delegate started another load
  host_->loadPage(loaded.html, request_.url);
}

void WebView::describeProperties(nlohmann::ordered_json& out) const {
  // The address without its query and fragment, through the log's redaction: a token in the
  // address never shows.
  if (!request_.url.empty())
    out["url"] = log::redact(request_.url.substr(0, request_.url.find_first_of("?#")));
  if (!title_.empty()) out["title"] = title_;
  if (loading_) out["loading"] = true;
  if (auto state = host_->pageState(); !state.is_null()) {
    out["page"] = std::move(state);
  } else if (!description_.text.empty() || !description_.links.empty()) {
    // A page without a page script shows as what a person reads on it.
    out["text"] = log::redact(description_.text);
    auto links = nlohmann::ordered_json::array();
    for (const auto& link : description_.links) links.push_back(log::redact(link.text));
    out["links"] = std::move(links);
  }
}

}  // namespace zorbe::platform
