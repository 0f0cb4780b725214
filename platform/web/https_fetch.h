#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace sonarch {

// One small text fetched over HTTPS: the server's certificate and name are
// always checked, redirects are followed only to https addresses, and a body
// larger than `maxBytes` is refused rather than cut.
struct HttpsRequest {
  std::string url;
  // Certificates to trust instead of the system's; empty: the system's.
  std::string caFile;
  std::chrono::seconds timeout{20};
  size_t maxBytes = 64 * 1024;
  // Set from another thread to give up at the next chance.
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpsReply {
  bool ok = false;
  std::string body;
  std::string error;  // what went wrong, for the log
};

// Blocks until the whole body has arrived or the fetch failed; safe to call
// from any thread.
[[nodiscard]] HttpsReply HttpsFetch(const HttpsRequest& request);

}  // namespace sonarch
