#pragma once

#include <functional>
#include <memory>

#include "app/ServiceRequest.h"
#include "platform/net/HttpRequest.h"

namespace zorbe {

// The delegate of one asynchronous service call whose outcome matters beyond the screen that sent
// it (a changed password is saved, a profile change applied, after the screen has gone). It keeps
// itself until the request has ended and then hears the outcome, judged by the endpoint's test, a
// transport failure included. Cancel such a request with cancel() (not clearDelegatesAndCancel):
// the completion is then released without its callback running.
class RequestCompletion : public platform::HttpRequestDelegate,
                          public std::enable_shared_from_this<RequestCompletion> {
 public:
  using Done = std::function<void(const ServiceOutcome&)>;
  static std::shared_ptr<platform::HttpRequest> start(const ServiceRequest& request, int tag, Done done);

  RequestCompletion(ServiceEndpoint endpoint, Done done);
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

 private:
  void finish(const std::shared_ptr<platform::HttpRequest>& request);

  ServiceEndpoint endpoint_;
  Done done_;
  std::shared_ptr<RequestCompletion> self_;
};

}  // namespace zorbe
