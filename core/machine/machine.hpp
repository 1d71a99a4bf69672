#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/random.hpp"
#include "machine/events.hpp"
#include "machine/program.hpp"
#include "machine/snapshot_memory.hpp"
#include "machine/trace.hpp"
#include "machine/value_stack.hpp"
#include "values/array.hpp"

namespace vex {


// Deepest chain of active subprogram calls; deeper recursion ends the run with a message.
inline constexpr size_t kMaxCallDepth = 100000;
// The longest input line a READ takes: what the input data of the largest file that opens can
// hold. A longer one ends the run instead of growing without end.
inline constexpr size_t kMaxInputLine = size_t{1} << 20;
// Text (in UTF-16 units, StringObject::charge) the values a run has read may hold at once.
inline constexpr uint64_t kMaxRunText = uint64_t{1} << 24;
// Names the innermost activation of a pause's chain, whatever its depth.
inline constexpr size_t kInnermostFrame = SIZE_MAX;

// Runs a compiled program without ever blocking: `next` executes until the run has something
// to report (output, an input request, a pause, the end, an error, or the fuel is used up)
// and returns it; the following call continues exactly where the run stopped.
class Machine {
public:
    Machine(std::shared_ptr<const CompiledProgram> program, int decimals, ConditionReports conditions,
            Random& random);

    // Fuel counts loop iterations and calls; 0 means no limit.
    Event next(uint64_t fuel);
    RunState state() const;
    // The text for the pending input request; calling it with none pending is a fault of the
    // driver (std::logic_error).
    void answer(std::u16string text);
    // Goes on from the pause shown; "over" stops next at its depth or above. Without a pause
    // it only changes the mode.
    void resume(StepMode mode);
    void setBreakpoints(const std::vector<int>& lines);
    // The variables of one activation of the chain shown at the pause (0: the program), every
    // element listed; std::out_of_range for an index outside the chain, std::logic_error without
    // a pause.
    Snapshot frameSnapshot(size_t frame);
    // From now on a pause lists only the array elements changed since the previous pause that
    // showed the same row (SnapshotRow::changesOnly).
    void reportArrayChanges() { memory_ = std::make_unique<SnapshotMemory>(); }
    // From now on the run records its trace table (TraceEvent batches before the events that
    // follow them), until the table is cut.
    void recordTrace();
    // At a pause, the whole printed value of a variable of one activation of the chain (the
    // innermost by default), or of an element of one of its arrays (1-based indices); nothing for
    // an unassigned or unknown one. Pauses send long texts shortened, and the page asks for the
    // whole one when the pupil wants it.
    std::optional<std::u16string> fullValue(const std::u16string& name, const std::vector<int64_t>& indices,
                                            size_t frame = kInnermostFrame) const;

    // At a pause, gives a variable of one activation of the chain (0: the program), or an element
    // of one of its arrays (1-based indices), the value `text` gives as the answer to a READ of
    // it; refused with that READ's message, and for constants. The run goes on with the value.
    // std::logic_error without a pause, std::out_of_range for an activation outside the chain,
    // std::invalid_argument for a name or an index count the activation does not have.
    ValueEdit setValue(size_t frame, const std::u16string& name, const std::vector<int64_t>& indices,
                       std::u16string text);

private:
    struct Frame {
        int32_t sub;        // -1: the program
        size_t base;        // first local slot
        int32_t returnPc;
        int32_t call;       // call info of the call that made it
    };

    void execute(uint64_t fuel);
    VEX_INLINE Value& slot(bool local, int32_t index) { return local ? localBase_[index] : globals_[index]; }
    // Operand k (0: a, 1: b, 2: c) of a register instruction, and where its result goes.
    VEX_INLINE const Value& operand(const Instr& in, int k, int32_t index) const {
        return operands_[(in.flag >> (2 * k)) & 3][index];
    }
    static VEX_INLINE bool numbers(const Value& x, const Value& y) { return x.isNumber() && y.isNumber(); }
    // Both held as 64-bit integers: the common case, tested first.
    static VEX_INLINE bool wholes(const Value& x, const Value& y) { return x.isWhole() && y.isWhole(); }
    // Where element i + offset sits (from 0) when i is an integer the fast paths take; negative
    // when the stack instructions are to decide, as for any index below 1.
    static VEX_INLINE int64_t wholeIndex(const Value& i, int32_t offset) { return i.isWhole() ? i.whole() + offset - 1 : -1; }
    [[gnu::noinline]] bool registerStore2(const Instr& in);
    VEX_INLINE void put(const Instr& in, Value v) {
        if (in.flag & kOperandWiden) v = v.promotedToReal();
        if ((in.flag & 3) == kOperandPush) stack_.push_back(std::move(v));
        else operands_[in.flag & 3][in.a] = std::move(v);
    }
    // A number result of a register instruction (real when `real` or when a stores into a real).
    VEX_INLINE void putNumber(const Instr& in, bool real, double r) {
        const unsigned at = in.flag & 3u;
        real = real || (in.flag & kOperandWiden);
        if (at == kOperandPush) [[unlikely]]
            pushNumber(real, r);
        else
            operands_[at][in.a].setNumber(real, r);
    }
    // An integer result of 64-bit arithmetic on integers within ±2^53 (see integerValue).
    VEX_INLINE void putInteger(const Instr& in, int64_t r) {
        const unsigned at = in.flag & 3u;
        if (!fitsWhole(r) || at == kOperandPush || (in.flag & kOperandWiden)) [[unlikely]]
            putNumber(in, false, static_cast<double>(r));
        else
            operands_[at][in.a].setWhole(r);
    }
    [[gnu::noinline]] void pushNumber(bool real, double r) { stack_.push_back(real ? Value::real(r) : Value::integer(r)); }
    [[noreturn]] void raise(const std::u16string& message, const Span& span);
    void elementIndex(const ArrayInfo& info, size_t count, bool readStore);
    // The element named by the indices on the stack (popped and checked), or null.
    const Value* element(ArrayObject* array, const ArrayInfo& info, bool readStore);
    bool store(ArrayObject* array, Value v);  // at the indices of the last element()/elementIndex()
    void setMode(StepMode mode, int stepOverDepth);
    bool shouldPause(int line, int depth) const;
    // Pause depth: the active calls, counting a procedure as active until its copy-back ends.
    int depth() const { return static_cast<int>(frames_.size() + copyBackFrames_.size()); }
    // With `changes`, arrays list only what changed since the scope's previous pause (when the
    // run reports changes).
    Snapshot snapshot(size_t frame, bool changes);
    std::vector<FrameInfo> frameChain(int line) const;
    void makeArrays(const std::vector<ArrayInit>& arrays, bool local);
    [[gnu::noinline]] void growLocals();
    void popFrame();
    void selectCode();
    // Records what the traced instruction at `pc` gives, before its plain twin runs; false once
    // the table is cut, at a statement's start, where the run leaves the traced code.
    bool traceBefore(int32_t pc);
    bool write(const Instr& in);
    const Value& right(const Instr& in);
    // The value of a snapshot row in one activation.
    const Value* rowValue(const SnapshotSlot& row, const Frame& frame) const;
    // Refusals raised by the instruction loop (sites: indices into the program's sites).
    [[noreturn, gnu::cold, gnu::noinline]] void unassigned(int32_t site);
    [[noreturn, gnu::cold, gnu::noinline]] void unassignedElement(const ArrayInfo& info);
    [[noreturn, gnu::cold, gnu::noinline]] void textArithmetic(int32_t site);
    [[noreturn, gnu::cold, gnu::noinline]] void mixedComparison(int32_t site);
    [[noreturn, gnu::cold, gnu::noinline]] void overBudget(const Span& at);
    [[noreturn, gnu::cold, gnu::noinline]] void tooDeep(int32_t call);
    bool readValue(const Instr& in);
    // The answer to a READ into a value of type `type` named `name`, converted as the READ does
    // (an auto-read name takes its type from its first answer), or the READ's refusal raised.
    Value convertInput(ReadTarget type, const std::u16string& autoRead, const std::u16string& name,
                       std::u16string raw, const Span& target);
    void emit(Event e);
    // Reports a tested condition; true when the report is an event the run stops for. The
    // workbench's latest one waits, without a call, for the next event to go out before it.
    VEX_INLINE bool reportStops(int line, bool value) {
        if (line < 0 || conditions_ == ConditionReports::None) return false;
        if (conditions_ == ConditionReports::Latest) {
            latestCondition_ = line * 2 + value;
            return false;
        }
        emit(ConditionEvent{line, value});
        return true;
    }

    std::shared_ptr<const CompiledProgram> program_;
    const CompiledProgram& p_;
    int decimals_;
    ConditionReports conditions_;
    Random& random_;
    // Before anything that holds a text read by the run: each gives its part back when it goes.
    MemoryBudget textBudget_{0, kMaxRunText};
    std::unique_ptr<SnapshotMemory> memory_;  // null: every pause lists every element

    // Declared before every value store: arrays report their cells back to it when destroyed.
    MemoryBudget budget_;
    ValueStack stack_;
    std::vector<Value> globals_;
    // The slots of every activation, innermost last; above localTop_ they wait empty.
    std::vector<Value> locals_;
    size_t localTop_ = 0;
    Value* localBase_ = nullptr;  // the innermost activation's first slot
    // Where the register instructions find their operands, by OperandAt: the globals, the
    // innermost activation's slots (always localBase_), the constants and the registers.
    Value* operands_[4] = {};
    std::vector<Value> registers_;
    void setLocalBase(Value* base) { localBase_ = operands_[kOperandLocal] = base; }
    std::vector<Frame> frames_;
    std::vector<Value> readBuffer_;
    std::vector<Value> copyBack_;         // final parameter values of the procedures being left
    std::vector<size_t> copyBackFrames_;  // where each of those procedures' values start
    std::vector<int64_t> indices_;
    std::unordered_map<std::u16string, bool> inferredReal_;  // auto-read names: real or text
    int32_t pc_ = 0;

    StepMode mode_ = StepMode::Run;
    int stepOverDepth_ = -1;
    std::vector<uint8_t> breakpoints_;
    bool paused_ = false;
    int pauseDepth_ = -1;  // of the pause shown, or the last one
    int pauseLine_ = -1;
    bool givenAtPause_ = false;  // the trace table's row of values given at this pause is open

    std::optional<std::u16string> answer_;
    bool waitingInput_ = false;
    bool dataStarted_ = false;
    bool finished_ = false;
    int latestCondition_ = -1;  // 2 × line + value of the latest condition not yet reported, or -1
    std::deque<Event> events_;

    // In "run" mode the machine executes the code without the pause points whose line has no
    // breakpoint, with the maps between positions in it and in the full code.
    struct Filtered {
        std::vector<Instr> code;
        std::vector<Instr> plain;          // before any fusing: where a register group is redone
        std::vector<int32_t> groupStart;   // of the register instruction at each position
        int32_t registers = 0;
        std::vector<int32_t> fromFull;     // a dropped pause point maps to the next kept instruction
        std::vector<int32_t> toFull;       // back to the first dropped pause point before it
        std::vector<int32_t> toFullExact;  // back to the instruction itself
        std::vector<int32_t> entries;      // of the subprograms
    };
    std::unique_ptr<Filtered> filtered_;  // null: running the full code
    std::unique_ptr<Filtered> filterCode() const;

    // While the trace table records, the machine runs a copy of the full code whose storing,
    // testing and writing instructions and pause points are replaced by their traced twins.
    std::unique_ptr<TraceRecorder> trace_;
    std::vector<Instr> tracedCode_;
    bool tracing_ = false;
    static void fuse(std::vector<Instr>& code);
};

}  // namespace vex
