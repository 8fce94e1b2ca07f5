// JSON lines for the request log.
#include "platform/services/request_log.h"

#include "runtime/json.h"

namespace platform {

using rt::jsonNumber;
using rt::jsonString;

// Fields keep their stored order, repeated keys included; a request with none gives just
// {"type":"keep-awake"}.
std::string toJson(const Request& r) {
  std::string out = "{\"type\":" + jsonString(r.type);
  for (const auto& [key, value] : r.fields) {
    // The type is already written, so even the first field needs a comma before it.
    out += ',';
    out += jsonString(key);
    out += ':';
    if (const auto* s = std::get_if<std::string>(&value))
      out += jsonString(*s);
    else
      out += jsonNumber(std::get<double>(value));
  }
  out += '}';
  return out;
}

}  // namespace platform
