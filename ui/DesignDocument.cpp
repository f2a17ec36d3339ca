#include "DesignDocument.h"

#include "ExportFormats.h"

#include <QFileInfo>

#include <string_view>

namespace brevolin::ui {

QString DesignDocument::fileName() const {
    return QFileInfo(path_).fileName();
}

namespace {

// Each generator dialect's nearest editor row, by name: the 6502
// assemblers share .byte/.word, the Z80, Game Boy and WLA DX ones db/dw as
// the x86 rows, the 68000's dc.b is nearest the 6502's .byte; typed C
// becomes plain C, the list languages plain text in commas.
struct Nearest {
    std::string_view generator, editor;
};
constexpr Nearest kNearest[] = {
    {"ca65", "6502"},  {"acme", "6502"},  {"kickass", "6502"}, {"64tass", "6502"},
    {"68000", "6502"}, {"z80", "x86"},    {"z80-defb", "x86"}, {"wla-dx", "x86"},
    {"rgbds", "x86"},  {"c-stdint", "c"}, {"rust", "c"},       {"python", "csv"},
    {"json", "csv"},
};

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

int nearestEditorFormat(int format) {
    if (format >= 0 && format < kFormatCount)
        return format;
    std::string_view name = formatRow(format).cliName;
    constexpr std::string_view kHex = "-hex";
    const bool hex = name.ends_with(kHex);
    if (hex)
        name.remove_suffix(kHex.size());
    for (const Nearest &n : kNearest) {
        if (n.generator != name)
            continue;
        // The editor's base-16 row where it has one.
        if (hex) {
            const int hexRow = findFormat(std::string(n.editor) + std::string(kHex));
            if (hexRow >= 0)
                return hexRow;
        }
        return findFormat(n.editor);
    }
    return Design{}.format;
}

QStringList fitToEditor(Design &design) {
    QStringList changes;
    if (design.points > kEditorMaxPoints) {
        changes << QStringLiteral("the number of points: %1 became %2")
                       .arg(design.points)
                       .arg(kEditorMaxPoints);
        design.points = kEditorMaxPoints;
    }
    if (design.format < 0 || design.format >= kFormatCount) {
        const int nearest = nearestEditorFormat(design.format);
        changes << QStringLiteral("the format: %1 (the generator's only) became %2")
                       .arg(text(formatRow(design.format).itemText),
                            text(formatTable[std::size_t(nearest)].itemText));
        design.format = nearest;
    }
    return changes;
}

} // namespace brevolin::ui
