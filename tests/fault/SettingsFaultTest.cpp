// Damaged saved settings: start-up still completes with sensible values and
// the next close leaves a settings file that holds good ones.
#include "UiTestSupport.h"

#include "MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevolin::ui {
namespace {

// The window's position when the settings hold no usable one; every case whose damage leaves no
// valid coordinates expects the window here.
const QPoint kDesigned(134, 74);

// Path of the file QSettings uses for organization and application both named Brevolin; the tests
// write and inspect that file's bytes directly instead of going through QSettings.
QString settingsFile() {
    return QSettings(QStringLiteral("Brevolin"), QStringLiteral("Brevolin")).fileName();
}

// An ASSERT failing in this void helper ends only the helper, not the test, so the test goes on
// with whatever file is left.
void writeFile(const QByteArray &bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile f(settingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A fixed seed gives the same bytes on every run, so a failure reproduces; each byte is the low
// eight bits of one generator output.
QByteArray garbage(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.append(static_cast<char>(gen() & 0xFF));
    return bytes;
}

// A good file as a close writes it, cut off partway through its last value.
QByteArray truncatedFile() {
    // Builds a good file through the same raw writes a close would make, then reads it back; if it
    // cannot be read, the case degrades to an empty file.
    test::clearSettings();
    test::writeRawSetting(QStringLiteral("runcount"), QStringLiteral("41"));
    test::writeRawSetting(QStringLiteral("xpos"), QStringLiteral("300"));
    test::writeRawSetting(QStringLiteral("ypos"), QStringLiteral("200"));
    QFile f(settingsFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray whole = f.readAll();
    return whole.left(whole.size() - 3);
}

// bytes is called anew for each run, so every run starts from a fresh copy of the damage.
struct Damage {
    const char *name;
    QByteArray (*bytes)();
    // Where exact values follow from the damage; unset: any sensible value.
    std::optional<QPoint> position;
    std::optional<std::int32_t> runCount;
};

// gtest prints the parameter through this in test names and failure messages, showing the case
// name instead of the struct's raw bytes.
void PrintTo(const Damage &d, std::ostream *out) {
    *out << d.name;
}

// TearDown clears the settings so no later test starts from a damaged file.
class SettingsFaultTest : public ::testing::TestWithParam<Damage> {
  protected:
    void TearDown() override { test::clearSettings(); }
};

// The value stored under the key, if it is a whole number.
std::optional<qlonglong> storedInteger(QSettings &s, const char *name) {
    bool ok = false;
    const qlonglong v = s.value(QStringLiteral("Software/Brevolin/") + QLatin1String(name))
                            .toString()
                            .toLongLong(&ok);
    return ok ? std::optional<qlonglong>(v) : std::nullopt;
}

TEST_P(SettingsFaultTest, StartUpCompletesAndTheNextCloseWritesGoodValues) {
    const Damage &d = GetParam();
    test::clearSettings();
    writeFile(d.bytes());

    auto form = std::make_unique<MainWindow>();
    EXPECT_EQ(form->mixCount(), 1) << "start-up completed";
    if (d.position) {
        EXPECT_EQ(form->pos(), *d.position);
    }
    if (d.runCount) {
        EXPECT_EQ(form->runCount(), *d.runCount);
    } else {
        // Where the damage fixes no exact count, any count below zero would still be wrong.
        EXPECT_GE(form->runCount(), 0);
    }
    // Taken before close, so the written file is checked against what the window actually used,
    // not against the damaged input.
    const QPoint at = form->pos();
    const std::int32_t runs = form->runCount();
    EXPECT_TRUE(form->close());

    QSettings after(QStringLiteral("Brevolin"), QStringLiteral("Brevolin"));
    EXPECT_EQ(after.status(), QSettings::NoError) << "the file reads cleanly again";
    EXPECT_EQ(storedInteger(after, "xpos"), std::optional<qlonglong>(at.x()));
    EXPECT_EQ(storedInteger(after, "ypos"), std::optional<qlonglong>(at.y()));
    EXPECT_EQ(storedInteger(after, "runcount"), std::optional<qlonglong>(runs));

    // And the start after that reads them back.
    auto again = std::make_unique<MainWindow>();
    EXPECT_EQ(again->pos(), at);
    // The second start adds one to the stored count unless it is already at the int32 maximum,
    // where it stays: a stored 4 reads back as 5.
    EXPECT_EQ(again->runCount(),
              runs == std::numeric_limits<std::int32_t>::max() ? runs : runs + 1);
    again->close();
}

// Each case's name becomes the test name suffix, so a failure names the kind of damage.
INSTANTIATE_TEST_SUITE_P(
    Damages, SettingsFaultTest,
    ::testing::Values(
        Damage{"EmptyFile", [] { return QByteArray(); }, kDesigned, 0},
        Damage{"RandomBytes", [] { return garbage(4096, 1); }, kDesigned, 0},
        Damage{"RandomBytesWithNuls", [] { return garbage(300, 2) + QByteArray(64, '\0'); },
               kDesigned, 0},
        Damage{"Truncated", truncatedFile, std::nullopt, std::nullopt},
        Damage{"BrokenSections",
               [] { return QByteArray("[Software\nBrevolin\\xpos=12\n[[]]\n=\n==\n[\n"); },
               std::nullopt, std::nullopt},
        Damage{"ValuesOfOtherTypes",
               [] {
                   // Values in QSettings' @-prefixed forms for non-text types: the file parses,
                   // yet none of them is a whole number, so every value falls back to its default.
                   return QByteArray("[Software]\nBrevolin\\xpos=@Rect(1 2 3 4)\n"
                                     "Brevolin\\ypos=@Variant(\\0\\0\\0\\x7f\\xff)\n"
                                     "Brevolin\\runcount=@Point(5 6)\n");
               },
               kDesigned, 0},
        Damage{"NotWholeNumbers",
               [] {
                   // An exponent that overflows a double, a hex literal and a fraction: none is
                   // accepted as a whole number.
                   return QByteArray("[Software]\nBrevolin\\xpos=1e400\nBrevolin\\ypos=0x10\n"
                                     "Brevolin\\runcount=-0.5\n");
               },
               kDesigned, 0},
        Damage{"Beyond32Bits",
               [] {
                   // Each value lies just outside int32, ypos one below the minimum and runcount
                   // one above the maximum, so all three are rejected.
                   return QByteArray("[Software]\nBrevolin\\xpos=99999999999999999999999\n"
                                     "Brevolin\\ypos=-2147483649\n"
                                     "Brevolin\\runcount=2147483648\n");
               },
               kDesigned, 0},
        Damage{"CounterAtTheBottom",
               [] {
                   // At the int32 minimum the count is still taken, and the start adds one:
                   // -2147483648 becomes -2147483647, while the position is kept.
                   return QByteArray("[Software]\nBrevolin\\xpos=10\nBrevolin\\ypos=20\n"
                                     "Brevolin\\runcount=-2147483648\n");
               },
               QPoint(10, 20), -2147483647},
        Damage{"ExtremePositions",
               [] {
                   // The count 3 stays usable and becomes 4 on this start, even though the
                   // position is thrown away.
                   return QByteArray("[Software]\nBrevolin\\xpos=2147483647\n"
                                     "Brevolin\\ypos=-2147483648\nBrevolin\\runcount=3\n");
               },
               // off every screen, so the window opens at its designed place
               kDesigned, 4}),
    [](const auto &info) { return std::string(info.param.name); });

// Something other than a regular file where the settings file belongs: it is
// treated as no settings. Reading it could hold start-up forever (a FIFO) and
// writing it at close could replace a device node with a plain file.
struct Node {
    const char *name;
    // Makes the node at path (scratch: a folder for link targets); false when
    // this system does not allow it.
    bool (*make)(const QByteArray &path, const QByteArray &scratch);
};

void PrintTo(const Node &n, std::ostream *out) {
    *out << n.name;
}

class SettingsNodeTest : public ::testing::TestWithParam<Node> {
  protected:
    // Creates the folder so make() can place a node in it, and removes any earlier file so make()
    // does not fail because the name is already taken.
    void SetUp() override {
        test::clearSettings();
        path = QFile::encodeName(settingsFile()); // before the node: asking reads the file
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile::remove(settingsFile());
        ASSERT_TRUE(scratch.isValid());
    }
    // rmdir handles the Folder case; for every other case unlink removes the FIFO or the link
    // itself, never a link's target. Targets in scratch go away with the QTemporaryDir.
    void TearDown() override {
        if (::rmdir(path.constData()) != 0)
            ::unlink(path.constData());
        test::clearSettings();
    }
    QByteArray path;
    QTemporaryDir scratch;
};

TEST_P(SettingsNodeTest, IsNeitherReadNorReplaced) {
    // Making a FIFO or a device node can be refused, for example mknod without privilege, so such
    // a case is skipped instead of failed.
    if (!GetParam().make(path, QFile::encodeName(scratch.path())))
        GTEST_SKIP() << "cannot make this kind of node here";
    // lstat describes the name at the settings path, while stat follows a link to the node behind
    // it; comparing both catches a replaced link as well as a replaced target.
    struct stat linkBefore {
    }, nodeBefore{};
    ASSERT_EQ(::lstat(path.constData(), &linkBefore), 0);
    ASSERT_EQ(::stat(path.constData(), &nodeBefore), 0);

    auto form = std::make_unique<MainWindow>();
    EXPECT_EQ(form->mixCount(), 1) << "start-up completed";
    EXPECT_EQ(form->pos(), kDesigned);
    EXPECT_EQ(form->runCount(), 0);
    EXPECT_TRUE(form->close());
    // The window is destroyed before checking, so any write made while it is torn down has already
    // happened.
    form.reset();

    struct stat linkAfter {
    }, nodeAfter{};
    ASSERT_EQ(::lstat(path.constData(), &linkAfter), 0);
    ASSERT_EQ(::stat(path.constData(), &nodeAfter), 0);
    EXPECT_EQ(linkAfter.st_mode, linkBefore.st_mode);
    EXPECT_EQ(linkAfter.st_ino, linkBefore.st_ino);
    EXPECT_EQ(nodeAfter.st_mode, nodeBefore.st_mode);
    EXPECT_EQ(nodeAfter.st_ino, nodeBefore.st_ino);
    // The same inode, mode and device numbers show that the node was never swapped for a plain
    // file.
    EXPECT_EQ(nodeAfter.st_rdev, nodeBefore.st_rdev);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, SettingsNodeTest,
    ::testing::Values(
        Node{"Fifo", [](const QByteArray &p,
                        const QByteArray &) { return ::mkfifo(p.constData(), 0600) == 0; }},
        Node{"LinkToAFifo",
             [](const QByteArray &p, const QByteArray &s) {
                 // The FIFO lives in scratch and only the link sits at the settings path; && keeps
                 // the link from being made if mkfifo fails.
                 const QByteArray fifo = s + "/fifo";
                 return ::mkfifo(fifo.constData(), 0600) == 0 &&
                        ::symlink(fifo.constData(), p.constData()) == 0;
             }},
        // A private copy of /dev/null: a mistake here must not cost the
        // machine its own device.
        Node{"LinkToADevice",
             [](const QByteArray &p, const QByteArray &s) {
                 const QByteArray device = s + "/null";
                 return ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                        ::symlink(device.constData(), p.constData()) == 0;
             }},
        Node{"Folder", [](const QByteArray &p,
                          const QByteArray &) { return ::mkdir(p.constData(), 0700) == 0; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace brevolin::ui
