// One Slide tick: the selected preview plus the master view of four mixed
// slots, regenerated and plotted. It must fit well inside the 24 ms tick.
#include "MainWindow.h"
#include "platform/Application.h"

#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using brevolin::ui::MainWindow;

std::unique_ptr<MainWindow> fourMixedSlots(bool lines) {
    auto form = std::make_unique<MainWindow>();
    form->toggleMix(1);
    form->toggleMix(2);
    form->toggleMix(3);
    if (lines != form->linesMode())
        form->toggleLines();
    return form;
}

void slideTick(benchmark::State &state) {
    auto form = fourMixedSlots(state.range(0) != 0);
    for (auto _ : state)
        form->slideStep();
    state.SetLabel(state.range(0) ? "lines" : "points");
}
BENCHMARK(slideTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings; // leave the user's saved window alone
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    brevolin::ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
