// The local persistent key-value store: named numbers, opened by name, kept in
// a data directory (SQLite file "<name>.db").
//
// set() changes the in-memory record; flush() writes the whole record in one
// transaction, so a crash or kill at any moment leaves either the old or the new
// record on disk, never a mix. A damaged or foreign file is moved aside (the
// game starts from defaults and says so once on stderr); a file that cannot be
// opened, read or locked right now is left as it is, and a directory that
// cannot be written leaves the store in memory only (said once as well).
// One store writes a directory's file at a time: while one is open, another
// opened on the same directory (by a second game), or one that cannot take the
// directory's lock at all, reads the record but never writes it, and says so
// once. A save that fails is said once and tried again at the next; at the end
// the store names what it could not save.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

struct sqlite3;

namespace platform {

class Store {
 public:
  // Never throws: problems are reported once on `diag` and the store goes on in memory.
  static std::unique_ptr<Store> open(const std::filesystem::path& dir, std::string_view name,
                                     std::ostream& diag);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<double> get(std::string_view key) const;
  void set(std::string_view key, double value);  // into the record only
  // A key a stored record may bring in: a name of 1 to kMaxKeyBytes letters,
  // digits, '_', '.' or '-' (the game's keys are such names).
  static bool usableKey(std::string_view key);
  static constexpr std::size_t kMaxKeyBytes = 64;
  bool has(std::string_view key) const { return get(key).has_value(); }
  // Writes the record out if it changed since the last write. False if it could not.
  bool flush();
  bool persistent() const;  // backed by a file that can be written
  const std::filesystem::path& file() const { return file_; }

  // How attaching to the file went: usable, to be moved aside, or not writable
  // (now: the data read, if any, stays in memory).
  enum class Outcome { Ok, Damaged, Unwritable };

 private:
  using Record = std::map<std::string, double, std::less<>>;
  // Taking the directory's writer lock: held, held by another store, or not
  // to be had (the lock file cannot be opened or locked).
  enum class Lock { Held, Taken, Failed };

  Store() = default;
  Outcome attach(std::string& why, bool guest = false);
  Outcome readRows(sqlite3* h, std::string& why);  // rows into record_
  bool createFresh(std::string& why);
  Lock takeLock(std::string& why);
  bool restoreFiles(std::string& why, bool& remade);
  bool saveFailed(const std::string& why);
  std::string unsaved() const;
  struct Db;
  std::unique_ptr<Db> db_;
  Record record_;
  Record saved_;  // the record as the file holds it (read, or last written)
  bool dirty_ = false;
  bool warnedWrite_ = false;
  bool writer_ = false;   // this store writes the directory's record
  bool failing_ = false;  // the last save failed (and that was said)
  std::ostream* diag_ = nullptr;
  std::filesystem::path file_;
  std::filesystem::path lock_;  // the directory's writer lock file
  int lockFd_ = -1;  // holds the directory's writer lock while open; -1: none
};

}  // namespace platform
