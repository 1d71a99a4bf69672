/*
 * Runs a compiled program as an interpreter that stops whenever it has something to tell its
 * driver. `next` hands over queued events and enters `execute` only when the queue is empty and
 * the run is neither finished, paused nor waiting; the driver then replies through `resume` or
 * `answer`. The same program exists in several forms: the full code, a traced copy of it, and a
 * filtered form for running without steps, with fused and register instructions. `selectCode`
 * picks one and moves `pc_` and the return positions to match, so a position has a meaning only
 * together with the form it was taken from. Refusals are thrown as VEXError by `raise`, and `next`
 * turns them into the run's last event.
 */
#include "machine/machine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "library/library.hpp"
#include "machine/output.hpp"
#include "machine/register_code.hpp"
#include "text/error.hpp"
#include "text/folding.hpp"
#include "text/lines.hpp"
#include "text/utf.hpp"
#include "values/arith.hpp"
#include "values/numbers.hpp"

// Handlers jump straight to the next one where the compiler has label addresses; WebAssembly
// lowers such jumps to a switch anyway, so there one switch dispatches.
#ifndef VEX_COMPUTED_GOTO
#if defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define VEX_COMPUTED_GOTO 1
#else
#define VEX_COMPUTED_GOTO 0
#endif
#endif

namespace vex {
namespace {

// convertInput compares these with text that has already been folded, so they must stay in the
// folded form, or no answer would ever match them.
const std::u16string kTrue = u"ΑΛΗΘΗΣ";
const std::u16string kFalse = u"ΨΕΥΔΗΣ";

// The number comes from a default MemoryBudget and not from the machine's own budget_, so the
// message is right only as long as a run keeps the default limit.
std::u16string budgetMessage() {
    return u"Οι πίνακες του προγράμματος ξεπέρασαν το όριο μνήμης των " +
           u16(static_cast<long long>(MemoryBudget{}.limit)) + u" στοιχείων.";
}

std::u16string textBudgetMessage() {
    return u"Τα κείμενα που διάβασε το πρόγραμμα ξεπέρασαν το όριο μνήμης των " +
           u16(static_cast<long long>(kMaxRunText)) + u" χαρακτήρων.";
}

std::u16string inputLineMessage() {
    return u"Η γραμμή εισόδου ξεπερνά τους " + u16(static_cast<long long>(kMaxInputLine)) + u" χαρακτήρες.";
}

}  // namespace

// p_ refers into the object program_ holds, so the shared pointer keeps the code and all its
// tables alive as long as the machine. The globals get their final size before anything else:
// makeArrays writes into them and operands_ keeps a bare pointer to their storage, so a later
// resize would leave that pointer dangling.
Machine::Machine(std::shared_ptr<const CompiledProgram> program, int decimals, ConditionReports conditions,
                 Random& random)
    : program_(std::move(program)), p_(*program_), decimals_(decimals), conditions_(conditions), random_(random) {
    globals_.resize(static_cast<size_t>(p_.globals));
    makeArrays(p_.globalArrays, false);
    // The program's own frame has no subprogram, no return position and no call, and its locals
    // start at 0. It stays at the bottom of frames_ for the whole run, and its negative return
    // position is what makes selectCode pass over it when it moves positions.
    frames_.push_back(Frame{-1, 0, -1, -1});
    frames_.reserve(64);
    // Only a starting size; growLocals enlarges it. localBase_ points straight into this storage,
    // so it has to be set again whenever the vector may have moved.
    locals_.resize(256);
    setLocalBase(locals_.data());
    operands_[kOperandGlobal] = globals_.data();
    operands_[kOperandConstant] = const_cast<Value*>(p_.constants.data());  // never written: a result there is pushed
    readBuffer_.resize(static_cast<size_t>(p_.readBufferSize));
    // One byte for each 0-based line and one to spare. filterCode and the quick path of L_Pause
    // index it with a pause point's line without any check, so the line of every pause point has
    // to lie within it.
    breakpoints_.assign(static_cast<size_t>(p_.lines) + 1, 0);
    selectCode();
}

// A run in "run" mode executes only the pause points that have a breakpoint. The code is
// chosen again whenever the mode or the breakpoints change (never during a pause), and every
// position moves to its twin.
void Machine::selectCode() {
    // At a pause pc_ stands on the pause point itself, which the filtered code may not contain.
    // The choice therefore waits until `resume`, which clears paused_, steps past the point and
    // then calls setMode.
    if (paused_) return;
    // Positions below zero or beyond the map stay as they are; the program's own frame, with its
    // return position of -1, is the usual case.
    auto move = [](int32_t& at, const std::vector<int32_t>& map) {
        if (at >= 0 && static_cast<size_t>(at) < map.size()) at = map[static_cast<size_t>(at)];
    };
    if (filtered_) {
        // Back in the full code, the dropped pause points before the next instruction are
        // still to come, except for a statement already waiting for its input.
        move(pc_, waitingInput_ ? filtered_->toFullExact : filtered_->toFull);
        // Return positions use toFull even when the run is waiting for input: a caller goes on
        // after its call, so the pause points that were dropped there are still ahead of it.
        for (Frame& f : frames_) move(f.returnPc, filtered_->toFull);
        filtered_.reset();
    }
    // Stepping needs every pause point, and the traced code runs position for position beside the
    // full code, so both stay unfiltered. execute falls back to those forms when filtered_ is
    // empty.
    if (mode_ != StepMode::Run || tracing_) return;
    filtered_ = filterCode();
    // The registers only ever grow, and a resize may move them, so the operand table is pointed at
    // their storage again each time.
    if (registers_.size() < static_cast<size_t>(filtered_->registers)) registers_.resize(static_cast<size_t>(filtered_->registers));
    operands_[kOperandRegister] = registers_.data();
    move(pc_, filtered_->fromFull);
    for (Frame& f : frames_) move(f.returnPc, filtered_->fromFull);
}

// Builds the run-mode form in a fixed order: drop the pause points without a breakpoint, map every
// stored position, mark the calls that can bind their arguments at once, and only then fuse and
// convert to register instructions. The later steps look at neighbouring instructions and at jump
// targets, so they need both already final.
std::unique_ptr<Machine::Filtered> Machine::filterCode() const {
    auto f = std::make_unique<Filtered>();
    const std::vector<Instr>& code = p_.code;
    f->fromFull.resize(code.size() + 1);
    // The position just after the last kept instruction, from which a run going back to the full
    // code continues. For pause, Const, pause, StoreG with no breakpoints, the kept code is Const,
    // StoreG; fromFull is 0 0 1 1 2, toFull is 0 2 and toFullExact is 1 3. So position 1 maps back
    // to the second pause, or exactly to the StoreG.
    int32_t afterKept = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        f->fromFull[i] = static_cast<int32_t>(f->code.size());
        if (code[i].op == Op::Pause && !breakpoints_[static_cast<size_t>(code[i].a)]) continue;
        f->toFull.push_back(afterKept);
        f->toFullExact.push_back(static_cast<int32_t>(i));
        f->code.push_back(code[i]);
        afterKept = static_cast<int32_t>(i + 1);
    }
    // The map has one entry more than the code, so that a position just past the last instruction
    // has a twin too.
    f->fromFull[code.size()] = static_cast<int32_t>(f->code.size());
    // A run switched here from the full code resumes after a dropped pause point.
    std::vector<int32_t> resumes;
    for (size_t i = 0; i < code.size(); ++i)
        if (code[i].op == Op::Pause) resumes.push_back(f->fromFull[i]);
    // Only the operands that hold positions are rewritten: a for jumps, c for loops and calls. A
    // target that was a dropped pause point becomes the first kept instruction after it, because
    // fromFull was filled before the point was skipped.
    for (Instr& in : f->code) {
        switch (in.op) {
            case Op::Jump:
            case Op::JumpFalse:
            case Op::JumpTrue: in.a = f->fromFull[static_cast<size_t>(in.a)]; break;
            case Op::ForTest:
            case Op::ForIncr:
            case Op::CallFunc:
            case Op::CallProc: in.c = f->fromFull[static_cast<size_t>(in.c)]; break;
            default: break;
        }
    }
    for (const Subprogram& sub : p_.subprograms) f->entries.push_back(f->fromFull[static_cast<size_t>(sub.entry)]);
    // A function whose BindParams has no pause point before it gets its arguments from the call.
    for (Instr& in : f->code) {
        // This looks at the filtered code, so a breakpoint on the subprogram's header counts: its
        // pause point then stands at the entry in place of BindParams, and the arguments stay on
        // the stack until the run has passed it.
        if (in.op != Op::CallFunc || f->code[static_cast<size_t>(in.c)].op != Op::BindParams) continue;
        in.flag |= kBindAtCall;
        // Parameters that occupy slots 0, 1, 2 and so on in order, with none to widen to real, can
        // be moved without looking at the subprogram again; the call then carries their number in
        // d. Parameters in slots 1 and 0, or a single real one, leave the flag off and take the
        // slower loop in L_CallFunc.
        const Subprogram& sub = p_.subprograms[static_cast<size_t>(in.a)];
        bool plain = true;
        for (size_t i = 0; i < sub.params.size(); ++i) plain = plain && sub.params[i] == static_cast<int32_t>(i) && !sub.paramReal[i];
        if (plain) {
            in.flag |= kPlainParams;
            in.d = static_cast<int32_t>(sub.params.size());
        }
    }
    // This copy keeps the stack instructions as they are before any fusing. The register
    // instructions fall back on it at `redo`, with positions taken from groupStart, so the three
    // forms must keep the same numbering.
    f->plain = f->code;
    // Besides the jumps, a run may enter the code at these positions: after a dropped pause point
    // and at the start of each subprogram. toRegisterCode is told about them together.
    resumes.insert(resumes.end(), f->entries.begin(), f->entries.end());
    std::vector<Instr> fused = f->code;
    fuse(fused);
    f->registers = toRegisterCode(f->code, fused, p_, resumes, f->groupStart);
    // Fused last, and in place, so that stack instructions left between the register groups still
    // run as pairs.
    fuse(f->code);
    return f;
}

void Machine::recordTrace() {
    if (trace_) return;
    trace_ = std::make_unique<TraceRecorder>(p_, decimals_);
    tracedCode_ = p_.code;
    for (size_t pc = 0; pc < tracedCode_.size(); ++pc) {
        Instr& in = tracedCode_[pc];
        switch (in.op) {
#define VEX_TRACED(name) \
    case Op::name: in.op = Op::T##name; break;
            VEX_TRACED(Pause) VEX_TRACED(StoreG) VEX_TRACED(StoreL) VEX_TRACED(ArrStore)
            VEX_TRACED(ReadStoreG) VEX_TRACED(ReadStoreL) VEX_TRACED(ReadStoreElem)
            VEX_TRACED(CopyBackG) VEX_TRACED(CopyBackL) VEX_TRACED(CopyBackElem) VEX_TRACED(BindParams)
            VEX_TRACED(ForInit) VEX_TRACED(ForTest) VEX_TRACED(ForIncr) VEX_TRACED(Write)
#undef VEX_TRACED
            case Op::JumpFalse:
            // Only jumps that have a condition to show get a twin; the others have a negative
            // index and run as plain jumps, recording nothing.
            case Op::JumpTrue:
                if (p_.tracePoints[pc].condition >= 0) in.op = in.op == Op::JumpFalse ? Op::TJumpFalse : Op::TJumpTrue;
                break;
            default: break;
        }
    }
    // Must be set before selectCode, which would otherwise build the filtered code in run mode,
    // and execute prefers that to the traced one.
    tracing_ = true;
    selectCode();
}

namespace {

// The indices of an element access as the machine will check them (the top `count` values of
// the stack, or the one carried by the instruction), 0-based; false when one is out of range,
// which the machine is about to refuse.
bool peekIndices(const ArrayInfo& info, const Value* top, const Value* carried, std::vector<int64_t>& out) {
    const size_t count = info.dims.size();
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The first index lies deepest. With two dimensions, i = 0 reads one below the top and i =
        // 1 the top itself. A carried index is used for every dimension, so it fits
        // one-dimensional arrays only.
        const Value& v = carried ? *carried : *(top - static_cast<std::ptrdiff_t>(count - 1 - i));
        const double index = v.number();
        // Written as negated comparisons so that a NaN, for which every comparison is false, is
        // refused as well.
        if (!(index >= 1) || !(index <= static_cast<double>(info.dims[i]))) return false;
        out[i] = static_cast<int64_t>(index) - 1;
    }
    return true;
}

}  // namespace

// Runs just before the original instruction, so it finds the operands still on the stack or in
// their buffers, and it must leave them there. False comes only from a pause point once the table
// is full, and tells execute to leave the traced code.
bool Machine::traceBefore(int32_t pc) {
    const Instr& in = tracedCode_[static_cast<size_t>(pc)];
    const TracePoint& point = p_.tracePoints[static_cast<size_t>(pc)];
    if (in.op == Op::TPause) {
        if (trace_->cut()) return false;
        if (!point.sameRow) trace_->mark(in.a);
        return true;
    }
    TraceRow* row = trace_->row(point.line);
    if (!row) return true;
    const int32_t sub = frames_.back().sub;
    // The table shows a value as the original is about to store it: a whole number going into a
    // real variable is already shown as a real.
    auto widened = [](const Value& v, bool widen) { return widen ? v.promotedToReal() : v; };
    std::vector<int64_t> at;
    switch (in.op) {
        case Op::TStoreG:
        case Op::TStoreL:
            trace_->scalar(*row, sub, {in.op == Op::TStoreL, in.a}, widened(stack_.back(), in.flag & kWiden));
            break;
        case Op::TReadStoreG:
        case Op::TReadStoreL:
            trace_->scalar(*row, sub, {in.op == Op::TReadStoreL, in.a},
                           widened(readBuffer_[static_cast<size_t>(in.b)], in.flag & kWiden));
            break;
        case Op::TCopyBackG:
        // The variable's present slot is handed over along with the new value; this works only
        // because the original, which overwrites that slot, has not run yet. An empty parameter is
        // not widened, having no number to promote.
        case Op::TCopyBackL: {
            const Value& v = copyBack_[copyBackFrames_.back() + static_cast<size_t>(in.b)];
            const bool local = in.op == Op::TCopyBackL;
            trace_->scalar(*row, sub, {local, in.a}, widened(v, in.flag & kWiden && !v.empty()), &slot(local, in.a));
            break;
        }
        case Op::TArrStore:
        case Op::TReadStoreElem:
        case Op::TCopyBackElem: {
            const ArrayInfo& info = p_.arrays[static_cast<size_t>(in.a)];
            const bool carried = in.op == Op::TArrStore && in.flag != kOnStack;
            // With an index out of range nothing is recorded: the original, which runs next,
            // refuses it with its own message.
            if (!peekIndices(info, &stack_.back(), carried ? &right(in) : nullptr, at)) break;
            // The value to store lies under its indices. For a two-dimensional store the stack
            // ends with value, row, column, so two entries are skipped to reach the value; a
            // carried index is not on the stack and skips none.
            const size_t below = carried ? 0 : info.dims.size();
            const Value& v = in.op == Op::TArrStore    ? stack_[stack_.size() - 1 - below]
                             : in.op == Op::TReadStoreElem ? readBuffer_[static_cast<size_t>(in.b)]
                                                         : copyBack_[copyBackFrames_.back() + static_cast<size_t>(in.b)];
            if (!v.empty()) trace_->element(*row, sub, info.ref, at, widened(v, info.realComponent));
            break;
        }
        case Op::TBindParams: {
            const Subprogram& callee = p_.subprograms[static_cast<size_t>(in.a)];
            const size_t first = stack_.size() - callee.params.size();
            for (size_t i = 0; i < callee.params.size(); ++i) {
                const Value& arg = stack_[first + i];
                // An array's elements are shown where they change, not copied in at every call.
                if (!arg.empty() && !arg.isArray())
                    trace_->scalar(*row, in.a, {true, callee.params[i]}, widened(arg, callee.paramReal[i]));
            }
            break;
        }
        case Op::TJumpFalse:
        case Op::TJumpTrue: trace_->condition(*row, point.condition, stack_.back().isTrue()); break;
        case Op::TForInit: {
            // The stack holds start, end and step, in that order, and the original pops them in
            // reverse; the start is therefore the third from the top.
            const Value& start = stack_[stack_.size() - 3];
            trace_->scalar(*row, sub, {(in.flag & kCounterLocal) != 0, in.a}, widened(start, in.flag & kRealCounter));
            trace_->holdForMark();
            break;
        }
        case Op::TForIncr: {
            // The original has not yet added the step, so the new counter is worked out here in
            // the same way as in L_ForIncr. The two must agree on when the result is real, or the
            // table would show another value than the program has.
            const Value& counter = slot(in.flag & kCounterLocal, in.a);
            const Value& step = slot(in.flag & kTempsLocal, in.b + 1);
            trace_->scalar(*row, sub, {(in.flag & kCounterLocal) != 0, in.a},
                           makeNumber((in.flag & kRealCounter) || counter.isReal() || step.isReal(),
                                      counter.number() + step.number()));
            trace_->holdForMark();
            break;
        }
        case Op::TForTest: {
            const double counter = slot(in.flag & kCounterLocal, in.a).number();
            const double end = slot(in.flag & kTempsLocal, in.b).number();
            const bool ascending = slot(in.flag & kTempsLocal, in.b + 1).number() > 0;
            // A loop has two consecutive condition entries, for a rising and a falling counter.
            // With entry 6 and a step of -1, entry 7 is shown with the result of counter >= end.
            if (point.condition >= 0)
                trace_->condition(*row, point.condition + (ascending ? 0 : 1), ascending ? counter <= end : counter >= end);
            break;
        }
        case Op::TWrite: {
            const WriteInfo& info = p_.writes[static_cast<size_t>(in.b)];
            const size_t n = static_cast<size_t>(in.a);
            const Value* items = stack_.data() + stack_.size() - n;
            if (!info.results) {
                // This must build the same text as `write` sends, from the items still on the
                // stack. An empty results section sets no output, since `write` sends nothing for
                // it.
                row->output = displayWriteText(writeLine(items, n, decimals_));
            } else if (n > 0) {
                std::u16string text = resultsHeader().text;
                for (size_t i = 0; i < n; ++i) text += u"\n" + resultsRow(info.names[i], outputText(items[i], decimals_)).text;
                row->output = std::move(text);
            }
            break;
        }
        default: break;
    }
    return true;
}

// At least doubles the area, so that deep recursion does not copy it at each call. With 256 slots
// and a call that raises localTop_ to 260, the new size is 512. It is called before the new frame
// is pushed, so the base restored here is the caller's; the call sets its own straight afterwards.
void Machine::growLocals() {
    locals_.resize(std::max(localTop_, locals_.size() * 2));
    setLocalBase(locals_.data() + frames_.back().base);
}

// Leaves the innermost activation: its slots go back empty to the growing area.
VEX_INLINE void Machine::popFrame() {
    // Clearing gives up the values now and leaves the slots empty, which the next call counts on,
    // since it doesn't initialise them. There must be a caller's frame below, so the program's own
    // frame is never popped here.
    const size_t base = frames_.back().base;
    for (Value *slot = localBase_, *top = locals_.data() + localTop_; slot < top; ++slot) slot->clear();
    localTop_ = base;
    frames_.pop_back();
    setLocalBase(locals_.data() + frames_.back().base);
}

// Pairs that follow each other in the run-mode code become one instruction, which takes the
// first one's place and then does the second's work: every position and every jump stays valid,
// and the second instruction stays where it was for a run that goes back to the full code.
void Machine::fuse(std::vector<Instr>& code) {
    // The first of two passes. It makes the compare-and-jump and the compute-and-store forms,
    // which the second pass needs to find in place.
    for (size_t i = 0; i < code.size(); ++i) {
        Instr& in = code[i];
        const Instr* next = i + 1 < code.size() ? &code[i + 1] : nullptr;
        if (in.op >= Op::Eq && in.op <= Op::Ge && next && (next->op == Op::JumpFalse || next->op == Op::JumpTrue)) {
            // Plain arithmetic on the opcodes: the six comparisons and their jump forms must be
            // listed in the same order. Lt, two after Eq, becomes the form two after EqJump.
            in.op = static_cast<Op>(static_cast<int>(Op::EqJump) + static_cast<int>(in.op) - static_cast<int>(Op::Eq));
            // Remembers which jump follows, so that the fused handler can go to the right label
            // without reading the next opcode.
            in.c = next->op == Op::JumpTrue;
        } else if (in.op >= Op::Add && in.op <= Op::Mod && in.op != Op::Pow && next &&
                   (next->op == Op::StoreG || next->op == Op::StoreL)) {
            // Indexed by the distance from Add, so the row must follow the order of the opcodes.
            // Halt only fills the place of Pow, which the condition above keeps out.
            static constexpr Op kStored[] = {Op::AddStore, Op::SubStore, Op::MulStore, Op::Halt,
                                             Op::DivStore, Op::IDivStore, Op::ModStore};
            in.op = kStored[static_cast<int>(in.op) - static_cast<int>(Op::Add)];
        } else if (in.op == Op::Jump && (code[static_cast<size_t>(in.a)].op == Op::ReturnFunc ||
                                         code[static_cast<size_t>(in.a)].op == Op::ReturnProc)) {
            in = code[static_cast<size_t>(in.a)];  // a jump to the end of a subprogram returns there and then
        } else if (in.op == Op::ForIncr) {
            // The increment swallows the loop's test only if both name the same counter,
            // temporaries and flags, and if counter and temporaries live in one space, because
            // L_ForLoop reaches all three from a single pointer. It takes over the test's report
            // index in d and its exit in e, and keeps c to find the test.
            const Instr& test = code[static_cast<size_t>(in.c)];
            const bool oneSpace = !(in.flag & kCounterLocal) == !(in.flag & kTempsLocal);
            if (test.op == Op::ForTest && test.a == in.a && test.b == in.b && test.flag == in.flag && oneSpace) {
                in.op = Op::ForLoop;
                in.d = test.d;
                in.e = test.c;
            }
        }
    }
    // A load before an addition, subtraction or multiplication that carries its right operand;
    // the operation (or its store form) stays next for its operand and site.
    for (size_t i = 0; i + 1 < code.size(); ++i) {
        Instr& in = code[i];
        const Instr& next = code[i + 1];
        // The pair works only when the right operand is carried by the operation. One taken from
        // the stack would mean that the loaded value is itself the right operand.
        if ((in.op != Op::LoadG && in.op != Op::LoadL) || next.flag == kOnStack) continue;
        const bool local = in.op == Op::LoadL;
        // For x < 3 and a jump, the first pass turned Lt into LtJump, and here the load becomes
        // LoadLtJump: three instructions then run from one dispatch. The operation keeps its
        // place, because the handler still reads its operand and its site from there.
        if (next.op == Op::Add || next.op == Op::AddStore) in.op = Op::LoadAdd;
        else if (next.op == Op::Sub || next.op == Op::SubStore) in.op = Op::LoadSub;
        else if (next.op == Op::Mul || next.op == Op::MulStore) in.op = Op::LoadMul;
        else if (next.op >= Op::EqJump && next.op <= Op::GeJump)
            in.op = static_cast<Op>(static_cast<int>(Op::LoadEqJump) + static_cast<int>(next.op) -
                                    static_cast<int>(Op::EqJump));
        else continue;
        // The load forms have one opcode for both spaces; the flag now tells the handler whether
        // the variable is local.
        in.flag = local;
    }
}

// Each array slot gets its object before any code uses it, so the element handlers can ask for
// arrayObject() without testing the slot. All the objects are given the same budget_, so the
// arrays of every active call count together.
void Machine::makeArrays(const std::vector<ArrayInit>& arrays, bool local) {
    for (const ArrayInit& a : arrays) slot(local, a.slot) = Value::array(new ArrayObject(a.dims, &budget_));
}

// The list replaces the earlier breakpoints, and lines outside the program are ignored. During a
// pause only the table changes; the filtered code is rebuilt from it when `resume` sets the mode.
void Machine::setBreakpoints(const std::vector<int>& lines) {
    std::fill(breakpoints_.begin(), breakpoints_.end(), 0);
    for (int line : lines)
        if (line >= 0 && static_cast<size_t>(line) < breakpoints_.size()) breakpoints_[static_cast<size_t>(line)] = 1;
    selectCode();
}

// stepOverDepth matters only in Over mode, as the deepest level at which a pause point still
// stops. The code is chosen again even when the mode is the same, which is how breakpoints changed
// during a pause take effect.
void Machine::setMode(StepMode mode, int stepOverDepth) {
    mode_ = mode;
    stepOverDepth_ = stepOverDepth;
    selectCode();
}

// The right operand of a binary operation that carries it: a constant or a variable.
VEX_INLINE const Value& Machine::right(const Instr& in) {
    // Constants go out without the test for an empty value; a variable must have one. The result
    // is a reference into the slots or the constants, so it has to be used before an instruction
    // overwrites or moves them.
    if (in.flag == kConstant) return operands_[kOperandConstant][in.b];
    const Value& v = slot(in.flag == kLocal, in.b);
    if (v.empty()) unassigned(in.d);
    return v;
}

// A two-dimensional register element store (indices b and c, in range), out of the instruction
// loop; false where the stack instructions would go the long way or refuse.
bool Machine::registerStore2(const Instr& in) {
    const ArrayInfo& info = p_.arrays[static_cast<size_t>(in.e)];
    const Value& i = operand(in, 1, in.b);
    const Value& j = operand(in, 2, in.c);
    const Value& v = operand(in, 0, in.a);
    // A negated comparison is true for NaN as well, so such an index leaves here with false
    // instead of reaching the cast below. Nothing has been changed up to this point, so the stack
    // instructions can repeat the whole statement.
    if (!i.isNumber() || !(i.number() >= 1) || !(i.number() <= info.size0)) return false;
    if (!j.isNumber() || !(j.number() >= 1) || !(j.number() <= info.size1) || v.empty()) return false;
    return slot(info.ref.local, info.ref.slot)
        .arrayObject()
        ->put2(static_cast<int64_t>(i.number()) - 1, static_cast<int64_t>(j.number()) - 1,
               info.realComponent ? v.promotedToReal() : v);
}

// The refusals of the instruction loop, kept out of it: building their messages would otherwise
// crowd the loop's code and its unwinding paths.
void Machine::unassignedElement(const ArrayInfo& info) {
    raise(u"Προσπάθησα να χρησιμοποιήσω το στοιχείο του πίνακα '" + info.name + u"' χωρίς πρώτα αυτό να έχει αρχικοποιηθεί",
          info.access);
}

void Machine::textArithmetic(int32_t site) {
    raise(u"Δεν μπορώ να κάνω αριθμητική πράξη με κείμενο.", p_.sites[static_cast<size_t>(site)].span);
}

void Machine::mixedComparison(int32_t site) {
    raise(u"Δεν μπορώ να συγκρίνω αριθμό με κείμενο.", p_.sites[static_cast<size_t>(site)].span);
}

void Machine::overBudget(const Span& at) { raise(budgetMessage(), at); }

void Machine::tooDeep(int32_t call) {
    raise(u"Η αναδρομή είναι υπερβολικά βαθιά: ξεπεράστηκε το όριο των " + u16(static_cast<long long>(kMaxCallDepth)) +
              u" ενεργών κλήσεων υποπρογραμμάτων. Έλεγξε ότι η αναδρομή τερματίζει.",
          p_.calls[static_cast<size_t>(call)].span);
}

void Machine::unassigned(int32_t site) {
    const SiteInfo& s = p_.sites[static_cast<size_t>(site)];
    raise(u"Η μεταβλητή '" + s.name + u"' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί", s.span);
}

// paused_ is cleared and pc_ moved on before setMode, since selectCode does nothing during a pause
// and has to map the position that comes after the pause point. Without a pause only the mode
// changes. The depth of the last pause becomes the limit for stepping over.
void Machine::resume(StepMode mode) {
    if (paused_) {
        paused_ = false;
        if (givenAtPause_) trace_->endRow();
        givenAtPause_ = false;
        ++pc_;  // go on after the pause point shown, whatever the new mode says about it
    }
    setMode(mode, pauseDepth_);
}

void Machine::answer(std::u16string text) {
    // The text is only kept here; the read instruction on which pc_ still stands converts it at
    // the next call of `next`. A second answer before that is a mistake of the driver and throws.
    if (!waitingInput_ || answer_) throw std::logic_error("answer() without a pending input request");
    answer_ = std::move(text);
}

// Queued events come first: after a pause or an input request the state stays Running until the
// driver has taken the event that tells of it. Only then does it read Paused, WaitingForInput or
// Finished.
RunState Machine::state() const {
    if (!events_.empty()) return RunState::Running;
    if (finished_) return RunState::Finished;
    if (paused_) return RunState::Paused;
    if (waitingInput_ && !answer_) return RunState::WaitingForInput;
    return RunState::Running;
}

void Machine::raise(const std::u16string& message, const Span& span) { throw VEXError(span, message); }

// Every event goes through here, so that what happened earlier is also heard earlier: first the
// finished trace rows, then the latest tested condition, then the event itself.
void Machine::emit(Event e) {
    if (trace_ && trace_->pending()) events_.push_back(trace_->take());
    if (latestCondition_ >= 0 && !std::holds_alternative<ConditionEvent>(e)) {
        events_.push_back(ConditionEvent{latestCondition_ >> 1, (latestCondition_ & 1) != 0});
        latestCondition_ = -1;
    }
    events_.push_back(std::move(e));
}

// One stretch of `execute` may queue several events; later calls hand them over without running
// anything. A fuel of 0 means no limit.
Event Machine::next(uint64_t fuel) {
    if (events_.empty() && !finished_ && !(waitingInput_ && !answer_) && !paused_) {
        try {
            execute(fuel == 0 ? std::numeric_limits<uint64_t>::max() : fuel);
        } catch (const VEXError& e) {
            // pc_ may be out of date after a throw, which does no harm because a finished run
            // never enters `execute` again. The trace is finished before emit, which takes the
            // rows still pending and places them ahead of the error.
            finished_ = true;
            if (trace_) trace_->finish();  // the failing statement's row holds what it gave
            emit(errorEvent(e));
        }
    }
    // Once the last event has been taken, a finished run, failed or not, keeps answering with
    // DoneEvent. A caller that asks again during a pause or while input is awaited gets a
    // SliceEvent, and nothing runs.
    if (events_.empty()) return finished_ ? Event(DoneEvent{}) : Event(SliceEvent{});
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
}

// When stepping over from a pause at depth 1, points at depth 2 are passed unless they have a
// breakpoint, while those at depth 1 or 0 stop the run. A negative line never pauses.
bool Machine::shouldPause(int line, int depth) const {
    if (line < 0) return false;
    const bool atBreakpoint = static_cast<size_t>(line) < breakpoints_.size() && breakpoints_[static_cast<size_t>(line)];
    switch (mode_) {
        case StepMode::Run: return atBreakpoint;
        case StepMode::Over: return depth <= stepOverDepth_ || atBreakpoint;
        case StepMode::Into: return true;
    }
    return false;
}

std::vector<FrameInfo> Machine::frameChain(int line) const {
    std::vector<FrameInfo> chain;
    chain.reserve(frames_.size());
    for (size_t i = 0; i < frames_.size(); ++i) {
        // Calls are stored with the activation they started, so the line of frame i is found
        // through frame i + 1; only the innermost frame stands at the line passed in.
        const Frame& f = frames_[i];
        // An outer activation stands where it made the call that the next one runs.
        const int at = i + 1 < frames_.size() ? p_.calls[static_cast<size_t>(frames_[i + 1].call)].span.start.line : line;
        chain.push_back({f.sub < 0 ? p_.programName : p_.subprograms[static_cast<size_t>(f.sub)].name, at});
    }
    return chain;
}

// Shows any activation in full. It asks for no changes, so memory_, which remembers what earlier
// pauses showed, is not consulted and the next pause still compares with the right state.
Snapshot Machine::frameSnapshot(size_t frame) {
    if (!paused_) throw std::logic_error("Program error: no pause to show an activation of");
    if (frame >= frames_.size()) throw std::out_of_range("Program error: no such activation");
    return snapshot(frame, false);
}

// With `changes` and a memory_, array rows are left to memory_, which may list only what differs;
// otherwise each assigned element is listed. Scalars are shown in full either way, and an
// unassigned one keeps an empty text.
Snapshot Machine::snapshot(size_t index, bool changes) {
    Snapshot s;
    const Frame& frame = frames_[index];
    s.scope = frame.sub;
    const std::vector<SnapshotSlot>& rows = frame.sub < 0 ? p_.programRows : p_.subprograms[frame.sub].rows;
    s.name = frame.sub < 0 ? p_.programName : p_.subprograms[frame.sub].name;
    for (const SnapshotSlot& r : rows) {
        SnapshotRow row;
        row.name = r.name;
        row.constant = r.constant;
        const Value& v = *rowValue(r, frame);
        if (v.isArray()) {
            row.array = true;
            ArrayObject* a = v.arrayObject();
            for (int64_t d : a->dims()) row.dims.push_back(d);
            if (memory_ && changes) {
                // The row's number identifies the array to memory_, and setValue passes the same
                // number when it reports an edit. This holds because each slot of the activation
                // adds exactly one row, with nothing skipped or put in between.
                memory_->arrayRow(frame.sub, s.rows.size(), *a, row);
            } else {
                a->forEachAssigned([&](const std::vector<int64_t>& at, const Value& cell) {
                    SnapshotRow::Element e;
                    for (int64_t i : at) e.indices.push_back(i + 1);
                    e.value = shownValue(cell);
                    row.values.push_back(std::move(e));
                });
            }
        } else if (!v.empty()) {
            row.value = shownValue(v);
        }
        s.rows.push_back(std::move(row));
    }
    // Inside a function, its result once assigned, as a row of its own.
    if (frame.sub >= 0) {
        // The result's row comes after all the others, so its absence before the first assignment
        // shifts no row number.
        const Subprogram& sub = p_.subprograms[static_cast<size_t>(frame.sub)];
        const Value& result = sub.function ? locals_[frame.base + static_cast<size_t>(sub.resultSlot)] : Value();
        if (!result.empty()) {
            SnapshotRow row;
            row.name = sub.name;
            row.result = true;
            row.value = shownValue(result);
            s.rows.push_back(std::move(row));
        }
    }
    return s;
}

// A constant has no slot at run time: its value lies in the row's description. A local slot is
// counted from the base of the frame asked for, which need not be the innermost one.
const Value* Machine::rowValue(const SnapshotSlot& r, const Frame& frame) const {
    if (r.constant) return &r.value;
    return r.ref.local ? &locals_[frame.base + static_cast<size_t>(r.ref.slot)]
                       : &globals_[static_cast<size_t>(r.ref.slot)];
}

// Gives the printed value of one variable or element at a pause. There is no value outside a
// pause, for an unknown name, for an unassigned variable or element, or when the indices do not
// fit the array. A frame number that is too high means the innermost activation.
std::optional<std::u16string> Machine::fullValue(const std::u16string& name, const std::vector<int64_t>& indices,
                                                 size_t frameIndex) const {
    if (!paused_ || frames_.empty()) return std::nullopt;
    const Frame& frame = frames_[std::min(frameIndex, frames_.size() - 1)];
    const int32_t sub = frame.sub;
    const std::vector<SnapshotSlot>& rows = sub < 0 ? p_.programRows : p_.subprograms[static_cast<size_t>(sub)].rows;
    for (const SnapshotSlot& r : rows) {
        if (r.name != name) continue;
        const Value& v = *rowValue(r, frame);
        if (!v.isArray()) {
            if (!indices.empty() || v.empty()) return std::nullopt;
            return printValue(v);
        }
        const ArrayObject& array = *v.arrayObject();
        if (indices.size() != array.dims().size()) return std::nullopt;
        std::vector<int64_t> at(indices.size());
        for (size_t d = 0; d < indices.size(); ++d) {
            if (indices[d] < 1 || indices[d] > array.dims()[d]) return std::nullopt;
            // Indices arrive 1-based, as the program writes them, and arrays are 0-based inside:
            // element 3 is looked up at 2.
            at[d] = indices[d] - 1;
        }
        const Value* cell = array.at(at.data());
        if (cell == nullptr) return std::nullopt;
        return printValue(*cell);
    }
    // A function's result row, named as the function.
    if (sub >= 0 && indices.empty()) {
        const Subprogram& s = p_.subprograms[static_cast<size_t>(sub)];
        if (s.function && s.name == name) {
            const Value& result = locals_[frame.base + static_cast<size_t>(s.resultSlot)];
            if (!result.empty()) return printValue(result);
        }
    }
    return std::nullopt;
}

// Checks the indices on top of the stack against the declared sizes, pops them and leaves
// them zero-based in indices_.
void Machine::elementIndex(const ArrayInfo& info, size_t count, bool readStore) {
    // The indices are checked from the first to the last, so the first wrong one is reported. They
    // leave the stack only after all have passed: with value, 3, 4 on the stack and two
    // dimensions, indices_ becomes 2, 3 and the value is on top.
    const size_t first = stack_.size() - count;
    indices_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Value& v = stack_[first + i];
        const double index = v.number();
        const double bound = static_cast<double>(info.dims[i]);
        if (!(index >= 1) || !(index <= bound)) {
            const Span& at = info.indexSpans[i];
            // While storing what was read, both ends of the range share one short message;
            // elsewhere an index that is too low and one that is too high are told apart.
            if (readStore) raise(u"Δείκτης πίνακα εκτός ορίων.", at);
            if (!(index >= 1))
                raise(u"Ο δείκτης του πίνακα '" + info.name + u"' πρέπει να είναι μεγαλύτερος ή ίσος του 1'", at);
            raise(u"Ο δείκτης του πίνακα '" + info.name + u"' έχει τιμή " + printValue(v) + u", εκτός ορίων του πίνακα", at);
        }
        indices_[i] = static_cast<int64_t>(index) - 1;
    }
    stack_.resize(first);
}

// Pops the indices and returns the cell, or null for an element without a value. It also leaves
// the position in indices_, which `store` then uses, so nothing that changes indices_ may come
// between the two. An index the first test rejects falls through to elementIndex, which raises the
// error.
const Value* Machine::element(ArrayObject* array, const ArrayInfo& info, bool readStore) {
    if (info.dims.size() == 1) {
        const double i = stack_.back().number();
        if (i >= 1 && i <= static_cast<double>(info.dims[0])) {
            stack_.pop_back();
            indices_.resize(1);
            indices_[0] = static_cast<int64_t>(i) - 1;
            return array->at1(indices_[0]);
        }
    }
    elementIndex(info, info.dims.size(), readStore);
    return array->at(indices_.data());
}

// Writes at the position last left in indices_ by `element` or `elementIndex`. False means that
// the array did not take the value; the callers report it as an exhausted memory budget.
bool Machine::store(ArrayObject* array, Value v) {
    return indices_.size() == 1 ? array->put1(indices_[0], std::move(v)) : array->put(indices_.data(), std::move(v));
}

// Returns whether anything was written: an empty results section writes nothing.
bool Machine::write(const Instr& in) {
    const WriteInfo& info = p_.writes[static_cast<size_t>(in.b)];
    const size_t n = static_cast<size_t>(in.a);
    const size_t first = stack_.size() - n;
    if (!info.results) {
        emit(writeLine(stack_.data() + first, n, decimals_));
    } else if (n > 0) {
        emit(resultsHeader());
        // A results section queues its header and then one event for each item, so three items
        // make four events from a single instruction. The items are read before the stack is cut.
        for (size_t i = 0; i < n; ++i) emit(resultsRow(info.names[i], outputText(stack_[first + i], decimals_)));
    }
    stack_.resize(first);
    return !info.results || n > 0;
}

// Asks for the text of one READ target, or converts the answer that arrived. Returns true when
// the run must wait for input.
bool Machine::readValue(const Instr& in) {
    // Runs twice for each value. The first time there is no answer, so it queues the request and
    // returns true, and pc stays on this instruction; after `answer`, the second time converts the
    // text and lets the run go on.
    const ReadInfo& info = p_.reads[static_cast<size_t>(in.a)];
    if (!answer_) {
        waitingInput_ = true;
        ReadEvent request{ReadKind::Read, info.line, {}};
        if (info.data) {
            // The header of the data section is sent once in a run, before its first prompt.
            if (!dataStarted_) {
                dataStarted_ = true;
                emit(dataHeader());
            }
            emit(dataPrompt(info.name));
            request.kind = ReadKind::Data;
            request.name = info.name;
        }
        emit(std::move(request));
        return true;
    }
    std::u16string raw = std::move(*answer_);
    answer_.reset();
    waitingInput_ = false;
    Value value = convertInput(info.type, info.autoRead, info.name, std::move(raw), info.target);
    // The value waits in the buffer; separate instructions store it into its variable or element.
    readBuffer_[static_cast<size_t>(in.b)] = std::move(value);
    return false;
}

Value Machine::convertInput(ReadTarget type, const std::u16string& autoRead, const std::u16string& name,
                            std::u16string raw, const Span& target) {
    // The length is tested first, on the text as it arrived, so that nothing is parsed or kept
    // from a line that is too long.
    if (raw.size() > kMaxInputLine) raise(inputLineMessage(), target);
    const std::u16string text(trim(raw));
    if (!autoRead.empty()) {
        // The first text read under this key settles its type for the whole run. If it is 12, the
        // key is real and a later abc is refused; if it is abc, the key is text and a later 12
        // stays text. Values given at a pause come through here too and can settle it.
        auto it = inferredReal_.find(autoRead);
        if (it == inferredReal_.end()) {
            double ignored;
            it = inferredReal_.emplace(autoRead, parseRealInput(text, ignored)).first;
        }
        type = it->second ? ReadTarget::Real : ReadTarget::String;
    }
    double d = 0;
    switch (type) {
        case ReadTarget::String:
            // Text is kept as it was typed, spaces included, while the other types use the trimmed
            // copy. Its size is taken from the budget before the object is made.
            if (!textBudget_.take(StringObject::charge(raw.size()))) raise(textBudgetMessage(), target);
            return Value::string(std::move(raw), &textBudget_);
        case ReadTarget::Real:
            if (!parseRealInput(text, d))
                raise(u"Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή " + name +
                          u" αλλά έλαβα μη έγκυρη πραγματική τιμή '" + text + u"'",
                      Span{});
            return makeReal(d);
        case ReadTarget::Integer:
            if (!parseIntegerInput(text, d))
                raise(u"Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή " + name +
                          u" αλλά έλαβα μη έγκυρη ακέραια τιμή '" + text + u"'",
                      Span{});
            return makeInteger(d);
        case ReadTarget::Boolean: {
            std::u16string folded = toUpperCaseNormalizedGreek(text);
            if (folded != kTrue && folded != kFalse) raise(u"Περίμενα Αληθής ή Ψευδής για το λογικό δεδομένο.", target);
            return Value::boolean(folded == kTrue);
        }
    }
    return Value();
}

// Mistakes of the driver, such as an unknown name or a wrong number of indices, are thrown; what
// the user typed wrongly comes back as a refusal. The text is converted before anything is
// touched, so a refused edit leaves the old value in place.
ValueEdit Machine::setValue(size_t frame, const std::u16string& name, const std::vector<int64_t>& indices,
                            std::u16string text) {
    if (!paused_) throw std::logic_error("Program error: no pause to edit a value at");
    if (frame >= frames_.size()) throw std::out_of_range("Program error: no such activation");
    const Frame& f = frames_[frame];
    const std::vector<SnapshotSlot>& rows = f.sub < 0 ? p_.programRows : p_.subprograms[static_cast<size_t>(f.sub)].rows;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const SnapshotSlot& r) { return r.name == name; });
    if (row == rows.end()) throw std::invalid_argument("Program error: no such variable in the activation");
    if (row->constant) return {u"Δεν μπορώ να αναθέσω τιμή σε σταθερά", {}};
    Value& target = row->ref.local ? locals_[f.base + static_cast<size_t>(row->ref.slot)]
                                   : globals_[static_cast<size_t>(row->ref.slot)];
    ArrayObject* array = target.isArray() ? target.arrayObject() : nullptr;
    // A scalar takes no indices and an array needs one for each dimension, so an array cannot be
    // replaced as a whole. It also means that the loop below never runs with a null `array`.
    if ((array ? array->dims().size() : 0) != indices.size())
        throw std::invalid_argument("Program error: the indices do not fit the variable");
    std::vector<int64_t> at(indices.size());
    for (size_t d = 0; d < indices.size(); ++d) {
        if (indices[d] < 1 || indices[d] > array->dims()[d]) return {u"Δείκτης πίνακα εκτός ορίων.", {}};
        at[d] = indices[d] - 1;
    }
    Value value;
    try {
        value = convertInput(row->type, row->autoRead, row->name, std::move(text), Span{});
    } catch (const VEXError& e) {
        return {e.message(), {}};
    }
    std::u16string shown = shownValue(value);
    // The trace table shows the values given at a pause in a row of the paused line, before its
    // statement's (closed when the run goes on).
    TraceRow* traced = nullptr;
    if (!array) {
        // Recorded before the move below, which takes the value away.
        if (trace_ && (traced = trace_->row(pauseLine_))) trace_->scalar(*traced, f.sub, row->ref, value);
        givenAtPause_ = givenAtPause_ || traced;
        target = std::move(value);
        return {{}, std::move(shown)};
    }
    // The element is written first: when the budget refuses it, neither the trace nor memory_
    // hears of the edit.
    if (!array->put(at.data(), value)) return {budgetMessage(), {}};
    if (trace_ && (traced = trace_->row(pauseLine_))) trace_->element(*traced, f.sub, row->ref, at, value);
    givenAtPause_ = givenAtPause_ || traced;
    // The pupil sees the new value now: the next pause showing this scope's row marks only what
    // the run changes. Pauses show a scope's innermost activation.
    const bool innermost = std::none_of(frames_.begin() + static_cast<std::ptrdiff_t>(frame) + 1, frames_.end(),
                                        [&](const Frame& later) { return later.sub == f.sub; });
    if (memory_ && innermost) memory_->edited(f.sub, static_cast<size_t>(row - rows.begin()), at, value);
    return {{}, std::move(shown)};
}

// Runs from pc_ until an event has to go out or the fuel is used up. A handler that stops must
// write the local pc back before it returns, or the next call would repeat or skip instructions. A
// refusal leaves by exception without doing so, which ends the run.
void Machine::execute(uint64_t fuel) {
    // filtered_ exists only in run mode without tracing, so it is asked first; tracing comes next,
    // and the full code is what remains for stepping.
    const Instr* code = filtered_ ? filtered_->code.data() : tracing_ ? tracedCode_.data() : p_.code.data();
    int32_t pc = pc_;  // kept in a register; written back whenever the run stops
    auto pop = [&]() __attribute__((always_inline)) {
        Value v = std::move(stack_.back());
        stack_.pop_back();
        return v;
    };
    // Fuel is spent only where a run can go on without end: on jumps backward, loop steps and
    // calls. With a fuel of 3, the third of these queues a SliceEvent and stops. The caller then
    // stores the position it was about to go to, so no work is done twice.
    auto useFuel = [&]() __attribute__((always_inline)) {
        if (--fuel == 0) {
            emit(SliceEvent{});
            return true;
        }
        return false;
    };
    auto site = [&](int32_t i) -> const SiteInfo& { return p_.sites[static_cast<size_t>(i)]; };

    const Instr* ip = nullptr;
    bool condition = false;  // a tested condition, handed from a fused comparison to its jump
    int64_t chained = 0;     // a whole result, handed to the next instruction (kOperandChained)
    // Handlers leave through a label outside them (`next`, or `dispatch` for ADVANCE) so that
    // their locals are destroyed before the jump.
#define DISPATCH() goto next
    // An instruction that never runs as a traced twin's original goes on to the one `n` ahead
    // without indexing the code again: it always sits in `code` (a twin runs its original from
    // the full code, so the originals of twins step by DISPATCH).
#define ADVANCE(n)                   \
    do {                             \
        const int32_t ahead = (n);   \
        pc += ahead;                 \
        ip += ahead;                 \
        goto dispatch;               \
    } while (0)
    // A register instruction goes on to the one d ahead, which is the next one except at the
    // end of its group. Tested against 1 first, the next instruction's address does not wait
    // for d to be read: the processor goes on with the next one as it predicts.
#define VEX_STEP(to)                 \
    do {                             \
        if (ip->d == 1) [[likely]] { \
            ++pc;                    \
            ++ip;                    \
        } else {                     \
            pc += ip->d;             \
            ip += ip->d;             \
        }                            \
        to;                          \
    } while (0)
#define STEP() VEX_STEP(goto dispatch)
    // A whole result in range goes straight to the next arithmetic where that takes it
    // (kOperandChained), past its reading of the operand; any other result is stored.
#define VEX_WHOLE_RESULT(w)                                                                   \
    do {                                                                                      \
        if ((ip->flag & kOperandChained) && fitsWhole(w)) {                                   \
            chained = (w);                                                                    \
            VEX_STEP(VEX_TO_CHAINED());                                                       \
        }                                                                                     \
        putInteger(*ip, (w));                                                                 \
        STEP();                                                                              \
    } while (0)
#if VEX_COMPUTED_GOTO
    // Indexed by the distance from AddR, so the entries must follow the order of the opcodes, and
    // only these eleven may be the target of a chained result. There is no entry for real division
    // by a carried constant.
    static const void* const chainedHandlers[] = {&&C_AddR,  &&C_SubR,  &&C_MulR,   &&C_DivR,   &&C_IDivR, &&C_ModR,
                                                  &&C_AddRK, &&C_SubRK, &&C_MulRK, &&C_IDivRK, &&C_ModRK};
#define VEX_TO_CHAINED() goto* chainedHandlers[static_cast<size_t>(ip->op) - static_cast<size_t>(Op::AddR)]
#else
#define VEX_TO_CHAINED()                          \
    switch (ip->op) {                             \
        case Op::AddR: goto C_AddR;               \
        case Op::SubR: goto C_SubR;               \
        case Op::MulR: goto C_MulR;               \
        case Op::DivR: goto C_DivR;               \
        case Op::IDivR: goto C_IDivR;             \
        case Op::ModR: goto C_ModR;               \
        case Op::AddRK: goto C_AddRK;             \
        case Op::SubRK: goto C_SubRK;             \
        case Op::MulRK: goto C_MulRK;             \
        case Op::IDivRK: goto C_IDivRK;           \
        default: goto C_ModRK;                    \
    }
#endif
#if VEX_COMPUTED_GOTO
    static const void* const handlers[] = {
#define VEX_OPCODE_LABEL(name) &&L_##name,
        VEX_OPCODES(VEX_OPCODE_LABEL)
#undef VEX_OPCODE_LABEL
    };
next:
    // Jumps and changes of `code` come through here, since ip has to be found again from pc.
    // Handlers that moved ip along with pc go straight to `dispatch`.
    ip = &code[pc];
dispatch:
    goto* handlers[static_cast<size_t>(ip->op)];
#else
    ip = &code[pc];
dispatch:
    switch (ip->op) {
#define VEX_OPCODE_CASE(name) \
    case Op::name: goto L_##name;
        VEX_OPCODES(VEX_OPCODE_CASE)
#undef VEX_OPCODE_CASE
    }
#endif
    {
        {
            L_Const:
                stack_.push_back(p_.constants[static_cast<size_t>(ip->a)]);
                ADVANCE(1);
            // Each operation has a handler of its own, so that each compiles to its own few
            // instructions with the operation known.
#define VEX_LOAD(name, local)                    \
    L_##name: {                                  \
        const Value& v = slot(local, ip->a);     \
        if (v.empty()) unassigned(ip->b);        \
        stack_.push_back(v);                     \
        ADVANCE(1);                              \
    }
            VEX_LOAD(LoadG, false)
            VEX_LOAD(LoadL, true)
            L_LoadArgG:
                // Unlike the plain loads, these push a variable that has no value yet. An
                // unassigned variable may thus be passed to a procedure, where BindParams leaves
                // the parameter empty.
                stack_.push_back(slot(false, ip->a));
                ADVANCE(1);
            L_LoadArgL:
                stack_.push_back(slot(true, ip->a));
                ADVANCE(1);
// A store also runs as the original behind a traced twin, when ip points into p_.code while `code`
// is the traced copy. It must therefore go on through pc and `next`: stepping ip would stay in the
// plain code and the following twins would record nothing.
#define VEX_STORE(name, local)                                                 \
    L_##name: {                                                                \
        Value& target = slot(local, ip->a);                                    \
        target = ip->flag & kWiden ? pop().promotedToReal() : pop();           \
        ++pc;                                                                  \
        DISPATCH();                                                            \
    }
            VEX_STORE(StoreG, false)
            VEX_STORE(StoreL, true)
            L_ArrLoad:
            L_ArrLoadArg: {
                // For arrays of one or two dimensions with indices in range, the cell is found
                // here directly. In the second case the top of the stack is the column and the
                // entry below it the row. Everything else, including a wrong index, goes to
                // `element`.
                const ArrayInfo& info = p_.arrays[static_cast<size_t>(ip->a)];
                ArrayObject* array = slot(info.ref.local, info.ref.slot).arrayObject();
                const Value* cell;
                const bool carried = ip->flag != kOnStack;  // a one-dimensional index carried by the instruction
                const Value& index = carried ? right(*ip) : stack_.back();
                const double i = index.number();
                const int32_t dims = info.rank;
                if (dims == 1 && i >= 1 && i <= info.size0) {
                    if (!carried) stack_.pop_back();
                    cell = array->at1(static_cast<int64_t>(i) - 1);
                } else if (double r; dims == 2 && !carried && (r = stack_[stack_.size() - 2].number()) >= 1 &&
                                     r <= info.size0 && i >= 1 && i <= info.size1) {
                    stack_.pop_back();
                    stack_.pop_back();
                    cell = array->at2(static_cast<int64_t>(r) - 1, static_cast<int64_t>(i) - 1);
                } else {
                    // `element` looks for its indices on the stack, so a carried one is put there
                    // first; the refusal then reads the same for both forms.
                    if (carried) stack_.push_back(index);
                    cell = element(array, info, false);
                }
                // ArrLoadArg lets an unassigned element through as an empty value, as the argument
                // loads do for variables.
                if (!cell && ip->op == Op::ArrLoad) unassignedElement(info);
                stack_.push_back(cell ? *cell : Value());
                ADVANCE(1);
            }
            L_ArrStore: {
                const ArrayInfo& info = p_.arrays[static_cast<size_t>(ip->a)];
                ArrayObject* array = slot(info.ref.local, info.ref.slot).arrayObject();
                const bool carried = ip->flag != kOnStack;
                const Value& index = carried ? right(*ip) : stack_.back();
                const double i = index.number();
                bool stored;
                const int32_t dims = info.rank;
                if (dims == 1 && i >= 1 && i <= info.size0) {
                    // The index must go first, because the value to store lies under it. The
                    // number i was copied out before, as `index` refers to the entry being popped.
                    if (!carried) stack_.pop_back();
                    Value v = pop();
                    stored = array->put1(static_cast<int64_t>(i) - 1, info.realComponent ? v.promotedToReal() : std::move(v));
                } else if (double r; dims == 2 && !carried && (r = stack_[stack_.size() - 2].number()) >= 1 &&
                                     r <= info.size0 && i >= 1 && i <= info.size1) {
                    stack_.pop_back();
                    stack_.pop_back();
                    Value v = pop();
                    stored = array->put2(static_cast<int64_t>(r) - 1, static_cast<int64_t>(i) - 1,
                                         info.realComponent ? v.promotedToReal() : std::move(v));
                } else {
                    if (carried) stack_.push_back(index);
                    // Called for its check and for the position it leaves in indices_; the old
                    // cell it returns is not needed.
                    element(array, info, false);
                    Value v = pop();
                    stored = store(array, info.realComponent ? v.promotedToReal() : std::move(v));
                }
                if (!stored) overBudget(info.access);
                ++pc;
                DISPATCH();
            }
// When the right operand is carried, the left one is on top of the stack; otherwise it is one
// below. The result replaces the left operand where it lies, so 5 and 3 on the stack become a
// single 8, and with a carried 3 the stack keeps its height.
#define VEX_ARITH(name, kind)                                                    \
    L_##name: {                                                                  \
        const bool fused = ip->flag != kOnStack;                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                     \
        Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                      \
        if (!wholes(a, b) && !numbers(a, b)) textArithmetic(ip->a);              \
        a = arithmetic(kind, a, b, site(ip->a).span);                            \
        if (!fused) stack_.pop_back();                                           \
        ADVANCE(1);                                                              \
    }
            VEX_ARITH(Add, Arith::Add)
            VEX_ARITH(Sub, Arith::Subtract)
            VEX_ARITH(Mul, Arith::Multiply)
            VEX_ARITH(Pow, Arith::Exponent)
            // An operation whose result the StoreG or StoreL right after it takes.
#define VEX_ARITH_STORE(name, kind)                                                              \
    L_##name: {                                                                                  \
        const bool fused = ip->flag != kOnStack;                                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                                     \
        const Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                                \
        if (int64_t w; wholes(a, b) && wholeArithmetic(kind, a.whole(), b.whole(), w) && fitsWhole(w) && \
                       !(ip[1].flag & kWiden)) {                                                 \
            stack_.dropMoved(stack_.size() - (fused ? 1 : 2)); /* integers: nothing to give up */ \
            ++pc, ++ip;                                                                          \
            slot(ip->op == Op::StoreL, ip->a).setWhole(w);                                       \
            ADVANCE(1);                                                                          \
        }                                                                                        \
        if (!numbers(a, b)) textArithmetic(ip->a);                                               \
        Value result = arithmetic(kind, a, b, site(ip->a).span);                                 \
        stack_.pop_back();                                                                       \
        if (!fused) stack_.pop_back();                                                           \
        ++pc, ++ip;                                                                              \
        slot(ip->op == Op::StoreL, ip->a) = ip->flag & kWiden ? result.promotedToReal() : result; \
        ADVANCE(1);                                                                              \
    }
            VEX_ARITH_STORE(AddStore, Arith::Add)
            VEX_ARITH_STORE(SubStore, Arith::Subtract)
            VEX_ARITH_STORE(MulStore, Arith::Multiply)
            // A variable's value as the left operand of the operation right after it, which
            // carries its right one (flag: 1 when the variable is local).
#define VEX_LOAD_ARITH(name, kind)                                                               \
    L_##name: {                                                                                  \
        const Value& a = slot(ip->flag, ip->a);                                                  \
        if (a.empty()) unassigned(ip->b);                                                        \
        const Instr& op = ip[1];                                                                 \
        const Value& b = right(op);                                                              \
        if (int64_t w; wholes(a, b) && wholeArithmetic(kind, a.whole(), b.whole(), w) && fitsWhole(w)) \
            stack_.pushWhole(w);                                                                 \
        else if (numbers(a, b))                                                                  \
            stack_.push_back(arithmetic(kind, a, b, site(op.a).span));                           \
        else                                                                                     \
            textArithmetic(op.a);                                                                \
        ADVANCE(2);                                                                              \
    }
            VEX_LOAD_ARITH(LoadAdd, Arith::Add)
            VEX_LOAD_ARITH(LoadSub, Arith::Subtract)
            VEX_LOAD_ARITH(LoadMul, Arith::Multiply)
#define VEX_DIVIDE(name, kind)                                                   \
    L_##name: {                                                                  \
        const bool fused = ip->flag != kOnStack;                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                     \
        Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                      \
        if (!wholes(a, b) && !numbers(a, b)) textArithmetic(ip->a);              \
        if (b.number() == 0) throwZeroDivisor(kind, site(ip->a).span);           \
        a = divideValues(kind, a, b);                                            \
        if (!fused) stack_.pop_back();                                           \
        ADVANCE(1);                                                              \
    }
            VEX_DIVIDE(Div, Division::Real)
            VEX_DIVIDE(IDiv, Division::Integer)
            VEX_DIVIDE(Mod, Division::Modulo)
#define VEX_DIVIDE_STORE(name, kind)                                                             \
    L_##name: {                                                                                  \
        const bool fused = ip->flag != kOnStack;                                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                                     \
        const Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                                \
        if (!wholes(a, b) && !numbers(a, b)) textArithmetic(ip->a);                              \
        if (b.number() == 0) throwZeroDivisor(kind, site(ip->a).span);                           \
        Value result = divideValues(kind, a, b);                                                 \
        stack_.pop_back();                                                                       \
        if (!fused) stack_.pop_back();                                                           \
        ++pc, ++ip;                                                                              \
        slot(ip->op == Op::StoreL, ip->a) = ip->flag & kWiden ? result.promotedToReal() : result; \
        ADVANCE(1);                                                                              \
    }
            VEX_DIVIDE_STORE(DivStore, Division::Real)
            VEX_DIVIDE_STORE(IDivStore, Division::Integer)
            VEX_DIVIDE_STORE(ModStore, Division::Modulo)
            L_Neg:
            // Unary plus shares this handler for the check alone: text is refused, and a number
            // stays as it is.
            L_Pos: {
                Value& a = stack_.back();
                if (!a.isNumber()) textArithmetic(ip->a);
                if (ip->op == Op::Neg) a = a.isReal() ? Value::real(-a.number()) : Value::integer(-a.number());
                ADVANCE(1);
            }
            L_Not: {
                Value& a = stack_.back();
                a = Value::boolean(!a.isTrue());
                ADVANCE(1);
            }
// The comparison gives no result for a number against a text, and that is raised as an error. The
// boolean replaces the left operand, as in the arithmetic handlers.
#define VEX_COMPARE(name, kind)                                                  \
    L_##name: {                                                                  \
        const bool fused = ip->flag != kOnStack;                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                     \
        Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                      \
        const std::optional<bool> result = compareValues(kind, a, b);            \
        if (!result) mixedComparison(ip->a);                                     \
        a = Value::boolean(*result);                                             \
        if (!fused) stack_.pop_back();                                           \
        ADVANCE(1);                                                              \
    }
            VEX_COMPARE(Eq, Compare::Eq)
            VEX_COMPARE(Ne, Compare::Ne)
            VEX_COMPARE(Lt, Compare::Lt)
            VEX_COMPARE(Gt, Compare::Gt)
            VEX_COMPARE(Le, Compare::Le)
            VEX_COMPARE(Ge, Compare::Ge)
            // A comparison and the jump right after it (c: 1 for JumpTrue), which takes the
            // condition from here instead of the stack.
#define VEX_COMPARE_JUMP(name, kind)                                             \
    L_##name: {                                                                  \
        const bool fused = ip->flag != kOnStack;                                 \
        const Value& b = fused ? right(*ip) : stack_.back();                     \
        const Value& a = stack_[stack_.size() - (fused ? 1 : 2)];                \
        const std::optional<bool> result = compareValues(kind, a, b);            \
        if (!result) mixedComparison(ip->a);                                     \
        condition = *result;                                                     \
        stack_.pop_back();                                                       \
        if (!fused) stack_.pop_back();                                           \
        const bool onTrue = ip->c;                                               \
        ++pc, ++ip;                                                              \
        if (onTrue) goto jumpTrue;                                               \
        goto jumpFalse;                                                          \
    }
            VEX_COMPARE_JUMP(EqJump, Compare::Eq)
            VEX_COMPARE_JUMP(NeJump, Compare::Ne)
            VEX_COMPARE_JUMP(LtJump, Compare::Lt)
            VEX_COMPARE_JUMP(GtJump, Compare::Gt)
            VEX_COMPARE_JUMP(LeJump, Compare::Le)
            VEX_COMPARE_JUMP(GeJump, Compare::Ge)
            // A variable's value as the left operand of the fused comparison right after it,
            // which carries its right one; its jump follows as after that comparison.
#define VEX_LOAD_COMPARE_JUMP(name, kind)                                        \
    L_##name: {                                                                  \
        const Value& a = slot(ip->flag, ip->a);                                  \
        if (a.empty()) unassigned(ip->b);                                        \
        ++pc, ++ip;                                                              \
        const Value& b = right(*ip);                                             \
        if (wholes(a, b)) {                                                      \
            condition = compareNumbers(kind, a.whole(), b.whole());              \
        } else {                                                                 \
            const std::optional<bool> result = compareValues(kind, a, b);        \
            if (!result) mixedComparison(ip->a);                                 \
            condition = *result;                                                 \
        }                                                                        \
        const bool onTrue = ip->c;                                               \
        ++pc, ++ip;                                                              \
        if (onTrue) goto jumpTrue;                                               \
        goto jumpFalse;                                                          \
    }
            VEX_LOAD_COMPARE_JUMP(LoadEqJump, Compare::Eq)
            VEX_LOAD_COMPARE_JUMP(LoadNeJump, Compare::Ne)
            VEX_LOAD_COMPARE_JUMP(LoadLtJump, Compare::Lt)
            VEX_LOAD_COMPARE_JUMP(LoadGtJump, Compare::Gt)
            VEX_LOAD_COMPARE_JUMP(LoadLeJump, Compare::Le)
            VEX_LOAD_COMPARE_JUMP(LoadGeJump, Compare::Ge)
            L_And:
            L_Or: {
                // Both operands have been computed by the time this runs, so the result never
                // decides whether the right one is evaluated.
                Value b = pop();
                Value& a = stack_.back();
                a = Value::boolean(ip->op == Op::And ? (a.isTrue() && b.isTrue()) : (a.isTrue() || b.isTrue()));
                ADVANCE(1);
            }
            L_Jump:
                // Only a jump backward, or to itself, costs fuel; one that goes forward cannot
                // loop by itself.
                if (ip->a <= pc && useFuel()) {
                    pc = ip->a;
                    pc_ = pc;
                    return;
                }
                pc = ip->a;
                DISPATCH();
            L_JumpFalse:
                // The fused comparisons enter below, at the label, with `condition` set and with
                // pc and ip already on this jump. They must not pass through these two lines,
                // since they put no boolean on the stack.
                condition = stack_.back().isTrue();
                stack_.pop_back();
            jumpFalse: {
                const bool value = condition;
                const int32_t target = value ? pc + 1 : ip->a;
                const bool backward = target <= pc;
                // pc moves before the report and before the fuel, so that a stop for either goes
                // on at the target and the condition is not tested again.
                pc = target;
                if (reportStops(ip->d, value)) {
                    pc_ = pc;
                    return;
                }
                if (backward && useFuel()) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            }
            L_JumpTrue:
                condition = stack_.back().isTrue();
                stack_.pop_back();
            jumpTrue: {
                const bool value = condition;
                pc = value ? ip->a : pc + 1;
                if (reportStops(ip->d, value)) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            }
            L_Pause: {
                // The common case, a run without stepping: one byte of the breakpoint table, for
                // this pause point and those right after it (a loop's end and its next test).
                if (mode_ == StepMode::Run && !breakpoints_[static_cast<size_t>(ip->a)]) {
                    do ++pc;
                    while (code[pc].op == Op::Pause && !breakpoints_[static_cast<size_t>(code[pc].a)]);
                    DISPATCH();
                }
                // A header's pause point counts as depth 0, so stepping over stops there however
                // deep the calls are.
                const int depth = ip->flag & kHeaderPause ? 0 : this->depth();
                if (!shouldPause(ip->a, depth)) {
                    ++pc;
                    DISPATCH();
                }
                // The depth is kept for `resume`, which makes it the limit for stepping over, and
                // the line for setValue, which records edits on it.
                paused_ = true;
                pauseDepth_ = depth;
                pauseLine_ = ip->a;
                const bool breakpoint =
                    static_cast<size_t>(ip->a) < breakpoints_.size() && breakpoints_[static_cast<size_t>(ip->a)];
                emit(PausedEvent{ip->a, depth, breakpoint, snapshot(frames_.size() - 1, true), frameChain(ip->a)});
                // The position stays on the pause point; `resume` steps past it.
                pc_ = pc;
                return;
            }
            L_Write:
                // pc is moved on first, because output normally stops the run and the statement
                // must not be written again. ip still points at this instruction for `write`. An
                // empty results section queues nothing, so the run goes straight on.
                ++pc;
                if (write(*ip)) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            L_ReadEnter:
                // As in readValue, this instruction runs twice: once to ask and once when the
                // answer has come. The text of the answer is dropped, since only its arrival
                // matters.
                if (!answer_) {
                    waitingInput_ = true;
                    emit(ReadEvent{ReadKind::Enter, ip->a, {}});
                    pc_ = pc;
                    return;
                }
                answer_.reset();
                waitingInput_ = false;
                ++pc;
                DISPATCH();
            L_ReadValue:
                if (readValue(*ip)) {
                    pc_ = pc;
                    return;
                }
                ++pc;
                DISPATCH();
            L_ReadStoreG:
            L_ReadStoreL: {
                Value& v = readBuffer_[static_cast<size_t>(ip->b)];
                slot(ip->op == Op::ReadStoreL, ip->a) = ip->flag & kWiden ? v.promotedToReal() : v;
                ++pc;
                DISPATCH();
            }
            L_ReadStoreElem: {
                const ArrayInfo& info = p_.arrays[static_cast<size_t>(ip->a)];
                ArrayObject* array = slot(info.ref.local, info.ref.slot).arrayObject();
                elementIndex(info, info.dims.size(), true);
                // The value is popped from nowhere: it waits in the buffer while its indices come
                // from the stack, so only the indices are removed.
                Value& v = readBuffer_[static_cast<size_t>(ip->b)];
                if (!store(array, info.realComponent ? v.promotedToReal() : v)) raise(budgetMessage(), info.access);
                ++pc;
                DISPATCH();
            }
            L_CallBuiltin: {
                const size_t argc = static_cast<size_t>(ip->b);
                const size_t first = stack_.size() - argc;
                // The arguments are passed as a pointer into the stack, so the result is held
                // apart until they have been removed.
                Value result = libraryFunctions()[static_cast<size_t>(ip->a)].compute(stack_.data() + first, site(ip->c).span, random_);
                stack_.resize(first);
                stack_.push_back(std::move(result));
                ++pc;
                DISPATCH();
            }
            L_CallFunc:
            L_CallProc: {
                // The program's own frame is not a call: frames_.size() - 1 calls are active.
                if (frames_.size() > kMaxCallDepth) tooDeep(ip->b);
                // The activation's slots come from the top of one growing area, where they wait
                // empty: a call allocates nothing once the area has held a run's deepest chain.
                const size_t base = localTop_;
                // The new slots begin where the caller's end. With localTop_ at 10 and a
                // subprogram of 4 slots, the base is 10 and the top becomes 14; popFrame sets it
                // back to 10.
                localTop_ = base + static_cast<size_t>(ip->e);
                if (localTop_ > locals_.size()) growLocals();
                frames_.push_back(Frame{ip->a, base, pc + 1, ip->b});
                setLocalBase(locals_.data() + base);
                // Only after the base has been moved, because makeArrays writes through it;
                // earlier, the arrays would land in the caller's slots.
                if (ip->flag & kCallArrays) makeArrays(p_.subprograms[static_cast<size_t>(ip->a)].arrays, true);
                pc = ip->c;
                // If the slice ends here, the arguments are still on the stack and pc stands at
                // the entry, so the subprogram's BindParams binds them at the next call. That is
                // why the quick binding comes after this test.
                if (useFuel()) {
                    pc_ = pc;
                    return;
                }
                // A function's arguments go straight into its parameters when no pause point
                // stands before its BindParams (which they skip).
                if (ip->flag & kBindAtCall) {
                    const Subprogram& sub = p_.subprograms[static_cast<size_t>(ip->a)];
                    const size_t n = ip->flag & kPlainParams ? static_cast<size_t>(ip->d) : sub.params.size();
                    const size_t first = stack_.size() - n;
                    if (ip->flag & kPlainParams) {
                        // The slots wait empty unless the call made arrays (an array parameter
                        // gets one, which its argument replaces). One argument is the common
                        // case, and a loop of one costs its vectorised form's checks.
                        if (n == 1 && !(ip->flag & kCallArrays)) localBase_[0].adopt(stack_[first]);
                        else for (size_t i = 0; i < n; ++i) localBase_[i] = std::move(stack_[first + i]);
                    } else {
                        for (size_t i = 0; i < n; ++i) {
                            Value& arg = stack_[first + i];
                            localBase_[sub.params[i]] = sub.paramReal[i] ? arg.promotedToReal() : std::move(arg);
                        }
                    }
                    stack_.dropMoved(first);  // moved, or numbers widened
                    // Skips the BindParams, whose arguments are gone from the stack.
                    ++pc;
                }
                DISPATCH();
            }
            L_BindParams: {
                // Functions take their arguments by moving them off the stack. A procedure works
                // on copies: an array is copied with all its elements, so its changes reach the
                // caller only through the copy-back, and an argument without a value leaves the
                // parameter without one.
                const Subprogram& sub = p_.subprograms[static_cast<size_t>(ip->a)];
                const size_t n = sub.params.size();
                const size_t first = stack_.size() - n;
                for (size_t i = 0; i < n; ++i) {
                    Value& arg = stack_[first + i];
                    Value& param = slot(true, sub.params[i]);
                    if (sub.function) {
                        param = sub.paramReal[i] ? arg.promotedToReal() : std::move(arg);
                    } else if (arg.isArray()) {
                        ArrayObject* copy = arg.arrayObject()->deepCopy();
                        if (!copy) raise(budgetMessage(), p_.calls[static_cast<size_t>(frames_.back().call)].span);
                        param = Value::array(copy);
                    } else if (!arg.empty()) {
                        param = sub.paramReal[i] ? arg.promotedToReal() : arg;
                    }
                }
                stack_.resize(first);
                ++pc;
                DISPATCH();
            }
            L_ReturnFunc: {
                // The result is moved to the stack and the return position read before popFrame,
                // which clears the slots and drops the frame. A function that ends without
                // assigning its result is refused at the place of the call.
                Value& result = localBase_[ip->b];
                if (result.empty()) {
                    const CallInfo& call = p_.calls[static_cast<size_t>(frames_.back().call)];
                    raise(u"Η συνάρτηση '" + call.name + u"' δεν επιστρέφει κάποια τιμή", call.span);
                }
                pc = frames_.back().returnPc;
                stack_.push_back(std::move(result));
                popFrame();
                DISPATCH();
            }
            L_ReturnProc: {
                const Subprogram& sub = p_.subprograms[static_cast<size_t>(ip->a)];
                // A copy, because popFrame removes the frame before its return position is used.
                const Frame frame = frames_.back();
                // The call lasts until the copy-back ends: the caller's code below runs it, and
                // a function called there runs one level below the procedure.
                copyBackFrames_.push_back(copyBack_.size());
                // The parameters leave their slots before popFrame clears them, in the order the
                // CopyBack instructions number them. copyBackFrames_ remembers where this call's
                // values start: if 2 are already waiting, these start at 2 and EndCopyBack cuts
                // the list back to 2.
                for (int32_t p : sub.params) copyBack_.push_back(std::move(localBase_[p]));
                popFrame();
                pc = frame.returnPc;
                DISPATCH();
            }
            L_CopyBackG:
            L_CopyBackL: {
                // A parameter left without a value leaves the argument without one too.
                const Value& v = copyBack_[copyBackFrames_.back() + static_cast<size_t>(ip->b)];
                slot(ip->op == Op::CopyBackL, ip->a) = ip->flag & kWiden ? v.promotedToReal() : v;
                ++pc;
                DISPATCH();
            }
            L_CopyBackElem: {
                const ArrayInfo& info = p_.arrays[static_cast<size_t>(ip->a)];
                ArrayObject* array = slot(info.ref.local, info.ref.slot).arrayObject();
                // The indices are checked here first for a message of its own that names which
                // index is wrong; elementIndex then finds them in range and takes them off the
                // stack.
                const size_t count = info.dims.size();
                const size_t first = stack_.size() - count;
                for (size_t i = 0; i < count; ++i) {
                    const Value& index = stack_[first + i];
                    if (!(index.number() >= 1) || !(index.number() <= static_cast<double>(info.dims[i])))
                        raise(u"Ο " + u16(static_cast<long long>(i + 1)) + u"ος δείκτης του πίνακα «" + info.name +
                                  u"» έχει τιμή «" + printValue(index) + u"», δηλαδή είναι εκτός ορίων.",
                              info.indexSpans[i]);
                }
                elementIndex(info, count, false);
                // A parameter without a value leaves the element as it was, whereas CopyBackG and
                // CopyBackL empty the variable.
                const Value& v = copyBack_[copyBackFrames_.back() + static_cast<size_t>(ip->b)];
                if (!v.empty() && !store(array, info.realComponent ? v.promotedToReal() : v))
                    raise(budgetMessage(), info.access);
                ++pc;
                DISPATCH();
            }
            L_EndCopyBack:
                copyBack_.resize(copyBackFrames_.back());
                copyBackFrames_.pop_back();
                ++pc;
                DISPATCH();
            L_ForInit: {
                const bool counterLocal = ip->flag & kCounterLocal, tempsLocal = ip->flag & kTempsLocal,
                           real = ip->flag & kRealCounter;
                // Popped in the reverse of their order on the stack. The end and the step are kept
                // in two neighbouring temporaries, b and b + 1, so the loop goes on with the
                // values it started with even if the body changes the variables they came from.
                Value step = pop();
                Value end = pop();
                Value start = pop();
                slot(counterLocal, ip->a) = real ? start.promotedToReal() : start;
                slot(tempsLocal, ip->b) = end;
                slot(tempsLocal, ip->b + 1) = step;
                // A step of zero is refused after the counter has been set, so the counter already
                // has its start value when the error is raised.
                if (step.number() == 0)
                    raise(u"Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ.",
                          site(ip->c).span);
                ++pc;
                DISPATCH();
            }
            L_ForTest:
            {
                const bool counterLocal = ip->flag & kCounterLocal, tempsLocal = ip->flag & kTempsLocal;
                // The test comes before the body, so a loop from 5 to 4 with step 1 never runs it.
                // The sign of the step chooses the direction, which is why the step is kept beside
                // the end.
                const double counter = slot(counterLocal, ip->a).number();
                const double end = slot(tempsLocal, ip->b).number();
                const bool ascending = slot(tempsLocal, ip->b + 1).number() > 0;
                const bool go = ascending ? counter <= end : counter >= end;
                pc = go ? pc + 1 : ip->c;
                if (reportStops(ip->d, go)) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            }
            L_ForIncr: {
                const bool counterLocal = ip->flag & kCounterLocal, tempsLocal = ip->flag & kTempsLocal,
                           real = ip->flag & kRealCounter;
                Value& counter = slot(counterLocal, ip->a);
                const Value& step = slot(tempsLocal, ip->b + 1);
                // The counter becomes real as soon as it or the step is real, even if the sum is a
                // whole number. traceBefore repeats this calculation.
                counter = makeNumber(real || counter.isReal() || step.isReal(), counter.number() + step.number());
                pc = ip->c;  // back to the loop's test
                if (useFuel()) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            }
            L_ForLoop: {
                // The step, then the test at c with its report (d), which goes on at c + 1 or
                // leaves for e. Whole numbers take the straight way; any other, or a counter
                // leaving ±2^53, goes by the doubles.
                // The counter and its temporaries are all the program's or all the subprogram's.
                static_assert(kCounterLocal == kOperandLocal && kOperandGlobal == 0);
                // The flag's bit is itself the index into the operand table: set, it selects the
                // locals, and clear, it leaves 0 for the globals.
                Value* const variables = operands_[ip->flag & kCounterLocal];
                Value& counter = variables[ip->a];
                const Value& step = variables[ip->b + 1];
                const Value& end = variables[ip->b];
                if (!counter.isWhole() || !step.isWhole() || !end.isWhole() || (ip->flag & kRealCounter)) [[unlikely]]
                    goto forLoopByDoubles;
                // From 3 by 2 up to 6, the next value 5 goes on and 7 leaves. The counter is
                // stored in both cases, so after the loop it holds 7, the first value past the
                // end.
                const int64_t by = step.whole(), next = counter.whole() + by;
                // A counter that goes on is between its old value and the end, both whole.
                condition = by > 0 ? next <= end.whole() : next >= end.whole();
                // A counter that goes on needs no check, lying between two whole values; only the
                // last step, past the end, can leave the range.
                if (!condition && !fitsWhole(next)) [[unlikely]]
                    goto forLoopByDoubles;
                counter.setWhole(next);
                goto forLoopTest;
            }
            forLoopByDoubles: {
                Value* const variables = operands_[ip->flag & kCounterLocal];
                Value& counter = variables[ip->a];
                const Value& step = variables[ip->b + 1];
                const Value& end = variables[ip->b];
                const double by = step.number(), next = counter.number() + by;
                if (!std::isfinite(next)) throwNonFinite();
                // Asked before setNumber, which may change the counter's kind.
                const bool integers = counter.isInteger() && step.isInteger();
                counter.setNumber((ip->flag & kRealCounter) || !integers, next);
                condition = by > 0 ? next <= end.number() : next >= end.number();
            }
            forLoopTest:
                // When the slice ends here, the next one begins at the loop's own test, which
                // finds the stored counter and tests it again. The condition found above is
                // dropped unreported, so the driver does not hear of it twice.
                if (useFuel()) {
                    pc_ = ip->c;
                    return;
                }
                pc = condition ? ip->c + 1 : ip->e;
                if (reportStops(ip->d, condition)) {
                    pc_ = pc;
                    return;
                }
                DISPATCH();
            L_Raise: {
                // A fault that the compiled program carries as an instruction; it is raised only
                // if the run gets here.
                const ErrorInfo& e = p_.errors[static_cast<size_t>(ip->a)];
                raise(e.message, e.span);
            }
            L_TPause:
            L_TStoreG:
            L_TStoreL:
            L_TArrStore:
            L_TReadStoreG:
            L_TReadStoreL:
            L_TReadStoreElem:
            L_TCopyBackG:
            L_TCopyBackL:
            L_TCopyBackElem:
            L_TBindParams:
            L_TJumpFalse:
            L_TJumpTrue:
            L_TForInit:
            L_TForTest:
            L_TForIncr:
            L_TWrite:
                // The traced twin records, then its plain original at the same position runs.
                if (!traceBefore(pc)) {
                    // The table is full: the run goes on in the plain code.
                    tracing_ = false;
                    // selectCode works on pc_, so the position is written out and read back around
                    // it. In run mode it now refers to the filtered code, otherwise to the full
                    // one, and `code` has to change with it before the next instruction is
                    // fetched.
                    pc_ = pc;
                    selectCode();
                    pc = pc_;
                    code = filtered_ ? filtered_->code.data() : p_.code.data();
                    DISPATCH();
                }
                // ip points at the original, while pc and `code` still belong to the traced copy.
                // The original therefore uses its usual operands, and its DISPATCH comes back to
                // the traced code.
                ip = &p_.code[static_cast<size_t>(pc)];
                goto dispatch;
            // The register instructions of the run-mode code. Whatever they cannot do here (a
            // refusal, or a case off their fast path) the group's stack instructions redo.
#define VEX_REG_ARITH(name, op, arith)                                                           \
    L_##name: {                                                                                  \
        const Value& x = operand(*ip, 1, ip->b);                                                 \
        const Value& y = operand(*ip, 2, ip->c);                                                 \
        int64_t w;                                                                               \
        if (x.isWhole() && y.isWhole() && wholeArithmetic(arith, x.whole(), y.whole(), w)) [[likely]] \
            VEX_WHOLE_RESULT(w);                                                                 \
        if (!numbers(x, y)) goto redo;                                                           \
        const double r = x.number() op y.number();                                               \
        if (!std::isfinite(r)) goto redo;                                                        \
        putNumber(*ip, x.isReal() || y.isReal(), r);                                             \
        STEP();                                                                              \
    }                                                                                            \
    VEX_REG_CHAINED_INTO(name, wholeArithmetic(arith, x, y, w))
            // A whole result handed from the instruction before, which wrote register r, as
            // operand b or c (the other one is read).
#define VEX_REG_CHAINED_INTO(name, test)                                                         \
    C_##name: {                                                                                  \
        const int32_t r = ip[-1].a;                                                              \
        const bool right = (ip->flag >> 4 & 3) == kOperandRegister && ip->c == r;               \
        const Value& other = right ? operand(*ip, 1, ip->b) : operand(*ip, 2, ip->c);           \
        if (other.isWhole()) [[likely]] {                                                        \
            const int64_t x = right ? other.whole() : chained, y = right ? chained : other.whole(); \
            int64_t w;                                                                           \
            if (test) [[likely]]                                                                 \
                VEX_WHOLE_RESULT(w);                                                             \
        }                                                                                        \
        operands_[kOperandRegister][r].setWhole(chained);                                        \
        goto L_##name;                                                                           \
    }
            // Two whole operands give a whole result; when that does not work out, the sum is made
            // in doubles. A text, an empty operand or a result that is not finite goes to `redo`,
            // where the stack form raises the error.
            VEX_REG_ARITH(AddR, +, Arith::Add)
            VEX_REG_ARITH(SubR, -, Arith::Subtract)
            VEX_REG_ARITH(MulR, *, Arith::Multiply)
#define VEX_REG_DIVIDE(name, kind)                                                               \
    L_##name: {                                                                                  \
        const Value& x = operand(*ip, 1, ip->b);                                                 \
        const Value& y = operand(*ip, 2, ip->c);                                                 \
        int64_t w;                                                                               \
        if (kind != Division::Real && x.isWhole() && y.isWhole() && y.whole() != 0 &&            \
            wholeDivision(kind, x.whole(), y.whole(), w))                                        \
            VEX_WHOLE_RESULT(w);                                                                 \
        if (!numbers(x, y) || y.number() == 0) goto redo;                                        \
        const double r = divideNumbers(kind, x.number(), y.number(), x.isInteger() && y.isInteger()); \
        if (!std::isfinite(r)) goto redo;                                                        \
        putNumber(*ip, kind == Division::Real, r);                                               \
        STEP();                                                                              \
    }                                                                                            \
    VEX_REG_CHAINED_INTO(name, kind != Division::Real && y != 0 && wholeDivision(kind, x, y, w))
            VEX_REG_DIVIDE(DivR, Division::Real)
            VEX_REG_DIVIDE(IDivR, Division::Integer)
            VEX_REG_DIVIDE(ModR, Division::Modulo)
            // By a whole constant the instruction carries (e): only the left operand is read.
#define VEX_REG_ARITH_WHOLE(name, op, arith)                                                     \
    L_##name: {                                                                                  \
        const Value& x = operand(*ip, 1, ip->b);                                                 \
        int64_t w;                                                                               \
        if (x.isWhole() && wholeArithmetic(arith, x.whole(), ip->e, w)) [[likely]]               \
            VEX_WHOLE_RESULT(w);                                                                 \
        const double r = x.number() op static_cast<double>(ip->e);                               \
        if (!x.isNumber() || !std::isfinite(r)) goto redo;                                       \
        putNumber(*ip, x.isReal(), r);                                                           \
        STEP();                                                                              \
    }                                                                                            \
    VEX_REG_CHAINED_CARRYING(name, wholeArithmetic(arith, chained, ip->e, w))
            // A whole result handed from the instruction before, as operand b; off the whole
            // path it goes to its register first.
#define VEX_REG_CHAINED_CARRYING(name, test)                                                     \
    C_##name: {                                                                                  \
        int64_t w;                                                                               \
        if (test) [[likely]]                                                                     \
            VEX_WHOLE_RESULT(w);                                                                 \
        operands_[kOperandRegister][ip->b].setWhole(chained);                                    \
        goto L_##name;                                                                           \
    }
            VEX_REG_ARITH_WHOLE(AddRK, +, Arith::Add)
            VEX_REG_ARITH_WHOLE(SubRK, -, Arith::Subtract)
            VEX_REG_ARITH_WHOLE(MulRK, *, Arith::Multiply)
#define VEX_REG_DIVIDE_WHOLE(name, kind)                                                         \
    L_##name: {                                                                                  \
        const Value& x = operand(*ip, 1, ip->b);                                                 \
        int64_t w;                                                                               \
        if (x.isWhole() && wholeDivision(kind, x.whole(), ip->e, w)) [[likely]]                  \
            VEX_WHOLE_RESULT(w);                                                                 \
        if (!x.isNumber()) goto redo;                                                            \
        const double r = divideNumbers(kind, x.number(), static_cast<double>(ip->e), x.isInteger()); \
        if (!std::isfinite(r)) goto redo;                                                        \
        putNumber(*ip, false, r);                                                                \
        STEP();                                                                              \
    }                                                                                            \
    VEX_REG_CHAINED_CARRYING(name, wholeDivision(kind, chained, ip->e, w))
            VEX_REG_DIVIDE_WHOLE(IDivRK, Division::Integer)
            VEX_REG_DIVIDE_WHOLE(ModRK, Division::Modulo)
            // A comparison that decides a jump, with numbers, has its own few instructions: it
            // runs in every loop's test.
#define VEX_REG_COMPARE_JUMP(name, op)                                                           \
    L_##name: {                                                                                  \
        const Value& x = operand(*ip, 1, ip->b);                                                 \
        const Value& y = operand(*ip, 2, ip->c);                                                 \
        if (x.isWhole() && y.isWhole()) [[likely]]                                               \
            condition = x.whole() op y.whole();                                                  \
        else if (numbers(x, y))                                                                  \
            condition = x.number() op y.number();                                                \
        else                                                                                     \
            goto registerCompare;                                                                \
        goto registerJump;                                                                       \
    }
            VEX_REG_COMPARE_JUMP(EqJumpR, ==)
            VEX_REG_COMPARE_JUMP(NeJumpR, !=)
            VEX_REG_COMPARE_JUMP(LtJumpR, <)
            VEX_REG_COMPARE_JUMP(GtJumpR, >)
            VEX_REG_COMPARE_JUMP(LeJumpR, <=)
            VEX_REG_COMPARE_JUMP(GeJumpR, >=)
            L_EqR:
            L_NeR:
            L_LtR:
            L_GtR:
            L_LeR:
            L_GeR:
            registerCompare: {
                // A jump form comes here only when its operands are not both numbers; the value
                // forms come here at once. Both series of opcodes must follow the order of
                // Compare, since the kind is the distance from the first of its series, and the
                // jump forms must come later than the others.
                const bool jumps = ip->op >= Op::EqJumpR;
                const auto kind = static_cast<Compare>(static_cast<int>(ip->op) -
                                                       static_cast<int>(jumps ? Op::EqJumpR : Op::EqR));
                const std::optional<bool> result = compareValues(kind, operand(*ip, 1, ip->b), operand(*ip, 2, ip->c));
                if (!result) goto redo;
                if (!jumps) {
                    put(*ip, Value::boolean(*result));
                    STEP();
                }
                condition = *result;
                goto registerJump;
            }
            L_TestJumpR: {
                const Value& x = operand(*ip, 1, ip->b);
                // An empty operand is a variable without a value, and the stack instructions raise
                // the error that names it.
                if (x.empty()) goto redo;
                condition = x.isTrue();
            }
            registerJump: {
                // On to the jump d ahead, which takes the condition.
                const int32_t ahead = ip->d;
                pc += ahead;
                ip += ahead;
                if (ip->op == Op::JumpTrue) goto jumpTrue;
                goto jumpFalse;
            }
            L_AndR:
            L_OrR: {
                const Value& x = operand(*ip, 1, ip->b);
                const Value& y = operand(*ip, 2, ip->c);
                if (x.empty() || y.empty()) goto redo;
                put(*ip, Value::boolean(ip->op == Op::AndR ? x.isTrue() && y.isTrue() : x.isTrue() || y.isTrue()));
                STEP();
            }
            L_NotR: {
                const Value& x = operand(*ip, 1, ip->b);
                if (x.empty()) goto redo;
                put(*ip, Value::boolean(!x.isTrue()));
                STEP();
            }
            L_NegR: {
                const Value& x = operand(*ip, 1, ip->b);
                if (!x.isNumber()) goto redo;
                put(*ip, x.isReal() ? Value::real(-x.number()) : Value::integer(-x.number()));
                STEP();
            }
            L_MoveR: {
                const Value& x = operand(*ip, 1, ip->b);
                if (x.empty()) goto redo;
                put(*ip, x);
                STEP();
            }
            L_ALoad1R: {
                // The array's own extent bounds the read: nothing beyond its declared size is ever
                // assigned, and an unassigned element is for the stack instructions to refuse.
                const int64_t k = wholeIndex(operand(*ip, 1, ip->b), ip->e);
                if (k < 0) [[unlikely]]
                    goto redo;
                const Value* cell = operand(*ip, 2, ip->c).arrayObject()->at1(k);
                if (!cell) [[unlikely]]
                    goto redo;
                put(*ip, *cell);
                STEP();
            }
            L_ALoad2R: {
                const int64_t i = wholeIndex(operand(*ip, 1, ip->b), 0), j = wholeIndex(operand(*ip, 2, ip->c), 0);
                if (i < 0 || j < 0) goto redo;
                // The instruction's b and c are taken by the two indices, so the array's slot
                // comes in e, with a flag of its own for locals.
                const Value* cell = slot(ip->flag & kArrayLocal, ip->e).arrayObject()->at2(i, j);
                if (!cell) [[unlikely]]
                    goto redo;
                put(*ip, *cell);
                STEP();
            }
            L_AStore1R: {
                const int64_t k = wholeIndex(operand(*ip, 1, ip->b), ip->e);
                const Value& v = operand(*ip, 0, ip->a);
                if (k < 0 || v.empty()) [[unlikely]]
                    goto redo;
                // Unlike a load, which can rely on finding no element beyond the declared size, a
                // store would write one, so the size is checked before put1. When put1 itself
                // refuses the value, the stack form runs and reports it.
                ArrayObject* array = operand(*ip, 2, ip->c).arrayObject();
                if (k >= array->dims()[0]) [[unlikely]]
                    goto redo;
                if (ip->flag & kOperandWiden) [[unlikely]] {
                    if (!array->put1(k, v.promotedToReal())) goto redo;
                } else if (!array->put1(k, v)) [[unlikely]] {
                    goto redo;
                }
                STEP();
            }
            L_AStore2R:
                if (!registerStore2(*ip)) goto redo;
                STEP();
            redo:
                // The group again from its start, as the stack instructions it replaces: they
                // raise what it found in the order of the statement.
                pc = filtered_->groupStart[static_cast<size_t>(pc)];
                code = filtered_->plain.data();
                DISPATCH();
            L_Halt: {
                // The last row is closed before the event is queued, because emit takes the
                // pending rows and places them ahead of it; the other way round they would miss
                // the end of the run.
                if (trace_) trace_->finish();
                finished_ = true;
                emit(DoneEvent{});
                pc_ = pc;
                return;
            }
        }
    }
#if !VEX_COMPUTED_GOTO
    // In WebAssembly every label jumped back to heads a loop of its own, with a stack check each
    // time round: after the handlers, `next` leaves `dispatch` the only one.
next:
    ip = &code[pc];
    goto dispatch;
#endif
#undef DISPATCH
#undef ADVANCE
#undef VEX_STEP
#undef STEP
#undef VEX_WHOLE_RESULT
#undef VEX_TO_CHAINED
}

}  // namespace vex
