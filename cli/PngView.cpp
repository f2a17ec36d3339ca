// --png with the editor's own painters: the master view as genAndDraw leaves
// it (plot of the mix sampled at the view's size, corners cut in the window
// colour), saved as PNG.
#include "PngView.h"

#include "Random.h"
#include "Sampling.h"
#include "WavePainters.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <array>
#include <cstdio>
#include <memory>

namespace brevolin::cli {

namespace {

// The editor's colours: plot background, points, and the window's sky blue
// that the corners are cut in.
constexpr QRgb kDarkColor = qRgb(8, 8, 24);
constexpr QRgb kDotColor = qRgb(100, 100, 200);
constexpr QRgb kWindowColor = qRgb(166, 202, 240);

} // namespace

std::shared_ptr<void> startOffscreenGui() {
    // No display is needed: the offscreen platform has the fonts the
    // watermark is drawn with.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's start-up notes (no runtime folder, ...) are no business of a
    // build log; real errors still get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "brevolin-cli: %s\n", qPrintable(text));
    });
    static int argc = 1;
    static char name[] = "brevolin-cli";
    static char *argv[] = {name, nullptr};
    return std::make_shared<QGuiApplication>(argc, argv);
}

QImage renderMasterView(const CliOptions &options) {
    if (!QGuiApplication::instance())
        throw ExportError("--png: no GUI application to draw in");
    std::array<Sinus, kSlotCount> sinuses{};
    std::array<bool, kSlotCount> mixed{};
    mixOf(options, sinuses, mixed);
    // The editor samples the mix at the view's size: width - 20 points
    // between 10 and height - 10. Noise continues the run's random numbers.
    const int w = options.pngWidth, h = options.pngHeight;
    std::array<SampleArray, kSlotCount> slotData;
    SampleArray finalData;
    genFinal(w - 20, 10, h - 10, sinuses, mixed, slotData, finalData, programRandom());

    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    ui::Canvas canvas(image);
    ui::paintPlot(canvas, w - 20, finalData, false, kDarkColor, kDotColor);
    ui::paintSnip(canvas, kWindowColor);
    return image;
}

std::string renderPng(const CliOptions &options) {
    const QImage image = renderMasterView(options);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw ExportError("cannot encode the PNG image");
    return bytes.toStdString();
}

} // namespace brevolin::cli
