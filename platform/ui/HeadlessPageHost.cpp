/*
 * Plays a page without a browser: posted messages are recorded and held until the page reports
 * ready, then handed to the attached script, whose answers travel back through the main run loop.
 * A generation number, changed when a page loads or unloads, lets work begun for one page notice
 * that the page has gone.
 */
#include "platform/ui/HeadlessPageHost.h"

#include "platform/foundation/RunLoop.h"

namespace zorbe::platform {

void HeadlessPageHost::loadPage(const std::string& html, const std::string& url) {
  // Clears `ready_` left by the page before, without which `reportReady` would return early.
  unloadPage();
  html_ = html;
  url_ = url;
  ++generation_;
  loaded_ = true;
  if (reportsReadyOnLoad) reportReady();
}

void HeadlessPageHost::unloadPage() {
  if (!loaded_) return;
  ++generation_;
  loaded_ = false;
  ready_ = false;
  html_.clear();
  url_.clear();
  state_ = nullptr;
  stateFromScript_ = false;
}

void HeadlessPageHost::reportReady() {
  if (!loaded_ || ready_) return;
  ready_ = true;
  const auto generation = generation_.load();
  if (script_) script_->pageDidBecomeReady(*this);
  // A message the page's handlers post while the held ones go out is appended and reached in turn;
  // a handler that unloads the page stops the rest, which stay held for the next page.
  flushing_ = true;
  // The size is read afresh each round because a handler may post and so grow the vector.
  for (std::size_t i = 0; i < messages_.size() && generation_ == generation; ++i)
    if (!messages_[i].delivered) deliver(i);
  flushing_ = false;
}

void HeadlessPageHost::postMessage(const std::string& name, const nlohmann::ordered_json& value) {
  messages_.push_back({name, value, false});
  // During a flush a new message only joins the queue, so it cannot overtake older held ones.
  if (ready_ && !flushing_) deliver(messages_.size() - 1);
}

void HeadlessPageHost::deliver(std::size_t index) {
  // Marked before the call, so a flush started from within the script does not deliver it twice.
  messages_[index].delivered = true;
  if (!script_) return;
  // The script may post or clear messages: it gets copies.
  const std::string name = messages_[index].name;
  const nlohmann::ordered_json value = messages_[index].value;
  script_->receiveMessage(*this, name, value);
}

bool HeadlessPageHost::sendToNative(const std::string& name, const nlohmann::ordered_json& value) {
  if (!loaded_) return false;
  const auto generation = generation_.load();
  RunLoop::main().post([weak = weak_from_this(), generation, name, value] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation || !self->loaded_) return;
    if (self->script_) self->script_->pageSent(*self, name, value);
    // `pageSent` may have unloaded or replaced the page, so the check is repeated before the reply
    // handler runs.
    if (self->generation_ != generation || !self->loaded_) return;
    if (const auto& handler = self->replyHandler()) handler(name, value);
  });
  return true;
}

void HeadlessPageHost::reportState(nlohmann::ordered_json state) {
  if (!loaded_) return;
  state_ = std::move(state);
  stateFromScript_ = false;
}

void HeadlessPageHost::reportStateFromScript() {
  if (loaded_ && script_) stateFromScript_ = true;
}

nlohmann::ordered_json HeadlessPageHost::pageState() const {
  // The script is asked at each read, whereas `reportState` keeps a fixed value.
  return stateFromScript_ && script_ ? script_->shownState() : state_;
}

std::vector<HeadlessPageHost::Message> HeadlessPageHost::deliveredMessages() const {
  std::vector<Message> delivered;
  for (const auto& message : messages_)
    if (message.delivered) delivered.push_back(message);
  return delivered;
}

}  // namespace zorbe::platform
