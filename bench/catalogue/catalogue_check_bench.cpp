// What a start costs on a big catalogue: OpenCatalogue checks each of the five
// indexes entry by entry against its table, CheckCatalogue also reads every
// disc and track record, NextRunningNumber reads the numbers of both tables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueCheck.h"
#include "catalogue/CatalogueSchema.h"

namespace {

// Times three costs of starting on a generated catalogue: opening it, checking it and finding the
// next running number. The three benchmarks share one folder of tables, which the first call of
// Folder builds and later calls only name. The opening benchmark reopens the tables in its timed
// loop, while the other two open them once beforehand. main removes the folder after the last
// benchmark has let go of its tables.
const int kDiscs = std::getenv("DISKORA_BENCH_DISCS") ? std::atoi(std::getenv("DISKORA_BENCH_DISCS")) : 5000;
constexpr int kTracks = 12;

// The static is initialised once, so whichever benchmark runs first fills the folder, outside its
// timed loop. The process id in the name keeps parallel runs apart.
const std::string& Folder() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("diskora-check-bench-" + std::to_string(::getpid())))
                        .string() + "/";
    std::filesystem::create_directories(d);
    diskorax::CatalogueTables t = diskorax::OpenCatalogue(d);
    AutoFlush = false;
    for (int n = 1; n <= kDiscs; ++n) {
      t.discs->AppendBlank();
      t.discs->PutFieldByName("LFD_NR", std::to_string(n));
      // Disc 61 gets 41:1-12-7:11; the 12 is written out here and does not follow kTracks.
      t.discs->PutFieldByName("CD_ID", std::to_string(40 + n / 60) + ":" + std::to_string(n % 60) + "-12-" +
                                           std::to_string(n % 9) + ":" + std::to_string(n % 50));
      // Scatters the titles instead of appending them in order: with 5000 discs, disc 1 gets 2919
      // and disc 2 gets 838.
      t.discs->PutFieldByName("TITEL", "Scheibe " + std::to_string(n * 7919 % kDiscs));
      t.discs->PutFieldByName("INTERPRET", "Gruppe " + std::to_string(n % 97));
      t.discs->PutFieldByName("TOT_TITEL", std::to_string(kTracks));
      t.discs->Update();
      for (int k = 1; k <= kTracks; ++k) {
        t.tracks->AppendBlank();
        t.tracks->PutFieldByName("TITLE", diskorax::TrackKey(n, k));
        t.tracks->PutFieldByName("CD", std::to_string(n));
        t.tracks->PutFieldByName("TITEL_NR", std::to_string(k));
        t.tracks->PutFieldByName("TITEL", "Lied " + std::to_string(k));
        t.tracks->Update();
      }
    }
    // The flag is global, so it is put back before any benchmark opens the tables.
    AutoFlush = true;
    return d;
  }();
  return dir;
}

void OpenWithIndexChecks(benchmark::State& state) {
  const std::string& dir = Folder();
  for (auto _ : state) {
    // Declared inside the loop, so destroying the tables is timed as well.
    diskorax::CatalogueTables t = diskorax::OpenCatalogue(dir);
    // A rebuilt index would make the time that of a repair, not of a check.
    if (!t.Open() || t.rebuiltIndexes != 0) state.SkipWithError("the catalogue did not open as it was");
  }
}
BENCHMARK(OpenWithIndexChecks)->Unit(benchmark::kMillisecond);

void CheckEverything(benchmark::State& state) {
  diskorax::CatalogueTables t = diskorax::OpenCatalogue(Folder());
  for (auto _ : state) {
    auto findings = diskorax::CheckCatalogue(t.discs.get(), t.tracks.get());
    if (!findings.empty()) state.SkipWithError(findings[0].text.c_str());
  }
}
BENCHMARK(CheckEverything)->Unit(benchmark::kMillisecond);

void NextRunningNumber(benchmark::State& state) {
  diskorax::CatalogueTables t = diskorax::OpenCatalogue(Folder());
  // Holds plain pointers into t, which is declared first and so outlives it.
  diskorax::Catalogue c(t.discs.get(), t.tracks.get());
  for (auto _ : state) benchmark::DoNotOptimize(c.NextRunningNumber());
}
BENCHMARK(NextRunningNumber)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Folder());
  return 0;
}
