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
// Recovery: a file that reads as something other than our record (damaged,
// truncated, foreign, empty, a directory) is renamed aside to
// <name>.db.damaged-<YYYYmmdd-HHMMSS> with any journal next to it, and a fresh
// record starts. Only what the file holds counts as damage: a record that
// cannot be opened, read or locked right now (SQLite's "cannot open",
// "permission", "I/O error", "busy": a journal that is a directory or a broken
// link, a failing disk, another program's lock) is left exactly as it is; the
// game plays with what could be read, or the defaults, and saves nothing, so
// a good record is never set aside nor overwritten with defaults. A directory
// that cannot be written keeps the record in memory for the session. Each
// problem is said once on `diag`. Rows whose value is not a finite number are
// skipped, so those keys fall back to the game's defaults.
//
// Saves that fail: the first failure is said, the ones right after it are not,
// and the next save that works says so, so a later failure is said again.
// The data directory or the record file may be deleted while the game runs:
// the next save makes them again (taking the lock again first) and writes the
// whole record there. At the end, a writer that still holds values it could
// not save names each of them on `diag`.
//
// One writer: a store holds an exclusive flock() on <dir>/<name>.lock for its
// life (the kernel drops it when the process ends, however it ends). A second
// store on the same directory, in another process or this one, finds the lock
// taken: it reads the record as it stands (read-only, moving nothing aside) and
// never writes, and says so once, so that the first writer's saves are never
// overwritten by a stale copy. A lock that cannot be taken for any other reason
// (the lock file is a directory, a broken link, not permitted) is treated the
// same way, since another game could then be writing unseen: the store says
// why and never writes.
#include "platform/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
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

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// SQLite's words for a failure; for a file that could not be opened or read,
// also the system's ("Is a directory", "Permission denied", ...).
std::string errorText(sqlite3* h, int rc) {
  std::string s = sqlite3_errstr(rc);
  if (h) {
    const char* m = sqlite3_errmsg(h);
    if (m && s != m) s += std::string(": ") + m;
    const int e = sqlite3_system_errno(h);
    if (e != 0 && ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR))
      s += ": " + errnoText(e);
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

// What an SQLite failure says about the record. Only an answer about its
// contents (corrupt, not a database, a wrong schema) is damage; a file that
// cannot be opened, read or locked right now is not, whatever it holds.
Store::Outcome outcomeOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
      return Store::Outcome::Unwritable;
    default:
      return Store::Outcome::Damaged;
  }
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

// Runs a query and hands each row's first two columns (as text) to `row`.
// SQLITE_OK, or the failure's code with `why` filled.
template <typename Row>
int eachRow(sqlite3* h, const char* sql, std::string& why, Row row) {
  Statement q(h, sql);
  if (q.prepared() != SQLITE_OK) {
    why = errorText(h, q.prepared());
    return q.prepared();
  }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    const auto* a = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    const auto* b = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
    row(std::string(a ? a : ""), std::string(b ? b : ""));
  }
  if (rc != SQLITE_DONE) {
    why = errorText(h, rc);
    return rc;
  }
  return SQLITE_OK;
}

// Is the open database one of ours (or empty)? Fills `why` when not.
Outcome checkSchema(sqlite3* h, bool& empty, std::string& why) {
  std::vector<std::string> check;
  if (int rc = eachRow(h, "PRAGMA quick_check", why,
                       [&](std::string a, std::string) { check.push_back(std::move(a)); });
      rc != SQLITE_OK)
    return outcomeOf(rc);
  if (check != std::vector<std::string>{"ok"}) {
    why = "integrity check: " + (check.empty() ? std::string("no answer") : check.front());
    return Outcome::Damaged;
  }
  std::set<std::string> objects;
  if (int rc = eachRow(h, "SELECT type || ':' || name FROM sqlite_master", why,
                       [&](std::string a, std::string) { objects.insert(std::move(a)); });
      rc != SQLITE_OK)
    return outcomeOf(rc);
  int appId = 0;
  if (int rc = eachRow(h, "PRAGMA application_id", why,
                       [&](const std::string& a, std::string) { appId = std::atoi(a.c_str()); });
      rc != SQLITE_OK)
    return outcomeOf(rc);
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
  if (int rc = eachRow(h, "PRAGMA table_info(record)", why,
                       [&](std::string, std::string name) { columns.push_back(std::move(name)); });
      rc != SQLITE_OK)
    return outcomeOf(rc);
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
  s->lock_ = dir / (safeStem(name) + ".lock");
  const std::string recordName = s->file_.filename().string();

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

  // Without the lock this store cannot know that no other game writes here:
  // it reads the record and never writes it.
  std::string lockWhy;
  if (const Lock lock = s->takeLock(lockWhy); lock != Lock::Held) {
    std::string ignored;
    s->attach(ignored, true);
    s->warnedWrite_ = true;
    diag << "store: ";
    if (lock == Lock::Taken)
      diag << "the game is already running on " << dir.string();
    else
      diag << "the lock " << s->lock_.string() << " cannot be taken (" << lockWhy << ")";
    diag << "; this one plays without saving (progress read from " << recordName
         << " is kept for this session only)\n";
    return s;
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    Outcome outcome = s->attach(why);
    if (outcome == Outcome::Ok) {
      s->writer_ = true;
      s->saved_ = s->record_;
      return s;
    }
    if (outcome == Outcome::Unwritable && !s->db_ && fs::exists(fs::symlink_status(s->file_, ec))) {
      // There is a record, but it cannot be read now: keep it whole for a
      // later game and play this one from the defaults.
      s->warnedWrite_ = true;
      diag << "store: " << s->file_.string() << " cannot be read now (" << why
           << "); it is left as it is, and this session starts from defaults without saving\n";
      return s;
    }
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

// Takes the exclusive lock on lock_ into lockFd_ (a lock held before, on a
// file that has gone, is let go once the new one is held).
Store::Lock Store::takeLock(std::string& why) {
  const int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errnoText(errno);
    return Lock::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Lock::Taken;
    why = errnoText(e);
    return Lock::Failed;
  }
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = fd;
  return Lock::Held;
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
  // A directory can never be opened as a record: it is no record at all.
  if (existed && fs::is_directory(file_, ec)) {
    why = "it is a directory";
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
    return existed ? outcomeOf(rc) : Outcome::Unwritable;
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
    return outcomeOf(q.prepared());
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
    return outcomeOf(rc);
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

// Writes what is left (the Db must be complete here), and names what could not be.
Store::~Store() {
  if (persistent()) flush();
  if (writer_ && dirty_) {
    if (const std::string lost = unsaved(); !lost.empty())
      *diag_ << "store: at exit, progress could not be saved to " << file_.string()
             << "; not saved: " << lost << "\n";
  }
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);  // drops the lock
}

bool Store::persistent() const { return db_ && db_->writable; }

// The values of the record that the file does not hold: "key value (last
// saved value)", in key order.
std::string Store::unsaved() const {
  std::ostringstream out;
  out.precision(17);
  const char* sep = "";
  for (const auto& [key, value] : record_) {
    auto it = saved_.find(key);
    if (it != saved_.end() && it->second == value) continue;
    out << sep << key << ' ' << value;
    if (it == saved_.end())
      out << " (never saved)";
    else
      out << " (last saved " << it->second << ")";
    sep = ", ";
  }
  return out.str();
}

bool Store::saveFailed(const std::string& why) {
  if (!failing_) {
    *diag_ << "store: progress could not be saved to " << file_.string() << " (" << why
           << "); will retry\n";
    failing_ = true;
  }
  return false;
}

// The data directory, the lock or the record may have been deleted while the
// game ran. Makes what is missing again: the directory, then the lock (another
// game may have started on the new directory and hold it: then this one stops
// writing), then a fresh record file, into which the whole record goes
// (`remade`). False with `why` when that cannot be done now.
bool Store::restoreFiles(std::string& why, bool& remade) {
  std::error_code ec;
  struct stat held = {};
  struct stat there = {};
  const bool lockHere = ::fstat(lockFd_, &held) == 0 && ::stat(lock_.c_str(), &there) == 0 &&
                        held.st_dev == there.st_dev && held.st_ino == there.st_ino;
  const bool fileHere = fs::exists(fs::symlink_status(file_, ec));
  if (lockHere && fileHere) return true;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  if (!lockHere) {
    const Lock lock = takeLock(why);
    if (lock == Lock::Failed) return false;
    if (lock == Lock::Taken) {
      db_.reset();
      failing_ = true;
      *diag_ << "store: another game now runs on " << file_.parent_path().string()
             << "; this one stops saving (its progress is kept for this session only)\n";
      return false;
    }
  }
  if (fileHere) return true;
  auto old = std::move(db_);
  if (attach(why) != Outcome::Ok) {
    db_ = std::move(old);
    return false;
  }
  remade = true;
  dirty_ = true;
  return true;
}

bool Store::flush() {
  if (!persistent()) return false;  // said once when the store was opened
  std::string why;
  bool remade = false;
  if (!restoreFiles(why, remade)) return saveFailed(why);
  if (!dirty_) return true;
  sqlite3* h = db_->h;
  auto fail = [&](int rc) {
    std::string failure = errorText(h, rc);
    exec(h, "ROLLBACK");
    return saveFailed(failure);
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
  saved_ = record_;
  if (remade)
    *diag_ << "store: " << file_.string()
           << " had gone; made it again with this session's progress\n";
  else if (failing_)
    *diag_ << "store: progress saved to " << file_.string() << " again\n";
  failing_ = false;
  return true;
}

}  // namespace platform
