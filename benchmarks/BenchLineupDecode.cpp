/*
 * Measures how fast a large lineup snapshot is decoded, at two depths: from raw JSON bytes
 * straight into the snapshot, and from text through the general frame reader. Both benchmarks use
 * the same generated frame, built once before the timed loop, so the difference between them shows
 * what the frame reader adds. Each pass checks its result, so a failed decode is not reported as a
 * fast one.
 */
#include "Services/HostFrame.h"
#include "Services/LineupSnapshot.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

using namespace Zadizo;

namespace {

// A busy evening: 1,000 presenters, 200 open requests, 50 phones, an event and a live act.
QByteArray bigSnapshot()
{
    static const char* statuses[] = {"invited", "joined", "ready", "presenting", "done"};
    QByteArray json =
        R"({"type":"lineup.snapshot","event":{"id":"ev-0001","name":"Friday demo night",)"
        R"("status":"live","audienceJoining":true,"joinCode":"K7QX","joinUrl":"https://join.example.test/K7QX",)"
        R"("launchedAt":"2025-03-01T19:00:00.000Z","endsBy":"2025-03-01T22:00:00.000Z",)"
        R"("capAt":"2025-03-01T23:00:00.000Z","sponsor":"Acme Robotics"},"presenters":[)";
    // The statuses rotate by i % 5, so each of the five is given to 200 presenters; presenter 7 is
    // "ready".
    for (int i = 0; i < 1000; ++i) {
        if (i)
            json += ',';
        const auto n = QByteArray::number(i);
        json += R"({"id":"pr-)" + n + R"(","email":"presenter)" + n + R"(@example.test","name":"Presenter )" +
                n + R"(","status":")" + statuses[i % 5] + R"(","link":"https://present.example.test/p/)" + n +
                R"("})";
    }
    json += R"(],"requests":[)";
    for (int i = 0; i < 200; ++i) {
        if (i)
            json += ',';
        const auto n = QByteArray::number(i);
        json += R"({"id":"rq-)" + n + R"(","name":"Audience member )" + n +
                R"(","requestedAt":"2025-03-01T19:30:00.000Z","askedAgain":)" + (i % 2 ? "true" : "false") +
                "}";
    }
    json += R"(],"dismissed":[],"remotes":[)";
    for (int i = 0; i < 50; ++i) {
        if (i)
            json += ',';
        const auto n = QByteArray::number(i);
        // Codes run from 100000 to 100049, which keeps them at six digits, and only the first
        // phone is approved.
        json += R"({"id":"rm-)" + n + R"(","label":"Phone )" + n + R"(","code":")" +
                QByteArray::number(100000 + i) + R"(","status":")" + (i == 0 ? "approved" : "asked") +
                R"(","connected":true})";
    }
    json +=
        R"(],"live":{"presenterId":"pr-3","startedAt":"2025-03-01T20:00:00.000Z","screen":"connected","leg":"up"}})";
    return json;
}

void decodeSnapshot(benchmark::State& state)
{
    const auto json = bigSnapshot();
    for (auto _ : state) {
        auto snapshot = LineupSnapshot::read(json);
        // The counts must match what bigSnapshot() wrote, so a decoder that drops entries fails
        // the run.
        if (!snapshot || snapshot->presenters.size() != 1000 || snapshot->requests.size() != 200 ||
            snapshot->remotes.size() != 50)
            state.SkipWithError("the snapshot did not decode whole");
        benchmark::DoNotOptimize(snapshot);
    }
    // Bytes per pass times passes lets the library print a throughput beside the time.
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["frame_bytes"] = double(json.size());
}

// The same frame as the socket hands it over: text, its type found, and the snapshot read.
void readHostFrame(benchmark::State& state)
{
    // Converted outside the loop, so the step from UTF-8 to QString is not timed.
    const QString text = QString::fromUtf8(bigSnapshot());
    for (auto _ : state) {
        auto frame = HostFrame::read(text);
        if (!frame || !std::holds_alternative<LineupSnapshot>(frame->value))
            state.SkipWithError("the frame did not decode");
        benchmark::DoNotOptimize(frame);
    }
    // Counts UTF-16 units, which equals the byte count above because the frame is plain ASCII.
    state.counters["frame_bytes"] = double(text.size());
}

} // namespace

BENCHMARK(decodeSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(readHostFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
