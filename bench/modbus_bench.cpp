// Building, collecting and parsing the two replies the program handles most:
// one live block (20 registers) and one full settings block (120 registers).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "modbus/lrc.h"
#include "modbus/reply_collector.h"
#include "modbus/reply_validation.h"
#include "modbus/request_frames.h"

namespace {

std::string replyLine(int words) {
    std::vector<std::uint8_t> bytes{1, 3, static_cast<std::uint8_t>(words * 2)};
    for (int i = 0; i < words; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
        bytes.push_back(static_cast<std::uint8_t>(i * 13));
    }
    bytes.push_back(modbus::lrc(bytes));
    std::string line = ":";
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%.2X", b);
        line += pair;
    }
    return line + "\r\n";
}

void BM_BuildReadRequest(benchmark::State& state) {
    char request[18];
    for (auto _ : state) {
        modbus::buildReadRequest(1, 0, 20, request);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_BuildReadRequest);

void BM_CollectAndAcceptReply(benchmark::State& state) {
    const std::string line = replyLine(static_cast<int>(state.range(0)));
    std::istringstream in;
    modbus::ReplyText text;
    modbus::RejectionCounters rejections;
    for (auto _ : state) {
        in.clear();
        in.str(line);
        modbus::collectReply(in, text);
        auto reply = modbus::acceptReadReply(text, 1, rejections);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_CollectAndAcceptReply)->Arg(20)->Arg(120);

}  // namespace
