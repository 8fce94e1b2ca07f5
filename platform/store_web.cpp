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
// so those keys take the game's defaults. A storage that is refused (disabled,
// private mode) or full keeps the record for the session and says so once; a
// full one is tried again at the next flush.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>

#include "platform/store.h"
#include "runtime/json.h"

namespace platform {

namespace {

// Reads the entry. Returns 0 absent, 1 read (*out: "key\tvalue\n" lines of the
// usable values), 2 damaged (moved aside; *out: why and where), 3 refused (*out: why).
EM_JS(int, sk_store_read, (const char* entry, char** out), {
  var name = UTF8ToString(entry);
  var put = function(text) {
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    HEAPU32[out >> 2] = p;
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
  var lines = "";
  for (var key in record) {
    var v = record[key];
    if (typeof v === "number" && isFinite(v) && key.indexOf("\t") < 0 && key.indexOf("\n") < 0)
      lines += key + "\t" + String(v) + "\n";
  }
  put(lines);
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
  const int rc = sk_store_read(db->entry.c_str(), &out);
  const std::string text = take(out);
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
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at), tab = text.find('\t', at);
      if (end == std::string::npos) end = text.size();
      if (tab < end) {
        char* stop = nullptr;
        const std::string number = text.substr(tab + 1, end - tab - 1);
        double v = std::strtod(number.c_str(), &stop);
        if (stop && *stop == '\0' && std::isfinite(v)) s->record_[text.substr(at, tab - at)] = v;
      }
      at = end + 1;
    }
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
