// The window's controls with their designed places, and its creation and
// closing.
#include "MainWindow.h"

#include "FormulaField.h"
#include "PatternCatalogue.h"
#include "PatternThumbnails.h"
#include "WavePainters.h"
#include "WaveView.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/PixelFont.h"
#include "platform/PushButton.h"
#include "platform/ScrollBar.h"
#include "platform/Settings.h"
#include "platform/SignalHandler.h"
#include "platform/SlotTabBar.h"
#include "skin/ChromePainters.h"
#include "skin/ColorKey.h"
#include "skin/Credits.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <limits>
#include <string_view>

namespace brevolin::ui {

namespace {

// The wave views' sizes, which the model samples for.
constexpr QSize kPreviewSize(180, 160);
constexpr QSize kMasterSize(360, 360);

QFont arial(int pixels, bool bold = false) {
    return pixelFont(QStringLiteral("Arial"), pixels, bold);
}

Label *captionLabel(QWidget *parent, const QString &text, QRect geometry, const QFont &font,
                    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignTop) {
    auto *label = new Label(text, parent);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

ScrollBar *scrollBar(QWidget *parent, QRect geometry, int minimum, int maximum, int position) {
    auto *bar = new ScrollBar(parent);
    bar->setGeometry(geometry);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QPushButton *pushButton(QWidget *parent, const QString &caption, QRect geometry,
                        const QFont &font) {
    auto *button = new PushButton(caption, parent);
    button->setGeometry(geometry);
    button->setFont(font);
    return button;
}

QToolButton *speedButton(QWidget *parent, const QString &caption, QRect geometry) {
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(pixelFont(QStringLiteral("System"), 16, true));
    return button;
}

// Where a slot setting stands in kSlotSettings.
constexpr std::size_t settingIndex(std::string_view name) {
    return std::size_t(findSlotSetting(name) - kSlotSettings.data());
}

BitmapView *imageControl(QWidget *parent, QRect geometry) {
    auto *image = new BitmapView(parent);
    image->setBounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    return image;
}

// Without a window manager nobody hands the keyboard back when a box or a
// dialog closes, and the keys go nowhere: the window takes it back itself,
// as a manager would give it.
class FocusAfterModal : public QObject {
  public:
    explicit FocusAfterModal(QWidget *window) : QObject(window), window_(window) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto *closing = static_cast<QWidget *>(watched);
            if (closing != window_ && closing->isWindow() && closing->isModal())
                QTimer::singleShot(0, window_, [window = window_] {
                    if (window->isVisible() && !QApplication::activeModalWidget() &&
                        !window->isActiveWindow())
                        window->activateWindow();
                });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget *window_;
};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    prepareColorKey(this);
    new FocusAfterModal(this);
    setWindowTitle(QStringLiteral("Brevolin"));
    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignedPosition);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kSkyBlue));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    createModel();
    createControls();
    createDesignCommands();
    createMatchCommand();
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    // Slot previews and their labels.
    const QString viewHint = QStringLiteral("Click to select. Double Click to toggle mix.");
    ui_.slotMenu = new QMenu(this);
    // Its key is the preview's own (Space or Enter on the focused preview),
    // shown in the menu's key column but no shortcut of the menu's.
    ui_.slotMenuMix = ui_.slotMenu->addAction(QStringLiteral("Mix this slot\tSpace"));
    ui_.slotMenuMix->setCheckable(true);
    ui_.slotMenu->addSeparator();
    ui_.slotMenuSave = ui_.slotMenu->addAction(QStringLiteral("Save pattern..."));
    ui_.slotMenuCopy = ui_.slotMenu->addAction(QStringLiteral("Clip pattern..."));
    ui_.slotMenuCommand = ui_.slotMenu->addAction(QStringLiteral("Copy generator command"));
    onSignal(ui_.slotMenuMix, &QAction::triggered, this, [this] { toggleMix(hoverSlot_); });
    onSignal(ui_.slotMenuSave, &QAction::triggered, this, [this] { saveSlotTable(); });
    onSignal(ui_.slotMenuCopy, &QAction::triggered, this, [this] { copySlotTable(); });
    onSignal(ui_.slotMenuCommand, &QAction::triggered, this,
             [this] { copySlotGeneratorCommand(hoverSlot_); });
    connect(ui_.slotMenu, &QMenu::aboutToShow, this,
            [this] { ui_.slotMenuMix->setChecked(mixed(hoverSlot_)); });

    const QPoint viewAt[kSlotCount] = {{19, 56}, {211, 56}, {19, 240}, {211, 240}};
    const QPoint labelAt[kSlotCount] = {{16, 216}, {208, 216}, {16, 400}, {208, 400}};
    WaveView **viewFields[kSlotCount] = {&ui_.slotAView, &ui_.slotBView, &ui_.slotCView,
                                         &ui_.slotDView};
    Label **labelFields[kSlotCount] = {&ui_.slotALabel, &ui_.slotBLabel, &ui_.slotCLabel,
                                       &ui_.slotDLabel};
    for (int n = 0; n < kSlotCount; ++n) {
        auto *view = new WaveView(QRect(viewAt[n], kPreviewSize),
                                  palette().color(QPalette::Window).rgb(), this);
        view->setToolTip(viewHint);
        view->setPopupMenu(ui_.slotMenu);
        // Reached by Tab: Space or Enter mixes it, the Menu key opens its menu.
        view->setFocusPolicy(Qt::StrongFocus);
        view->installEventFilter(this);
        onSignal(view, &BitmapView::clicked, this, [this, n] { selectSlot(n); });
        onSignal(view, &BitmapView::activated, this, [this, n] { toggleMix(n); });
        connect(view, &BitmapView::hovered, this, [this, n] { hoverSlot_ = n; });
        *viewFields[n] = view;
        Label *label = captionLabel(this, QString(), QRect(labelAt[n], QSize(186, 16)), arial(12),
                                    Qt::AlignCenter);
        connect(label, &Label::pressed, this, &MainWindow::startDrag);
        *labelFields[n] = label;
    }

    createSlotEditor();

    // Master view.
    ui_.masterMenu = new QMenu(this);
    ui_.masterMenuSave = ui_.masterMenu->addAction(QStringLiteral("Save pattern..."));
    ui_.masterMenuCopy = ui_.masterMenu->addAction(QStringLiteral("Clip pattern..."));
    onSignal(ui_.masterMenuSave, &QAction::triggered, this, [this] { saveMasterTable(); });
    onSignal(ui_.masterMenuCopy, &QAction::triggered, this, [this] { copyMasterTable(); });
    ui_.masterView = new WaveView(QRect(QPoint(410, 56), kMasterSize),
                                  palette().color(QPalette::Window).rgb(), this);
    ui_.masterView->setPopupMenu(ui_.masterMenu);
    ui_.masterView->setFocusPolicy(Qt::StrongFocus);
    connect(ui_.masterView, &BitmapView::pressed, this, &MainWindow::startDrag);

    // Two lines under the master view, level with the slot editor's tabs:
    // in sight while the formula is typed, and over nothing else.
    ui_.formulaErrorLabel = captionLabel(this, QString(), QRect(410, 418, 360, 28), arial(12),
                                         Qt::AlignLeft | Qt::AlignVCenter);
    {
        QPalette p = ui_.formulaErrorLabel->palette();
        p.setColor(QPalette::WindowText, QColor(176, 0, 0));
        ui_.formulaErrorLabel->setPalette(p);
    }
    ui_.formulaErrorLabel->hide();

    createOutputControls();
    createChrome();

    // Tab order: as the window reads, the views first, then the slot editor
    // top to bottom (its tab row with the three commands, then row by row),
    // then the output controls.
    QWidget *order[] = {ui_.slotAView,   ui_.slotBView,   ui_.slotCView,     ui_.slotDView,
                        ui_.masterView,  ui_.slotTabs,    ui_.shuffleButton, ui_.linesButton,
                        ui_.slideButton, ui_.patternBox,  ui_.formulaField,  ui_.phasesBar,
                        ui_.invertCheck, ui_.shiftBar,    ui_.startBar,      ui_.endBar,
                        ui_.noiseCheck,  ui_.noiseBar,    ui_.formatBox,     ui_.minimumEdit,
                        ui_.pointsEdit,  ui_.maximumEdit, ui_.clipButton,    ui_.saveButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::createSlotEditor() {
    ui_.slotTabs = new SlotTabBar(this);
    // Ends on the row above the status bar, which would hide its bottom edge.
    ui_.slotTabs->setGeometry(18, 424, 375, 153);
    ui_.slotTabs->setFont(arial(13));
    ui_.slotTabs->setTabs(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    ui_.slotTabs->setTabWidth(40);
    onSignal(ui_.slotTabs, &SlotTabBar::currentChanged, this, [this] {
        model_->selectSlot(ui_.slotTabs->currentIndex());
        ui_.patternBox->setFocus();
    });

    const QFont labelFont = arial(13, true);
    auto dragLabel = [this, &labelFont](const QString &text, QRect geometry) {
        Label *label = captionLabel(ui_.slotTabs, text, geometry, labelFont);
        connect(label, &Label::pressed, this, &MainWindow::startDrag);
        return label;
    };

    ui_.patternLabel = dragLabel(QStringLiteral("Pattern:"), QRect(35, 40, 50, 16));
    ui_.patternBox = new PatternBox(ui_.slotTabs);
    ui_.patternBox->setGeometry(90, 36, 231, 23);
    ui_.patternBox->setFont(arial(12));
    for (const PatternRow &row : patternTable)
        ui_.patternBox->addItem(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
    ui_.patternBox->addItem(formulaItemText());
    // Ten rows with their pictures fit a small screen below or above the box.
    ui_.patternBox->setMaxVisibleItems(10);
    showPatternThumbnails(*ui_.patternBox, kFormulaItem,
                          [this] { return model_->offeredFormula(selectedSlot()); });
    onSignal(ui_.patternBox, &QComboBox::currentIndexChanged, this, [this] {
        const int slot = selectedSlot();
        const int item = ui_.patternBox->currentIndex();
        const bool wasFormula = waveSlot(slot).isFormula();
        editModel([&] {
            if (item == kFormulaItem)
                model_->chooseFormula(slot);
            else
                model_->setPattern(slot, item);
        });
        if (wasFormula != (item == kFormulaItem)) {
            // Ready to type over.
            ui_.patternBox->setFocus();
            if (item == kFormulaItem)
                ui_.formulaField->selectAll();
        }
    });
    ui_.formulaField = new FormulaField(ui_.patternBox);
    onSignal(ui_.formulaField, &QLineEdit::textEdited, this, [this] { formulaEdited(); });
    connect(model_, &DesignModel::formulaTaken, this,
            [this](int slot) { formulaAnswered(slot, QString()); });
    connect(model_, &DesignModel::formulaRefused, this, &MainWindow::formulaAnswered);
    // Leaving the field ends its run of typing: the next text is a new step.
    // Straight to the model: the field also loses the focus while the window
    // is being taken down.
    connect(ui_.formulaField, &QLineEdit::editingFinished, model_, &DesignModel::endEditRun);

    // A whole-number setting's bar, with its range and first value from the table.
    auto settingBar = [this](std::string_view name, QRect geometry) {
        const std::size_t index = settingIndex(name);
        const SlotSetting &setting = kSlotSettings[index];
        ScrollBar *bar = scrollBar(ui_.slotTabs, geometry, setting.minimum, setting.maximum,
                                   setting.defaultValue);
        bar->setToolTip(QString::number(setting.defaultValue));
        // The moves of one drag of the thumb are one step to undo.
        onSignal(bar, &QScrollBar::valueChanged, this, [this, bar, index] {
            editModel([&] {
                model_->setSlotSetting(selectedSlot(), index, bar->value(), bar->isSliderDown());
            });
        });
        connect(bar, &QAbstractSlider::sliderPressed, model_, &DesignModel::endEditRun);
        connect(bar, &QAbstractSlider::sliderReleased, model_, &DesignModel::endEditRun);
        settingBars_[index] = bar;
        return bar;
    };
    // A tick box and the model's setter it hands its state to.
    auto settingCheck = [this](QRect geometry, std::function<void(int, bool)> setter) {
        auto *check = new CheckBox(ui_.slotTabs);
        check->setGeometry(geometry);
        onSignal(check, &QCheckBox::toggled, this, [this, check, setter] {
            editModel([&] { setter(selectedSlot(), check->isChecked()); });
        });
        return check;
    };

    ui_.phasesLabel = dragLabel(QStringLiteral("No. Phases:"), QRect(11, 64, 74, 16));
    ui_.phasesBar = settingBar("phases", QRect(92, 64, 131, 17));

    ui_.invertLabel = dragLabel(QStringLiteral("Invert:"), QRect(259, 64, 40, 16));
    ui_.invertCheck = settingCheck(QRect(304, 64, 17, 18),
                                   [this](int slot, bool on) { model_->setInvert(slot, on); });

    ui_.shiftLabel = dragLabel(QStringLiteral("Phase Shift:"), QRect(9, 86, 76, 16));
    ui_.shiftBar = settingBar("shift", QRect(92, 86, 173, 17));
    ui_.shiftBar->setLargeChange(45);

    ui_.startLabel = dragLabel(QStringLiteral("Start %:"), QRect(37, 110, 48, 16));
    ui_.startBar = settingBar("start", QRect(92, 110, 88, 17));

    // The same gap before its bar as the other captions.
    ui_.endLabel = dragLabel(QStringLiteral("End %:"), QRect(203, 110, 42, 16));
    ui_.endBar = settingBar("end", QRect(252, 110, 88, 17));

    ui_.noiseLabel = dragLabel(QStringLiteral("Randomize:"), QRect(9, 132, 76, 16));
    ui_.noiseCheck = settingCheck(QRect(90, 132, 17, 18),
                                  [this](int slot, bool on) { model_->setNoiseOn(slot, on); });
    ui_.noiseBar = settingBar("noise", QRect(106, 132, 175, 17));

    // The three commands sit in the tab strip's row, right of the tabs.
    const QFont buttonFont = arial(11, true);
    ui_.shuffleButton =
        pushButton(this, QStringLiteral("Shuffle"), QRect(199, 427, 64, 18), buttonFont);
    ui_.shuffleButton->setToolTip(QStringLiteral("2.687 Quadrillion possibilities"));
    onSignal(ui_.shuffleButton, &QPushButton::clicked, this, [this] { shuffle(); });
    ui_.linesButton =
        pushButton(this, QStringLiteral("Lines"), QRect(264, 427, 64, 18), buttonFont);
    onSignal(ui_.linesButton, &QPushButton::clicked, this, [this] { toggleLines(); });
    ui_.slideButton =
        pushButton(this, QStringLiteral("Slide"), QRect(329, 427, 64, 18), buttonFont);
    onSignal(ui_.slideButton, &QPushButton::clicked, this, [this] { toggleSlide(); });

    ui_.slideTimer = new QTimer(this);
    ui_.slideTimer->setInterval(24);
    ui_.slideTimer->setTimerType(Qt::PreciseTimer);
    onSignal(ui_.slideTimer, &QTimer::timeout, this, [this] { slideStep(); });
}

void MainWindow::createOutputControls() {
    ui_.outputBevel = new QFrame(this);
    ui_.outputBevel->setGeometry(410, 447, 360, 121);
    ui_.outputBevel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    const QFont labelFont = arial(13, true);
    auto dragLabel = [this, &labelFont](const QString &text, QRect geometry) {
        Label *label = captionLabel(this, text, geometry, labelFont);
        connect(label, &Label::pressed, this, &MainWindow::startDrag);
        return label;
    };

    // On the baseline of the box's text.
    ui_.formatLabel = dragLabel(QStringLiteral("Data Format:"), QRect(432, 461, 82, 16));
    ui_.formatBox = new FormatBox(this);
    ui_.formatBox->setGeometry(518, 456, 232, 23);
    ui_.formatBox->setFont(arial(12));
    for (const FormatRow &row : formatTable)
        ui_.formatBox->addItem(
            QString::fromUtf8(row.itemText.data(), qsizetype(row.itemText.size())));
    ui_.formatBox->setMaxVisibleItems(kFormatCount);
    ui_.formatBox->setEditText(QStringLiteral("Turbo Assembler (c64, base 10)"));
    onSignal(ui_.formatBox, &QComboBox::currentIndexChanged, this,
             [this] { applySelectedFormat(); });

    ui_.minimumLabel = dragLabel(QStringLiteral("Min Value:"), QRect(446, 490, 68, 16));
    ui_.minimumEdit = new NumberField(this);
    ui_.minimumEdit->setGeometry(518, 485, 72, 24);
    ui_.minimumEdit->setRange(-kValueLimit, kValueLimit);
    ui_.minimumEdit->setValue(0);
    ui_.minimumEdit->setFont(arial(12));

    ui_.maximumLabel = dragLabel(QStringLiteral("Max Value:"), QRect(443, 519, 72, 16));
    ui_.maximumEdit = new NumberField(this);
    ui_.maximumEdit->setGeometry(518, 515, 72, 22);
    ui_.maximumEdit->setRange(-kValueLimit, kValueLimit);
    ui_.maximumEdit->setValue(255);
    ui_.maximumEdit->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    ui_.pointsLabel = dragLabel(QStringLiteral("No. Points:"), QRect(606, 490, 68, 16));
    ui_.pointsEdit = new NumberField(this);
    ui_.pointsEdit->setGeometry(678, 485, 72, 24);
    ui_.pointsEdit->setRange(kMinPoints, kEditorMaxPoints);
    ui_.pointsEdit->setValue(256);
    ui_.pointsEdit->setFont(arial(12));
    // Each confirmed number is one step; setting a field from the model
    // confirms the model's own value, which changes nothing.
    const auto confirmed = [this](NumberField *field, OutputSetting setting) {
        onSignal(field, &NumberField::valueChanged, this,
                 [this, field, setting] { model_->setOutput(setting, field->value()); });
    };
    confirmed(ui_.minimumEdit, OutputSetting::Minimum);
    confirmed(ui_.maximumEdit, OutputSetting::Maximum);
    confirmed(ui_.pointsEdit, OutputSetting::Points);

    const QFont buttonFont = arial(11, true);
    ui_.clipButton = pushButton(this, QStringLiteral("Clip"), QRect(650, 540, 48, 23), buttonFont);
    onSignal(ui_.clipButton, &QPushButton::clicked, this, [this] { copyTable(); });
    ui_.saveButton = pushButton(this, QStringLiteral("Save"), QRect(701, 540, 48, 23), buttonFont);
    onSignal(ui_.saveButton, &QPushButton::clicked, this, [this] { saveTable(); });
}

void MainWindow::createChrome() {
    auto dragImage = [this](QRect geometry) {
        BitmapView *image = imageControl(this, geometry);
        connect(image, &BitmapView::pressed, this, &MainWindow::startDrag);
        return image;
    };
    // Created bottom to top: later ones lie above earlier ones.
    ui_.titleHider = dragImage(QRect(-1, 0, 789, 33));
    ui_.statusBarImage = dragImage(QRect(0, 577, 788, 19));
    ui_.titleBarImage = dragImage(QRect(0, 32, 789, 21));

    ui_.minimiseButton = speedButton(this, QStringLiteral("-"), QRect(718, 37, 17, 17));
    onSignal(ui_.minimiseButton, &QToolButton::clicked, this, [this] { minimise(); });
    ui_.aboutButton = speedButton(this, QStringLiteral("?"), QRect(737, 37, 17, 17));
    onSignal(ui_.aboutButton, &QToolButton::clicked, this, [this] { showAbout(); });
    ui_.closeButton = speedButton(this, QStringLiteral("X"), QRect(756, 37, 17, 17));
    onSignal(ui_.closeButton, &QToolButton::clicked, this, [this] { closeWindow(); });

    ui_.logoImage = dragImage(QRect(1, 1, 288, 49));
    ui_.logoImage->picture().fill(QColor::fromRgb(kKeyColor));
    const QImage logo(QStringLiteral(":/brevolin/logo.png"));
    if (!logo.isNull())
        ui_.logoImage->canvas().draw(0, 0, logo.convertToFormat(QImage::Format_RGB32));
    ui_.logoImage->setTransparentColor(kKeyColor);

    ui_.leftBorder = imageControl(this, QRect(0, 0, 1, 600));
    ui_.rightBorder = imageControl(this, QRect(787, 0, 1, 608));

    const QFont small = pixelFont(QStringLiteral("MS Sans Serif"), 11);
    // Their tops lie two rows lower than the first designed place, so that
    // the design's name under the slot editor shares their baseline with a
    // row of air under the editor's frame.
    ui_.urlLabel = captionLabel(this, QString::fromUtf8(kMakerUrlText), QRect(412, 575, 115, 13),
                                small, Qt::AlignLeft | Qt::AlignTop);
    ui_.urlLabel->setCursor(Qt::PointingHandCursor);
    onSignal(ui_.urlLabel, &Label::clicked, this, [this] { openMakerSite(); });
    ui_.copyrightLabel =
        captionLabel(this, QString::fromUtf8(kRightsNotice), QRect(640, 575, 129, 13), small,
                     Qt::AlignLeft | Qt::AlignTop);
    ui_.versionLabel = captionLabel(this, QString::fromUtf8(kVersionText), QRect(273, 34, 23, 15),
                                    arial(12, true), Qt::AlignLeft | Qt::AlignTop);
    connect(ui_.versionLabel, &Label::pressed, this, &MainWindow::startDrag);
}

QPoint openingPosition(QPoint saved, const QList<QRect> &screens) {
    // The title bar's strip in window coordinates (the logo strip above it
    // is see-through and cannot be grabbed).
    const QRect titleBar(QPoint(0, 32) + saved, QSize(kClientWidth, 21));
    if (screens.isEmpty())
        return saved;
    for (const QRect &screen : screens)
        if (screen.intersects(titleBar))
            return saved;
    return kDesignedPosition;
}

// A missing or broken value keeps the designed value of its field, so that
// start-up always completes.
void MainWindow::readSettings() {
    Settings registry;
    if (!registry.openKey(kSettingsKey, false))
        return;
    // Positions are first kept within Qt's widget limit: beyond it the
    // window's right and bottom edges no longer fit in an int.
    auto onPlane = [](std::int32_t v) { return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    QPoint at = pos();
    if (const auto y = registry.readInteger(kYposValue))
        at.setY(onPlane(*y));
    if (const auto x = registry.readInteger(kXposValue))
        at.setX(onPlane(*x));
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    // A Wayland compositor places the window itself.
    if (platformReportsWindowPlace())
        move(openingPosition(at, screens));
    if (const auto saved = registry.readInteger(kRunCountValue))
        runCount_ = *saved == std::numeric_limits<std::int32_t>::max() ? *saved : *saved + 1;
}

void MainWindow::createModel() {
    model_ = new DesignModel(viewSampling(kPreviewSize.width(), kPreviewSize.height()),
                             viewSampling(kMasterSize.width(), kMasterSize.height()), this);
    connect(model_, &DesignModel::slotChanged, this, &MainWindow::showSlot);
    connect(model_, &DesignModel::mixChanged, this, &MainWindow::showMix);
    connect(model_, &DesignModel::tablesChanged, this, &MainWindow::showMasterTable);
    connect(model_, &DesignModel::outputChanged, this, &MainWindow::showOutput);
    connect(model_, &DesignModel::selectedSlotChanged, this, [this] { showSelectedSlot(); });
}

void MainWindow::startUp() {
    readSettings();
    openSplash();

    saveDialogFolder_ = QDir::currentPath();
    views_ = {ui_.slotAView, ui_.slotBView, ui_.slotCView, ui_.slotDView};
    viewLabels_ = {ui_.slotALabel, ui_.slotBLabel, ui_.slotCLabel, ui_.slotDLabel};
    linesMode_ = false;
    darkColor_ = kPlotDarkColor;
    mixFrameColor_ = kMixFrameColor;
    frameColor_ = kSkyBlue;
    dotColor_ = kPlotDotColor;

    // Slot A alone mixed, the editor's first format, then a Shuffle; none
    // of it a step to undo.
    model_->resetDesign(Design{});
    shuffle();
    model_->undoStack()->clear();
    // The unsaved mark follows the user's edits, not the start's own Shuffle.
    connect(model_, &DesignModel::cleanChanged, this, [this] { showDesignName(); });
    paintFrame();
}

void MainWindow::saveWindowPlace() {
    Settings registry;
    if (!registry.openKey(kSettingsKey, false))
        registry.openKey(kSettingsKey, true);
    // Where the platform cannot tell the place (native Wayland says 0,0),
    // the one saved before stays for the next start under X.
    if (platformReportsWindowPlace()) {
        registry.writeInteger(kXposValue, x());
        registry.writeInteger(kYposValue, y());
    }
    registry.writeInteger(kRunCountValue, runCount_);
    registry.flush(); // a settings file that cannot be written must not stop closing
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!maySetAsideDesign()) {
        event->ignore();
        return;
    }
    saveWindowPlace();
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    activateWindow();
    if (!focusWidget())
        ui_.slotTabs->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::mousePressEvent(QMouseEvent *event) {
    startDrag(event);
}

} // namespace brevolin::ui
