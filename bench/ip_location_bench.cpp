// The place-name lookup as the table views make it, once per seated player: the whole
// generated location file read from the resources, searched, its texts converted.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "util/DeploymentSettings.h"
#include "util/IPSearch.h"

namespace {

void useGeneratedResources() {
    plat::setLogEcho(false);
    plat::FileUtils* files = plat::FileUtils::getInstance();
    files->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
    files->addSearchPath(PLAZA_ART_DIR);
}

void BM_PlaceNameOfALoopbackPlayer(benchmark::State& state) {
    useGeneratedResources();
    for (auto _ : state) benchmark::DoNotOptimize(pfGetLocation(0x0100007F));
    DeploymentSettings::purge();
}
BENCHMARK(BM_PlaceNameOfALoopbackPlayer);

// The search and texts alone, on a file already in memory.
void BM_LookupInLoadedFile(benchmark::State& state) {
    useGeneratedResources();
    IPSearch search;
    search.init(IPSearch::kDatabaseName);
    uint32_t number = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.lookup(number).data());
        number += 0x01000193u;
    }
}
BENCHMARK(BM_LookupInLoadedFile);

}  // namespace

BENCHMARK_MAIN();
