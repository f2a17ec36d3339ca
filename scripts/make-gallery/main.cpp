// make-gallery BREVOLIN-CLI OUTDIR: draws the pattern gallery. Each pattern's
// picture is what `brevolin-cli --png` draws for it at a slot preview's size
// (OUTDIR/patterns/NN-name.png); the contact sheet (OUTDIR/patterns.png) puts
// them side by side, each with its index and name. The text comes from the
// Liberation fonts alone (the fontconfig file the build writes), so the same
// build draws the same bytes on every machine.
#include "GalleryLayout.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cstdio>

namespace {

constexpr QRgb kWindowColor = qRgb(166, 202, 240); // around the previews in the editor
constexpr QRgb kCaptionColor = qRgb(0, 0, 0);      // the editor's captions

int fail(const QString &message) {
    std::fprintf(stderr, "make-gallery: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: make-gallery BREVOLIN-CLI OUTDIR\n", stderr);
        return 2;
    }
    // Before Qt starts: the fonts for the captions and for the renderer's
    // watermark, which inherits the variable.
    qputenv("FONTCONFIG_FILE", BREVOLIN_GALLERY_FONTS);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's start-up notes (no runtime folder, ...) are no business of a
    // build log; real errors still get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "make-gallery: %s\n", qPrintable(text));
    });
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    const QString cli = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // A pattern renamed since the last run leaves no picture behind.
    QDir tiles(out.filePath(QStringLiteral("patterns")));
    if (tiles.exists() && !tiles.removeRecursively())
        return fail(QStringLiteral("cannot clear ") + tiles.path());
    if (!out.mkpath(QStringLiteral("patterns")))
        return fail(QStringLiteral("cannot make ") + tiles.path());

    QImage sheet(brevolin::gallery::kSheetWidth, brevolin::gallery::kSheetHeight,
                 QImage::Format_RGB32);
    sheet.fill(kWindowColor);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kCaptionColor));

    const QString size = QStringLiteral("%1x%2")
                             .arg(brevolin::gallery::kTileWidth)
                             .arg(brevolin::gallery::kTileHeight);
    for (int i = 0; i < brevolin::kPatternCount; ++i) {
        const QString file =
            tiles.filePath(QString::fromStdString(brevolin::gallery::tileFileName(i)));
        // One point of table text to throw away; the picture is what counts.
        QProcess run;
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(cli, {QStringLiteral("--wave"), QString::number(i), QStringLiteral("--points"),
                        QStringLiteral("1"), QStringLiteral("--png"), file,
                        QStringLiteral("--png-size"), size});
        if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0)
            return fail(cli + QStringLiteral(" failed for pattern ") + QString::number(i) +
                        QStringLiteral(": ") + QString::fromLocal8Bit(run.readAllStandardError()) +
                        run.errorString());
        const QImage tile(file);
        if (tile.size() != QSize(brevolin::gallery::kTileWidth, brevolin::gallery::kTileHeight))
            return fail(file + QStringLiteral(" is not a picture of the preview's size"));

        const brevolin::gallery::TilePlace at = brevolin::gallery::tilePlace(i);
        painter.drawImage(at.x, at.y, tile);
        const std::string_view name = brevolin::patternTable[static_cast<std::size_t>(i)].name;
        painter.drawText(
            QRect(at.x + 2, at.y + brevolin::gallery::kTileHeight + brevolin::gallery::kCaptionGap,
                  brevolin::gallery::kTileWidth - 4, brevolin::gallery::kCaptionHeight),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QString::number(i) + QStringLiteral("  ") +
                QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    painter.end();
    const QString sheetFile = out.filePath(QStringLiteral("patterns.png"));
    if (!sheet.save(sheetFile, "PNG"))
        return fail(QStringLiteral("cannot write ") + sheetFile);
    return 0;
}
