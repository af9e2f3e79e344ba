// The server's cost per message, piece by piece: the envelope cipher, the frame
// decoder and one whole "req" through a game session (decrypt, route, answer,
// encrypt). tt-relay-bench (bench/server) measures the whole server under load.

#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Envelope.h"
#include "protocol/Frame.h"
#include "server/GameSession.h"

namespace {

const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

engine::Json SampleEnvelope(int rows) {
    engine::Json data = {{"pos", "(1.5, 2.1, -0.3)"}, {"speed", 12.5f}, {"name", "Zo\xC3\xAB"}};
    for (int i = 0; i < rows; ++i) data["row" + std::to_string(i)] = "player " + std::to_string(i);
    return protocol::MakeEnvelope("CLR", data);
}

void EnvelopeSeal(benchmark::State& state) {
    protocol::EnvelopeCodec codec(kKey, kIv);
    engine::Json envelope = SampleEnvelope(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(codec.Seal(envelope));
}
BENCHMARK(EnvelopeSeal)->Arg(0)->Arg(100);

void EnvelopeOpen(benchmark::State& state) {
    protocol::EnvelopeCodec codec(kKey, kIv);
    engine::Json argument = *codec.Seal(SampleEnvelope(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(codec.Open(argument));
}
BENCHMARK(EnvelopeOpen)->Arg(0)->Arg(100);

void FrameDecode(benchmark::State& state) {
    protocol::EnvelopeCodec codec(kKey, kIv);
    std::string frame = protocol::EventFrame("req", *codec.Seal(SampleEnvelope(0)));
    for (auto _ : state) benchmark::DoNotOptimize(protocol::DecodeFrame(frame, 1000000));
}
BENCHMARK(FrameDecode);

// One encrypted request answered by "ERROR", as the server does for every
// request, without the network.
void SessionRequest(benchmark::State& state) {
    engine::log::SetConsole(false);
    protocol::EnvelopeCodec codec(kKey, kIv);
    server::RequestRouter router;
    router.SetLogRefusals(false);
    server::SessionHub hub;
    server::GameSession session({codec, router, hub, {}, false}, "bench");
    protocol::ProtocolOutput out;
    session.Start({}, out);
    session.OnFrame("40", {}, out);
    std::string frame = protocol::EventFrame("req", *codec.Seal(SampleEnvelope(0)));
    for (auto _ : state) {
        out.Clear();
        session.OnFrame(frame, {}, out);
        benchmark::DoNotOptimize(out.frames);
    }
    engine::log::SetConsole(true);
}
BENCHMARK(SessionRequest);

}  // namespace
