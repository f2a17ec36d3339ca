// The editor's one working window: the four wave slots with their previews,
// the master view, the slot editor, the output controls and the painted
// frame. The design and its tables live in its DesignModel; the window
// shows them and passes every edit to the model. The methods are split
// over several sources: MainWindow.cpp (controls, creation, closing),
// SlotEditing.cpp, WaveViews.cpp, Commands.cpp, ExportCommands.cpp and
// DesignCommands.cpp.
#pragma once

#include "Design.h"
#include "DesignDocument.h"
#include "DesignModel.h"
#include "ExportFormats.h"
#include "GeneratorExport.h"
#include "Random.h"
#include "SampleArray.h"
#include "Sampling.h"
#include "WaveSlot.h"
#include "platform/PixelPainter.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QToolButton;
class QMouseEvent;
class QDragEnterEvent;
class QDropEvent;

namespace brevolin::ui {

class CheckBox;
class FormatBox;
class FormulaField;
class BitmapView;
class Label;
class PatternBox;
class ScrollBar;
class NumberField;
class SlotTabBar;
class SplashScreen;
class WaveView;

inline constexpr int kClientWidth = 788;
inline constexpr int kClientHeight = 596;
inline constexpr QPoint kDesignedPosition{134, 74};
// The pattern box's item after the catalogue's: the slot's own formula.
inline constexpr int kFormulaItem = kPatternCount;

// The window's controls. Only the window itself reaches them; the tests go
// through controlsOf (their one seam, defined by the UI test support).
struct MainWindowControls {
    WaveView *slotAView = nullptr;
    WaveView *slotBView = nullptr;
    WaveView *slotCView = nullptr;
    WaveView *slotDView = nullptr;
    Label *slotALabel = nullptr;
    Label *slotBLabel = nullptr;
    Label *slotCLabel = nullptr;
    Label *slotDLabel = nullptr;
    // The slot menu acts on the slot whose preview it opened from.
    QMenu *slotMenu = nullptr;
    QAction *slotMenuMix = nullptr;
    QAction *slotMenuSave = nullptr;
    QAction *slotMenuCopy = nullptr;
    QAction *slotMenuCommand = nullptr;
    // In both popup menus and on the window's keys.
    QAction *openDesignAction = nullptr;
    QAction *saveDesignAction = nullptr;
    QAction *saveDesignAsAction = nullptr;
    // The mix's command, in the master view's menu.
    QAction *copyCommandAction = nullptr;
    // The title bar's commands, in both popup menus and on the window's keys.
    QAction *aboutAction = nullptr;
    QAction *minimiseAction = nullptr;
    QAction *closeAction = nullptr;
    // The window's keys for undo and redo.
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    // Undo and redo in both popup menus, named after the step.
    QAction *undoMenuAction = nullptr;
    QAction *redoMenuAction = nullptr;

    SlotTabBar *slotTabs = nullptr;
    Label *patternLabel = nullptr;
    PatternBox *patternBox = nullptr;
    // Shown over the pattern box's text while the slot holds a formula.
    FormulaField *formulaField = nullptr;
    // Why the formula field's text is not in use; empty while it is.
    Label *formulaErrorLabel = nullptr;
    Label *phasesLabel = nullptr;
    ScrollBar *phasesBar = nullptr;
    Label *invertLabel = nullptr;
    CheckBox *invertCheck = nullptr;
    Label *shiftLabel = nullptr;
    ScrollBar *shiftBar = nullptr;
    Label *startLabel = nullptr;
    ScrollBar *startBar = nullptr;
    Label *endLabel = nullptr;
    ScrollBar *endBar = nullptr;
    Label *noiseLabel = nullptr;
    CheckBox *noiseCheck = nullptr;
    ScrollBar *noiseBar = nullptr;
    QPushButton *shuffleButton = nullptr;
    QPushButton *linesButton = nullptr;
    QPushButton *slideButton = nullptr;
    QTimer *slideTimer = nullptr;

    WaveView *masterView = nullptr;
    QMenu *masterMenu = nullptr;
    QAction *masterMenuSave = nullptr;
    QAction *masterMenuCopy = nullptr;

    QFrame *outputBevel = nullptr;
    Label *formatLabel = nullptr;
    FormatBox *formatBox = nullptr;
    Label *minimumLabel = nullptr;
    NumberField *minimumEdit = nullptr;
    Label *maximumLabel = nullptr;
    NumberField *maximumEdit = nullptr;
    Label *pointsLabel = nullptr;
    NumberField *pointsEdit = nullptr;
    QPushButton *clipButton = nullptr;
    QPushButton *saveButton = nullptr;

    BitmapView *titleHider = nullptr;
    BitmapView *titleBarImage = nullptr;
    BitmapView *statusBarImage = nullptr;
    BitmapView *leftBorder = nullptr;
    BitmapView *rightBorder = nullptr;
    BitmapView *logoImage = nullptr;
    Label *versionLabel = nullptr;
    QToolButton *minimiseButton = nullptr;
    QToolButton *aboutButton = nullptr;
    QToolButton *closeButton = nullptr;
    Label *urlLabel = nullptr;
    Label *copyrightLabel = nullptr;
};

class MainWindow : public QWidget {
  public:
    // Builds the controls and runs startUp.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Creation and closing.
    void startUp();
    void saveWindowPlace();

    // The wave views.

    // Slot editing: every control calls the model's setter for its own
    // value, and the controls show what the model says.
    // The formula field's change road: a formula that parses and scans
    // becomes the slot's and is drawn; any other text shows its error and
    // the slot keeps its last formula.
    void formulaEdited();
    // Selects a slot as a click on its preview does.
    void selectSlot(int slot);
    // Mixes the slot in or out, as a double click on its preview does.
    void toggleMix(int slot);

    // Shuffle, Lines and Slide.
    void shuffle();
    void toggleLines();
    void slideStep();
    void toggleSlide();

    // Export.
    void applySelectedFormat();
    void writeTableText(const SampleArray &table);
    // Generates afresh at the settled size: the master table (stretched to
    // the minimum and maximum for Copy) or the hovered slot's, as the table's text.
    void writeMasterText(bool stretched);
    void writeSlotText();
    void writeToFile(const QString &fileName);
    void saveTable();
    void copyTable();
    void saveSlotTable();
    void copySlotTable();
    void saveMasterTable();
    void copyMasterTable();

    // Chrome.
    void closeWindow();
    void startDrag(QMouseEvent *event);
    void minimise();
    void cleanAboveTitleBar(PixelPainter &canvas, int height);
    void roundTitleBar(PixelPainter &canvas, int h, int w);
    void roundStatusBar(PixelPainter &canvas, int h, int w);
    void drawBorders(PixelPainter &canvas, int top, int bottomCut);
    void openMakerSite();
    void showAbout();
    void setAboutBox(QWidget *about) { aboutBox_ = about; }

    // What the user designs, owned by the model: the slots, the mix, the
    // selected slot and the table's points, range and format. The spin
    // edits report a value once it is confirmed; the commands read them as
    // typed.
    DesignModel &model() const { return *model_; }
    const Design &design() const { return model_->design(); }
    // Loads a whole design as one edit. The design lies within the editor's ranges.
    void setDesign(const Design &design);

    // State, read-only from outside.
    const WaveSlot &waveSlot(int slot) const { return model_->waveSlot(slot); }
    const std::array<WaveSlot, kSlotCount> &slots() const { return design().slots; }
    const SampleArray &slotTables(int slot) const { return model_->slotTable(slot); }
    const SampleArray &masterTable() const { return model_->masterTable(); }
    bool mixed(int slot) const { return design().mixed.at(std::size_t(slot)); }
    std::int32_t mixCount() const { return model_->mixCount(); }
    std::int32_t hoverSlot() const { return hoverSlot_; }
    std::int32_t runCount() const { return runCount_; }
    bool linesMode() const { return linesMode_; }
    const FormatRow &exportRow() const { return formatTable[std::size_t(design().format)]; }
    QRgb darkColor() const { return darkColor_; }
    QRgb mixFrameColor() const { return mixFrameColor_; }
    QRgb frameColor() const { return frameColor_; }
    QRgb dotColor() const { return dotColor_; }
    const TableText &tableText() const { return tableText_; }
    int selectedSlot() const { return model_->selectedSlot(); }
    WaveView *view(int slot) const { return views_.at(slot); }
    Label *viewLabel(int slot) const { return viewLabels_.at(slot); }
    SplashScreen *splashScreen() const { return splashScreen_; }
    // The save dialog's filter, as the current format set it.
    const QString &saveDialogFilter() const { return saveDialogFilter_; }
    QString lastSaveFile() const { return lastSaveFile_; }

    // Test seam: answers the save dialog (nothing = cancelled).
    void setSaveDialogHook(std::function<std::optional<QString>()> hook) {
        saveDialogHook_ = std::move(hook);
    }

    // Designs as documents (DesignCommands.cpp). Opening reads the file,
    // refuses a bad one with a message naming it and the field, and changes
    // nothing then. Saving writes the design with the seed of the noise shown.
    bool openDesignFile(const QString &path);
    void openDesign();
    bool saveDesign();
    bool saveDesignAs();
    // The command that rebuilds the master table, or (copySlotGeneratorCommand)
    // the slot's table alone, as that slot's Save and Clip write it.
    void copyGeneratorCommand();
    void copySlotGeneratorCommand(int slot);
    // Undo and redo of the keys: of the focused field's own text while it
    // has a step of its own, else of the design.
    void undo();
    void redo();
    // The design as Save and the generator command write it: with the seed
    // that the noise on the screen and in the exported tables starts from.
    Design designWithShownSeed() const { return model_->designWithShownSeed(); }
    std::uint64_t shownNoiseSeed() const { return model_->shownSeed(); }
    const DesignDocument &document() const { return document_; }
    // The file name (or "(unsaved)") with its unsaved mark; null until the first edit, open or
    // save.
    Label *designNameLabel() const { return designNameLabel_; }

    enum class SaveAnswer { Save, Discard, Cancel };
    // Test seams: answer the open dialog, the design's save dialog (nothing =
    // cancelled) and the question before unsaved changes are dropped.
    void setOpenDialogHook(std::function<std::optional<QString>()> hook) {
        openDialogHook_ = std::move(hook);
    }
    void setDesignSaveDialogHook(std::function<std::optional<QString>()> hook) {
        designSaveDialogHook_ = std::move(hook);
    }
    void setSaveQuestionHook(std::function<SaveAnswer()> hook) {
        saveQuestionHook_ = std::move(hook);
    }

  protected:
    void closeEvent(QCloseEvent *event) override;
    // Takes the keyboard focus when shown: without a window manager nobody
    // else gives it.
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Minimising hides the about box and the splash with the window;
    // restoring brings back those that were shown.
    void changeEvent(QEvent *event) override;
    // A .brevolin file dropped on the window opens.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    friend const MainWindowControls &controlsOf(const MainWindow &window);

    void createControls();
    void createSlotEditor();
    void createOutputControls();
    void createChrome();
    void readSettings();
    void openSplash();
    void paintFrame();
    void createDesignCommands();

    void createModel();
    // What the window does when the model changes: the controls and views
    // show the model's values and tables.
    void showSlot(int slot);
    void showMix(int slot);
    void showMasterTable();
    void showOutput();
    void showSelectedSlot();
    // Undo (backwards) or redo (forwards): of a text field's typing while
    // it has a step of its own, else of the design.
    void stepHistory(bool forward);
    // Undo or redo of the design alone (the menus' entries); stops a Slide first.
    void stepDesign(bool forward);
    // Runs a setter of the model; when it fails the controls show the model again.
    void editModel(const std::function<void()> &setter);
    bool writeDesign(const QString &path);
    std::optional<QString> runDesignDialog(bool forSaving);
    // Asks to save the design's unsaved changes, named or untitled; false: cancelled.
    bool maySetAsideDesign();
    void showDesignName();

    void setLabelBold(int slot, bool bold);
    // The preview label's caption: the pattern's name, or the formula
    // shortened to the label's width.
    void showSlotCaption(int slot);
    // Shows or hides the formula field (with the slot's formula) over the pattern box.
    void showFormulaField(bool shown);
    void showFormulaError(const QString &message);
    // The formula field's text to the model: typed, or (revise) a step of
    // the field's own undo. Text not in use shows its error.
    void giveFieldFormula(bool revise);
    void redrawAllPreviews();
    // Takes the keyboard focus from every control but a wave view (whose
    // menu and keys go on working); a spin edit confirms its value.
    void dropFocus();
    void copyTextToClipboard();
    std::optional<QString> runSaveDialog();
    struct ExportSettings {
        std::int32_t maximum, minimum, points;
    };
    // Settles the three spin edits first: text that is not a whole number
    // shows and gives the last valid value; a typed number counts as typed.
    ExportSettings readExportSettings();

    MainWindowControls ui_;
    DesignModel *model_ = nullptr;
    std::array<WaveView *, kSlotCount> views_{};
    std::array<Label *, kSlotCount> viewLabels_{};
    // The scroll bars of the whole-number settings, in kSlotSettings' order.
    std::array<ScrollBar *, kSlotSettings.size()> settingBars_{};
    std::int32_t hoverSlot_ = 0;
    std::int32_t runCount_ = 0;
    bool linesMode_ = false;
    QRgb darkColor_ = 0;
    QRgb mixFrameColor_ = 0;
    QRgb frameColor_ = 0;
    QRgb dotColor_ = 0;

    TableText tableText_;
    QString saveDialogFilter_;
    QString saveDialogFolder_;
    QString lastSaveFile_;
    std::function<std::optional<QString>()> saveDialogHook_;
    SplashScreen *splashScreen_ = nullptr;
    QWidget *aboutBox_ = nullptr;
    bool aboutHiddenByMinimise_ = false;
    bool splashHiddenByMinimise_ = false;

    DesignDocument document_;
    // The slot whose label is bold.
    int boldSlot_ = 0;
    // The points and range the number fields were last set to from the model.
    Design shownOutput_;
    // The formula the field's text was loaded from or last gave the slot.
    std::string fieldFormula_;
    Label *designNameLabel_ = nullptr;
    std::function<std::optional<QString>()> openDialogHook_;
    std::function<std::optional<QString>()> designSaveDialogHook_;
    std::function<SaveAnswer()> saveQuestionHook_;
};

// Where the window opens for a saved top-left corner: there, if any part of
// its title bar lies on one of the screens (or no screen is known), else at
// the designed position, so that the window can always be grabbed.
QPoint openingPosition(QPoint saved, const QList<QRect> &screens);

// The save dialog's name filters for a format's filter text
// ("6502 *.asm |*.asm|Text *.txt |*.txt" gives "6502 *.asm (*.asm)" and
// "Text *.txt (*.txt)"), and the extension a name filter stands for ("txt"
// when it names none).
QStringList nameFiltersOf(const QString &filter);
QString defaultSuffixOf(const QString &nameFilter);
// The file a save writes to for the name typed in the dialog: a name that
// already exists (a file or a device) as typed, a new name without a suffix
// with the chosen file type's suffix, any other new name as typed.
QString savePathFor(const QString &typed, bool exists, const QString &suffix);

// The tests' seam to the window's controls.
const MainWindowControls &controlsOf(const MainWindow &window);

} // namespace brevolin::ui
