// --png against the editor's own drawing: the file must hold, pixel for
// pixel, what paintPlot and paintCutCorners paint for the same mix at the same size.
#include "PatternCatalogue.h"
#include "PixelDifference.h"
#include "Random.h"
#include "Sampling.h"
#include "WavePainters.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace brevolin;
using brevolin::test::pixelDifference;

namespace {

struct Mix {
    std::array<WaveSlot, kSlotCount> slots{};
    std::array<bool, kSlotCount> mixed{};
};

// What the editor's regeneration leaves in a master view of w x h pixels.
QImage editorMasterView(const Mix &mix, int w, int h) {
    std::array<SampleArray, kSlotCount> slotTables;
    SampleArray masterTable;
    sampleMix(w - 20, 10, h - 10, mix.slots, mix.mixed, slotTables, masterTable, programRandom());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    ui::PixelPainter canvas(image);
    ui::paintPlot(canvas, w - 20, masterTable, false, qRgb(8, 8, 24), qRgb(100, 100, 200));
    ui::paintCutCorners(canvas, qRgb(166, 202, 240));
    return image;
}

int run(const std::string &args) {
    const std::string cmd = std::string(BREVOLIN_CLI_PATH) + " " + args + " >/dev/null";
    return std::system(cmd.c_str());
}

class PngView : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cli_png_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngView, MatchesTheEditorsMasterView) {
    const fs::path file = dir / "view.png";
    ASSERT_EQ(run("--wave 'Complete Sinus,phases=2' --wave 'Rising Waves,shift=45,invert' "
                  "--points 64 --format csv --png " +
                  file.string()),
              0);
    QImage got(QString::fromStdString(file.string()));
    ASSERT_FALSE(got.isNull());
    Mix mix;
    mix.slots[0].pattern = 2;
    mix.slots[0].phases = 2;
    mix.slots[1].pattern = findPattern("Rising Waves");
    mix.slots[1].phaseShift = 45;
    mix.slots[1].invert = true;
    mix.mixed = {true, true, false, false};
    const QImage want = editorMasterView(mix, 360, 360);
    EXPECT_EQ(pixelDifference(got.convertToFormat(QImage::Format_RGB32), want), "");
}

TEST_F(PngView, OtherSizeAndSeededNoise) {
    const fs::path file = dir / "noisy.png";
    ASSERT_EQ(run("--wave 'Whatever,noise=60' --seed 1234 --points 100 --min -50 --max 50 "
                  "--png " +
                  file.string() + " --png-size 500x240"),
              0);
    QImage got(QString::fromStdString(file.string()));
    ASSERT_FALSE(got.isNull());
    // The view's noise starts from the seed, as the editor's view of a
    // design with that seed does; not from where the table's noise ended.
    Mix mix;
    mix.slots[0].pattern = findPattern("Whatever");
    mix.slots[0].noiseOn = true;
    mix.slots[0].noiseAmount = 60;
    mix.mixed = {true, false, false, false};
    programRandom().useDeterministicClock(1234);
    const QImage want = editorMasterView(mix, 500, 240);
    EXPECT_EQ(pixelDifference(got.convertToFormat(QImage::Format_RGB32), want), "");
    // Another seed, or the numbers after the table's, draw another view, so
    // the check above can fail.
    programRandom().useDeterministicClock(1235);
    EXPECT_NE(
        pixelDifference(got.convertToFormat(QImage::Format_RGB32), editorMasterView(mix, 500, 240)),
        "");
    programRandom().useDeterministicClock(1234);
    std::array<SampleArray, kSlotCount> slotTables;
    SampleArray table;
    sampleMix(100, -50, 50, mix.slots, mix.mixed, slotTables, table, programRandom());
    EXPECT_NE(
        pixelDifference(got.convertToFormat(QImage::Format_RGB32), editorMasterView(mix, 500, 240)),
        "");
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
