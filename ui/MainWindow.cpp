// The window's controls with their designed places, and its creation and
// closing.
#include "MainWindow.h"

#include "FormulaField.h"
#include "PatternsUnit.h"
#include "WavePainters.h"
#include "platform/Application.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/ImageControl.h"
#include "platform/Label.h"
#include "platform/PixelFont.h"
#include "platform/RegistryKey.h"
#include "platform/ScrollBar.h"
#include "platform/SpinEdit.h"
#include "platform/TabControl.h"
#include "skin/ChromePainters.h"
#include "skin/Credits.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <string_view>

namespace brevolin::ui {

namespace {

QFont arial(int pixels, bool bold = false) { return pixelFont(QStringLiteral("Arial"), pixels, bold); }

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
    bar->setPosition(position);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QPushButton *pushButton(QWidget *parent, const QString &caption, QRect geometry, const QFont &font) {
    auto *button = new QPushButton(caption, parent);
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

ImageControl *imageControl(QWidget *parent, QRect geometry) {
    auto *image = new ImageControl(parent);
    image->setBounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    return image;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Brevolin"));
    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignedPosition);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kSkyBlue));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    createControls();
    createDesignCommands();
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    // Slot previews and their labels.
    const QString viewHint = QStringLiteral("Click to select. Double Click to toggle mix.");
    sinusPopupMenu = new QMenu(this);
    sinusPopupSave = sinusPopupMenu->addAction(QStringLiteral("Save pattern..."));
    sinusPopupClip = sinusPopupMenu->addAction(QStringLiteral("Clip pattern..."));
    connect(sinusPopupSave, &QAction::triggered, this,
            [this] { runHandler([this] { saveSlotTable(); }); });
    connect(sinusPopupClip, &QAction::triggered, this,
            [this] { runHandler([this] { copySlotTable(); }); });

    const QPoint viewAt[kSlotCount] = {{19, 56}, {211, 56}, {19, 240}, {211, 240}};
    const QPoint labelAt[kSlotCount] = {{16, 216}, {208, 216}, {16, 400}, {208, 400}};
    ImageControl **viewFields[kSlotCount] = {&sinusAView, &sinusBView, &sinusCView, &sinusDView};
    Label **labelFields[kSlotCount] = {&sinusAViewLabel, &sinusBViewLabel, &sinusCViewLabel,
                                       &sinusDViewLabel};
    for (int n = 0; n < kSlotCount; ++n) {
        ImageControl *view = imageControl(this, QRect(viewAt[n], QSize(180, 160)));
        view->setHint(viewHint);
        view->setPopupMenu(sinusPopupMenu);
        view->onClick = [this, n] { selectSlot(n); };
        view->onDblClick = [this, n] { toggleMix(n); };
        view->onMouseMove = [this, n](int, int) { hoverSlot_ = n; };
        *viewFields[n] = view;
        Label *label = captionLabel(this, QString(), QRect(labelAt[n], QSize(186, 16)), arial(12),
                                    Qt::AlignCenter);
        label->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };
        *labelFields[n] = label;
    }

    createSlotEditor();

    // Master view and the hidden controls.
    masterPopupMenu = new QMenu(this);
    masterPopupSave = masterPopupMenu->addAction(QStringLiteral("Save pattern..."));
    masterPopupClip = masterPopupMenu->addAction(QStringLiteral("Clip pattern..."));
    connect(masterPopupSave, &QAction::triggered, this,
            [this] { runHandler([this] { saveMasterTable(); }); });
    connect(masterPopupClip, &QAction::triggered, this,
            [this] { runHandler([this] { copyMasterTable(); }); });
    masterView = imageControl(this, QRect(410, 56, 360, 360));
    masterView->setPopupMenu(masterPopupMenu);
    masterView->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };

    memo = new QPlainTextEdit(this);
    memo->setGeometry(410, 328, 361, 41);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont terminal = pixelFont(QStringLiteral("Terminal"), 9);
    terminal.setFixedPitch(true);
    terminal.setStyleHint(QFont::TypeWriter);
    memo->setFont(terminal);
    memo->hide();

    minlabel = captionLabel(this, QStringLiteral("minlabel"), QRect(480, 424, 51, 16), font(),
                            Qt::AlignLeft | Qt::AlignTop);
    minlabel->hide();

    // Two lines under the master view, level with the slot editor's tabs:
    // in sight while the formula is typed, and over nothing else.
    formulaErrorLabel = captionLabel(this, QString(), QRect(410, 418, 360, 28), arial(12),
                                     Qt::AlignLeft | Qt::AlignVCenter);
    {
        QPalette p = formulaErrorLabel->palette();
        p.setColor(QPalette::WindowText, QColor(176, 0, 0));
        formulaErrorLabel->setPalette(p);
    }
    formulaErrorLabel->hide();

    createOutputControls();
    createChrome();

    // Tab order: the tab control, then its children, then the window's others.
    QWidget *order[] = {sinusTab,       presetCombo,   formulaField,   noPhasesScroll, invertCheck,
                        phaseShiftScroll, startScroll, randomScroll,   randomCheck,
                        endScroll,      saveButton,    clipButton,     memo,
                        dataFormatComboBox, shuffleButton, maxEdit,    minEdit,
                        noPointsEdit,   slideButton,   connectButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::createSlotEditor() {
    sinusTab = new TabControl(this);
    // Ends on the row above the status bar, which would hide its bottom edge.
    sinusTab->setGeometry(18, 424, 375, 153);
    sinusTab->setFont(arial(13));
    sinusTab->setTabs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                       QStringLiteral("D")});
    sinusTab->setTabWidth(40);
    sinusTab->onChange = [this] { loadSelectedSlot(); };
    sinusTab->onChanging = [this](bool &allow) { storeLeavingSlot(allow); };
    sinusTab->onDrawTab = [this](Canvas &canvas, int index, const QRect &r, bool active) {
        sinusTabDrawTab(canvas, index, r, active);
    };

    const QFont labelFont = arial(13, true);
    auto dragLabel = [this, &labelFont](const QString &text, QRect geometry) {
        Label *label = captionLabel(sinusTab, text, geometry, labelFont);
        label->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };
        return label;
    };

    presetLabel = dragLabel(QStringLiteral("Pattern:"), QRect(35, 40, 50, 16));
    presetCombo = new PatternBox(sinusTab);
    presetCombo->setGeometry(90, 36, 231, 23);
    presetCombo->setFont(arial(12));
    for (const PatternRow &row : patternTable)
        presetCombo->addItem(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
    presetCombo->addItem(formulaItemText());
    presetCombo->setMaxVisibleItems(16);
    presetCombo->onChange = [this] { slotControlChanged(); };
    formulaField = new FormulaField(presetCombo);
    formulaField->onEdit = [this] { formulaEdited(); };

    // A whole-number setting's bar, with its range and first value from the table.
    auto settingBar = [this](std::string_view name, QRect geometry) {
        const std::size_t index = settingIndex(name);
        const SlotSetting &setting = kSlotSettings[index];
        ScrollBar *bar = scrollBar(sinusTab, geometry, setting.minimum, setting.maximum,
                                   setting.defaultValue);
        bar->setHint(QString::number(setting.defaultValue));
        bar->onChange = [this] { slotControlChanged(); };
        settingBars_[index] = bar;
        return bar;
    };

    noPhasesLabel = dragLabel(QStringLiteral("No. Phases:"), QRect(11, 64, 74, 16));
    noPhasesScroll = settingBar("phases", QRect(92, 64, 131, 17));

    invertLabel = dragLabel(QStringLiteral("Invert:"), QRect(259, 64, 40, 16));
    invertCheck = new CheckBox(sinusTab);
    invertCheck->setGeometry(304, 64, 17, 18);
    invertCheck->onClick = [this] { slotControlChanged(); };

    phaseShiftLabel = dragLabel(QStringLiteral("Phase Shift:"), QRect(9, 86, 76, 16));
    phaseShiftScroll = settingBar("shift", QRect(92, 86, 173, 17));
    phaseShiftScroll->setLargeChange(45);

    startPercentLabel = dragLabel(QStringLiteral("Start %:"), QRect(37, 110, 48, 16));
    startScroll = settingBar("start", QRect(92, 110, 88, 17));

    // The same gap before its bar as the other captions.
    endPercentLabel = dragLabel(QStringLiteral("End %:"), QRect(203, 110, 42, 16));
    endScroll = settingBar("end", QRect(252, 110, 88, 17));

    randomizeLabel = dragLabel(QStringLiteral("Randomize:"), QRect(9, 132, 76, 16));
    randomCheck = new CheckBox(sinusTab);
    randomCheck->setGeometry(90, 132, 17, 18);
    randomCheck->onClick = [this] { slotControlChanged(); };
    randomScroll = settingBar("noise", QRect(106, 132, 175, 17));

    // The three commands sit in the tab strip's row, right of the tabs.
    const QFont buttonFont = arial(11, true);
    shuffleButton = pushButton(this, QStringLiteral("Shuffle"), QRect(199, 427, 64, 18), buttonFont);
    shuffleButton->setToolTip(QStringLiteral("2.687 Quadrillion possibilities"));
    connect(shuffleButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { shuffle(); }); });
    connectButton = pushButton(this, QStringLiteral("Lines"), QRect(264, 427, 64, 18), buttonFont);
    connect(connectButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { toggleLines(); }); });
    slideButton = pushButton(this, QStringLiteral("Slide"), QRect(329, 427, 64, 18), buttonFont);
    connect(slideButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { toggleSlide(); }); });

    slideTimer = new QTimer(this);
    slideTimer->setInterval(24);
    slideTimer->setTimerType(Qt::PreciseTimer);
    connect(slideTimer, &QTimer::timeout, this,
            [this] { runHandler([this] { slideStep(); }); });
}

void MainWindow::createOutputControls() {
    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(410, 447, 360, 121);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    const QFont labelFont = arial(13, true);
    auto dragLabel = [this, &labelFont](const QString &text, QRect geometry) {
        Label *label = captionLabel(this, text, geometry, labelFont);
        label->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };
        return label;
    };

    // On the baseline of the box's text.
    dataFormatLabel = dragLabel(QStringLiteral("Data Format:"), QRect(432, 461, 82, 16));
    dataFormatComboBox = new FormatBox(this);
    dataFormatComboBox->setGeometry(518, 456, 232, 23);
    dataFormatComboBox->setFont(arial(12));
    for (const FormatRow &row : formatTable)
        dataFormatComboBox->addItem(
            QString::fromUtf8(row.itemText.data(), qsizetype(row.itemText.size())));
    dataFormatComboBox->setMaxVisibleItems(kFormatCount);
    dataFormatComboBox->setEditText(QStringLiteral("Turbo Assembler (c64, base 10)"));
    dataFormatComboBox->onChange = [this] {
        applySelectedFormat();
        noteDesignEdit();
    };

    minValueLabel = dragLabel(QStringLiteral("Min Value:"), QRect(446, 490, 68, 16));
    minEdit = new SpinEdit(this);
    minEdit->setGeometry(518, 485, 72, 24);
    minEdit->setRange(-32768, 32768);
    minEdit->setValue(0);
    minEdit->setFont(arial(12));

    maxValueLabel = dragLabel(QStringLiteral("Max Value:"), QRect(443, 519, 72, 16));
    maxEdit = new SpinEdit(this);
    maxEdit->setGeometry(518, 515, 72, 22);
    maxEdit->setRange(-32768, 32768);
    maxEdit->setValue(255);
    maxEdit->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    noPointsLabel = dragLabel(QStringLiteral("No. Points:"), QRect(606, 490, 68, 16));
    noPointsEdit = new SpinEdit(this);
    noPointsEdit->setGeometry(678, 485, 72, 24);
    noPointsEdit->setRange(1, 32768);
    noPointsEdit->setValue(256);
    noPointsEdit->setFont(arial(12));
    minEdit->onCommit = [this] {
        design_.minimum = minEdit->value();
        noteDesignEdit();
    };
    maxEdit->onCommit = [this] {
        design_.maximum = maxEdit->value();
        noteDesignEdit();
    };
    noPointsEdit->onCommit = [this] {
        design_.points = noPointsEdit->value();
        noteDesignEdit();
    };

    const QFont buttonFont = arial(11, true);
    clipButton = pushButton(this, QStringLiteral("Clip"), QRect(650, 540, 48, 23), buttonFont);
    connect(clipButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { copyTable(); }); });
    saveButton = pushButton(this, QStringLiteral("Save"), QRect(701, 540, 48, 23), buttonFont);
    connect(saveButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { saveTable(); }); });
}

void MainWindow::createChrome() {
    auto dragImage = [this](QRect geometry) {
        ImageControl *image = imageControl(this, geometry);
        image->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };
        return image;
    };
    // Created bottom to top: later ones lie above earlier ones.
    hiderimage = dragImage(QRect(-1, 0, 789, 33));
    statusbarimage = dragImage(QRect(0, 577, 788, 19));
    titlebarimage = dragImage(QRect(0, 32, 789, 21));

    minimizeButton = speedButton(this, QStringLiteral("-"), QRect(718, 37, 17, 17));
    connect(minimizeButton, &QToolButton::clicked, this,
            [this] { runHandler([this] { minimise(); }); });
    aboutButton = speedButton(this, QStringLiteral("?"), QRect(737, 37, 17, 17));
    connect(aboutButton, &QToolButton::clicked, this,
            [this] { runHandler([this] { showAbout(); }); });
    closeButton = speedButton(this, QStringLiteral("X"), QRect(756, 37, 17, 17));
    connect(closeButton, &QToolButton::clicked, this,
            [this] { runHandler([this] { closeWindow(); }); });

    brevolinlogo = dragImage(QRect(1, 1, 288, 49));
    brevolinlogo->picture().fill(QColor::fromRgb(kKeyColor));
    const QImage logo(QStringLiteral(":/brevolin/logo.png"));
    if (!logo.isNull())
        brevolinlogo->canvas().draw(0, 0, logo.convertToFormat(QImage::Format_RGB32));
    brevolinlogo->setTransparentColor(kKeyColor);

    borderleft = imageControl(this, QRect(0, 0, 1, 600));
    borderright = imageControl(this, QRect(787, 0, 1, 608));

    const QFont small = pixelFont(QStringLiteral("MS Sans Serif"), 11);
    urlLabel = captionLabel(this, QString::fromUtf8(kMakerUrlText), QRect(412, 573, 115, 13),
                            small, Qt::AlignLeft | Qt::AlignTop);
    urlLabel->setCursor(Qt::PointingHandCursor);
    urlLabel->onClick = [this] { openMakerSite(); };
    copyrightLabel = captionLabel(this, QString::fromUtf8(kRightsNotice),
                                  QRect(640, 573, 129, 13), small, Qt::AlignLeft | Qt::AlignTop);
    versionLabel = captionLabel(this, QString::fromUtf8(kVersionText), QRect(273, 34, 23, 15), arial(12, true),
                                Qt::AlignLeft | Qt::AlignTop);
    versionLabel->onMouseDown = [this](QMouseEvent *e) { startDrag(e); };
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
    RegistryKey registry;
    if (!registry.openKey(kSettingsKey, false))
        return;
    // Positions are first kept within Qt's widget limit: beyond it the
    // window's right and bottom edges no longer fit in an int.
    auto onPlane = [](std::int32_t v) {
        return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    };
    QPoint at = pos();
    if (const auto y = registry.readInteger(kYposValue))
        at.setY(onPlane(*y));
    if (const auto x = registry.readInteger(kXposValue))
        at.setX(onPlane(*x));
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    move(openingPosition(at, screens));
    if (const auto saved = registry.readInteger(kRunCountValue))
        runCount_ = *saved == std::numeric_limits<std::int32_t>::max() ? *saved : *saved + 1;
}

void MainWindow::startUp() {
    readSettings();
    openSplash();

    for (SampleArray &row : slotData_)
        row.setLength(360);
    saveDialogFolder_ = QDir::currentPath();
    design_ = Design{};
    views_ = {sinusAView, sinusBView, sinusCView, sinusDView};
    viewLabels_ = {sinusAViewLabel, sinusBViewLabel, sinusCViewLabel, sinusDViewLabel};
    dataFormatComboBox->setItemIndex(1);
    applySelectedFormat();
    linesMode_ = false;
    design_.mixed = {false, false, false, false};

    toggleMix(0);

    darkColor_ = kPlotDarkColor;
    hiliteColor_ = kMixFrameColor;
    frameColor_ = kSkyBlue;
    dotColor_ = kPlotDotColor;

    shuffle();
    paintFrame();
    history_.reset(design_);
}

void MainWindow::saveWindowPlace() {
    RegistryKey registry;
    if (!registry.openKey(kSettingsKey, false))
        registry.openKey(kSettingsKey, true);
    registry.writeInteger(kXposValue, x());
    registry.writeInteger(kYposValue, y());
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

void MainWindow::mousePressEvent(QMouseEvent *event) { startDrag(event); }

} // namespace brevolin::ui
