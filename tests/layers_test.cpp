// The layers: every include of our code read against the layer table of
// cmake/Layers.cmake, which the build writes out as build/layers/table.txt
// (one layer a line: its name, its folders, the layers it may include, the
// three fields apart by tabs). The build already stops on an include that
// runs against the layers; this check names every one, file:line, with the
// rule it breaks and how to mend it, and it also finds what an include path
// cannot: a path that climbs out of its folder with "..", and a folder of
// code that no layer holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
  std::string name;
  std::vector<std::string> folders;  // from the repository's root: "runtime", "platform/render"
  std::vector<std::string> may;      // the layers it may include: itself, those it uses and theirs
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The table as the build writes it. An empty field of folders is an error,
// so that a table that cannot be read never passes as one with no rules.
std::vector<Layer> parseTable(std::istream& in) {
  std::vector<Layer> layers;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
    if (fields.size() != 3 || words(fields[0]).size() != 1 || words(fields[1]).empty()) {
      throw std::runtime_error("layer table, line " + std::to_string(number) +
                               ": not <layer> TAB <folders> TAB <layers it may use>");
    }
    // CMake writes its lists with ';' between the items.
    std::replace(fields[1].begin(), fields[1].end(), ';', ' ');
    std::replace(fields[2].begin(), fields[2].end(), ';', ' ');
    layers.push_back({fields[0], words(fields[1]), words(fields[2])});
  }
  return layers;
}

struct Breach {
  std::string where;  // "runtime/clip.cpp:5", or a folder "extra/"
  std::string rule;   // what runs against the layers, and how to mend it
};

struct Scan {
  std::vector<Breach> breaches;
  std::map<std::string, int> filesOf;  // files read, per layer
};

bool isCode(const fs::path& p) {
  static const std::set<std::string> kinds = {".h", ".hpp", ".cpp", ".cc", ".c", ".cxx", ".inl"};
  return kinds.count(p.extension().string()) != 0;
}

// A build tree (it holds links to the sources), a hidden folder, the web
// tests' node modules: none of these is our code.
bool skipped(const fs::path& dir) {
  const std::string name = dir.filename().string();
  return name.starts_with(".") || name == "node_modules" || fs::exists(dir / "CMakeCache.txt");
}

class LayerCheck {
 public:
  explicit LayerCheck(std::vector<Layer> layers) : layers_(std::move(layers)) {
    for (const Layer& l : layers_) {
      for (const std::string& f : l.folders) tops_.insert(f.substr(0, f.find('/')));
    }
  }

  Scan run(const fs::path& root) const {
    Scan scan;
    std::set<std::string> homeless;  // folders of code that no layer holds, reported once each
    auto it = fs::recursive_directory_iterator(root);
    for (; it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && skipped(it->path())) {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !isCode(it->path())) continue;
      const std::string rel = fs::relative(it->path(), root).generic_string();
      const Layer* layer = layerOf(rel);
      if (layer == nullptr) {
        const std::string folder = fs::path(rel).parent_path().generic_string() + "/";
        if (homeless.insert(folder).second) {
          scan.breaches.push_back(
              {folder, "code in a folder that no layer holds: add the folder to its layer's "
                       "FOLDERS in cmake/Layers.cmake (and to the README's layer table)"});
        }
        continue;
      }
      ++scan.filesOf[layer->name];
      checkFile(it->path(), rel, *layer, scan.breaches);
    }
    return scan;
  }

 private:
  // The layer whose folder holds `path`: the longest folder that is a prefix.
  const Layer* layerOf(const std::string& path) const {
    const Layer* best = nullptr;
    std::size_t length = 0;
    for (const Layer& l : layers_) {
      for (const std::string& f : l.folders) {
        if (path.size() > f.size() && path.starts_with(f) && path[f.size()] == '/' &&
            f.size() > length) {
          best = &l;
          length = f.size();
        }
      }
    }
    return best;
  }

  void checkFile(const fs::path& file, const std::string& rel, const Layer& layer,
                 std::vector<Breach>& out) const {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]*)[">])");
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string path = m[2];
      const std::string where = rel + ":" + std::to_string(number);
      if (path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos) {
        out.push_back({where, "includes \"" + path +
                                  "\", a path that climbs out of its folder past the layers' "
                                  "include roots: include our headers by their path from the "
                                  "repository's root (\"runtime/clip.h\")"});
        continue;
      }
      const auto slash = path.find('/');
      // A header beside the file, a generated one (settings.h), or a library's.
      if (slash == std::string::npos || tops_.count(path.substr(0, slash)) == 0) continue;
      const Layer* theirs = layerOf(path);
      if (theirs == nullptr) {
        out.push_back({where, "includes " + path + ", in a folder that no layer holds: add " +
                                  fs::path(path).parent_path().generic_string() +
                                  " to its layer's FOLDERS in cmake/Layers.cmake"});
      } else if (std::find(layer.may.begin(), layer.may.end(), theirs->name) == layer.may.end()) {
        std::string may;
        for (const std::string& l : layer.may) may += (may.empty() ? "" : ", ") + l;
        out.push_back({where, "the layer " + layer.name + " may not include " + path +
                                  " (layer " + theirs->name + "); it may include only " + may +
                                  ". Include from those layers, or move what it needs down to "
                                  "the layer that owns it (a constant, a forward declaration); "
                                  "the layers are the table in cmake/Layers.cmake"});
      }
    }
  }

  std::vector<Layer> layers_;
  std::set<std::string> tops_;  // the first folders of the layers' folders: "runtime", "platform"
};

std::vector<Layer> layersOf(const std::string& table) {
  std::istringstream in(table);
  return parseTable(in);
}

}  // namespace

TEST(Layers, IncludesFollowTheLayers) {
  std::ifstream in(SK_LAYER_TABLE);
  ASSERT_TRUE(in) << "no layer table at " << SK_LAYER_TABLE;
  const std::vector<Layer> layers = parseTable(in);
  ASSERT_FALSE(layers.empty());
  const Scan scan = LayerCheck(layers).run(SK_SOURCE_DIR);
  for (const Breach& b : scan.breaches) ADD_FAILURE() << b.where << ": " << b.rule;
  // A walk that read nothing would find nothing: every layer's files were read.
  for (const Layer& l : layers) EXPECT_GT(scan.filesOf.count(l.name), 0u) << l.name;
}

// The check on small trees, one case each: the files written and the breaches
// it must report (where, and a word of the rule), no more.
TEST(Layers, CheckFindsEachBreach) {
  const std::string table =
      "runtime\truntime\truntime\n"
      "services\tplatform/sound platform/store\tservices runtime\n"
      "video\tplatform/render\tvideo services runtime\n"
      "app\tapp\tapp services runtime\n"
      "level\tlevel\tlevel app services runtime\n"
      "tests\ttests\ttests level app video services runtime\n";
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, std::string>> breaches;
  } cases[] = {
      {"a layer above",
       {{"runtime/clip.cpp", "#include \"runtime/clip.h\"\n#include \"app/shell.h\"\n"}},
       {{"runtime/clip.cpp:2", "may not include app/shell.h (layer app)"}}},
      {"the layers of the layers used",
       {{"level/level.cpp", "#include \"runtime/clip.h\"\n#include \"platform/sound/audio.h\"\n"}},
       {}},
      {"a comment is no include; angle brackets are",
       {{"app/shell.cpp", "// #include \"level/level.h\"\n #  include <level/level.h>\n"}},
       {{"app/shell.cpp:2", "layer level"}}},
      {"climbing out",
       {{"runtime/clip.h", "\n#include \"../app/shell.h\"\n"}},
       {{"runtime/clip.h:2", "climbs out"}}},
      {"a sibling folder of another library",
       {{"platform/store/store.cpp", "#include \"platform/render/renderer.h\"\n"},
        {"platform/render/renderer.cpp", "#include \"platform/store/store.h\"\n"}},
       {{"platform/store/store.cpp:1", "(layer video)"}}},
      {"a folder no layer holds, included",
       {{"platform/render/renderer.cpp", "#include \"platform/input/touch.h\"\n"}},
       {{"platform/render/renderer.cpp:1", "add platform/input to its layer's FOLDERS"}}},
      {"a folder no layer holds, of code",
       {{"extra/tool.cpp", "#include <vector>\n"}, {"extra/tool.h", ""}, {"extra/notes.txt", ""}},
       {{"extra/", "no layer holds"}}},
      {"headers beside, generated and of libraries",
       {{"runtime/clip.cpp",
         "#include \"clip_list.h\"\n#include \"settings.h\"\n#include <SDL.h>\n"
         "#include \"gtest/gtest.h\"\n"}},
       {}},
      {"tests use every layer",
       {{"tests/a_test.cpp",
         "#include \"level/level.h\"\n#include \"platform/render/renderer.h\"\n"}},
       {}},
      {"a build tree is not read",
       {{"build/CMakeCache.txt", ""}, {"build/gen/x.cpp", "#include \"app/shell.h\"\n"}},
       {}},
  };
  const fs::path base = fs::temp_directory_path() / ("sk-layers-" + std::to_string(getpid()));
  const LayerCheck check(layersOf(table));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base);
    for (const auto& [file, text] : c.files) {
      fs::create_directories((base / file).parent_path());
      std::ofstream(base / file) << text;
    }
    const Scan scan = check.run(base);
    ASSERT_EQ(scan.breaches.size(), c.breaches.size());
    for (std::size_t i = 0; i < c.breaches.size(); ++i) {
      EXPECT_EQ(scan.breaches[i].where, c.breaches[i].first);
      EXPECT_NE(scan.breaches[i].rule.find(c.breaches[i].second), std::string::npos)
          << scan.breaches[i].rule;
    }
  }
  fs::remove_all(base);
}

TEST(Layers, AnUnreadableTableIsAnError) {
  for (const char* table :
       {"runtime runtime runtime\n", "runtime\t\truntime\n", "a b\truntime\t\n"}) {
    EXPECT_THROW(layersOf(table), std::runtime_error) << table;
  }
}
