#include "Features/Lineup/LineupModel.h"
#include "Services/HostFrame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace Zadizo;

namespace {

// One snapshot frame with `count` presenters whose ids and names carry `tag`, so two tags never compare
// equal.
QString frame(int count, const QString& tag)
{
    static const char* statuses[] = {"invited", "joined", "ready", "presenting", "done"};
    QJsonArray presenters;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("%1-presenter-%2").arg(tag).arg(i);
        presenters.append(QJsonObject{
            {"id", id},
            {"email", QStringLiteral("%1@example.test").arg(id)},
            {"name", QStringLiteral("Presenter %1 %2").arg(tag).arg(i)},
            {"status", statuses[i % 5]},
            {"link", QStringLiteral("https://example.test/p/") + id},
        });
    }
    QJsonObject event{
        {"id", QStringLiteral("event-") + tag},
        {"name", QStringLiteral("Demo night")},
        {"status", "live"},
        {"audienceJoining", true},
        {"joinCode", "ABCD"},
        {"joinUrl", "https://example.test/j/ABCD"},
        {"launchedAt", "2026-12-19T19:00:00.000Z"},
    };
    QJsonObject snapshot{
        {"type", "lineup.snapshot"},
        {"event", event},
        {"presenters", presenters},
        {"requests",
         QJsonArray{QJsonObject{{"id", "r1"}, {"name", "Grace"}, {"requestedAt", "2026-12-19T19:05Z"}}}},
        {"live", QJsonObject{{"presenterId", tag + QStringLiteral("-presenter-3")},
                             {"startedAt", "2026-12-19T19:10:00.000Z"},
                             {"screen", "connected"}}},
    };
    return QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact));
}

// Decodes a 1,000-presenter frame and applies it over a different 1,000-presenter lineup, alternating two.
void applyLargeSnapshot(benchmark::State& state)
{
    const QString frames[] = {frame(1000, QStringLiteral("a")), frame(1000, QStringLiteral("b"))};
    // apply() reaches neither the socket nor the API while the model has no connection and no token.
    LineupModel model(nullptr, nullptr);
    model.apply(std::get<LineupSnapshot>(HostFrame::read(frames[1])->value));
    int next = 0;
    for (auto _ : state) {
        // The text as the socket hands it over, read the way the socket client reads every frame.
        auto hostFrame = HostFrame::read(frames[next]);
        model.apply(std::get<LineupSnapshot>(std::move(hostFrame->value)));
        benchmark::DoNotOptimize(model.presenters.peek().size());
        next ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(applyLargeSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
