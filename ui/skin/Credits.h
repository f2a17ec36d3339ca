// The maker's texts shown by the main window's status bar and the about box.
// Plain UTF-8 literals, so both widgets and tests can use them as they are.
#pragma once

#include "BrevolinVersion.h"

namespace brevolin::ui {

inline constexpr char kMakerName[] = "Orvat";
// Opened by the status bar's link label through the desktop's URL handler.
inline constexpr char kMakerUrl[] = "http://www.orvat.example/";
inline constexpr char kMakerUrlText[] = "www.orvat.example";
inline constexpr char kRightsNotice[] = "\u00A9 " BREVOLIN_COPYRIGHT;
inline constexpr char kVersionText[] = "v" BREVOLIN_VERSION;

// About box lines.
inline constexpr char kAboutTitle[] = "Brevolin v" BREVOLIN_VERSION " / Orvat";
inline constexpr char kReleaseDate[] = "- Released on April 1, 2004";
inline constexpr char kCodingCredit[] = "- Coded by the Orvat crew";
inline constexpr char kArtCredit[] = "- Splash art: Orvat";

// Centred line by line in a 352-pixel box; keep lines under 48 characters
// and the whole text within 25 lines so that it fits without scrolling.
inline constexpr char kAboutText[] = "\n"
                                     "Brevolin first crept onto the scene on a\n"
                                     "bulletin board in January 1991, and coders\n"
                                     "never had to type in plain sine tables again.\n"
                                     "\n"
                                     "In the golden years of the 8-bit machines its\n"
                                     "curves drove countless scrollers, plasmas,\n"
                                     "bobs and spinning vector cubes.\n"
                                     "\n"
                                     "We still love work that is odd, inventive and\n"
                                     "made for the sheer joy of it, and the scene\n"
                                     "that made it. This new version is for them.\n"
                                     "\n"
                                     "It is now every bit as fat, bloated and slow\n"
                                     "as the machine it runs on. Check the release\n"
                                     "date before you complain.\n"
                                     "\n"
                                     "Keep the waves rolling. -- Orvat";

} // namespace brevolin::ui
