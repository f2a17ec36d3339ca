// The editor's one working window: the four wave slots with their previews,
// the master view, the slot editor, the output controls and the painted
// frame. It owns all working state of the program. The methods are split
// over several sources: MainWindow.cpp (controls, creation, closing),
// SlotEditing.cpp, WaveViews.cpp, Commands.cpp, ExportCommands.cpp and
// DesignCommands.cpp.
#pragma once

#include "Design.h"
#include "DesignDocument.h"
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

class QFrame;
class QMenu;
class QAction;
class QPlainTextEdit;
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

inline constexpr int kClientWidth = 788;
inline constexpr int kClientHeight = 596;
inline constexpr QPoint kDesignedPosition{134, 74};
// The pattern box's item after the catalogue's: the slot's own formula.
inline constexpr int kFormulaItem = kPatternCount;
// What the formula field first holds in a slot that never had a formula.
inline constexpr const char *kFirstFormula = "sin(x*pi/90)";

// The window's controls. Only the window itself reaches them; the tests go
// through controlsOf (their one seam, defined by the UI test support).
struct MainWindowControls {
    BitmapView *slotAView = nullptr;
    BitmapView *slotBView = nullptr;
    BitmapView *slotCView = nullptr;
    BitmapView *slotDView = nullptr;
    Label *slotALabel = nullptr;
    Label *slotBLabel = nullptr;
    Label *slotCLabel = nullptr;
    Label *slotDLabel = nullptr;
    QMenu *slotMenu = nullptr;
    QAction *slotMenuSave = nullptr;
    QAction *slotMenuCopy = nullptr;
    // In both popup menus and on the window's keys.
    QAction *openDesignAction = nullptr;
    QAction *saveDesignAction = nullptr;
    QAction *saveDesignAsAction = nullptr;
    QAction *copyCommandAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;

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

    BitmapView *masterView = nullptr;
    QMenu *masterMenu = nullptr;
    QAction *masterMenuSave = nullptr;
    QAction *masterMenuCopy = nullptr;
    QPlainTextEdit *memo = nullptr;
    Label *scaleLabel = nullptr;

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

    // Sampling, mixing, scaling and the regeneration after every edit.
    void sampleSlot(std::int32_t count, std::int32_t low, std::int32_t high, const WaveSlot &slot,
                    SampleArray &target);
    void stretchToRange(std::int32_t minimum, std::int32_t maximum);
    void sampleMix(std::int32_t count, std::int32_t low, std::int32_t high);
    void regenerate();

    // The wave views.
    void draw(BitmapView *image, std::int32_t count, const SampleArray &table);
    void drawMixFrame(BitmapView *image, QRgb color);
    void cutCorners(BitmapView *image, QRgb color);

    // Slot editing. Every control of the slot editor runs slotControlChanged.
    void loadSelectedSlot();
    void storeLeavingSlot(bool &allowChange);
    void slotControlChanged();
    // The formula field's change road: a formula that parses and scans
    // becomes the slot's and is drawn; any other text shows its error and
    // the slot keeps its last formula.
    void formulaEdited();
    // Selects a slot as a click on its preview does (no saving step: every
    // control change has already reached the slot).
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
    // the minimum and maximum for Copy) or the hovered slot's, into the memo.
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
    void drawSlotTab(PixelPainter &canvas, int index, const QRect &rect, bool active);
    void cleanAboveTitleBar(PixelPainter &canvas, int height);
    void roundTitleBar(PixelPainter &canvas, int h, int w);
    void roundStatusBar(PixelPainter &canvas, int h, int w);
    void drawBorders(PixelPainter &canvas, int top, int bottomCut);
    void openMakerSite();
    void showAbout();
    void setAboutBox(QWidget *about) { aboutBox_ = about; }

    // What the user designs, as the controls show it: the slots, the mix,
    // the selected slot and the table's points, range and format. The spin
    // edits report a value once it is confirmed; the commands read them as
    // typed.
    const Design &design() const { return design_; }
    // Loads a whole design into the controls (the slot editor, the preview
    // labels, the mix frames, the format box and the spin edits), then draws
    // everything once. The design lies within the editor's ranges.
    void setDesign(const Design &design);

    // State, read-only from outside.
    const WaveSlot &waveSlot(int slot) const { return design_.slots.at(slot); }
    const std::array<WaveSlot, kSlotCount> &slots() const { return design_.slots; }
    const SampleArray &slotTables(int slot) const { return slotTables_.at(slot); }
    const SampleArray &masterTable() const { return masterTable_; }
    bool mixed(int slot) const { return design_.mixed.at(slot); }
    std::int32_t mixCount() const;
    std::int32_t hoverSlot() const { return hoverSlot_; }
    std::int32_t runCount() const { return runCount_; }
    bool linesMode() const { return linesMode_; }
    bool updatingControls() const { return updatingControls_; }
    const FormatRow &exportRow() const { return *exportRow_; }
    QRgb darkColor() const { return darkColor_; }
    QRgb mixFrameColor() const { return mixFrameColor_; }
    QRgb frameColor() const { return frameColor_; }
    QRgb dotColor() const { return dotColor_; }
    const TableText &tableText() const { return tableText_; }
    int selectedSlot() const { return design_.selectedSlot; }
    BitmapView *view(int slot) const { return views_.at(slot); }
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
    void copyGeneratorCommand();
    void undo();
    void redo();
    // The design as Save and the generator command write it: with the seed
    // that the noise on the screen and in the exported tables starts from.
    Design designWithShownSeed() const;
    std::uint64_t shownNoiseSeed() const { return shownSeed_; }
    const DesignDocument &document() const { return document_; }
    const DesignHistory &history() const { return history_; }
    // The file name with its unsaved mark; null until a design is opened or saved.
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
    void mousePressEvent(QMouseEvent *event) override;
    // Minimising hides the about box and the splash with the window;
    // restoring brings back those that were shown.
    void changeEvent(QEvent *event) override;
    // A .brevolin file dropped on the window opens.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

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

    // Where every regeneration's noise starts: the design's seed, or a fresh
    // one when the design holds none.
    void pickNoiseSeed();
    // Tells the history and the unsaved mark about an edit.
    void noteDesignEdit();
    // Shows a design from the history or a file without making it an edit.
    void showDesign(const Design &design);
    // Undo (backwards) or redo (forwards): of a text field's typing while
    // one has the focus, else of the design's history.
    void stepHistory(bool forward);
    bool writeDesign(const QString &path);
    std::optional<QString> runDesignDialog(bool forSaving);
    // Asks to save unsaved changes of the design's file; false: cancelled.
    bool maySetAsideDesign();
    void showDesignName();

    void setLabelBold(int slot, bool bold);
    // The preview label's caption: the pattern's name, or the formula
    // shortened to the label's width.
    void showSlotCaption(int slot);
    // Shows or hides the formula field (with the slot's formula) over the pattern box.
    void showFormulaField(bool shown);
    // The slot's formula, or the one its formula item brings back.
    WaveSlot offeredFormula(int slot) const;
    void showFormulaError(const QString &message);
    // Copies what the slot editor's controls show into a slot.
    void readSlotControls(WaveSlot &slot) const;
    void redrawAllPreviews();
    // Takes the keyboard focus from every control; a spin edit confirms its value.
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
    Design design_;
    std::array<SampleArray, kSlotCount> slotTables_;
    SampleArray masterTable_;
    std::array<BitmapView *, kSlotCount> views_{};
    std::array<Label *, kSlotCount> viewLabels_{};
    // The scroll bars of the whole-number settings, in kSlotSettings' order.
    std::array<ScrollBar *, kSlotSettings.size()> settingBars_{};
    // Each slot's last formula, offered again when its formula item is
    // chosen after a pattern or a Shuffle replaced it.
    std::array<QString, kSlotCount> formulaMemory_{};
    std::int32_t hoverSlot_ = 0;
    std::int32_t runCount_ = 0;
    bool linesMode_ = false;
    bool updatingControls_ = false;
    const FormatRow *exportRow_ = &formatTable[0]; // until the format box picks one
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

    Random noiseRandom_;
    std::uint64_t shownSeed_ = 0;
    DesignHistory history_;
    DesignDocument document_;
    bool showingDesign_ = false;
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
