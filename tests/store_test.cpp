// The persistent record: round trips, damaged files of every kind, directories
// that cannot be written, and a writer process killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/store/store.h"

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& tag) {
  static std::mt19937_64 gen{std::random_device{}()};
  auto d = fs::temp_directory_path() / ("sk-store-" + tag + "-" + std::to_string(gen()));
  fs::create_directories(d);
  return d;
}

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag) : path(freshDir(tag)) {}
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

int countLines(const std::string& s, const std::string& needle) {
  int n = 0;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

std::vector<fs::path> asideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  return out;
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Starts the store writer on `dir`; its stdout (and stderr, if asked) come
// back through pipes.
pid_t spawnWriter(const fs::path& dir, int& outFd, int* errFd = nullptr) {
  int out[2], err[2] = {-1, -1};
  if (::pipe(out) != 0 || (errFd && ::pipe(err) != 0)) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (errFd) ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]})
      if (fd > 2) ::close(fd);
    ::execl(SK_STORE_WRITER, SK_STORE_WRITER, dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  outFd = out[0];
  if (errFd) {
    ::close(err[1]);
    *errFd = err[0];
  }
  return pid;
}

std::string readAll(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, std::size_t(n));
  ::close(fd);
  return s;
}

// Reads the writer's reports until it has reported at least one save.
long firstReport(int fd, std::string& printed) {
  char buf[4096];
  while (printed.find('\n') == std::string::npos) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return 0;
    printed.append(buf, std::size_t(n));
  }
  return std::stol(printed);
}

long lastReport(const std::string& printed) {
  long last = 0;
  std::istringstream lines(printed);
  for (std::string l; std::getline(lines, l);)
    if (!l.empty()) last = std::max(last, std::stol(l));
  return last;
}

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Store, FirstOpenIsEmptyAndARecordSurvivesReopening) {
  TempDir d("roundtrip");
  std::ostringstream diag;
  {
    auto s = platform::Store::open(d.path, "levels", diag);
    EXPECT_TRUE(s->persistent());
    EXPECT_FALSE(s->has("selectCnt"));
    s->set("selectCnt", 3);
    s->set("levelScore5", 1234.5);
    s->set("tcount7", 0.1 + 0.2);  // full precision, not a rounded print
    ASSERT_TRUE(s->flush());
    s->set("selectCnt", 4);  // not flushed: written by the destructor
  }
  auto s = platform::Store::open(d.path, "levels", diag);
  EXPECT_EQ(s->get("selectCnt"), 4);
  EXPECT_EQ(s->get("levelScore5"), 1234.5);
  EXPECT_EQ(s->get("tcount7"), 0.1 + 0.2);
  EXPECT_EQ(diag.str(), "");
  EXPECT_EQ(s->file(), d.path / "levels.db");
}

TEST(Store, NonNumbersAreNeitherStoredNorRead) {
  TempDir d("nonnum");
  std::ostringstream diag;
  {
    auto s = platform::Store::open(d.path, "levels", diag);
    s->set("a", std::nan(""));
    s->set("b", INFINITY);
    s->set("c", 2);
    s->flush();
  }
  {  // rows written by something else: text and NULL values
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((d.path / "levels.db").c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO record VALUES('d','seven');"
                           "INSERT INTO record VALUES('e',NULL);"
                           "INSERT INTO record VALUES('f',5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
  }
  auto s = platform::Store::open(d.path, "levels", diag);
  EXPECT_FALSE(s->has("a"));
  EXPECT_FALSE(s->has("b"));
  EXPECT_EQ(s->get("c"), 2);
  EXPECT_FALSE(s->has("d"));
  EXPECT_FALSE(s->has("e"));
  EXPECT_EQ(s->get("f"), 5);  // integers read as numbers
  EXPECT_EQ(diag.str(), "");
}

TEST(Store, TheNameCannotLeaveTheDirectory) {
  TempDir d("name");
  std::ostringstream diag;
  auto s = platform::Store::open(d.path, "../../etc/x", diag);
  EXPECT_EQ(s->file().parent_path(), d.path);
}

// Each damaged record: the store starts empty, the file is kept aside with its
// bytes, a fresh record works, and the problem is said exactly once.
struct Damage {
  const char* name;
  std::function<void(const fs::path& file)> make;
};

std::string validRecordBytes() {
  TempDir d("valid");
  std::ostringstream diag;
  {
    auto s = platform::Store::open(d.path, "levels", diag);
    for (int i = 0; i < 200; ++i) s->set("key" + std::to_string(i), i);
    s->flush();
  }
  return readFile(d.path / "levels.db");
}

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StoreDamage : public testing::TestWithParam<Damage> {};

TEST_P(StoreDamage, StartsFromDefaultsKeepsTheFileAsideAndSaysSoOnce) {
  TempDir d("damage");
  const fs::path file = d.path / "levels.db";
  GetParam().make(file);
  const bool wasFile = fs::is_regular_file(file);
  const std::string before = wasFile ? readFile(file) : "";

  std::ostringstream diag;
  {
    auto s = platform::Store::open(d.path, "levels", diag);
    EXPECT_FALSE(s->has("key1"));
    EXPECT_TRUE(s->persistent());
    s->set("selectCnt", 2);
    EXPECT_TRUE(s->flush());
  }
  EXPECT_EQ(countLines(diag.str(), "store:"), 1) << diag.str();
  EXPECT_NE(diag.str().find("started from defaults"), std::string::npos) << diag.str();
  auto aside = asideFiles(d.path);
  ASSERT_EQ(aside.size(), 1u);
  if (wasFile) {
    EXPECT_EQ(readFile(aside[0]), before);
  }

  std::ostringstream diag2;  // the fresh record is sound: no second complaint
  auto s = platform::Store::open(d.path, "levels", diag2);
  EXPECT_EQ(s->get("selectCnt"), 2);
  EXPECT_EQ(diag2.str(), "");
  EXPECT_EQ(asideFiles(d.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreDamage,
    testing::Values(
        Damage{"truncated",
               [](const fs::path& f) {
                 std::string b = validRecordBytes();
                 writeFile(f, b.substr(0, b.size() / 2));
               }},
        Damage{"empty", [](const fs::path& f) { writeFile(f, ""); }},
        Damage{"text", [](const fs::path& f) { writeFile(f, "selectCnt=4\nlevelScore=10\n"); }},
        Damage{"header_garbled",
               [](const fs::path& f) {
                 std::string b = validRecordBytes();
                 for (std::size_t i = 16; i < 100 && i < b.size(); ++i) b[i] = char(0xA5);
                 writeFile(f, b);
               }},
        Damage{"foreign_database",
               [](const fs::path& f) {
                 sqlite3* h = nullptr;
                 sqlite3_open(f.c_str(), &h);
                 sqlite3_exec(h, "CREATE TABLE contacts(name TEXT, phone TEXT);"
                                 "INSERT INTO contacts VALUES('a','b');",
                              nullptr, nullptr, nullptr);
                 sqlite3_close(h);
               }},
        Damage{"not_a_file", [](const fs::path& f) { fs::create_directories(f / "inner"); }}),
    [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST(Store, UnwritableDataDirectoryKeepsTheRecordInMemoryAndSaysSoOnce) {
  TempDir d("unwritable");
  // A plain file where the data directory should be: nothing can be created
  // there, whoever runs the test.
  writeFile(d.path / "blocked", "x");
  std::ostringstream diag;
  auto s = platform::Store::open(d.path / "blocked" / "data", "levels", diag);
  EXPECT_FALSE(s->persistent());
  s->set("selectCnt", 3);
  EXPECT_EQ(s->get("selectCnt"), 3);  // the session goes on with it
  EXPECT_FALSE(s->flush());
  s->set("selectCnt", 4);
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(countLines(diag.str(), "store:"), 1) << diag.str();
  EXPECT_NE(diag.str().find("cannot be saved"), std::string::npos);
}

TEST(Store, ReadOnlyDirectoryWithARecordReadsItAndSaysOnceItCannotSave) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir d("readonly");
  std::ostringstream diag;
  {
    auto s = platform::Store::open(d.path, "levels", diag);
    s->set("selectCnt", 3);
    s->flush();
  }
  fs::permissions(d.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::permissions(d.path / "levels.db", fs::perms::owner_write, fs::perm_options::remove);
  auto s = platform::Store::open(d.path, "levels", diag);
  EXPECT_EQ(s->get("selectCnt"), 3);
  EXPECT_FALSE(s->persistent());
  s->set("selectCnt", 4);
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(countLines(diag.str(), "store:"), 1) << diag.str();
  EXPECT_TRUE(asideFiles(d.path).empty());
}

// A disk that fails: the default VFS with every read of a record file (the
// main database) answered by `readError` while it is not 0. Installed as the
// default VFS for its life, so the store under test uses it unchanged.
class FaultyDisk {
 public:
  static inline int readError = 0;

  FaultyDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "sk-faulty-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &FaultyDisk::open;
    vfs_.pAppData = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    readError = 0;
    sqlite3_vfs_register(real_, 1);  // the default again
    sqlite3_vfs_unregister(&vfs_);
  }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

 private:
  struct File {
    sqlite3_file base;   // pMethods: kMethods
    sqlite3_file* real;  // the default VFS's file, just after this one
    bool record;         // a main database
  };
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
    auto* self = static_cast<FaultyDisk*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->record = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    int rc = self->real_->xOpen(self->real_, name, file->real, flags, out);
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static constexpr sqlite3_io_methods kMethods = {
      1,
      [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
      [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
        if (reinterpret_cast<File*>(f)->record && readError) return readError;
        return real(f)->pMethods->xRead(real(f), b, n, at);
      },
      [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xWrite(real(f), b, n, at);
      },
      [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); },
      [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); },
      [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); },
      [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); },
      [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); },
      [](sqlite3_file* f, int op, void* a) {
        return real(f)->pMethods->xFileControl(real(f), op, a);
      },
      [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
      [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
  };
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};

// A sound record written by a first game: the file later games find.
void writeSoundRecord(const fs::path& dir) {
  std::ostringstream diag;
  auto s = platform::Store::open(dir, "levels", diag);
  s->set("selectCnt", 3);
  s->set("levelScore", 250);
  ASSERT_TRUE(s->flush());
  ASSERT_EQ(diag.str(), "");
}

// Removes `p` when the last copy of the handle goes.
std::shared_ptr<void> removedAfter(const fs::path& p) {
  return std::shared_ptr<void>(nullptr, [p](void*) { fs::remove(p); });
}

// Something that keeps a sound record from being opened, read or locked right
// now, and is not damage: the store leaves the record and the obstacle as they
// are, plays with what it could read, and never moves anything aside. `make`
// sets the obstacle up and returns what keeps it in place (a lock held, a fault
// armed) until the store has gone.
struct Obstacle {
  const char* name;
  std::function<std::shared_ptr<void>(const fs::path& dir)> make;
  bool readable;          // the record can still be read past it
  bool bindsRoot = true;  // false: a permission, which root passes through
};

void PrintTo(const Obstacle& o, std::ostream* os) { *os << o.name; }

class StoreObstacle : public testing::TestWithParam<Obstacle> {};

TEST_P(StoreObstacle, LeavesTheRecordAsItIsAndSaysSo) {
  const Obstacle& o = GetParam();
  if (!o.bindsRoot && ::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TempDir d("obstacle");
  writeSoundRecord(d.path);
  const fs::path file = d.path / "levels.db", journal = d.path / "levels.db-journal";
  const std::string before = readFile(file);
  std::ostringstream diag;
  {
    auto hold = o.make(d.path);
    const fs::file_type journalType = fs::symlink_status(journal).type();
    {
      auto s = platform::Store::open(d.path, "levels", diag);
      if (o.readable) {
        EXPECT_EQ(s->get("selectCnt"), 3);
        EXPECT_EQ(s->get("levelScore"), 250);
      } else {
        EXPECT_FALSE(s->has("selectCnt"));  // the defaults, for this session
      }
      s->set("levelScore", 300);
      EXPECT_FALSE(s->flush());
      s->set("levelScore", 310);
      EXPECT_FALSE(s->flush());
      EXPECT_EQ(s->get("levelScore"), 310);  // the session goes on with it
    }
    EXPECT_EQ(fs::symlink_status(journal).type(), journalType);
  }
  EXPECT_TRUE(asideFiles(d.path).empty());
  EXPECT_TRUE(readFile(file) == before) << "the record was changed";
  const std::string said = diag.str();
  EXPECT_EQ(countLines(said, "moved it"), 0) << said;
  EXPECT_EQ(countLines(said, "started from defaults"), 0) << said;
  // Said once; a store that read the record also says at exit what it could
  // not save.
  EXPECT_EQ(countLines(said, "store:"), o.readable ? 2 : 1) << said;
  if (o.readable) {
    EXPECT_EQ(countLines(said, "levelScore 310"), 1) << said;
  }

  std::ostringstream diag2;  // with the obstacle gone, the record is all there
  auto s = platform::Store::open(d.path, "levels", diag2);
  EXPECT_EQ(s->get("selectCnt"), 3);
  EXPECT_EQ(s->get("levelScore"), 250);
  EXPECT_EQ(diag2.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreObstacle,
    testing::Values(Obstacle{"journal_directory",
                             [](const fs::path& dir) {
                               fs::create_directory(dir / "levels.db-journal");
                               return removedAfter(dir / "levels.db-journal");
                             },
                             false},
                    Obstacle{"journal_dangling_symlink",
                             [](const fs::path& dir) {
                               fs::create_symlink(dir / "gone" / "journal",
                                                  dir / "levels.db-journal");
                               return removedAfter(dir / "levels.db-journal");
                             },
                             true},
                    Obstacle{"journal_looping_symlink",
                             [](const fs::path& dir) {
                               fs::create_symlink("levels.db-journal", dir / "levels.db-journal");
                               return removedAfter(dir / "levels.db-journal");
                             },
                             true},
                    Obstacle{"journal_unreadable",
                             [](const fs::path& dir) {
                               writeFile(dir / "levels.db-journal", std::string(512, '\x7f'));
                               fs::permissions(dir / "levels.db-journal", fs::perms::none);
                               return removedAfter(dir / "levels.db-journal");
                             },
                             false, false},
                    Obstacle{"busy",
                             [](const fs::path& dir) {
                               // Another program holds the record's exclusive lock.
                               sqlite3* h = nullptr;
                               sqlite3_open((dir / "levels.db").c_str(), &h);
                               EXPECT_EQ(
                                   sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                                   SQLITE_OK);
                               return std::shared_ptr<void>(h, [](void* p) {
                                 auto* db = static_cast<sqlite3*>(p);
                                 sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                                 sqlite3_close(db);
                               });
                             },
                             false},
                    Obstacle{"io_error",
                             [](const fs::path&) {
                               auto disk = std::make_shared<FaultyDisk>();
                               FaultyDisk::readError = SQLITE_IOERR_READ;
                               return std::static_pointer_cast<void>(disk);
                             },
                             false}),
    [](const testing::TestParamInfo<Obstacle>& i) { return std::string(i.param.name); });

// A writer lock that cannot be taken, for whatever reason, is treated like
// one that another game holds: the record is read and never written, so two
// games can never both save over each other; the message says why.
struct LockObstacle {
  const char* name;
  std::function<void(const fs::path& lock)> make;
  const char* why;        // part of the reason said
  bool bindsRoot = true;  // false: a permission, which root passes through
};

void PrintTo(const LockObstacle& o, std::ostream* os) { *os << o.name; }

class StoreLock : public testing::TestWithParam<LockObstacle> {};

TEST_P(StoreLock, ALockThatCannotBeTakenPlaysWithoutSavingAndSaysWhy) {
  const LockObstacle& o = GetParam();
  if (!o.bindsRoot && ::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TempDir d("lock");
  writeSoundRecord(d.path);
  const fs::path lock = d.path / "levels.lock";
  fs::remove(lock);
  o.make(lock);
  const fs::file_type lockType = fs::symlink_status(lock).type();
  const std::string before = readFile(d.path / "levels.db");
  std::ostringstream diagA, diagB;
  {
    auto a = platform::Store::open(d.path, "levels", diagA);
    auto b = platform::Store::open(d.path, "levels", diagB);  // a second game on the same data
    for (auto* s : {a.get(), b.get()}) {
      EXPECT_EQ(s->get("selectCnt"), 3);
      EXPECT_FALSE(s->persistent());
      s->set("levelScore", s == a.get() ? 327 : 250 + 77);
      EXPECT_FALSE(s->flush());
    }
  }
  EXPECT_TRUE(readFile(d.path / "levels.db") == before) << "the record was changed";
  for (const std::string& said : {diagA.str(), diagB.str()}) {
    EXPECT_EQ(countLines(said, "store:"), 1) << said;
    EXPECT_EQ(countLines(said, "without saving"), 1) << said;
    EXPECT_EQ(countLines(said, lock.string() + " cannot be taken (" + o.why), 1) << said;
  }
  EXPECT_EQ(fs::symlink_status(lock).type(), lockType);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreLock,
    testing::Values(LockObstacle{"directory", [](const fs::path& l) { fs::create_directory(l); },
                                 "Is a directory"},
                    LockObstacle{"dangling_symlink",
                                 [](const fs::path& l) {
                                   fs::create_symlink(l.parent_path() / "gone" / "lock", l);
                                 },
                                 "No such file"},
                    LockObstacle{"looping_symlink",
                                 [](const fs::path& l) { fs::create_symlink(l.filename(), l); },
                                 "Too many levels of symbolic links"},
                    LockObstacle{"no_permission",
                                 [](const fs::path& l) {
                                   writeFile(l, "");
                                   fs::permissions(l, fs::perms::none);
                                 },
                                 "Permission denied", false}),
    [](const testing::TestParamInfo<LockObstacle>& i) { return std::string(i.param.name); });

// The data directory deleted while the game runs (a cleanup, a user): the next
// save makes it again, takes the writer lock again and writes the whole record
// there; with nothing new to save, the exit writes it back all the same.
TEST(StoreGone, ADeletedDataDirectoryIsMadeAgainWithTheWholeRecord) {
  TempDir d("gone");
  const fs::path dir = d.path / "data";
  std::ostringstream diag;
  {
    auto s = platform::Store::open(dir, "levels", diag);
    s->set("selectCnt", 3);
    s->set("levelScore", 250);
    ASSERT_TRUE(s->flush());
    fs::remove_all(dir);
    s->set("levelScore", 327);
    EXPECT_TRUE(s->flush());
    std::ostringstream diag2;  // a game started now finds the new lock held
    auto second = platform::Store::open(dir, "levels", diag2);
    EXPECT_FALSE(second->persistent());
    EXPECT_EQ(second->get("selectCnt"), 3);
    EXPECT_EQ(second->get("levelScore"), 327);
    EXPECT_EQ(countLines(diag2.str(), "already running"), 1) << diag2.str();
    second.reset();
    fs::remove_all(dir);
  }
  EXPECT_EQ(countLines(diag.str(), "store:"), 2) << diag.str();
  EXPECT_EQ(countLines(diag.str(), "made it again"), 2) << diag.str();
  std::ostringstream diag3;
  auto s = platform::Store::open(dir, "levels", diag3);
  EXPECT_EQ(s->get("selectCnt"), 3);
  EXPECT_EQ(s->get("levelScore"), 327);
  EXPECT_EQ(diag3.str(), "");
}

// Saves that fail one after another are one failure, said once; a failure
// after a save that worked again is a new one, said again; at exit the store
// names each value it could not save.
TEST(StoreGone, EachNewFailureIsSaidOnceAndTheExitNamesWhatWasNotSaved) {
  TempDir d("failing");
  const fs::path dir = d.path / "data";
  auto block = [&] {  // a plain file where the directory was: nothing can be made there
    fs::remove_all(dir);
    writeFile(dir, "x");
  };
  std::ostringstream diag;
  {
    auto s = platform::Store::open(dir, "levels", diag);
    s->set("selectCnt", 2);
    s->set("levelScore", 10);
    ASSERT_TRUE(s->flush());
    block();
    s->set("levelScore", 20);
    EXPECT_FALSE(s->flush());
    s->set("levelScore", 30);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(countLines(diag.str(), "could not be saved"), 1) << diag.str();
    fs::remove(dir);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(countLines(diag.str(), "made it again"), 1) << diag.str();
    {  // the whole record went into the new file
      std::ostringstream guestDiag;
      auto guest = platform::Store::open(dir, "levels", guestDiag);
      EXPECT_EQ(guest->get("selectCnt"), 2);
      EXPECT_EQ(guest->get("levelScore"), 30);
    }
    block();
    s->set("levelScore", 40);
    s->set("tcount", 5);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(countLines(diag.str(), "could not be saved"), 2) << diag.str();
    EXPECT_EQ(countLines(diag.str(), "store:"), 3) << diag.str();
  }
  const std::string said = diag.str();
  EXPECT_EQ(countLines(said, "store:"), 4) << said;
  EXPECT_EQ(countLines(said, "at exit"), 1) << said;
  EXPECT_EQ(countLines(said, "levelScore 40 (last saved 30), tcount 5 (never saved)"), 1) << said;
  EXPECT_EQ(countLines(said, "selectCnt 2"), 0) << said;  // saved: not named
}

// A writer that saves generation after generation is killed with SIGKILL at
// random moments. Every time, the record on disk holds one whole generation,
// at least the last one the writer reported as saved.
TEST(StoreCrash, KillNineDuringWritesNeverLosesOrMixesARecord) {
  TempDir d("crash");
  std::mt19937 rnd(12345);
  long lastReported = 0;
  int killsMidRun = 0;
  for (int round = 0; round < 25; ++round) {
    int out = -1;
    pid_t pid = spawnWriter(d.path, out);
    ASSERT_GT(pid, 0);
    std::string printed;
    if (round % 2 == 0) {
      // Wait for a first completed save (start-up may be slow, e.g. under a
      // sanitizer), then kill in the middle of the saves that follow.
      firstReport(out, printed);
      std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 15000));
    } else {
      // Any moment from the start: opening, the first write, or later.
      std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 30000));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killsMidRun;
    printed += readAll(out);
    lastReported = std::max(lastReported, lastReport(printed));

    std::ostringstream diag;
    auto s = platform::Store::open(d.path, "progress", diag);
    ASSERT_EQ(diag.str(), "") << "round " << round;
    if (!s->has("selectCnt")) {
      ASSERT_EQ(lastReported, 0) << "a reported save was lost";
      continue;
    }
    const long g = static_cast<long>(*s->get("selectCnt")) / 64;
    ASSERT_GE(g, lastReported) << "round " << round;
    const char* keys[] = {"selectCnt", "selectCnt1", "levelScore", "levelScore3", "tcount", "tcount7"};
    const int index[] = {0, 1, 2, 5, 10, 17};
    for (int k = 0; k < 6; ++k)
      ASSERT_EQ(s->get(keys[k]), double(g * 64 + index[k])) << "mixed record, key " << keys[k];
    lastReported = g;
  }
  EXPECT_GT(lastReported, 25);  // the writer really wrote many generations
  EXPECT_GT(killsMidRun, 20);   // and was killed, not finished
}

// Two processes on one data directory: the second finds the first writing,
// says so, reads the record and writes nothing, so every save of the first
// survives; once the first has gone, the next one writes again.
TEST(StoreWriters, ASecondProcessOnTheSameDirectoryPlaysWithoutSavingAndLosesNothing) {
  TempDir d("writers");
  int outA = -1;
  pid_t a = spawnWriter(d.path, outA);
  ASSERT_GT(a, 0);
  std::string printedA;
  ASSERT_GT(firstReport(outA, printedA), 0);

  int outB = -1, errB = -1;
  pid_t b = spawnWriter(d.path, outB, &errB);
  ASSERT_GT(b, 0);
  const std::string saidB = readAll(errB);
  const std::string printedB = readAll(outB);
  int statusB = 0;
  ::waitpid(b, &statusB, 0);
  // The writer stops at its first failed save: the second never saved one.
  EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 1);
  EXPECT_EQ(printedB, "");
  EXPECT_EQ(countLines(saidB, "already running on " + d.path.string()), 1) << saidB;
  EXPECT_EQ(countLines(saidB, "without saving"), 1) << saidB;

  // The first went on saving all along; its last reported save is on disk.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(a, SIGKILL);
  ::waitpid(a, nullptr, 0);
  const long last = lastReport(printedA + readAll(outA));
  EXPECT_GT(last, 1);
  std::ostringstream diag;
  auto s = platform::Store::open(d.path, "progress", diag);
  EXPECT_EQ(diag.str(), "");
  ASSERT_TRUE(s->persistent());
  const long g = static_cast<long>(s->get("selectCnt").value_or(0)) / 64;
  EXPECT_GE(g, last);
  EXPECT_EQ(s->get("tcount7"), double(g * 64 + 17));
}

// In one process as well: a store opened beside one that is open reads its
// record, cannot save, and leaves the file untouched.
TEST(StoreWriters, ASecondStoreReadsTheFirstsRecordAndNeverWritesIt) {
  TempDir d("guest");
  std::ostringstream diagA, diagB;
  auto first = platform::Store::open(d.path, "progress", diagA);
  first->set("selectCnt", 3);
  ASSERT_TRUE(first->flush());
  auto second = platform::Store::open(d.path, "progress", diagB);
  EXPECT_EQ(second->get("selectCnt"), 3.0);
  EXPECT_FALSE(second->persistent());
  second->set("selectCnt", 1);
  EXPECT_FALSE(second->flush());
  EXPECT_EQ(countLines(diagB.str(), "already running"), 1);
  second.reset();
  first->set("tcount", 7);
  ASSERT_TRUE(first->flush());
  first.reset();
  auto again = platform::Store::open(d.path, "progress", diagA);
  EXPECT_EQ(again->get("selectCnt"), 3.0);
  EXPECT_EQ(again->get("tcount"), 7.0);
  EXPECT_TRUE(asideFiles(d.path).empty());
  EXPECT_EQ(diagA.str(), "");
}

}  // namespace
