/*
 * Runs one service call with a listener that owns itself until the call ends. start sets self_
 * before sending, and both delegate methods lead to finish.
 */
#include "accounts/RequestCompletion.h"

namespace zorbe {

std::shared_ptr<platform::HttpRequest> RequestCompletion::start(const ServiceRequest& request, int tag,
                                                                Done done) {
  auto completion = std::make_shared<RequestCompletion>(request.endpoint(), std::move(done));
  completion->self_ = completion;
  return request.startAsynchronous(tag, completion);
}

RequestCompletion::RequestCompletion(ServiceEndpoint endpoint, Done done)
    : endpoint_(std::move(endpoint)), done_(std::move(done)) {}

void RequestCompletion::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  finish(request);
}

void RequestCompletion::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  finish(request);
}

void RequestCompletion::finish(const std::shared_ptr<platform::HttpRequest>& request) {
  // Moving self_ into a local ends the self-ownership but keeps the object alive until return. It
  // comes before the cancellation test, so a cancelled call is released too.
  auto keep = std::move(self_);
  auto done = std::move(done_);
  ServiceOutcome outcome = ServiceRequest::outcomeOf(endpoint_, request);
  if (outcome.transportError == platform::HttpRequest::RequestCancelledErrorType) return;
  if (done) done(outcome);
}

}  // namespace zorbe
