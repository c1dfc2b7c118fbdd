// Reading help files by their number of topics: each topic with a context
// and a link, up to the size limit. The time should grow with the file, not
// with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/HelpFile.h"

namespace {

std::string ManyTopics(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "@topic t" + std::to_string(i) + " T\n@context " + std::to_string(i) + "\n{t" + std::to_string(i / 2) + "}\n";
  return text;
}

void BM_ParseTopics(benchmark::State& state) {
  std::string text = ManyTopics(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rt::HelpFile f;
    std::string error;
    benchmark::DoNotOptimize(f.Parse(text, &error));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTopics)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
