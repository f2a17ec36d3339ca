// The editor from the keyboard alone: Tab through the controls in the order
// the window reads, Space or Enter on a preview mixes it, the popup menus
// open from the Menu key and Shift+F10, list every key and copy the
// generator command of what they belong to, and every control shows the
// focus. The copied commands are run through the real generator.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace brevolin::ui {
namespace {

QByteArray fileContents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class KeyboardTest : public test::EditorFixture {
  protected:
    KeyboardTest() : EditorFixture(11) {}
    void SetUp() override {
        EditorFixture::SetUp();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    static QWidget *focused() { return QApplication::focusWidget(); }
    // To the focused control, or to the window where no control has the
    // focus (Lines, Slide and the exports leave none).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(focused() ? focused() : form.get(), key, modifiers);
    }
    // Presses Tab until the control has the focus; false after a whole round.
    bool tabTo(QWidget *control) const {
        for (int n = 0; n < 40; ++n) {
            if (focused() && (focused() == control || focused() == control->focusProxy()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    // Opens the focused view's menu by Shift+F10 and picks the item with
    // Down and Enter.
    void pickFromMenu(QMenu *menu, QAction *item) const {
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(menu->isVisible());
        for (int n = 0; n < 30 && menu->activeAction() != item; ++n)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);

        EXPECT_FALSE(menu->isVisible());
    }
    // Runs the copied generator command with -o; its output file.
    QString runCopiedCommand(const QString &name) {
        const std::string command = QGuiApplication::clipboard()->text().toStdString();
        const std::string prefix = "brevolin-cli ";
        EXPECT_EQ(command.rfind(prefix, 0), 0u) << command;
        const QString out = folder.filePath(name);
        const std::string run = std::string(BREVOLIN_CLI_PATH) + " " +
                                command.substr(prefix.size()) + " -o '" + out.toStdString() + "'";
        EXPECT_EQ(std::system(run.c_str()), 0) << run;
        return out;
    }

    QTemporaryDir folder;
};

TEST_F(KeyboardTest, ATwoSlotMixIsBuiltAndExportedWithoutTheMouse) {
    const MainWindowControls &c = controlsOf(*form);
    ASSERT_EQ(form->mixCount(), 1);
    ASSERT_TRUE(form->mixed(0));

    ASSERT_TRUE(tabTo(c.slotCView));
    press(Qt::Key_Space);
    EXPECT_TRUE(form->mixed(2));
    EXPECT_EQ(form->mixCount(), 2);

    ASSERT_TRUE(tabTo(c.slotTabs));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(form->selectedSlot(), 2);
    ASSERT_TRUE(tabTo(c.patternBox));
    const int pattern = form->waveSlot(2).pattern;
    press(Qt::Key_Down);
    EXPECT_EQ(form->waveSlot(2).pattern, pattern + 1);
    ASSERT_TRUE(tabTo(c.phasesBar));
    const int phases = form->waveSlot(2).phases;
    press(Qt::Key_Right);
    EXPECT_EQ(form->waveSlot(2).phases, phases + 1);

    ASSERT_TRUE(tabTo(c.formatBox));
    press(Qt::Key_Down);
    EXPECT_EQ(form->design().format, 2);
    ASSERT_TRUE(tabTo(c.pointsEdit));
    QTest::keyClicks(focused(), QStringLiteral("64")); // Tab selected the old number
    press(Qt::Key_Return);
    EXPECT_EQ(form->design().points, 64);

    const QString saved = folder.filePath(QStringLiteral("table.asm"));
    form->setSaveDialogHook([saved] { return std::optional<QString>(saved); });
    ASSERT_TRUE(tabTo(c.saveButton));
    press(Qt::Key_Space);
    const QByteArray table = fileContents(saved);
    ASSERT_NE(table, QByteArray("<missing>"));

    // The master view's menu copies the command of the mix, which the
    // generator turns into the same bytes.
    ASSERT_TRUE(tabTo(c.masterView));
    pickFromMenu(c.masterMenu, c.copyCommandAction);
    EXPECT_EQ(fileContents(runCopiedCommand(QStringLiteral("mix.asm"))), table);
    EXPECT_TRUE(test::capturedReports([] {}).empty());
}

// A preview's menu acts on that preview's slot: its generator command is the
// slot's alone and rebuilds the slot's saved pattern, not the mix.
TEST_F(KeyboardTest, APreviewsMenuCopiesTheCommandOfItsSlotAlone) {
    const MainWindowControls &c = controlsOf(*form);
    form->toggleMix(1);
    form->toggleMix(3);
    ASSERT_TRUE(tabTo(c.slotDView));
    EXPECT_EQ(form->hoverSlot(), 3);
    pickFromMenu(c.slotMenu, c.slotMenuCommand);
    const QByteArray fromCommand = fileContents(runCopiedCommand(QStringLiteral("slot.asm")));

    const QString saved = folder.filePath(QStringLiteral("pattern.asm"));
    form->setSaveDialogHook([saved] { return std::optional<QString>(saved); });
    pickFromMenu(c.slotMenu, c.slotMenuSave);
    EXPECT_EQ(fromCommand, fileContents(saved));

    form->copyGeneratorCommand();
    EXPECT_NE(fileContents(runCopiedCommand(QStringLiteral("mix.asm"))), fromCommand);
}

// "Mix this slot" in the menu toggles the preview's slot and shows its state,
// as Space and Enter on the focused preview do.
TEST_F(KeyboardTest, MixThisSlotAndTheKeysOfAPreviewToggleItsMix) {
    const MainWindowControls &c = controlsOf(*form);
    ASSERT_TRUE(tabTo(c.slotBView));
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(c.slotMenuMix->isChecked());
    c.slotMenu->hide();
    pickFromMenu(c.slotMenu, c.slotMenuMix);
    EXPECT_TRUE(form->mixed(1));
    press(Qt::Key_Menu);
    EXPECT_TRUE(c.slotMenuMix->isChecked());
    c.slotMenu->hide();
    press(Qt::Key_Return);
    EXPECT_FALSE(form->mixed(1));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form->mixed(1));
    EXPECT_EQ(form->selectedSlot(), 0) << "mixing selects nothing";
}

// Both menus show the window's keys: each of its shortcuts stands beside an
// item of the master view's menu, and beside one of the slot menu but the
// mix's generator command, which the slot menu has for its slot alone.
TEST_F(KeyboardTest, TheMenusListEveryKeyOfTheWindow) {
    const MainWindowControls &c = controlsOf(*form);
    const auto listed = [](QMenu *menu, const QKeySequence &key) {
        for (const QAction *item : menu->actions())
            if (item->shortcuts().contains(key))
                return true;
        return false;
    };
    int keys = 0;
    for (const QAction *action : form->actions())
        for (const QKeySequence &key : action->shortcuts()) {
            ++keys;
            EXPECT_TRUE(listed(c.masterMenu, key)) << key.toString().toStdString();
            if (action != c.copyCommandAction) {
                EXPECT_TRUE(listed(c.slotMenu, key)) << key.toString().toStdString();
            }
        }
    EXPECT_GE(keys, 11);
    for (QAction *action : {c.aboutAction, c.minimiseAction, c.closeAction})
        for (QMenu *menu : {c.slotMenu, c.masterMenu})
            EXPECT_TRUE(menu->actions().contains(action)) << action->text().toStdString();

    press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(form->isMinimized());
    form->showNormal();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible()) << "an untouched design closes without a question";
}

// Every control that takes the focus shows it: its picture with the focus
// differs from its picture without.
TEST_F(KeyboardTest, EveryControlShowsTheFocus) {
    const MainWindowControls &c = controlsOf(*form);
    QWidget *controls[] = {c.slotAView,  c.masterView,  c.slotTabs,    c.shuffleButton,
                           c.patternBox, c.phasesBar,   c.invertCheck, c.noiseCheck,
                           c.formatBox,  c.minimumEdit, c.pointsEdit,  c.saveButton};
    for (QWidget *control : controls) {
        c.slotDView->setFocus(Qt::TabFocusReason);
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
        EXPECT_NE(control->grab().toImage(), plain) << control->metaObject()->className();
    }
}

// The window takes the keyboard focus itself when shown, on the slot tabs.
TEST_F(KeyboardTest, TheShownWindowHasTheKeyboardFocus) {
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_EQ(focused(), controlsOf(*form).slotTabs);
}

// A closed box or dialog hands the keyboard back to the window, also where
// no window manager would (the error boxes are parentless).
TEST_F(KeyboardTest, TheWindowTakesTheKeyboardBackWhenABoxCloses) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brevolin"), QStringLiteral("x"));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
}

} // namespace
} // namespace brevolin::ui
