// brevolin-png-render WIDTH HEIGHT: paints the generator's --png view with the
// editor's own painters. Standard input holds the view's samples (one C99
// hexadecimal float a line, as brevolin-cli sends them); standard output gets
// the PNG. On failure the last line on standard error is the message and the
// status is 1; a bad command line gives status 2.
#include "Errors.h"
#include "SampleArray.h"
#include "WavePainters.h"
#include "skin/ChromePainters.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

bool parseSide(const char *text, int &side) {
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 32 || v > 4096)
        return false;
    side = static_cast<int>(v);
    return true;
}

bool parseSamples(const std::string &text, std::vector<long double> &values) {
    const char *p = text.c_str();
    const char *const end = p + text.size();
    while (p < end) {
        char *next = nullptr;
        const long double v = std::strtold(p, &next);
        if (next == p || (*next != '\n' && *next != '\0'))
            return false;
        values.push_back(v);
        p = *next == '\n' ? next + 1 : next;
    }
    return true;
}

int fail(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    int w = 0, h = 0;
    if (argc != 3 || !parseSide(argv[1], w) || !parseSide(argv[2], h)) {
        std::fputs("usage: brevolin-png-render WIDTH HEIGHT < samples (sides 32-4096)\n", stderr);
        return 2;
    }
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});
    std::vector<long double> values;
    if (!parseSamples(input, values))
        return fail("brevolin-png-render: the samples on standard input are not numbers");

    // No display is needed: the offscreen platform has the fonts the
    // watermark is drawn with.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's start-up notes (no runtime folder, ...) are no business of a
    // build log; real errors still get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "brevolin-png-render: %s\n", qPrintable(text));
    });
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    QImage image(w, h, QImage::Format_RGB32);
    try {
        brevolin::SampleArray table(static_cast<std::int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            table[static_cast<std::int64_t>(i)] = values[i];
        image.fill(Qt::black);
        brevolin::ui::PixelPainter canvas(image);
        // The editor's colours: watermark, points, and the window's sky blue
        // that the corners are cut in.
        brevolin::ui::paintPlot(canvas, w - 20, table, false, brevolin::ui::kPlotDarkColor,
                                brevolin::ui::kPlotDotColor);
        brevolin::ui::paintCutCorners(canvas, brevolin::ui::kSkyBlue);
    } catch (const brevolin::BrevolinError &e) {
        return fail(e.what());
    } catch (const std::bad_alloc &) {
        return fail("Out of memory");
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return fail("cannot encode the PNG image");
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(stdout) != 0)
        return fail("brevolin-png-render: cannot write the PNG to standard output");
    return 0;
}
