#include <cstdio>
#include <cstring>
#include <vector>

#include "bench.h"

namespace bench {
namespace {
struct Entry { const char* name; std::function<void()> fn; };
// A function-local static is built on first use, so Register constructors in other source files
// can push here whatever order static initialisation takes.
std::vector<Entry>& entries() { static std::vector<Entry> e; return e; }
std::vector<Result>& results() { static std::vector<Result> r; return r; }

// A timed reference under 50 us did not do its work: a cache served it, or
// it measured nothing. Its row is flagged and the run fails.
constexpr double kLeastReference = 50e-6;
bool brokenReference(const Result& r) { return r.unit == "s" && r.reference > 0 && r.reference < kLeastReference; }
int broken = 0;

void add(Result r) {
  std::printf("%-44s ours %12.4g  ref %12.4g %-10s ratio %6.3f  goal %s%s%s\n", r.name.c_str(), r.ours, r.reference,
              r.unit.c_str(), r.ratio, r.goal > 0 ? "<= " : "", r.goal > 0 ? std::to_string(r.goal).substr(0, 4).c_str() : "-",
              brokenReference(r) ? "  BROKEN: reference under 50 us" : "");
  broken += brokenReference(r);
  results().push_back(std::move(r));
}
}  // namespace

Register::Register(const char* name, std::function<void()> fn) { entries().push_back({name, std::move(fn)}); }

void reportTime(const std::string& name, const std::string& unit, double ours, double reference, double goal) {
  add({name, unit, ours, reference, reference > 0 ? ours / reference : 0, goal});
}
// The division is inverted compared with reportTime, so a ratio below 1 means faster for rates
// too: 200 against a reference of 100 gives 0.5.
void reportRate(const std::string& name, const std::string& unit, double ours, double reference, double goal) {
  add({name, unit, ours, reference, ours > 0 ? reference / ours : 0, goal});
}
void reportFigure(const std::string& name, const std::string& unit, double ours) { add({name, unit, ours, 0, 0, 0}); }

double seconds(const std::function<void()>& fn, int repeats) {
  // This untimed call warms caches, so fn runs repeats + 1 times and any state it changes carries
  // over from run to run.
  fn();
  double best = 1e300;
  for (int i = 0; i < repeats; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}
}  // namespace bench

static void writeJson(const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) return;
  std::fputs("[", f);
  bool first = true;
  for (auto& r : bench::results()) {
    // A row that only reports has no goal: null, not 0.
    char goal[32] = "null";
    if (r.goal > 0) std::snprintf(goal, sizeof goal, "%.4g", r.goal);
    std::fprintf(f, "%s\n{\"name\":\"%s\",\"unit\":\"%s\",\"ours\":%.6g,\"reference\":%.6g,\"ratio\":%.4f,\"goal\":%s%s}",
                 first ? "" : ",", r.name.c_str(), r.unit.c_str(), r.ours, r.reference, r.ratio, goal,
                 bench::brokenReference(r) ? ",\"broken\":true" : "");
    first = false;
  }
  std::fputs("\n]\n", f);
  std::fclose(f);
}

int main(int argc, char** argv) {
  const char* json = nullptr;
  const char* only = nullptr;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--json") && i + 1 < argc) json = argv[++i];
    else only = argv[i];
  }
  for (auto& e : bench::entries())
    if (!only || std::strstr(e.name, only)) e.fn();
  if (json) writeJson(json);
  if (bench::broken) std::fprintf(stderr, "bench: %d rows with a broken reference\n", bench::broken);
  return bench::broken ? 1 : 0;
}
