// The persistent record in a page: one entry of the browser's local storage,
// "stolen-kisses/<name>", holding the record as one JSON object of numbers.
//
// Durability: flush() replaces the whole entry with one setItem call, which
// the browser applies as a whole and keeps across reloads and restarts, so a
// tab closed at any moment leaves the old or the new record, never a mix.
//
// Recovery, as for the desktop's file: an entry that is not a JSON object
// (damaged, cut short, written by something else) is moved aside to
// "<entry>.damaged-<time>" and the game starts from defaults, saying so once on
// `diag` (the page's console). Values that are not finite numbers are skipped,
// so those keys take the game's defaults. A stored key may hold any text (a
// NUL included): only keys that are names by the record's rule
// (Store::usableKey) are read, at most kMaxKeys of them (the game uses 18),
// so a record swollen by keys of something else is not carried into every
// save: what is left out is said once, and the next save writes the record
// without it. A
// storage that is refused (disabled, private mode) or full keeps the record
// for the session and says so once; a full one is tried again at the next flush.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/store/store.h"
#include "runtime/json.h"

namespace platform {

namespace {

// Keys kept from a stored record, at most.
constexpr std::size_t kMaxKeys = 64;

// Reads the entry. Returns 0 absent, 1 read (*out: the entries whose value is
// a finite number, each "<key's UTF-8 bytes> <value> <key>", the key any
// text), 2 damaged (moved aside; *out: why and where), 3 refused (*out: why).
// *size: the bytes of *out (which may hold NULs).
EM_JS(int, sk_store_read, (const char* entry, char** out, int* size), {
  var name = UTF8ToString(entry);
  var put = function(text) {
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    HEAPU32[out >> 2] = p;
    HEAP32[size >> 2] = n - 1;
  };
  var text;
  try {
    text = window.localStorage.getItem(name);
  } catch (e) {
    put(String(e && e.name || e));
    return 3;
  }
  if (text === null) return 0;
  var record = null, why = "";
  try {
    record = JSON.parse(text);
    if (record === null || typeof record !== "object" || Array.isArray(record)) {
      why = "not a record";
      record = null;
    }
  } catch (e) {
    why = "not JSON";
  }
  if (record === null) {
    var stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
    var aside = name + ".damaged-" + stamp;
    try {
      window.localStorage.setItem(aside, text);
      window.localStorage.removeItem(name);
    } catch (e) {
      aside = "(could not keep a copy: " + (e && e.name || e) + ")";
      try { window.localStorage.removeItem(name); } catch (e2) {}
    }
    put(why + "\t" + aside);
    return 2;
  }
  var entries = [];
  for (var key in record) {
    var v = record[key];
    if (typeof v === "number" && isFinite(v)) entries.push(lengthBytesUTF8(key) + " " + String(v) + " " + key);
  }
  put(entries.join(""));
  return 1;
});

// Writes the entry. 1 written, 0 refused or full (*why: the browser's reason).
EM_JS(int, sk_store_write, (const char* entry, const char* json, char** why), {
  try {
    window.localStorage.setItem(UTF8ToString(entry), UTF8ToString(json));
    return 1;
  } catch (e) {
    var text = String(e && e.name || e);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    HEAPU32[why >> 2] = p;
    return 0;
  }
});

std::string take(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

std::string take(char* p, int size) {
  std::string s = p && size > 0 ? std::string(p, std::size_t(size)) : "";
  std::free(p);
  return s;
}

// The entries of sk_store_read's list that the record keeps, into `record`;
// returns how many were left out (an unusable key, or past kMaxKeys).
std::size_t keepEntries(std::string_view list, std::map<std::string, double, std::less<>>& record) {
  std::size_t left = 0;
  while (!list.empty()) {
    const std::size_t a = list.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : list.find(' ', a + 1);
    if (b == std::string_view::npos) break;
    const std::size_t bytes = std::strtoul(std::string(list.substr(0, a)).c_str(), nullptr, 10);
    if (bytes > list.size() - b - 1) break;  // the list is the page's own; never short
    const std::string number(list.substr(a + 1, b - a - 1));
    const std::string_view key = list.substr(b + 1, bytes);
    list.remove_prefix(b + 1 + bytes);
    char* stop = nullptr;
    const double v = std::strtod(number.c_str(), &stop);
    if (!stop || *stop != '\0' || !std::isfinite(v)) continue;  // as a non-number: skipped
    if (!Store::usableKey(key) || record.size() >= kMaxKeys) {
      ++left;
      continue;
    }
    record[std::string(key)] = v;
  }
  return left;
}

}  // namespace

struct Store::Db {
  std::string entry;      // the local-storage key
  bool writable = false;  // the storage answered
};

std::unique_ptr<Store> Store::open(const std::filesystem::path& /*dir*/, std::string_view name,
                                   std::ostream& diag) {
  std::unique_ptr<Store> s(new Store());
  s->diag_ = &diag;
  auto db = std::make_unique<Db>();
  db->entry = "stolen-kisses/" + std::string(name);
  s->file_ = db->entry;
  char* out = nullptr;
  int size = 0;
  const int rc = sk_store_read(db->entry.c_str(), &out, &size);
  const std::string text = take(out, size);
  if (rc == 3) {
    diag << "store: the browser refuses its storage (" << text
         << "); progress is kept for this session only\n";
    s->warnedWrite_ = true;
    return s;
  }
  if (rc == 2) {
    const auto tab = text.find('\t');
    diag << "store: " << db->entry << " could not be read as a saved record ("
         << text.substr(0, tab) << "); moved it to " << text.substr(tab + 1)
         << " and started from defaults\n";
  }
  if (rc == 1) {
    if (const std::size_t left = keepEntries(text, s->record_))
      diag << "store: " << db->entry << " holds " << left << (left == 1 ? " entry" : " entries")
           << " the game does not keep (a key that is not a name of 1 to " << kMaxKeyBytes
           << " letters, digits, '_', '.' or '-', or past the first " << kMaxKeys
           << " keys); the next save leaves them out\n";
  }
  db->writable = true;
  s->db_ = std::move(db);
  return s;
}

// Writes what is left (the Db must be complete here).
Store::~Store() {
  if (dirty_) flush();
}

bool Store::persistent() const { return db_ && db_->writable; }

bool Store::flush() {
  if (!persistent()) return false;  // said once when the store was opened
  if (!dirty_) return true;
  std::string json = "{";
  for (const auto& [key, value] : record_) {
    if (json.size() > 1) json += ',';
    json += rt::jsonString(key) + ':' + rt::jsonNumber(value);
  }
  json += '}';
  char* why = nullptr;
  if (sk_store_write(db_->entry.c_str(), json.c_str(), &why) != 1) {
    const std::string reason = take(why);
    if (!warnedWrite_) {
      *diag_ << "store: progress could not be saved in the browser's storage (" << reason
             << "); it is kept for this session and saving is tried again\n";
      warnedWrite_ = true;
    }
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace platform
