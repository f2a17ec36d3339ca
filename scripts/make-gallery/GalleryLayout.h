// Where the pattern gallery puts things: the file of each pattern's picture
// and the place of that picture on the contact sheet. The gallery tool and
// its test share this.
#pragma once

#include "PatternCatalogue.h"

#include <cctype>
#include <string>

namespace brevolin::gallery {

// Each picture is a slot preview: its size, and one phase of its pattern.
inline constexpr int kTileWidth = 180;
inline constexpr int kTileHeight = 160;

// The sheet: six pictures a row, each with its caption (index and name,
// up to two lines) under it, and a margin around and between them.
inline constexpr int kSheetColumns = 6;
inline constexpr int kSheetRows = (kPatternCount + kSheetColumns - 1) / kSheetColumns;
inline constexpr int kMargin = 12;
inline constexpr int kCaptionGap = 4;
inline constexpr int kCaptionHeight = 32;
inline constexpr int kColumnPitch = kTileWidth + kMargin;
inline constexpr int kRowPitch = kTileHeight + kCaptionGap + kCaptionHeight + kMargin;
inline constexpr int kSheetWidth = kMargin + kSheetColumns * kColumnPitch;
inline constexpr int kSheetHeight = kMargin + kSheetRows * kRowPitch;

struct TilePlace {
    int x, y;
};
constexpr TilePlace tilePlace(int pattern) {
    return {kMargin + pattern % kSheetColumns * kColumnPitch,
            kMargin + pattern / kSheetColumns * kRowPitch};
}

// "07-sunglasses-or-bra.png": the index, for order, and the name in
// lower-case letters and digits, for a reader of the folder.
inline std::string tileFileName(int pattern) {
    std::string name = (pattern < 10 ? "0" : "") + std::to_string(pattern) + "-";
    bool gap = false;
    for (const char c : patternTable[static_cast<std::size_t>(pattern)].name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && name.back() != '-')
                name += '-';
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return name + ".png";
}

} // namespace brevolin::gallery
