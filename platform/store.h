// The local persistent key-value store: named numbers, opened by name, kept in
// a data directory (SQLite file "<name>.db").
//
// set() changes the in-memory record; flush() writes the whole record in one
// transaction, so a crash or kill at any moment leaves either the old or the new
// record on disk, never a mix. A damaged or foreign file is moved aside (the
// game starts from defaults and says so once on stderr); a directory that
// cannot be written leaves the store in memory only (said once as well).
// One store writes a directory's file at a time: while one is open, another
// opened on the same directory (by a second game) reads the record but never
// writes it, and says so once.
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

  // How attaching to the file went: usable, to be moved aside, or not writable.
  enum class Outcome { Ok, Damaged, Unwritable };

 private:
  Store() = default;
  Outcome attach(std::string& why, bool guest = false);
  Outcome readRows(sqlite3* h, std::string& why);  // rows into record_
  bool createFresh(std::string& why);
  struct Db;
  std::unique_ptr<Db> db_;
  std::map<std::string, double, std::less<>> record_;
  bool dirty_ = false;
  bool warnedWrite_ = false;
  std::ostream* diag_ = nullptr;
  std::filesystem::path file_;
  int lockFd_ = -1;  // holds the directory's writer lock while open; -1: none
};

}  // namespace platform
