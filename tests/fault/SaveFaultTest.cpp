// Saving through the editor's Save button onto places that fail: every
// failure reaches the error report with the system's message, the file that
// was there is byte for byte as before, and no temporary file is left.
#include "AsWriter.h"
#include "UiTestSupport.h"

#include "GeneratorExport.h"
#include "MainWindow.h"
#include "Random.h"
#include "SampleArray.h"
#include "platform/NumberField.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <functional>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevolin::ui {
namespace {

const QByteArray kOld = "old table\r\n.byte 1,2,3\r\n";

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class SaveFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::clearSettings();
        programRandom().useDeterministicClock(11);
        ASSERT_TRUE(folder.isValid());
        keep = folder.filePath(QStringLiteral("keep.asm"));
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOld);
        f.close();
        form = std::make_unique<MainWindow>();
        form->show();
    }
    void TearDown() override {
        form.reset();
        programRandom().useClock();
        test::clearSettings();
    }

    // Clicks Save with the dialog answering `path`; returns the reports.
    std::vector<QString> saveTo(const QString &path) {
        form->setSaveDialogHook([path] { return std::optional<QString>(path); });
        return test::capturedReports(
            [&] { QTest::mouseClick(controlsOf(*form).saveButton, Qt::LeftButton); });
    }
    void expectKeptAsItWas() {
        EXPECT_EQ(contents(keep), kOld);
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("keep.asm")});
    }

    QTemporaryDir folder;
    QString keep;
    std::unique_ptr<MainWindow> form;
};

struct Fault {
    const char *name;
    QString (*path)(const QString &folder);
    const char *report;
};

TEST_F(SaveFaultTest, EachRefusedSaveIsReportedAndLosesNothing) {
    const Fault faults[] = {
        {"a full device", [](const QString &) { return QStringLiteral("/dev/full"); },
         "Disk full."},
        {"the folder itself", [](const QString &d) { return d; }, "File access denied."},
        {"a missing folder",
         [](const QString &d) { return d + QStringLiteral("/gone/deeper/t.asm"); },
         "Folder not found."},
        {"a name too long", [](const QString &d) { return d + "/" + QString(300, u'n'); },
         "Invalid filename."},
        {"below a file", [](const QString &d) { return d + QStringLiteral("/keep.asm/t.asm"); },
         "Folder not found."},
    };
    const QStringList devBefore = entries(QStringLiteral("/dev"));
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(saveTo(f.path(folder.path())), std::vector<QString>{QString::fromUtf8(f.report)});
        expectKeptAsItWas();
    }
    EXPECT_EQ(entries(QStringLiteral("/dev")), devBefore) << "no temporary beside /dev/full";

    // The editor carries on: the next save to a good place works.
    EXPECT_TRUE(saveTo(keep).empty());
    EXPECT_NE(contents(keep), kOld);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("keep.asm")});
}

TEST_F(SaveFaultTest, APlaceThatRefusesEvenRootIsAccessDenied) {
    // sysfs takes no new files from anyone, root included.
    const QString refused = QStringLiteral("/sys/brevolin-fault-test.asm");
    if (!QDir(QStringLiteral("/sys")).exists())
        GTEST_SKIP() << "no sysfs here";
    const QStringList before = entries(QStringLiteral("/sys"));
    EXPECT_EQ(saveTo(refused), std::vector<QString>{QStringLiteral("File access denied.")});
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_EQ(entries(QStringLiteral("/sys")), before);
}

// ---- whose file it is ------------------------------------------------------------
//
// Permission bits decide nothing for root, and CI runs as root: these saves
// run in a child process that has dropped to uid and gid 65534 (as the
// current user when not run as root) and tell their outcome by exit status.

using brevolin::test::inChildAsWriter;
using brevolin::test::kNobody;
using brevolin::test::runningAsRoot;

struct stat statOf(const QString &path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

struct Permission {
    const char *name;
    bool othersFile; // file and folder belong to root, not to the one saving
    mode_t folderMode, fileMode;
    const char *report; // empty: saved
};

TEST_F(SaveFaultTest, WhatTheUserMayWriteDecidesNotTheFolder) {
    const Permission cases[] = {
        {"a read-only file of one's own", false, 0755, 0444, "File access denied."},
        {"root's file in a folder anyone may write", true, 0777, 0644, "File access denied."},
        {"a writable file in a folder that takes no new files", false, 0555, 0644, ""},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    int row = 0;
    for (const Permission &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFile && !runningAsRoot())
            continue; // only root can make another user's file
        const QString sub = folder.filePath(QStringLiteral("case%1").arg(row++));
        const QString file = sub + QStringLiteral("/t.asm");
        const QByteArray subName = QFile::encodeName(sub), fileName = QFile::encodeName(file);
        ASSERT_TRUE(QDir().mkdir(sub));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kOld);
        }
        const uid_t owner = c.othersFile || !runningAsRoot() ? ::geteuid() : kNobody;
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(fileName.constData(), owner, owner == 0 ? 0 : kNobody), 0);
            ASSERT_EQ(::chown(subName.constData(), owner, owner == 0 ? 0 : kNobody), 0);
        }
        ASSERT_EQ(::chmod(fileName.constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(subName.constData(), c.folderMode), 0);
        const struct stat before = statOf(file);

        const int status = inChildAsWriter([&] {
            const std::vector<QString> reports = saveTo(file);
            if (reports.empty())
                return 0;
            return reports == std::vector<QString>{QString::fromUtf8(c.report)} ? 1 : 99;
        });
        EXPECT_EQ(status, *c.report ? 1 : 0);

        ::chmod(subName.constData(), 0755);
        const struct stat after = statOf(file);
        if (*c.report) {
            EXPECT_EQ(contents(file), kOld);
        } else {
            EXPECT_NE(contents(file), kOld);
            EXPECT_GT(contents(file).size(), 100);
        }
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(entries(sub), QStringList{QStringLiteral("t.asm")});
    }
}

TEST_F(SaveFaultTest, AnotherUsersLinkInASharedFolderIsRefusedSayingWhy) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to make another user's link";
    // A sticky folder anyone may write, as /tmp, where another user has left
    // a link to where a new file would be root's.
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString link = shared + QStringLiteral("/t.asm");
    const QString planted = folder.filePath(QStringLiteral("planted.asm"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(planted).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 1234, 1234), 0);

    EXPECT_EQ(saveTo(link), std::vector<QString>{QStringLiteral(
                                "Not following a link another user owns in a shared folder.")});
    EXPECT_FALSE(QFile::exists(planted));
    EXPECT_EQ(entries(shared), QStringList{QStringLiteral("t.asm")});
}

TEST_F(SaveFaultTest, LinksOwnerAndModeStayAsTheyWere) {
    // Saved through a second hard link: both names show the new table.
    const QString other = folder.filePath(QStringLiteral("other.asm"));
    ASSERT_EQ(::link(QFile::encodeName(keep).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_TRUE(saveTo(other).empty());
    EXPECT_NE(contents(keep), kOld);
    EXPECT_EQ(contents(keep), contents(other));
    EXPECT_EQ(statOf(keep).st_ino, statOf(other).st_ino);
    ASSERT_TRUE(QFile::remove(other));

    // A set-user-id file keeps the bit, and its owner when root saves it.
    const uid_t owner = runningAsRoot() ? 1234 : ::geteuid();
    const gid_t group = runningAsRoot() ? 5678 : ::getegid();
    ASSERT_EQ(::chown(QFile::encodeName(keep).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(keep).constData(), 04755), 0);
    EXPECT_TRUE(saveTo(keep).empty());
    const struct stat after = statOf(keep);
    EXPECT_EQ(after.st_mode & 07777, 04755u);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("keep.asm")});
}

TEST_F(SaveFaultTest, ADiskThatFillsHalfwayKeepsTheOldFile) {
    // A file size limit stops the write partway through, as a full disk does,
    // even for root: the temporary is written and then dropped. SIGXFSZ keeps
    // its default action, which would end the editor.
    controlsOf(*form).pointsEdit->setText(QStringLiteral("4000")); // well over 512 bytes of text
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const std::vector<QString> reports = saveTo(keep);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("File too large.")});
    expectKeptAsItWas();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // it reserves terabytes of address space up front
#else
constexpr bool kSanitized = false;
#endif

long addressSpaceBytes() {
    long pages = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

TEST_F(SaveFaultTest, ACountBeyondAnyTableIsRefusedBeforeAskingForMemory) {
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    for (const char *typed : {"2147483647", "16777217"}) {
        controlsOf(*form).pointsEdit->setText(QString::fromLatin1(typed));
        const std::vector<QString> reports = test::capturedReports([&] {
            QMetaObject::invokeMethod(
                form.get(), [this] { controlsOf(*form).slotMenuCopy->trigger(); },
                Qt::QueuedConnection);
            QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        });
        EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Out of memory.")}) << typed;
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

TEST_F(SaveFaultTest, ATableTooLargeForMemoryIsReportedAndLosesNothing) {
    if (kSanitized)
        GTEST_SKIP() << "an address space limit breaks the sanitizer itself";
    // The slot Clip takes the count as typed. The largest table the engine
    // accepts wants 256 MiB for each of the four slot tables; a limit on the
    // address space makes that fail the same way on any machine.
    controlsOf(*form).pointsEdit->setText(QString::number(SampleArray::kMaxLength));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    const std::string textBefore = form->tableText().text();

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = rlim_t(addressSpaceBytes()) + (rlim_t(256) << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &low), 0);
    const std::vector<QString> reports = test::capturedReports([&] {
        // As the menu item runs it: inside an event of the application.
        QMetaObject::invokeMethod(
            form.get(), [this] { controlsOf(*form).slotMenuCopy->trigger(); },
            Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    });
    ::setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Out of memory.")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_EQ(form->tableText().text(), textBefore);

    // The window carries on with a count that fits.
    controlsOf(*form).pointsEdit->setText(QStringLiteral("16"));
    EXPECT_TRUE(test::capturedReports([&] {
                    QMetaObject::invokeMethod(
                        form.get(), [this] { controlsOf(*form).slotMenuCopy->trigger(); },
                        Qt::QueuedConnection);
                    QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
                }).empty());
    EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), form->tableText().text());
}

} // namespace
} // namespace brevolin::ui
