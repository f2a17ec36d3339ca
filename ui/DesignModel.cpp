#include "DesignModel.h"

#include "Formula.h"
#include "PatternCatalogue.h"
#include "Sampling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace brevolin::ui {

namespace {

// Steps beyond this many are forgotten, oldest first.
constexpr int kUndoLimit = 1000;

// What may merge: a key per kind of continuous edit and slot.
enum MergeKind { kNoMerge = -1, kSettingMerge = 1, kSlideMerge = 50, kFormulaMerge = 100 };

int settingMergeKey(int slot, std::size_t setting) {
    return kSettingMerge + int(setting) * kSlotCount + slot;
}

// Copies into `current` what differs between `from` and `to`, field by
// field: a step undone or redone touches only what it changed, so the steps
// around it keep theirs.
void applyDifference(Design &current, const Design &from, const Design &to) {
    const auto take = [](auto &into, const auto &a, const auto &b) {
        if (a != b)
            into = b;
    };
    for (std::size_t n = 0; n < kSlotCount; ++n) {
        WaveSlot &c = current.slots[n];
        const WaveSlot &f = from.slots[n];
        const WaveSlot &t = to.slots[n];
        take(c.pattern, f.pattern, t.pattern);
        take(c.phases, f.phases, t.phases);
        take(c.invert, f.invert, t.invert);
        take(c.phaseShift, f.phaseShift, t.phaseShift);
        take(c.noiseOn, f.noiseOn, t.noiseOn);
        take(c.noiseAmount, f.noiseAmount, t.noiseAmount);
        take(c.startPercent, f.startPercent, t.startPercent);
        take(c.endPercent, f.endPercent, t.endPercent);
        take(c.formula, f.formula, t.formula);
        take(c.formulaMax, f.formulaMax, t.formulaMax);
        take(c.formulaMin, f.formulaMin, t.formulaMin);
        take(current.mixed[n], from.mixed[n], to.mixed[n]);
    }
    take(current.points, from.points, to.points);
    take(current.minimum, from.minimum, to.minimum);
    take(current.maximum, from.maximum, to.maximum);
    take(current.format, from.format, to.format);
    take(current.stretch, from.stretch, to.stretch);
    take(current.layout, from.layout, to.layout);
    take(current.comment, from.comment, to.comment);
}

QString settingText(std::size_t setting) {
    return QString::fromUtf8(kSlotSettingCaptions.at(setting));
}

} // namespace

// The tables a change samples before it is applied.
struct DesignModel::Tables {
    std::uint64_t seed = 0;
    std::array<bool, kSlotCount> sampled{};
    std::array<SampleArray, kSlotCount> slots;
    bool master = false;
    SampleArray masterTable;
};

// One user action: the design before and after it. Undo and redo apply only
// the difference, and show the slot the action was made in.
class DesignEditCommand : public QUndoCommand {
  public:
    DesignEditCommand(DesignModel *model, Design before, Design after, const QString &text,
                      int mergeKey, DesignModel::Tables &&prepared)
        : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)),
          mergeKey_(mergeKey), run_(model->editRun_), prepared_(std::move(prepared)),
          havePrepared_(true) {
        typed_.start();
    }

    void undo() override {
        // A later edit starts a step of its own instead of merging into the
        // one now on top.
        model_->endEditRun();
        model_->applyStep(after_, before_, before_.selectedSlot, nullptr);
    }
    void redo() override {
        if (havePrepared_) {
            // The push: sampled already.
            havePrepared_ = false;
            model_->applyStep(before_, after_, after_.selectedSlot, &prepared_);
            prepared_ = {};
            return;
        }
        model_->endEditRun();
        model_->applyStep(before_, after_, after_.selectedSlot, nullptr);
    }
    int id() const override { return mergeKey_; }
    bool mergeWith(const QUndoCommand *other) override {
        const auto *next = static_cast<const DesignEditCommand *>(other);
        if (next->mergeKey_ != mergeKey_ || next->run_ != run_)
            return false;
        if (mergeKey_ >= kFormulaMerge && typed_.elapsed() >= model_->typingPause().count())
            return false;
        after_ = next->after_;
        typed_.restart();
        setObsolete(!differs(before_, after_));
        return true;
    }

    bool isFormulaOf(int slot) const { return mergeKey_ == kFormulaMerge + slot; }
    // The formula field's own undo and redo within this step's run of typing.
    void revise(const Design &after, DesignModel::Tables &&prepared) {
        const Design from = model_->design_;
        after_ = after;
        model_->applyStep(from, after_, after_.selectedSlot, &prepared);
    }
    bool startsFrom(const Design &design) const { return !differs(before_, design); }

  private:
    static bool differs(const Design &a, const Design &b) {
        Design left = a;
        left.selectedSlot = b.selectedSlot;
        left.seed = b.seed;
        return left != b;
    }

    DesignModel *model_;
    Design before_;
    Design after_;
    int mergeKey_;
    std::uint64_t run_;
    QElapsedTimer typed_;
    DesignModel::Tables prepared_;
    bool havePrepared_;
};

DesignModel::DesignModel(ViewSampling preview, ViewSampling master, QObject *parent)
    : QObject(parent), preview_(preview), master_(master), stack_(new QUndoStack(this)) {
    stack_->setUndoLimit(kUndoLimit);
    connect(stack_, &QUndoStack::cleanChanged, this, &DesignModel::cleanChanged);
    for (SampleArray &table : slotTables_)
        table.setLength(preview_.points);
}

int DesignModel::mixCount() const {
    return int(std::count(design_.mixed.begin(), design_.mixed.end(), true));
}

Design DesignModel::designWithShownSeed() const {
    Design d = design_;
    d.seed = shownSeed_;
    return d;
}

WaveSlot DesignModel::offeredFormula(int slot) const {
    WaveSlot s = waveSlot(slot);
    if (!s.isFormula()) {
        const std::string &last = formulaMemory_.at(std::size_t(slot));
        s.formula = last.empty() ? std::string(kFirstFormula) : last;
    }
    return s;
}

bool DesignModel::isClean() const {
    return stack_->isClean();
}

void DesignModel::setClean() {
    stack_->setClean();
}

void DesignModel::markModified() {
    stack_->resetClean();
}

void DesignModel::selectSlot(int slot) {
    if (slot == design_.selectedSlot)
        return;
    design_.selectedSlot = slot;
    Q_EMIT selectedSlotChanged(slot);
}

void DesignModel::setSeed(std::optional<std::uint64_t> seed) {
    design_.seed = seed;
}

void DesignModel::pickNoiseSeed() {
    // Drawn from the program's generator, so that a seeded session (the
    // tests) repeats its noise too.
    shownSeed_ = design_.seed ? *design_.seed : programRandom().bits();
}

void DesignModel::sampleSlotWith(const WaveSlot &slot, std::uint64_t seed, std::int32_t points,
                                 std::int32_t low, std::int32_t high, SampleArray &target) const {
    // Every sampling starts its noise from the seed shown, as the generator
    // does for a design with that seed: the views and the exported tables agree.
    Random noise;
    noise.useDeterministicClock(seed);
    target.setLength(points);
    brevolin::sampleSlot(points, low, high, slot, target, noise);
}

void DesignModel::sampleSlotFor(int slot, std::int32_t points, std::int32_t low, std::int32_t high,
                                SampleArray &target) const {
    sampleSlotWith(waveSlot(slot), shownSeed_, points, low, high, target);
}

void DesignModel::sampleMasterFor(std::int32_t points, std::int32_t low, std::int32_t high,
                                  SampleArray &target) const {
    Random noise;
    noise.useDeterministicClock(shownSeed_);
    std::array<SampleArray, kSlotCount> scratch;
    brevolin::sampleMix(points, low, high, design_.slots, design_.mixed, scratch, target, noise);
}

DesignModel::Tables DesignModel::planChange(const Design &next) {
    Tables t;
    bool any = false;
    for (std::size_t n = 0; n < kSlotCount; ++n) {
        t.sampled[n] = next.slots[n] != design_.slots[n];
        any = any || t.sampled[n] || next.mixed[n] != design_.mixed[n];
    }
    if (!any)
        return t;
    // Only a change of the tables takes a new seed, as the noise shown is
    // the one of the last table drawn.
    t.seed = next.seed ? *next.seed : programRandom().bits();
    t.master = true;
    return t;
}

void DesignModel::sampleTables(const Design &next, Tables &t) const {
    if (!t.master)
        return;
    for (std::size_t n = 0; n < kSlotCount; ++n)
        if (t.sampled[n])
            sampleSlotWith(next.slots[n], t.seed, preview_.points, preview_.low, preview_.high,
                           t.slots[n]);
    Random noise;
    noise.useDeterministicClock(t.seed);
    std::array<SampleArray, kSlotCount> scratch;
    brevolin::sampleMix(master_.points, master_.low, master_.high, next.slots, next.mixed, scratch,
                        t.masterTable, noise);
}

DesignModel::Tables DesignModel::sampleChange(const Design &next) {
    Tables t = planChange(next);
    sampleTables(next, t);
    return t;
}

void DesignModel::install(const Design &next, Tables &&tables) {
    const Design old = std::exchange(design_, next);
    if (tables.master)
        shownSeed_ = tables.seed;
    for (std::size_t n = 0; n < kSlotCount; ++n)
        if (tables.sampled[n])
            slotTables_[n] = std::move(tables.slots[n]);
    if (tables.master)
        masterTable_ = std::move(tables.masterTable);
    if (old.selectedSlot != design_.selectedSlot)
        Q_EMIT selectedSlotChanged(design_.selectedSlot);
    for (int n = 0; n < kSlotCount; ++n) {
        if (tables.sampled[std::size_t(n)])
            Q_EMIT slotChanged(n);
        if (old.mixed[std::size_t(n)] != design_.mixed[std::size_t(n)])
            Q_EMIT mixChanged(n);
    }
    if (tables.master)
        Q_EMIT tablesChanged();
    if (old.points != design_.points || old.minimum != design_.minimum ||
        old.maximum != design_.maximum || old.format != design_.format ||
        old.stretch != design_.stretch)
        Q_EMIT outputChanged();
}

void DesignModel::applyStep(const Design &from, const Design &to, int shown, Tables *prepared) {
    Design next = design_;
    applyDifference(next, from, to);
    next.selectedSlot = shown;
    if (prepared) {
        install(next, std::move(*prepared));
        return;
    }
    // Undo and redo run inside the stack, which must not see an exception:
    // the design changes, and the error waits for the window to show it.
    Tables tables;
    try {
        tables = sampleChange(next);
    } catch (...) {
        samplingError_ = std::current_exception();
        tables = {};
    }
    install(next, std::move(tables));
}

std::exception_ptr DesignModel::takeSamplingError() {
    return std::exchange(samplingError_, nullptr);
}

void DesignModel::edit(const Design &next, const QString &text, int mergeKey, bool merging) {
    push(next, text, mergeKey, merging, sampleChange(next));
}

void DesignModel::push(const Design &next, const QString &text, int mergeKey, bool merging,
                       Tables &&tables) {
    if (!merging)
        endEditRun();
    Design before = design_;
    before.selectedSlot = next.selectedSlot;
    before.seed = next.seed;
    stack_->push(new DesignEditCommand(this, before, next, text, mergeKey, std::move(tables)));
}

void DesignModel::setSlotSetting(int slot, std::size_t setting, std::int32_t value, bool dragging) {
    const SlotSetting &s = kSlotSettings.at(setting);
    value = std::clamp(value, s.minimum, s.maximum);
    if (waveSlot(slot).*s.member == value)
        return;
    Design next = design_;
    next.selectedSlot = slot;
    next.slots[std::size_t(slot)].*s.member = value;
    edit(next, settingText(setting), settingMergeKey(slot, setting), dragging);
}

void DesignModel::setPattern(int slot, std::int32_t pattern) {
    const WaveSlot &s = waveSlot(slot);
    if (!s.isFormula() && s.pattern == pattern)
        return;
    Design next = design_;
    next.selectedSlot = slot;
    WaveSlot &n = next.slots[std::size_t(slot)];
    n.pattern = std::clamp(pattern, 0, kPatternCount - 1);
    n.formula.clear();
    n.formulaMax.reset();
    n.formulaMin.reset();
    if (s.isFormula())
        formulaMemory_.at(std::size_t(slot)) = s.formula;
    edit(next, QStringLiteral("Pattern"), kNoMerge, false);
}

void DesignModel::chooseFormula(int slot) {
    if (waveSlot(slot).isFormula())
        return;
    Design next = design_;
    next.selectedSlot = slot;
    next.slots[std::size_t(slot)] = offeredFormula(slot);
    edit(next, QStringLiteral("Formula"), kNoMerge, false);
}

namespace {

Design withFormula(const Design &design, int slot, const std::string &text) {
    Design next = design;
    next.selectedSlot = slot;
    next.slots[std::size_t(slot)].formula = text;
    return next;
}

void checkFormula(const WaveSlot &s) {
    sharedFormula(s.formula, FormulaBounds{s.formulaMax, s.formulaMin});
}

} // namespace

void DesignModel::setFormula(int slot, const std::string &text) {
    if (waveSlot(slot).formula == text)
        return;
    const Design next = withFormula(design_, slot, text);
    checkFormula(next.slots[std::size_t(slot)]);
    applyFormula(slot, next, false, sampleChange(next));
}

void DesignModel::reviseFormula(int slot, const std::string &text) {
    if (waveSlot(slot).formula == text)
        return;
    const Design next = withFormula(design_, slot, text);
    checkFormula(next.slots[std::size_t(slot)]);
    applyFormula(slot, next, true, sampleChange(next));
}

void DesignModel::applyFormula(int slot, const Design &next, bool revise, Tables &&tables) {
    const int top = stack_->index() - 1;
    auto *typing =
        revise && top >= 0
            ? dynamic_cast<DesignEditCommand *>(const_cast<QUndoCommand *>(stack_->command(top)))
            : nullptr;
    if (!typing || !typing->isFormulaOf(slot) || stack_->index() == stack_->cleanIndex()) {
        push(next, QStringLiteral("Formula"), kFormulaMerge + slot, true, std::move(tables));
        return;
    }
    // Walked back to where the run started: the run's step goes to the
    // redo side, ahead of what was there, and redo brings the typing back.
    if (typing->startsFrom(next)) {
        stack_->undo();
        return;
    }
    typing->revise(next, std::move(tables));
}

// What typing asks of the worker, and what it gives back.
struct DesignModel::FormulaJob {
    std::uint64_t generation = 0;
    int slot = 0;
    bool revise = false;
    Design base; // the design the text was typed into
    Design next;
    Tables tables; // planned on the editor's thread, sampled on the worker
    std::string error;
};

// One thread for the checks and samplings of typed formulas: one job at a
// time, and of those waiting only the newest, as older text is of no use.
class DesignModel::FormulaWorker {
  public:
    explicit FormulaWorker(DesignModel *model) : model_(model), thread_([this] { run(); }) {}
    ~FormulaWorker() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(FormulaJob &&job) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            waiting_ = std::make_shared<FormulaJob>(std::move(job));
        }
        wake_.notify_all();
    }

    // Until nothing waits or runs: every outcome is then posted.
    void waitIdle() {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return !waiting_ && !running_; });
    }

  private:
    void run() {
        for (;;) {
            std::shared_ptr<FormulaJob> job;
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [this] { return stopping_ || waiting_; });
                if (stopping_)
                    return;
                job = std::exchange(waiting_, nullptr);
                running_ = true;
            }
            try {
                checkFormula(job->next.slots[std::size_t(job->slot)]);
                model_->sampleTables(job->next, job->tables);
            } catch (const std::exception &e) {
                // FormulaError, or BrevolinError from sampling: undefined or
                // beyond its bounds at a sampled angle between the scanned ones.
                job->error = e.what();
            }
            QMetaObject::invokeMethod(
                model_, [model = model_, job] { model->takeFormulaOutcome(*job); },
                Qt::QueuedConnection);
            {
                const std::lock_guard<std::mutex> hold(lock_);
                running_ = false;
            }
            idle_.notify_all();
        }
    }

    DesignModel *model_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::shared_ptr<FormulaJob> waiting_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the rest is there
};

// The worker first: it may be finishing a job that posts to the model.
DesignModel::~DesignModel() {
    formulaWorker_.reset();
}

void DesignModel::typeFormula(int slot, const std::string &text, bool revise) {
    ++formulaGeneration_; // whatever is under way is for older text
    if (waveSlot(slot).formula == text) {
        formulaPending_ = false;
        Q_EMIT formulaTaken(slot);
        return;
    }
    startFormula(slot, text, revise);
}

void DesignModel::startFormula(int slot, const std::string &text, bool revise) {
    FormulaJob job;
    job.generation = formulaGeneration_;
    job.slot = slot;
    job.revise = revise;
    job.base = design_;
    job.next = withFormula(design_, slot, text);
    job.tables = planChange(job.next);
    formulaPending_ = true;
    if (!formulaWorker_)
        formulaWorker_ = std::make_unique<FormulaWorker>(this);
    formulaWorker_->post(std::move(job));
}

void DesignModel::takeFormulaOutcome(FormulaJob &job) {
    if (job.generation != formulaGeneration_)
        return; // newer text was typed since
    const std::string &text = job.next.slots[std::size_t(job.slot)].formula;
    if (design_ != job.base) {
        // An undo, a redo or another edit came first: the tables are of a
        // design that is gone.
        startFormula(job.slot, text, job.revise);
        return;
    }
    formulaPending_ = false;
    if (!job.error.empty()) {
        Q_EMIT formulaRefused(job.slot, QString::fromStdString(job.error));
        return;
    }
    applyFormula(job.slot, job.next, job.revise, std::move(job.tables));
    Q_EMIT formulaTaken(job.slot);
}

void DesignModel::finishFormula() {
    while (formulaPending_ && formulaWorker_) {
        formulaWorker_->waitIdle();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void DesignModel::setInvert(int slot, bool on) {
    if (waveSlot(slot).invert == on)
        return;
    Design next = design_;
    next.selectedSlot = slot;
    next.slots[std::size_t(slot)].invert = on;
    edit(next, QStringLiteral("Invert"), kNoMerge, false);
}

void DesignModel::setNoiseOn(int slot, bool on) {
    if (waveSlot(slot).noiseOn == on)
        return;
    Design next = design_;
    next.selectedSlot = slot;
    next.slots[std::size_t(slot)].noiseOn = on;
    edit(next, QStringLiteral("Randomize"), kNoMerge, false);
}

void DesignModel::toggleMix(int slot) {
    Design next = design_;
    bool &mixed = next.mixed.at(std::size_t(slot));
    // The last mixed slot stays mixed: the master table needs one.
    if (mixed && mixCount() <= 1)
        return;
    mixed = !mixed;
    edit(next, QStringLiteral("Mix"), kNoMerge, false);
}

void DesignModel::setOutput(OutputSetting which, std::int32_t value) {
    Design next = design_;
    QString text;
    switch (which) {
    case OutputSetting::Points:
        next.points = value;
        text = QStringLiteral("No. Points");
        break;
    case OutputSetting::Minimum:
        next.minimum = value;
        text = QStringLiteral("Min Value");
        break;
    case OutputSetting::Maximum:
        next.maximum = value;
        text = QStringLiteral("Max Value");
        break;
    case OutputSetting::Format:
        next.format = value;
        text = QStringLiteral("Data Format");
        break;
    }
    if (next == design_)
        return;
    edit(next, text, kNoMerge, false);
}

void DesignModel::shuffle() {
    Random &rng = programRandom();
    rng.randomize();
    Design next = design_;
    // Patterns 0 and 1 are never drawn, nor is the formula item; phase
    // shifts stop at 178. A formula gives way to the drawn pattern and is
    // kept for the slot's formula item.
    for (std::size_t n = 0; n < kSlotCount; ++n) {
        const std::int32_t p = 2 + rng.below(kPatternCount - 2);
        const std::int32_t h = rng.below(179);
        WaveSlot &s = next.slots[n];
        if (s.isFormula())
            formulaMemory_[n] = s.formula;
        s.pattern = p;
        s.phaseShift = h;
        s.formula.clear();
        s.formulaMax.reset();
        s.formulaMin.reset();
    }
    edit(next, QStringLiteral("Shuffle"), kNoMerge, false);
}

void DesignModel::beginSlide() {
    sliding_ = true;
}

void DesignModel::slideStep() {
    const int slot = selectedSlot();
    if (sliding_ && !slideMacroOpen_) {
        stack_->beginMacro(QStringLiteral("Slide"));
        slideMacroOpen_ = true;
    }
    // Past 179 the run starts again at 0, then moves on by 2. Within a run
    // the ticks fold into one command, so that a long run holds one.
    const SlotSetting &shift = *findSlotSetting("shift");
    Design next = design_;
    next.selectedSlot = slot;
    std::int32_t &value = next.slots[std::size_t(slot)].phaseShift;
    if (value > 179)
        value = 0;
    value = std::min(value + 2, shift.maximum);
    if (next == design_)
        return;
    edit(next, QStringLiteral("Slide"), sliding_ ? kSlideMerge + slot : kNoMerge, sliding_);
}

void DesignModel::endSlide() {
    sliding_ = false;
    if (slideMacroOpen_) {
        slideMacroOpen_ = false;
        stack_->endMacro();
    }
}

void DesignModel::setDesign(const Design &design, const QString &step) {
    edit(design, step, kNoMerge, false);
}

void DesignModel::resetDesign(const Design &design) {
    if (slideMacroOpen_)
        endSlide();
    Design old = design_;
    design_ = design;
    // Draws every table from the new seed, whatever changed.
    resample();
    if (old.selectedSlot != design_.selectedSlot)
        Q_EMIT selectedSlotChanged(design_.selectedSlot);
    if (old.mixed != design_.mixed)
        for (int n = 0; n < kSlotCount; ++n)
            Q_EMIT mixChanged(n);
    Q_EMIT outputChanged();
    stack_->clear();
    stack_->setClean();
    endEditRun();
}

void DesignModel::resample() {
    const Design current = design_;
    Tables t;
    t.seed = current.seed ? *current.seed : programRandom().bits();
    for (std::size_t n = 0; n < kSlotCount; ++n) {
        sampleSlotWith(current.slots[n], t.seed, preview_.points, preview_.low, preview_.high,
                       t.slots[n]);
        t.sampled[n] = true;
    }
    Random noise;
    noise.useDeterministicClock(t.seed);
    std::array<SampleArray, kSlotCount> scratch;
    brevolin::sampleMix(master_.points, master_.low, master_.high, current.slots, current.mixed,
                        scratch, t.masterTable, noise);
    t.master = true;
    install(current, std::move(t));
}

} // namespace brevolin::ui
