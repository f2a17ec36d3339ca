// A long, seeded session of random user actions on the editor. Every action
// arrives as an event through the application, as a user's would, so an
// error reaches the error report; after each one the window's invariants are
// checked. A failure names the seed and the action, and the same seed
// (BREVOLIN_MONKEY_SEED) replays the same session.
#include "UiTestSupport.h"

#include "FormulaField.h"
#include "MainWindow.h"
#include "Random.h"
#include "WaveView.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

// An unset or empty variable gives the fallback. Text is read in base 10 up to the first
// non-digit, so "12abc" gives 12 and "abc" gives 0.
std::uint64_t envNumber(const char *name, std::uint64_t fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// The only texts the error report may show.
bool isSystemMessage(const QString &report) {
    static const std::set<QString> fixed = {
        QStringLiteral("Range check error."),
        QStringLiteral("Integer overflow."),
        QStringLiteral("Floating point division by zero."),
        QStringLiteral("Invalid floating point operation."),
        QStringLiteral("Floating point overflow."),
        QStringLiteral("File not found."),
        QStringLiteral("Invalid filename."),
        QStringLiteral("Too many open files."),
        QStringLiteral("File access denied."),
        QStringLiteral("Disk full."),
        QStringLiteral("Out of memory."),
    };
    // Exact matches come first; the two patterns below are tried only for other texts.
    if (fixed.count(report))
        return true;
    // Matches, for example, "I/O error 103." and nothing with more text around it.
    static const QRegularExpression io(QStringLiteral("^I/O error \\d+\\.$"));
    // A formula slot whose value at a sampled angle is undefined, or beyond
    // its bounds so far that the sample leaves the range, after a change
    // of the slot's settings or the view.
    static const QRegularExpression formulaValue(
        QStringLiteral("^(slot [A-D]: )?(value \\S+|the value) at x = \\S+ \\(index \\d+\\) is "
                       "(outside the formula's bounds \\S+ and gives .* outside the range \\S+|"
                       "(undefined|infinite) \\(.*\\), between the angles the check scanned)\\.$"));
    // Both patterns are anchored, so the whole report must match.
    return io.match(report).hasMatch() || formulaValue.match(report).hasMatch();
}

// Every random choice, the actions and also the save dialog's answers, comes from the one
// generator seeded at construction. A seed therefore replays the same session as long as the
// window asks for the dialog at the same points.
class Monkey {
  public:
    Monkey(std::uint64_t seed, MainWindow &form, const QString &folder)
        : rng_(seed), form_(form), folder_(folder) {}

    // Runs one random action; returns its name.
    std::string act() {
        // One entry of the weighted action table: its share of the draws, the name printed in
        // failures and tallies, and the member that performs it.
        struct Action {
            int weight;
            const char *name;
            void (Monkey::*run)();
        };
        // The weights add up to 105, so, for example, scrolling to a value is chosen about 12
        // times in 105.
        static const Action actions[] = {
            {8, "click tab", &Monkey::clickTab},
            {3, "tab key", &Monkey::tabKey},
            {6, "click preview", &Monkey::clickPreview},
            {5, "double-click preview", &Monkey::doubleClickPreview},
            {3, "hover preview", &Monkey::hoverPreview},
            {12, "scroll bar to a value", &Monkey::scrollTo},
            {4, "scroll bar key", &Monkey::scrollKey},
            {4, "tick a check box", &Monkey::tickBox},
            {4, "choose a pattern", &Monkey::choosePattern},
            {3, "type into the formula field", &Monkey::typeFormula},
            {3, "choose a format", &Monkey::chooseFormat},
            {3, "type into the format box", &Monkey::typeFormat},
            {9, "type into a spin edit", &Monkey::typeSpin},
            {3, "spin edit arrows", &Monkey::spinArrows},
            {3, "Shuffle", &Monkey::shuffle},
            {2, "Lines", &Monkey::lines},
            {3, "Slide", &Monkey::slide},
            {10, "Slide tick", &Monkey::slideTick},
            {2, "Save", &Monkey::save},
            {2, "Clip", &Monkey::clip},
            {3, "right-click and menu", &Monkey::rightClick},
            {4, "focus change", &Monkey::focusChange},
            {2, "let events run", &Monkey::processEvents},
            {4, "undo or redo key", &Monkey::undoRedoKey},
        };
        // Summed once, on the first call.
        static const int total = [] {
            int t = 0;
            for (const Action &a : actions)
                t += a.weight;
            return t;
        }();
        // Walks the table, subtracting weights. For example, a pick of 10 passes "click tab"
        // (weight 8), leaving 2, which is below 3, so "tab key" runs.
        int pick = below(total);
        for (const Action &a : actions) {
            if (pick < a.weight) {
                (this->*a.run)();
                return a.name;
            }
            pick -= a.weight;
        }
        // Not reached: pick is always below the sum of all the weights.
        return "none";
    }

    // Answers the save dialog: a file in the temporary folder, or a cancel.
    std::optional<QString> answerDialog() {
        // One answer in six is a cancel.
        if (below(6) == 0)
            return std::nullopt;
        static const char *names[] = {"t.asm", "t.txt", "table.c", "x.pas", "sub"};
        // "sub" is a folder the test creates, so choosing it means saving onto a folder.
        return folder_ + QLatin1Char('/') + QLatin1String(names[below(5)]);
    }

  private:
    // n must be at least 1, since the range is 0 to n-1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }

    // Runs f as an event of the application, as a control's signal would
    // run it inside a user's event.
    void asEvent(std::function<void()> f) {
        // A queued call posts a meta-call event, and sendPostedEvents delivers it at once. f
        // therefore runs inside the application's event delivery, yet before asEvent returns.
        QMetaObject::invokeMethod(&form_, std::move(f), Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(&form_, QEvent::MetaCall);
    }

    QPoint inside(QWidget *w) {
        // max(1, …) keeps the range non-empty for a widget of zero width or height.
        return {below(std::max(1, w->width())), below(std::max(1, w->height()))};
    }

    // An extreme value half the time, else anything near the range.
    int wildValue(int lo, int hi) {
        // Cases 0 and 1 give the bounds, case 2 the int extremes, and the remaining three of six
        // give lo-3 to hi+3. For lo 0 and hi 100, below(107) minus 3 gives -3 to 103.
        switch (below(6)) {
        case 0:
            return lo;
        case 1:
            return hi;
        case 2:
            return below(2) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        default:
            return lo - 3 + below(hi - lo + 7);
        }
    }

    // Joins zero to three pieces, so the text may be empty.
    QString randomText() {
        static const char *pieces[] = {
            "0",          "1",           "-1",          "255", "256", "32768", "-32768", "32769",
            "2147483647", "-2147483648", "99999999999", "1e5", " ",   "-",     "+",      "abc",
            "0x10",       ".",           ",",           "\t",  "ä",   "%d",    "\\n",    "🙂"};
        QString text;
        const int n = below(4);
        for (int i = 0; i < n; ++i)
            text += QString::fromUtf8(pieces[below(std::size(pieces))]);
        return text;
    }

    ScrollBar *anyScroll() {
        ScrollBar *bars[] = {controlsOf(form_).phasesBar, controlsOf(form_).shiftBar,
                             controlsOf(form_).startBar, controlsOf(form_).endBar,
                             controlsOf(form_).noiseBar};
        return bars[below(5)];
    }
    NumberField *anySpin() {
        NumberField *edits[] = {controlsOf(form_).minimumEdit, controlsOf(form_).maximumEdit,
                                controlsOf(form_).pointsEdit};
        return edits[below(3)];
    }

    void clickTab() {
        const int tab = below(4);
        QTest::mouseClick(controlsOf(form_).slotTabs, Qt::LeftButton, {},
                          controlsOf(form_).slotTabs->tabRect(tab).center());
    }
    void tabKey() {
        QTest::keyClick(controlsOf(form_).slotTabs, below(2) ? Qt::Key_Left : Qt::Key_Right);
    }
    void clickPreview() {
        BitmapView *v = form_.view(below(4));
        QTest::mouseClick(v, Qt::LeftButton, {}, inside(v));
    }
    void doubleClickPreview() {
        BitmapView *v = form_.view(below(4));
        QTest::mouseDClick(v, Qt::LeftButton, {}, inside(v));
    }
    void hoverPreview() {
        BitmapView *v = form_.view(below(4));
        const QPointF at = inside(v);
        // A move with no button held is a hover over the preview.
        QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(v, &move);
    }
    void scrollTo() {
        ScrollBar *bar = anyScroll();
        const int v = wildValue(bar->minimum(), bar->maximum());
        // The value may lie outside the bar's own range or at the int extremes.
        asEvent([bar, v] { bar->setValue(v); });
    }
    void scrollKey() {
        static const Qt::Key keys[] = {Qt::Key_Home,     Qt::Key_End,  Qt::Key_PageUp,
                                       Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right};
        QTest::keyClick(anyScroll(), keys[below(6)]);
    }
    void tickBox() {
        QTest::mouseClick(below(2) ? controlsOf(form_).invertCheck : controlsOf(form_).noiseCheck,
                          Qt::LeftButton);
    }
    void choosePattern() {
        if (chance(50)) {
            // What the box does when the user picks an item from its list.
            const int index = below(kPatternCount + 1); // the formula item too
            asEvent([this, index] {
                controlsOf(form_).patternBox->setCurrentIndex(index);
                // setCurrentIndex alone is not a user's pick, so the activated signal a pick sends
                // is emitted by hand.
                Q_EMIT controlsOf(form_).patternBox->activated(index);
            });
        } else {
            static const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            QTest::keyClick(controlsOf(form_).patternBox, keys[below(4)]);
        }
    }
    // Whatever the field shows: a hidden field takes no typing.
    void typeFormula() {
        static const char *texts[] = {"sin(x*pi/90)",
                                      "x^2",
                                      "max(sin(x*pi/90),0)",
                                      "abs(x-90",
                                      "",
                                      "2",
                                      "sqrt(x-200)",
                                      "1/(x-180/340)^4",
                                      "tan(x*pi/180)",
                                      "x*1e4000",
                                      "floor(x/45)",
                                      "🙂"};
        if (controlsOf(form_).formulaField->isHidden())
            return;
        const QString text = QString::fromUtf8(texts[below(std::size(texts))]);
        asEvent([this, text] {
            controlsOf(form_).formulaField->setText(text);
            // setText is not a user's edit, so the signal a user's typing sends is emitted by
            // hand.
            Q_EMIT controlsOf(form_).formulaField->textEdited(text);
        });
    }
    void chooseFormat() {
        const int index = below(kFormatCount);
        asEvent([this, index] {
            controlsOf(form_).formatBox->setCurrentIndex(index);
            Q_EMIT controlsOf(form_).formatBox->activated(index);
        });
    }
    void typeFormat() {
        const QString text =
            chance(50) ? randomText() : controlsOf(form_).formatBox->itemText(below(kFormatCount));
        // Either junk text or the exact text of one of the box's items.
        asEvent([this, text] { controlsOf(form_).formatBox->typeText(text); });
    }
    // Point counts stay far below what would take the machine's memory: an
    // unconfirmed count of two thousand million on a slot Clip asks for
    // tens of gigabytes, which is a test of the machine, not of the editor.
    QString pointsText() {
        static const char *counts[] = {"0",   "1",     "2",     "-1",    "-2147483648", "256",
                                       "360", "32768", "32769", "70000", "99999999999", "",
                                       "x",   " 12 ",  "+7",    "-",     "1e3",         "🙂"};
        return QString::fromUtf8(counts[below(std::size(counts))]);
    }

    void typeSpin() {
        NumberField *edit = anySpin();
        const QString text = edit == controlsOf(form_).pointsEdit ? pointsText() : randomText();
        if (chance(50)) {
            asEvent([edit, text] { edit->setText(text); });
        } else {
            // Key by key, as typed; QTest knows keys for ASCII only.
            QString keys;
            for (QChar c : text)
                if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                    keys += c;
            edit->setFocus(Qt::OtherFocusReason);
            // Ctrl+A first, so that the typed keys replace the field's whole text.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, keys);
        }
    }
    void spinArrows() {
        NumberField *edit = anySpin();
        if (chance(50)) {
            QTest::keyClick(edit, below(2) ? Qt::Key_Up : Qt::Key_Down);
        } else {
            // Step counts may be as large as the int extremes.
            const int steps = wildValue(-100, 100);
            asEvent([edit, steps] { edit->stepBy(steps); });
        }
    }
    void shuffle() { QTest::mouseClick(controlsOf(form_).shuffleButton, Qt::LeftButton); }
    void lines() { QTest::mouseClick(controlsOf(form_).linesButton, Qt::LeftButton); }
    void slide() { QTest::mouseClick(controlsOf(form_).slideButton, Qt::LeftButton); }
    void slideTick() {
        // Starts Slide when it is not running, so that the tick below has a running timer to
        // drive.
        if (!controlsOf(form_).slideTimer->isActive())
            QTest::mouseClick(controlsOf(form_).slideButton, Qt::LeftButton);
        QTimerEvent tick(controlsOf(form_).slideTimer->timerId());
        QApplication::sendEvent(controlsOf(form_).slideTimer, &tick);
    }
    void save() { QTest::mouseClick(controlsOf(form_).saveButton, Qt::LeftButton); }
    void clip() { QTest::mouseClick(controlsOf(form_).clipButton, Qt::LeftButton); }
    void rightClick() {
        // One time in five the master view, otherwise one of the four previews; below(4) is drawn
        // only in that case.
        BitmapView *v = below(5) == 4 ? controlsOf(form_).masterView : form_.view(below(4));
        const QPoint at = inside(v);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, v->mapToGlobal(at));
        QApplication::sendEvent(v, &menuEvent);
        // Sending the event may open no menu at all, in which case there is nothing to pick.
        QMenu *menu = v->popupMenu();
        if (!menu)
            return;
        const QList<QAction *> items = menu->actions();
        // The item list is copied first; the menu is then hidden and, 70% of the time, one item is
        // triggered as an event, as a user's pick would be.
        menu->hide();
        if (!items.isEmpty() && chance(70)) {
            QAction *item = items[below(int(items.size()))];
            asEvent([item] { item->trigger(); });
        }
    }
    void focusChange() {
        QWidget *targets[] = {controlsOf(form_).minimumEdit, controlsOf(form_).maximumEdit,
                              controlsOf(form_).pointsEdit,  controlsOf(form_).formatBox,
                              controlsOf(form_).patternBox,  controlsOf(form_).shuffleButton,
                              controlsOf(form_).slotTabs,    controlsOf(form_).shiftBar};
        QWidget *w = targets[below(8)];
        asEvent([w] { w->setFocus(Qt::OtherFocusReason); });
    }
    void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    void undoRedoKey() {
        static const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y,
                                               Qt::CTRL | Qt::SHIFT | Qt::Key_Z};
        // Sent to the focused widget, or to the window when nothing has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form_;
        const QKeyCombination key = keys[below(3)];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    // Shared by act and answerDialog, so the order of their calls is part of a session.
    std::mt19937_64 rng_;
    MainWindow &form_;
    QString folder_;
};

// Everything that must hold after any action; empty when all do.
std::string brokenInvariant(const MainWindow &form, const std::vector<QString> &reports,
                            const QString &folder) {
    // Collects every broken rule, each ending in "; ", so one check can report several at once.
    std::ostringstream out;
    int mixed = 0;
    for (int k = 0; k < kSlotCount; ++k)
        mixed += form.mixed(k);
    // mixCount must equal the number of mixed slots, and at least one slot must be mixed.
    if (form.mixCount() != mixed || mixed < 1)
        out << "mixCount " << form.mixCount() << " with " << mixed << " slots mixed; ";

    const int selected = form.selectedSlot();
    for (int k = 0; k < kSlotCount; ++k)
        if (form.viewLabel(k)->font().bold() != (k == selected))
            out << "label " << k << " bold " << form.viewLabel(k)->font().bold() << " with slot "
                << selected << " selected; ";

    // Each control must show what the selected slot holds; check boxes compare as 0 or 1.
    const WaveSlot &s = form.waveSlot(selected);
    const struct {
        const char *name;
        int shown, stored;
    } controls[] = {
        // A formula slot shows the box's formula item.
        {"pattern", controlsOf(form).patternBox->currentIndex(),
         s.isFormula() ? kFormulaItem : s.pattern},
        {"phases", controlsOf(form).phasesBar->value(), s.phases},
        {"shift", controlsOf(form).shiftBar->value(), s.phaseShift},
        {"invert", controlsOf(form).invertCheck->isChecked(), s.invert},
        {"noise on", controlsOf(form).noiseCheck->isChecked(), s.noiseOn},
        {"noise", controlsOf(form).noiseBar->value(), s.noiseAmount},
        {"start", controlsOf(form).startBar->value(), s.startPercent},
        {"end", controlsOf(form).endBar->value(), s.endPercent},
    };
    for (const auto &c : controls)
        if (c.shown != c.stored)
            out << c.name << " control shows " << c.shown << " but the slot holds " << c.stored
                << "; ";

    // Every report from this action must be one of the fixed or patterned texts that
    // isSystemMessage accepts.
    for (const QString &r : reports)
        if (!isSystemMessage(r))
            out << "report '" << r.toStdString() << "' is not one of the system's messages; ";

    // A save never leaves its temporary behind.
    const QStringList hidden =
        QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : hidden)
        if (name.startsWith(QLatin1Char('.')))
            out << "temporary file " << name.toStdString() << " left; ";
    // Returns an empty string when every check holds.
    return out.str();
}

TEST(Monkey, RandomUserActionsKeepTheWindowConsistent) {
    // A fixed seed, so that every run of make test is the same session;
    // BREVOLIN_MONKEY_SEED tries another one.
    constexpr std::uint64_t kDefaultSeed = 20240611;
    const std::uint64_t seed = envNumber("BREVOLIN_MONKEY_SEED", kDefaultSeed);
    // The number of actions to run, 20000 unless the variable gives another count.
    const std::uint64_t count = envNumber("BREVOLIN_MONKEY_ACTIONS", 20000);
    std::cout << "monkey: seed " << seed << ", " << count << " actions" << std::endl;

    test::clearSettings();
    programRandom().useDeterministicClock(seed);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Creates the folder that the dialog answer "sub" names.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub"))); // a save onto a folder
    auto form = std::make_unique<MainWindow>();
    form->show();
    form->activateWindow();
    // Slide ticks come only from the monkey, never from the clock, so that a
    // seed replays the same session.
    controlsOf(*form).slideTimer->setInterval(24 * 60 * 60 * 1000);

    Monkey monkey(seed, *form, folder.path());
    // The window's save dialog is answered by the monkey, drawing from the same generator as the
    // actions.
    form->setSaveDialogHook([&monkey] { return monkey.answerDialog(); });
    // The popup menus' design commands: one design file, opened once it exists.
    const QString designFile = folder.filePath(QStringLiteral("d.brevolin"));
    form->setDesignSaveDialogHook([designFile] { return std::optional<QString>(designFile); });
    // Opening a design is cancelled until a design save has written the file.
    form->setOpenDialogHook([designFile]() -> std::optional<QString> {
        if (QFileInfo::exists(designFile))
            return designFile;
        return std::nullopt;
    });
    // Any question about saving is answered with Discard, so no dialog waits for a user.
    form->setSaveQuestionHook([] { return MainWindow::SaveAnswer::Discard; });

    std::vector<QString> reports;
    std::map<std::string, int> done;
    std::map<QString, int> seen;
    setErrorReportHook([&reports](const QString &text) { reports.push_back(text); });
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t performed = 0;
    for (std::uint64_t n = 1; n <= count; ++n) {
        performed = n;
        // Cleared before each action, so the check sees only the reports this action caused.
        reports.clear();
        const std::string action = monkey.act();
        ++done[action];
        for (const QString &r : reports)
            ++seen[r];
        const std::string broken = brokenInvariant(*form, reports, folder.path());
        // Stops at the first failure. The action number is printed as the count to replay, so the
        // replay ends on the failing action.
        if (!broken.empty()) {
            ADD_FAILURE() << "seed " << seed << ", action " << n << " (" << action
                          << "): " << broken << "\nreplay with BREVOLIN_MONKEY_SEED=" << seed
                          << " BREVOLIN_MONKEY_ACTIONS=" << n;
            break;
        }
    }
    setErrorReportHook({});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "monkey: " << performed << " actions in " << seconds << " s\n";
    // Tallies of how often each action ran and each report text appeared, printed even when the
    // test passes.
    for (const auto &[name, times] : done)
        std::cout << "  " << times << "\t" << name << "\n";
    std::cout << "monkey: error reports\n";
    for (const auto &[text, times] : seen)
        std::cout << "  " << times << "\t" << text.toStdString() << "\n";

    // Stops the timer before the window is destroyed, then restores the real clock and clears
    // settings for later tests.
    controlsOf(*form).slideTimer->stop();
    form.reset();
    programRandom().useClock();
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
