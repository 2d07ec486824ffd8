#include "tools/fill.h"

#include "engine/engine_state.h"

namespace tarn {

FillSettings fillSettings;

void resetFill() { fillSettings = FillSettings{}; }

void fill(int x, int y) {}
std::vector<Run> floodRuns(const Image& S, int x, int y, int tol) { return {}; }
void gap(Image& S, int cutGap) {}
std::vector<Run> growRuns(const std::vector<Run>& runs, int n, int64_t w, int64_t h) { return runs; }
std::vector<Run> patternRuns(const std::vector<Run>& runs, int pattern) { return runs; }
void textureFill(const std::vector<Run>& runs) {}
Err setTexture(const std::string& path) { return Err(); }
bool fillCommand(const std::string& id) { return false; }

}  // namespace tarn
