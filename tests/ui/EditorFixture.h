// A fresh main window for every test, with empty saved settings and the
// program's generator on a seeded clock, so that Shuffle and noise repeat.
#pragma once

#include "MainWindow.h"
#include "Random.h"
#include "Sampling.h"
#include "UiTestSupport.h"
#include "WaveView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace brevolin::ui::test {

// A color no painter uses: a view still showing it was not redrawn.
inline constexpr QRgb kMarker = 0xFFFF0000;

inline void mark(WaveView *view) {
    view->picture().setPixel(90, 40, kMarker);
}
// Reading the picture paints what the view was told to show since.
inline bool marked(WaveView *view) {
    return view->picture().pixel(90, 40) == kMarker;
}

// What Shuffle must draw for each slot when the program's generator is on a
// seeded clock: pattern, then phase shift, slot by slot, after its reseed.
struct ShuffleDraw {
    std::int32_t pattern, phaseShift;
};
inline std::array<ShuffleDraw, kSlotCount> shuffleDrawsFor(std::uint64_t seed) {
    Random expected;
    expected.useDeterministicClock(seed);
    expected.randomize();
    std::array<ShuffleDraw, kSlotCount> draws{};
    for (ShuffleDraw &d : draws) {
        d.pattern = 2 + expected.below(kPatternCount - 2);
        d.phaseShift = expected.below(179);
    }
    return draws;
}

class EditorFixture : public ::testing::Test {
  protected:
    explicit EditorFixture(std::uint64_t seed) : seed_(seed) {}

    void SetUp() override {
        clearSettings();
        programRandom().useDeterministicClock(seed_);
        form = std::make_unique<MainWindow>();
    }
    void TearDown() override {
        form.reset();
        programRandom().useClock();
        clearSettings();
    }

    void markAllViews() {
        for (int n = 0; n < kSlotCount; ++n)
            mark(form->view(n));
        mark(controlsOf(*form).masterView);
    }
    // How many of the five views still show the marker.
    int markedViews() {
        int count = marked(controlsOf(*form).masterView) ? 1 : 0;
        for (int n = 0; n < kSlotCount; ++n)
            count += marked(form->view(n)) ? 1 : 0;
        return count;
    }

    std::unique_ptr<MainWindow> form;

  private:
    std::uint64_t seed_;
};

} // namespace brevolin::ui::test
