// The pattern gallery kept in docs/ is, byte for byte, the one the build draws,
// and each of its pictures is the slot preview of its pattern.
#include "GalleryLayout.h"
#include "PixelDifference.h"
#include "Random.h"
#include "Sampling.h"
#include "ViewSampling.h"
#include "WavePainters.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace brevolin;
using brevolin::test::pixelDifference;

namespace {

// The two directories come from macros the build defines.
const fs::path kBuilt = BREVOLIN_GALLERY_BUILT;
const fs::path kDocs = BREVOLIN_GALLERY_DOCS;
constexpr const char *kRefresh = "if a painter changed on purpose, run `make gallery` and commit "
                                 "docs/patterns.png and docs/patterns/";

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists every entry in the directory, not only PNG files. A missing directory gives an empty list,
// so the comparison fails instead of throwing. Sorting makes the order match index order only
// because the two-digit prefix keeps file names in that order, for example "07-..." before
// "15-...".
std::vector<std::string> pngNames(const fs::path &dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
        for (const fs::directory_entry &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The editor's preview of a slot holding the pattern with its defaults, at
// the gallery's size.
QImage slotPreview(int pattern) {
    // viewSampling supplies the point count and the low/high range for a tile of the gallery's
    // size.
    const ViewSampling v = viewSampling(gallery::kTileWidth, gallery::kTileHeight);
    WaveSlot slot;
    slot.pattern = pattern;
    SampleArray table;
    table.setLength(v.points);
    Random noise;
    sampleSlot(v.points, v.low, v.high, slot, table, noise);
    QImage image(gallery::kTileWidth, gallery::kTileHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    ui::PixelPainter canvas(image);
    ui::paintPlot(canvas, v.points, table, false, ui::kPlotDarkColor, ui::kPlotDotColor);
    ui::paintCutCorners(canvas, qRgb(166, 202, 240)); // the window's sky blue
    return image;
}

} // namespace

// The build's own set must be right before docs can be compared with it, which is why that check
// is an ASSERT.
TEST(Gallery, DocsHoldWhatTheBuildDraws) {
    std::vector<std::string> expected;
    for (int i = 0; i < kPatternCount; ++i)
        expected.push_back(gallery::tileFileName(i));
    ASSERT_EQ(pngNames(kBuilt / "patterns"), expected) << "the build drew another set";
    EXPECT_EQ(pngNames(kDocs / "patterns"), expected)
        << "docs/patterns/ holds another set of pictures; " << kRefresh;

    std::vector<fs::path> files{"patterns.png"};
    for (const std::string &name : expected)
        files.push_back(fs::path("patterns") / name);
    for (const fs::path &file : files) {
        const fs::path built = kBuilt / file, kept = kDocs / file;
        // A kept file that is missing has already shown up in the name-set failure above.
        if (!fs::exists(kept))
            continue; // named above
        // Bytes are compared first. The pixel difference only describes a mismatch: an empty
        // result means the pixels match but the encoding differs.
        if (readBytes(built) != readBytes(kept)) {
            const std::string pixels =
                pixelDifference(QImage(QString::fromStdString(kept.string())),
                                QImage(QString::fromStdString(built.string())));
            ADD_FAILURE() << "docs/" << file.generic_string() << " is not what the build draws ("
                          << (pixels.empty() ? "same pixels, other bytes" : pixels) << "); "
                          << kRefresh;
        }
    }
}

TEST(Gallery, EachPictureIsItsPatternsPreview) {
    const QImage sheet(QString::fromStdString((kBuilt / "patterns.png").string()));
    // Tile places are only meaningful on a sheet of the expected size.
    ASSERT_EQ(sheet.size(), QSize(gallery::kSheetWidth, gallery::kSheetHeight));
    for (int i = 0; i < kPatternCount; ++i) {
        const QImage tile(
            QString::fromStdString((kBuilt / "patterns" / gallery::tileFileName(i)).string()));
        // pixelDifference returns an empty string when the images match.
        EXPECT_EQ(pixelDifference(tile, slotPreview(i)), "") << gallery::tileFileName(i);
        // On the sheet, at its place and unscaled.
        const gallery::TilePlace at = gallery::tilePlace(i);
        EXPECT_EQ(pixelDifference(sheet.copy(at.x, at.y, gallery::kTileWidth, gallery::kTileHeight),
                                  tile),
                  "")
            << "pattern " << i << " on the sheet";
    }
}

TEST(Gallery, FileNamesSayIndexAndName) {
    // Each row pairs a pattern index with its zero-padded file name, whose slug is made from the
    // pattern's name.
    const struct {
        int pattern;
        const char *file;
    } rows[] = {
        {0, "00-hi-sinus.png"},
        {7, "07-sunglasses-or-bra.png"},
        {15, "15-two-up-two-down-s-twin.png"},
        {22, "22-w-trailing-away.png"},
        {40, "40-bonus-f-x-elektrokardiogramm.png"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(gallery::tileFileName(row.pattern), row.file);
}

// The environment variables must be set before QGuiApplication is constructed. The offscreen
// platform lets the tests run without a display.
int main(int argc, char **argv) {
    // The fonts the gallery is drawn with, for the watermark drawn here.
    qputenv("FONTCONFIG_FILE", BREVOLIN_GALLERY_FONTS);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
