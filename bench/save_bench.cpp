// Save and load of a full record: seven owned vehicles and a long button-8 list, in memory and
// through the file (the atomic write with its flush included).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/platform/FileIo.h"
#include "game/save/Database.h"
#include "game/save/SaveFile.h"

using namespace kal;

namespace {

// Starts from the default state and fills the parts that can grow, so the record is larger than a
// fresh save. Every call builds the same data, which keeps the four benchmarks comparable.
Data FullRecord() {
    Data d = Database::DefaultState(Database::kDefaultJson);
    d.setup = true;
    d.money = 1234567;
    d.userMotorbikes = d.stockMotorbikes;
    d.lastUsedMotorbike = "CR3";
    // 200 distinct strings, "InteractionKind0" to "InteractionKind199", make this list the bulk of
    // the strings added here.
    for (int i = 0; i < 200; ++i) d.showButton8List.push_back("InteractionKind" + std::to_string(i));
    d.lastAdsTime = "2026:12:23:5:6:7";
    d.block = "2026:12:23:5:6:7";
    return d;
}

void SerialiseRecord(benchmark::State& state) {
    // The record is built before the loop, so only the serialising is timed.
    const Data d = FullRecord();
    for (auto _ : state) benchmark::DoNotOptimize(SaveFile::Write(d));
}

void DeserialiseRecord(benchmark::State& state) {
    const auto bytes = SaveFile::Write(FullRecord());
    for (auto _ : state) benchmark::DoNotOptimize(SaveFile::Read(bytes));
    // Total bytes over all iterations; the library turns this into a throughput figure beside the
    // time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void SaveToFile(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "kal-save-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Dados.qz").string();
    const Data d = FullRecord();
    std::string error;
    for (auto _ : state) {
        // Write(d) runs inside the loop, so each iteration times the serialising as well as the
        // file write.
        if (!FileIo::WriteAtomically(path, SaveFile::Write(d), error)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(dir);
}

void LoadFromFile(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "kal-load-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Dados.qz").string();
    std::string error;
    // The file is written once, outside the timed loop; each iteration then reads it whole and
    // parses it.
    FileIo::WriteAtomically(path, SaveFile::Write(FullRecord()), error);
    for (auto _ : state) {
        auto bytes = FileIo::ReadAll(path, error);
        benchmark::DoNotOptimize(SaveFile::Read(*bytes));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(SerialiseRecord);
BENCHMARK(DeserialiseRecord);
BENCHMARK(SaveToFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
