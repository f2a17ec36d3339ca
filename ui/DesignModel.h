// The editor's one model: the design being edited, its sampled tables, the
// noise seed they were drawn with and the undo stack of its edits. Every
// edit of the window goes through a setter here as one undo command; the
// window and its views listen to the signals and never hold a copy.
#pragma once

#include "Design.h"
#include "Random.h"
#include "SampleArray.h"
#include "ViewSampling.h"
#include "WaveSlot.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

class QUndoStack;

namespace brevolin::ui {

// What the formula item first offers in a slot that never had a formula.
inline constexpr const char *kFirstFormula = "sin(x*pi/90)";

// The undo step names of the slot settings, in kSlotSettings' order: the
// captions of their scroll bars.
inline constexpr std::array<const char *, kSlotSettings.size()> kSlotSettingCaptions{
    "No. Phases", "Phase Shift", "Start %", "End %", "Randomize"};

// The output settings below the master view.
enum class OutputSetting { Points, Minimum, Maximum, Format };

class DesignModel : public QObject {
    Q_OBJECT

  public:
    // Previews are sampled for `preview`, the master table for `master`.
    DesignModel(ViewSampling preview, ViewSampling master, QObject *parent = nullptr);
    ~DesignModel() override;

    const Design &design() const { return design_; }
    const WaveSlot &waveSlot(int slot) const { return design_.slots.at(std::size_t(slot)); }
    int selectedSlot() const { return design_.selectedSlot; }
    int mixCount() const;
    // Slot n's preview table and the master table, as last sampled.
    const SampleArray &slotTable(int slot) const { return slotTables_.at(std::size_t(slot)); }
    const SampleArray &masterTable() const { return masterTable_; }
    // The seed every table shown was sampled from: the design's, or a fresh
    // one per change while the design holds none.
    std::uint64_t shownSeed() const { return shownSeed_; }
    // The design with the seed of the noise shown, as Save writes it.
    Design designWithShownSeed() const;
    // The slot's formula, or the one its formula item would bring back.
    WaveSlot offeredFormula(int slot) const;

    QUndoStack *undoStack() const { return stack_; }
    bool isClean() const;
    // The design as it is now is the one in its file.
    void setClean();
    // The design differs from its file, though no step was taken: a
    // design that opened with values changed to fit the editor. Undo
    // cannot reach the file's state again; only a save makes it clean.
    void markModified();

    // Not an edit: which slot the editor shows.
    void selectSlot(int slot);
    // Not an edit: from now on the noise is drawn from this seed.
    void setSeed(std::optional<std::uint64_t> seed);

    // One undo step each. Every setter that changes a slot samples that
    // slot and the master table once, before anything changes: an edit
    // whose sampling fails throws, and the design stays as it was.
    // Moves of a setting while `dragging` merge into one step until
    // endEditRun().
    void setSlotSetting(int slot, std::size_t setting, std::int32_t value, bool dragging = false);
    void setPattern(int slot, std::int32_t pattern);
    // The slot's formula item: brings back its last formula (or the first one).
    void chooseFormula(int slot);
    // Text typed as the slot's formula. Throws FormulaError when it does not
    // parse or scan, BrevolinError when it cannot be sampled; the slot then
    // keeps its formula. A run of typing is one step: a pause of
    // typingPause(), endEditRun() or another edit ends it.
    void setFormula(int slot, const std::string &text);
    // The formula field's own undo or redo: folds into the step of its run of
    // typing, if that is the latest, without dropping what can be redone.
    void reviseFormula(int slot, const std::string &text);
    // setFormula (or reviseFormula, when `revise`) with the check and the
    // sampling on a thread of their own, so that a keystroke never waits
    // for them: the newest text wins, work on older text is dropped, and a
    // design that changed meanwhile has the text checked against it again.
    // The outcome comes on this thread as formulaTaken or formulaRefused.
    void typeFormula(int slot, const std::string &text, bool revise);
    // Typed formula text not yet taken or refused.
    bool formulaPending() const { return formulaPending_; }
    // Waits for the typed text's outcome and delivers it.
    void finishFormula();
    void setInvert(int slot, bool on);
    void setNoiseOn(int slot, bool on);
    // Mixes the slot in or out; the last mixed slot stays mixed.
    void toggleMix(int slot);
    void setOutput(OutputSetting which, std::int32_t value);
    // New patterns and phase shifts for every slot, drawn from the program's
    // generator after a reseed from the clock.
    void shuffle();
    // A Slide run: every step between begin and end is one undo step.
    void beginSlide();
    void slideStep();
    void endSlide();
    bool sliding() const { return sliding_; }
    // A whole design as one step, named `step` in the undo menu.
    void setDesign(const Design &design, const QString &step = QStringLiteral("Load Design"));
    // A design from a file: no step, the history is forgotten and the
    // design is clean.
    void resetDesign(const Design &design);
    // Samples everything again (fresh noise while the design holds no seed).
    void resample();

    // Ends the current run of merging moves or typing.
    void endEditRun() { ++editRun_; }
    void setTypingPause(std::chrono::milliseconds pause) { typingPause_ = pause; }
    std::chrono::milliseconds typingPause() const { return typingPause_; }

    // The error of the last undo or redo's sampling, if it failed; taking it
    // clears it.
    std::exception_ptr takeSamplingError();

    // Tables for export, sampled from the shown seed at any size; the
    // model's own tables stay as they are.
    void sampleSlotFor(int slot, std::int32_t points, std::int32_t low, std::int32_t high,
                       SampleArray &target) const;
    void sampleMasterFor(std::int32_t points, std::int32_t low, std::int32_t high,
                         SampleArray &target) const;

  Q_SIGNALS:
    // A slot's settings changed and its preview table was sampled anew.
    void slotChanged(int slot);
    // A slot was mixed in or out.
    void mixChanged(int slot);
    // The master table was sampled anew.
    void tablesChanged();
    // Points, range or format changed.
    void outputChanged();
    void selectedSlotChanged(int slot);
    void cleanChanged(bool clean);
    // The outcome of typeFormula: the slot has the text, or keeps its
    // formula and `message` says why.
    void formulaTaken(int slot);
    void formulaRefused(int slot, const QString &message);

  private:
    friend class DesignEditCommand;
    struct Tables;
    class FormulaWorker;
    struct FormulaJob;

    // Pushes the change from design_ to `next` as one undo step.
    void edit(const Design &next, const QString &text, int mergeKey, bool merging);
    void push(const Design &next, const QString &text, int mergeKey, bool merging, Tables &&tables);
    // A checked formula text in `next`, sampled: one step of its run of
    // typing, or folded into that step when `revise`.
    void applyFormula(int slot, const Design &next, bool revise, Tables &&tables);
    void startFormula(int slot, const std::string &text, bool revise);
    void takeFormulaOutcome(FormulaJob &job);
    // Applies what differs between `from` and `to` onto the design (undo
    // and redo of one step), `shown` the slot the step was made in.
    void applyStep(const Design &from, const Design &to, int shown, Tables *prepared);
    // Samples what changes from design_ to `next`: which tables and the
    // seed chosen here, the sampling itself on any thread.
    Tables sampleChange(const Design &next);
    Tables planChange(const Design &next);
    void sampleTables(const Design &next, Tables &tables) const;
    void install(const Design &next, Tables &&tables);
    void pickNoiseSeed();
    void sampleSlotWith(const WaveSlot &slot, std::uint64_t seed, std::int32_t points,
                        std::int32_t low, std::int32_t high, SampleArray &target) const;

    ViewSampling preview_;
    ViewSampling master_;
    Design design_;
    std::array<SampleArray, kSlotCount> slotTables_;
    SampleArray masterTable_;
    // Each slot's last formula, offered again by its formula item after a
    // pattern or a Shuffle replaced it. Not part of the design.
    std::array<std::string, kSlotCount> formulaMemory_;
    std::uint64_t shownSeed_ = 0;
    QUndoStack *stack_;
    std::uint64_t editRun_ = 0;
    std::chrono::milliseconds typingPause_{1000};
    bool sliding_ = false;
    bool slideMacroOpen_ = false;
    std::exception_ptr samplingError_;
    std::unique_ptr<FormulaWorker> formulaWorker_;
    std::uint64_t formulaGeneration_ = 0;
    bool formulaPending_ = false;
};

} // namespace brevolin::ui
