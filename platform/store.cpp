// The persistent record: one SQLite table record(key TEXT PRIMARY KEY, value
// REAL) in <dir>/<name>.db, marked as ours by its application id.
//
// Durability: flush() replaces the whole table inside one BEGIN IMMEDIATE ...
// COMMIT transaction with journal_mode=DELETE and synchronous=FULL. The rollback
// journal holds the old pages (synced) before the database file is touched and
// its deletion is the commit point, so a process killed at any instant leaves
// either the old or the new record, and the next open rolls a hot journal back
// by itself. DELETE rather than WAL because between writes the whole record is
// one self-contained file (nothing lives in a -wal/-shm side file that a copy
// or a cleanup could lose), and it needs no shared-memory file, so it works on
// any file system the data directory may be on. The cost, a few fsyncs per
// flush, is paid a handful of times per level, not per frame.
//
// Recovery: a file that cannot be read as our record (damaged, truncated,
// foreign, unreadable) is renamed aside to <name>.db.damaged-<YYYYmmdd-HHMMSS>
// with any journal next to it, and a fresh record starts. A directory that
// cannot be written keeps the record in memory for the session. Each problem is
// said once on `diag`. Rows whose value is not a finite number are skipped, so
// those keys fall back to the game's defaults.
//
// One writer: a store holds an exclusive flock() on <dir>/<name>.lock for its
// life (the kernel drops it when the process ends, however it ends). A second
// store on the same directory, in another process or this one, finds the lock
// taken: it reads the record as it stands (read-only, moving nothing aside) and
// never writes, and says so once, so that the first writer's saves are never
// overwritten by a stale copy.
#include "platform/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <ctime>
#include <set>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kApplicationId = 0x534B5331;  // "SKS1"

int exec(sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }

// Makes the record's table in an empty database and marks the file as ours.
int createRecordTable(sqlite3* h) {
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "CREATE TABLE record(key TEXT PRIMARY KEY NOT NULL, value REAL);"
      "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
      "COMMIT;";
  return exec(h, sql.c_str());
}

std::string errorText(sqlite3* h, int rc) {
  std::string s = sqlite3_errstr(rc);
  if (h) {
    const char* m = sqlite3_errmsg(h);
    if (m && s != m) s += std::string(": ") + m;
  }
  return s;
}

// The store name becomes part of a path: keep it to a plain file-name stem.
std::string safeStem(std::string_view name) {
  std::string s;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    s += ok ? c : '_';
  }
  return s.empty() ? "store" : s;
}

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

class Statement {
 public:
  Statement(sqlite3* h, const char* sql) { rc_ = sqlite3_prepare_v2(h, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return rc_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_;
};

}  // namespace

using Outcome = Store::Outcome;

struct Store::Db {
  sqlite3* h = nullptr;
  bool writable = false;
  ~Db() { sqlite3_close_v2(h); }
};

namespace {

// Is the open database one of ours (or empty)? Fills `why` when not.
Outcome checkSchema(sqlite3* h, bool& empty, std::string& why) {
  {
    Statement q(h, "PRAGMA quick_check");
    if (q.prepared() != SQLITE_OK) {
      why = errorText(h, q.prepared());
      return Outcome::Damaged;
    }
    int rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) {
      why = errorText(h, rc);
      return (rc & 0xff) == SQLITE_BUSY ? Outcome::Unwritable : Outcome::Damaged;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!text || std::string_view(text) != "ok") {
      why = std::string("integrity check: ") + (text ? text : "no answer");
      return Outcome::Damaged;
    }
  }
  std::set<std::string> objects;
  {
    Statement q(h, "SELECT type || ':' || name FROM sqlite_master");
    if (q.prepared() != SQLITE_OK) {
      why = errorText(h, q.prepared());
      return Outcome::Damaged;
    }
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      objects.insert(t ? t : "");
    }
    if (rc != SQLITE_DONE) {
      why = errorText(h, rc);
      return Outcome::Damaged;
    }
  }
  int appId = 0;
  {
    Statement q(h, "PRAGMA application_id");
    if (q.prepared() == SQLITE_OK && sqlite3_step(q.get()) == SQLITE_ROW)
      appId = sqlite3_column_int(q.get(), 0);
  }
  empty = objects.empty();
  if (empty) {
    if (appId != 0 && appId != kApplicationId) {
      why = "the file belongs to another program";
      return Outcome::Damaged;
    }
    return Outcome::Ok;
  }
  const std::set<std::string> ours = {"table:record", "index:sqlite_autoindex_record_1"};
  if (objects != ours || appId != kApplicationId) {
    why = "the file belongs to another program";
    return Outcome::Damaged;
  }
  std::vector<std::string> columns;
  {
    Statement q(h, "PRAGMA table_info(record)");
    while (q.prepared() == SQLITE_OK && sqlite3_step(q.get()) == SQLITE_ROW) {
      const auto* c = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
      columns.emplace_back(c ? c : "");
    }
  }
  if (columns != std::vector<std::string>{"key", "value"}) {
    why = "unexpected table layout";
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

}  // namespace

std::unique_ptr<Store> Store::open(const fs::path& dir, std::string_view name,
                                   std::ostream& diag) {
  std::unique_ptr<Store> s(new Store());
  s->diag_ = &diag;
  s->file_ = dir / (safeStem(name) + ".db");

  auto memoryOnly = [&](const std::string& why) {
    s->db_.reset();
    if (!s->warnedWrite_) {
      diag << "store: progress cannot be saved in "
           << (dir.empty() ? std::string("any data directory") : dir.string()) << " (" << why
           << "); it is kept for this session only\n";
      s->warnedWrite_ = true;
    }
    return std::move(s);
  };

  if (dir.empty()) return memoryOnly("there is no home directory");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return memoryOnly(ec.message());
  if (!fs::is_directory(dir, ec)) return memoryOnly("not a directory");

  // (A directory where the lock cannot even be made is read-only: attach()
  // finds that out and keeps the record in memory.)
  const fs::path lock = dir / (safeStem(name) + ".lock");
  s->lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (s->lockFd_ >= 0 && ::flock(s->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(s->lockFd_);
    s->lockFd_ = -1;
    if (taken) {
      std::string why;
      s->attach(why, true);
      s->warnedWrite_ = true;
      diag << "store: the game is already running on " << dir.string()
           << "; this one plays without saving (progress read from "
           << s->file_.filename().string() << " is kept for this session only)\n";
      return s;
    }
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    Outcome outcome = s->attach(why);
    if (outcome == Outcome::Ok) return s;
    if (outcome == Outcome::Unwritable || attempt == 1) return memoryOnly(why);
    // Damaged or foreign: keep it for inspection under another name, start fresh.
    s->db_.reset();
    s->record_.clear();
    fs::path aside = s->file_;
    aside += ".damaged-" + timestamp();
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
      aside = s->file_;
      aside += ".damaged-" + timestamp() + "-" + std::to_string(n);
    }
    fs::rename(s->file_, aside, ec);
    if (ec) return memoryOnly("cannot move the unreadable record aside: " + ec.message());
    for (const char* side : {"-journal", "-wal", "-shm"}) {
      fs::path from = s->file_, to = aside;
      from += side;
      to += side;
      std::error_code sideEc;
      if (fs::exists(fs::symlink_status(from, sideEc))) fs::rename(from, to, sideEc);
    }
    diag << "store: " << s->file_.string() << " could not be read as a saved record (" << why
         << "); moved it to " << aside.filename().string() << " and started from defaults\n";
  }
  return s;
}

// Opens file_, checks it is our record (creating the table in a new file) and
// reads every row. Damaged: the file must be moved aside. Unwritable: the data
// read (if any) stays in memory but nothing can be written. A guest (another
// store holds the lock) only reads: whatever goes wrong, it ends Unwritable
// with what it could read, and it never creates or changes a file.
Store::Outcome Store::attach(std::string& why, bool guest) {
  auto db = std::make_unique<Db>();
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(file_, ec));
  if (guest) {
    if (!existed) return Outcome::Unwritable;
    if (sqlite3_open_v2(file_.c_str(), &db->h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return Outcome::Unwritable;
    sqlite3_busy_timeout(db->h, 2000);
    bool empty = false;
    if (checkSchema(db->h, empty, why) != Outcome::Ok || empty) return Outcome::Unwritable;
    if (readRows(db->h, why) != Outcome::Ok) record_.clear();
    return Outcome::Unwritable;  // db_ stays empty: nothing is ever written
  }
  // SQLite takes an empty file for a new database; for us it is a record that
  // lost its contents, so it is kept aside like any other damage. (An empty
  // file with a journal is a first write cut short: SQLite rolls it back.)
  fs::path journal = file_;
  journal += "-journal";
  if (existed && fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0 && !ec &&
      !fs::exists(journal, ec)) {
    why = "the file is empty";
    return Outcome::Damaged;
  }
  // A new record is made complete under a side name and then renamed into
  // place, so the record file is never seen empty or half-made, even when the
  // very first launch is killed.
  if (!existed && !createFresh(why)) return Outcome::Unwritable;
  int rc = sqlite3_open_v2(file_.c_str(), &db->h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    why = errorText(db->h, rc);
    return existed ? Outcome::Damaged : Outcome::Unwritable;
  }
  sqlite3_extended_result_codes(db->h, 1);
  sqlite3_busy_timeout(db->h, 2000);

  bool empty = false;
  Outcome o = checkSchema(db->h, empty, why);
  if (o != Outcome::Ok) return o;

  exec(db->h, "PRAGMA journal_mode=DELETE");
  exec(db->h, "PRAGMA synchronous=FULL");

  const bool readOnly = sqlite3_db_readonly(db->h, "main") == 1 ||
                        ::access(file_.parent_path().empty() ? "." : file_.parent_path().c_str(),
                                 W_OK) != 0;
  if (empty) {
    if (readOnly) {
      why = "the data directory is read-only";
      return Outcome::Unwritable;
    }
    rc = createRecordTable(db->h);
    if (rc != SQLITE_OK) {
      why = errorText(db->h, rc);
      exec(db->h, "ROLLBACK");
      return Outcome::Unwritable;
    }
  }

  if (Outcome read = readRows(db->h, why); read != Outcome::Ok) {
    record_.clear();
    return read;
  }
  db->writable = !readOnly;
  db_ = std::move(db);
  if (readOnly) {
    why = "the record file or its directory is read-only";
    return Outcome::Unwritable;
  }
  return Outcome::Ok;
}

Store::Outcome Store::readRows(sqlite3* h, std::string& why) {
  Statement q(h, "SELECT key, value FROM record");
  if (q.prepared() != SQLITE_OK) {
    why = errorText(h, q.prepared());
    return Outcome::Damaged;
  }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    int type = sqlite3_column_type(q.get(), 1);
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!key || (type != SQLITE_FLOAT && type != SQLITE_INTEGER)) continue;
    double v = sqlite3_column_double(q.get(), 1);
    if (std::isfinite(v)) record_[key] = v;
  }
  if (rc != SQLITE_DONE) {
    why = errorText(h, rc);
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

bool Store::createFresh(std::string& why) {
  fs::path fresh = file_;
  fresh += ".new";
  std::error_code ec;
  fs::remove(fresh, ec);
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(fresh.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    exec(h, "PRAGMA journal_mode=DELETE");
    exec(h, "PRAGMA synchronous=FULL");
    rc = createRecordTable(h);
  }
  if (rc != SQLITE_OK) why = errorText(h, rc);
  sqlite3_close_v2(h);
  if (rc == SQLITE_OK) {
    fs::rename(fresh, file_, ec);
    if (!ec) return true;
    why = ec.message();
  }
  fs::remove(fresh, ec);
  return false;
}

// Writes what is left (the Db must be complete here).
Store::~Store() {
  if (dirty_) flush();
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);  // drops the lock
}

bool Store::persistent() const { return db_ && db_->writable; }

bool Store::flush() {
  if (!persistent()) return false;  // said once when the store was opened
  if (!dirty_) return true;
  sqlite3* h = db_->h;
  auto fail = [&](int rc) {
    std::string why = errorText(h, rc);
    exec(h, "ROLLBACK");
    if (!warnedWrite_) {
      *diag_ << "store: progress could not be saved to " << file_.string() << " (" << why
             << "); will retry\n";
      warnedWrite_ = true;
    }
    return false;
  };
  int rc = exec(h, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc);
  rc = exec(h, "DELETE FROM record");
  if (rc != SQLITE_OK) return fail(rc);
  {
    Statement ins(h, "INSERT INTO record(key, value) VALUES(?1, ?2)");
    if (ins.prepared() != SQLITE_OK) return fail(ins.prepared());
    for (const auto& [key, value] : record_) {
      sqlite3_bind_text(ins.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(ins.get(), 2, value);
      rc = sqlite3_step(ins.get());
      sqlite3_reset(ins.get());
      if (rc != SQLITE_DONE) return fail(rc);
    }
  }
  rc = exec(h, "COMMIT");
  if (rc != SQLITE_OK) return fail(rc);
  dirty_ = false;
  return true;
}

}  // namespace platform
