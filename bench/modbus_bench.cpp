// Building, collecting and parsing the two replies the program handles most:
// one live block (20 registers) and one full settings block (120 registers).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "modbus/reply_collector.h"
#include "modbus/reply_frames.h"
#include "modbus/reply_validation.h"
#include "modbus/request_frames.h"

namespace {

// Each word packs i*7 in the high byte and the low byte of i*13; for i = 3 that is 21 << 8 | 39 =
// 5415.
std::string replyOf(int count) {
    std::vector<int> words;
    for (int i = 0; i < count; ++i) {
        words.push_back((i * 7) << 8 | (i * 13 & 0xFF));
    }
    return modbus::readReplyLine(1, words);
}

void BM_BuildReadRequest(benchmark::State& state) {
    // The same 18-byte buffer is refilled each iteration.
    char request[18];
    for (auto _ : state) {
        modbus::buildReadRequest(1, 0, 20, request);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_BuildReadRequest);

void BM_CollectAndAcceptReply(benchmark::State& state) {
    const std::string line = replyOf(static_cast<int>(state.range(0)));
    std::istringstream in;
    modbus::ReplyText text;
    modbus::RejectionCounters rejections;
    for (auto _ : state) {
        // clear() resets the end-of-file state left by the previous read before str() rewinds to
        // the line; without it every read after the first would fail.
        in.clear();
        in.str(line);
        modbus::collectReply(in, text);
        auto reply = modbus::acceptReadReply(text, 1, rejections);
        benchmark::DoNotOptimize(reply);
    }
    // Bytes counted are the reply line's length once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
// 20 registers for a live block, 120 for a full settings block.
BENCHMARK(BM_CollectAndAcceptReply)->Arg(20)->Arg(120);

}  // namespace
