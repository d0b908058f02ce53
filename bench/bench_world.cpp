// Cost of one fixed step per object: a world of N objects each carrying one trivial component.
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

namespace {

struct Spinner : xh::Component {
    float angle = 0;
    void fixedUpdate() override { angle += 1.0f; }
};

void BM_FixedStepPerObject(benchmark::State& state) {
    xh::World world;
    xh::GameObject* layer = world.createObject("layer");
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.createObject("o", layer)->addComponent<Spinner>();
    world.fixedStepOnce();  // run every start() once
    for (auto _ : state) world.fixedStepOnce();
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["objects"] = n;
}

}  // namespace

BENCHMARK(BM_FixedStepPerObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
