// The settings key.
#include "UiTestSupport.h"

#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace brevolin::ui {
namespace {

// After clearSettings the key is missing, so opening without creating fails, and opening with
// creation then succeeds.
TEST(Settings, OpensWithoutCreatingOnlyAnExistingKey) {
    test::clearSettings();
    {
        Settings key;
        EXPECT_FALSE(key.openKey(kSettingsKey, false));
        EXPECT_TRUE(key.openKey(kSettingsKey, true));
        key.writeInteger(kRunCountValue, 4);
    }
    // A second object, made after the first is destroyed, finds the key and the stored 4; a value
    // never written reads as nullopt.
    Settings key;
    EXPECT_TRUE(key.openKey(kSettingsKey, false));
    EXPECT_EQ(key.readInteger(kRunCountValue), 4);
    EXPECT_EQ(key.readInteger(kXposValue), std::nullopt);
}

// The rows hit both ends of the 32-bit range; one past the maximum, a fraction, letters and empty
// text all read as nullopt. The minimum is written as -2147483647 - 1 because the literal
// 2147483648 does not fit an int.
TEST(Settings, ReadsOnlyThirtyTwoBitWholeNumbers) {
    const struct {
        const char *stored;
        std::optional<std::int32_t> read;
    } rows[] = {{"17", 17},
                {"-3000", -3000},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", std::nullopt},
                {"1.5", std::nullopt},
                {"abc", std::nullopt},
                {"", std::nullopt}};
    for (const auto &r : rows) {
        // Cleared for each row so a value from the previous row cannot be read.
        test::clearSettings();
        test::writeRawSetting(kXposValue, QString::fromLatin1(r.stored));
        Settings key;
        ASSERT_TRUE(key.openKey(kSettingsKey, false));
        EXPECT_EQ(key.readInteger(kXposValue), r.read) << r.stored;
    }
    // Leaves no settings behind for later tests.
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
