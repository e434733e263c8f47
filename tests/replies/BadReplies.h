#pragma once

// The bad replies the sweeps feed every endpoint, and what the sweeps check after each: the time a
// call may take, whether the endpoint's own test lets a reply through, whether a failure text is
// one a person can read, and the database rows a call changed.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/ServiceEndpoints.h"
#include "standin/StandinServer.h"

namespace zorbe::test {

enum class Kind {
  unreadable,  // no JSON (or too deep): the parsed reply is discarded
  wrongJson,   // JSON, but not what any endpoint answers
  transport,   // the connection ends without a whole reply, or after the time-out
};

struct BadReply {
  const char* name;
  Kind kind;
  std::function<standin::StandinScript(const ServiceEndpoint&)> make;
};

// Every kind of bad reply, in the order the sweeps feed them.
const std::vector<BadReply>& badReplies();

// The longest a call may take: the endpoint's scaled time-out and a margin to read and judge a reply.
std::chrono::steady_clock::duration allowance(const ServiceEndpoint& endpoint);

// Whether the endpoint's own success test lets the bad reply through (a reply that does not
// "contain error" passes that test, whatever else it is): a whole reply of status 2xx that passes.
bool passesTheEndpointsTest(const ServiceEndpoint& endpoint, const BadReply& bad);

// A text a person can read: valid UTF-8, no markup, short.
bool readable(const std::string& text);

// Every row of every table of the open database, as text, table by table.
std::string databaseText();

// The rows one database text has and the other lacks ("+ row" added, "- row" removed), at most ten.
std::string changedRows(const std::string& before, const std::string& after);

}  // namespace zorbe::test
