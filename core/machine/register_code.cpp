#include "machine/register_code.hpp"

#include <algorithm>
#include <cmath>

namespace vex {
namespace {

struct Operand {
    uint8_t at = kOperandRegister;
    int32_t index = 0;
    bool temporary() const { return at == kOperandRegister; }
};

// The right operand a binary operation or an element access carries.
Operand carried(const Instr& in) {
    switch (in.flag) {
        case kConstant:
            return {kOperandConstant, in.b};
        case kGlobal:
            return {kOperandGlobal, in.b};
        default:
            return {kOperandLocal, in.b};
    }
}

Instr instruction(Op op, Operand a, Operand b, Operand c = {kOperandGlobal, 0}) {
    Instr in{op, static_cast<uint8_t>(a.at | b.at << 2 | c.at << 4), a.index, b.index, c.index, 1};
    return in;
}

Op registerOp(Op op) {
    if (op >= Op::Add && op <= Op::Mod)
        return static_cast<Op>(static_cast<int>(Op::AddR) + static_cast<int>(op) - static_cast<int>(Op::Add) -
                               (op > Op::Pow));
    if (op >= Op::Eq && op <= Op::Ge)
        return static_cast<Op>(static_cast<int>(Op::EqR) + static_cast<int>(op) - static_cast<int>(Op::Eq));
    return op == Op::And ? Op::AndR : Op::OrR;
}

// One group: the stack instructions from `start` on as register instructions, evaluating their
// stack at translation time. Variables and constants stay where they are until an instruction
// takes them as operands; every other value goes to a register, numbered by its depth among
// the registers on the stack.
class Group {
public:
    Group(const std::vector<Instr>& code, const CompiledProgram& p, const std::vector<uint8_t>& entry, size_t start)
        : code_(code), p_(p), entry_(entry), start_(start) {
        translate();
    }

    std::vector<Instr> out;
    size_t covered = 0;     // stack instructions replaced
    bool jumps = false;     // the group ends by taking the jump after it
    int32_t registers = 0;  // used

private:
    Operand pop() {
        Operand o = stack_.back();
        stack_.pop_back();
        return o;
    }
    Operand fresh() {
        int32_t n = 0;
        for (const Operand& o : stack_) n += o.temporary();
        registers = std::max(registers, n + 1);
        return {kOperandRegister, n};
    }
    void produce(Instr in) {
        out.push_back(in);
        stack_.push_back({kOperandRegister, in.a});
    }
    // The whole number an operand names, where it is a constant integer an instruction can carry.
    bool carriedWhole(Operand o, int32_t& k) const {
        if (o.at != kOperandConstant) return false;
        const Value& v = p_.constants[static_cast<size_t>(o.index)];
        if (!v.isInteger() || !(std::fabs(v.number()) < 1e9)) return false;
        k = static_cast<int32_t>(v.number());
        return true;
    }
    // A binary operation, by a whole constant where it has one on the right (or on the left of a
    // + or *, whose operands may change places): it then carries the constant, which needs no
    // reading and no check of its class.
    Instr binary(Op op, Operand left, Operand right) {
        int32_t k = 0;
        const bool commutes = op == Op::Add || op == Op::Mul;
        if (commutes && !carriedWhole(right, k) && carriedWhole(left, k)) std::swap(left, right);
        const bool divides = op == Op::IDiv || op == Op::Mod;
        if ((commutes || op == Op::Sub || divides) && carriedWhole(right, k) && (!divides || k > 0)) {
            Op carrying = op == Op::Add ? Op::AddRK : op == Op::Sub ? Op::SubRK : op == Op::Mul ? Op::MulRK
                        : op == Op::IDiv ? Op::IDivRK : Op::ModRK;
            Instr in = instruction(carrying, fresh(), left);
            in.e = k;
            return in;
        }
        return instruction(registerOp(op), fresh(), left, right);
    }
    // A one-dimensional index computed by the last instruction as an operand plus or minus a
    // whole constant (Α[κ - 1]) is that operand, the constant going to the element access.
    Operand indexOperand(Operand index, int32_t& offset) {
        if (!index.temporary() || out.empty()) return index;
        const Instr& last = out.back();
        if ((last.op != Op::AddRK && last.op != Op::SubRK) || (last.flag & 3) != kOperandRegister ||
            last.a != index.index)
            return index;
        offset = last.op == Op::SubRK ? -last.e : last.e;
        const Operand base{static_cast<uint8_t>(last.flag >> 2 & 3), last.b};
        out.pop_back();
        return base;
    }
    // The last instruction's result goes to `to` instead of its register.
    void retarget(Operand to, uint8_t widen) {
        Instr& last = out.back();
        last.flag = static_cast<uint8_t>((last.flag & ~3) | to.at | widen);
        last.a = to.index;
    }

    void translate() {
        size_t i = start_;
        for (; i < code_.size(); ++i) {
            if (i > start_ && entry_[i]) break;
            const Instr& in = code_[i];
            const bool carries = in.flag != kOnStack;
            switch (in.op) {
                case Op::Const:
                    stack_.push_back({kOperandConstant, in.a});
                    continue;
                case Op::LoadG:
                    stack_.push_back({kOperandGlobal, in.a});
                    continue;
                case Op::LoadL:
                    stack_.push_back({kOperandLocal, in.a});
                    continue;
                case Op::Add:
                case Op::Sub:
                case Op::Mul:
                case Op::Div:
                case Op::IDiv:
                case Op::Mod:
                case Op::Eq:
                case Op::Ne:
                case Op::Lt:
                case Op::Gt:
                case Op::Le:
                case Op::Ge:
                case Op::And:
                case Op::Or: {
                    const bool withOperand = carries && in.op != Op::And && in.op != Op::Or;
                    if (stack_.size() < (withOperand ? 1u : 2u)) break;
                    const Operand right = withOperand ? carried(in) : pop();
                    const Operand left = pop();
                    produce(binary(in.op, left, right));
                    continue;
                }
                case Op::Not:
                case Op::Neg: {
                    if (stack_.empty()) break;
                    const Operand value = pop();
                    produce(instruction(in.op == Op::Not ? Op::NotR : Op::NegR, fresh(), value));
                    continue;
                }
                case Op::ArrLoad: {
                    const size_t dims = p_.arrays[static_cast<size_t>(in.a)].dims.size();
                    if (dims > 2 || stack_.size() < (carries ? 0 : dims)) break;
                    if (dims == 1) {
                        int32_t offset = 0;
                        const Operand index = indexOperand(carries ? carried(in) : pop(), offset);
                        const SlotRef& array = p_.arrays[static_cast<size_t>(in.a)].ref;
                        Instr load = instruction(Op::ALoad1R, fresh(), index,
                                                 {array.local ? kOperandLocal : kOperandGlobal, array.slot});
                        load.e = offset;
                        produce(load);
                    } else {
                        const Operand second = pop(), first = pop();
                        const SlotRef& array = p_.arrays[static_cast<size_t>(in.a)].ref;
                        Instr load = instruction(Op::ALoad2R, fresh(), first, second);
                        if (array.local) load.flag |= kArrayLocal;
                        load.e = array.slot;
                        produce(load);
                    }
                    continue;
                }
                case Op::StoreG:
                case Op::StoreL: {
                    if (stack_.size() != 1) break;
                    const Operand value = pop();
                    const Operand target{in.op == Op::StoreL ? kOperandLocal : kOperandGlobal, in.a};
                    const uint8_t widen = in.flag & kWiden ? kOperandWiden : 0;
                    if (value.temporary()) {
                        retarget(target, widen);
                    } else {
                        out.push_back(instruction(Op::MoveR, target, value));
                        out.back().flag |= widen;
                    }
                    covered = i + 1 - start_;
                    return;
                }
                case Op::ArrStore: {
                    const size_t dims = p_.arrays[static_cast<size_t>(in.a)].dims.size();
                    if (dims > 2 || stack_.size() != (carries ? 0 : dims) + 1) break;
                    if (dims == 1) {
                        int32_t offset = 0;
                        const Operand index = indexOperand(carries ? carried(in) : pop(), offset);
                        const Operand value = pop();
                        const ArrayInfo& info = p_.arrays[static_cast<size_t>(in.a)];
                        out.push_back(instruction(Op::AStore1R, value, index,
                                                  {info.ref.local ? kOperandLocal : kOperandGlobal, info.ref.slot}));
                        if (info.realComponent) out.back().flag |= kOperandWiden;
                        out.back().e = offset;
                    } else {
                        const Operand second = pop(), first = pop(), value = pop();
                        out.push_back(instruction(Op::AStore2R, value, first, second));
                        out.back().e = in.a;
                    }
                    covered = i + 1 - start_;
                    return;
                }
                case Op::JumpFalse:
                case Op::JumpTrue: {
                    if (stack_.size() != 1) break;
                    const Operand condition = pop();
                    Instr* last = out.empty() ? nullptr : &out.back();
                    if (condition.temporary() && last->op >= Op::EqR && last->op <= Op::GeR)
                        last->op = static_cast<Op>(static_cast<int>(Op::EqJumpR) + static_cast<int>(last->op) -
                                                   static_cast<int>(Op::EqR));
                    else
                        out.push_back(instruction(Op::TestJumpR, {}, condition));
                    covered = i - start_;
                    jumps = true;
                    return;
                }
                default:
                    break;
            }
            break;
        }
        covered = i - start_;
        // What the code after the group takes from the stack.
        if (stack_.size() == 1 && stack_[0].temporary()) {
            retarget({kOperandPush, 0}, 0);
        } else {
            for (const Operand& o : stack_) out.push_back(instruction(Op::MoveR, {kOperandPush, 0}, o));
        }
    }

    const std::vector<Instr>& code_;
    const CompiledProgram& p_;
    const std::vector<uint8_t>& entry_;
    size_t start_;
    std::vector<Operand> stack_;
};

// The instructions a run executes from `start` up to `end` in the pair-fused code, and the jump at
// `end` when `jumps` (unless a fused comparison takes it).
size_t stackCost(const std::vector<Instr>& fused, size_t start, size_t end, bool jumps) {
    size_t count = 0, p = start;
    while (p < end) {
        const Op op = fused[p].op;
        ++count;
        if (op >= Op::LoadEqJump && op <= Op::LoadGeJump) return count;
        if (op >= Op::EqJump && op <= Op::GeJump) return count;
        p += (op >= Op::LoadAdd && op <= Op::LoadMul) || (op >= Op::AddStore && op <= Op::ModStore) ? 2 : 1;
    }
    return count + jumps;
}

bool carriesWhole(Op op) { return op >= Op::AddRK && op <= Op::ModRK; }

bool givesWhole(Op op) { return (op >= Op::AddR && op <= Op::ModR && op != Op::DivR) || carriesWhole(op); }

// Marks the arithmetic whose result the next arithmetic takes from its register: a register is
// read once, by the instruction that takes it.
void chain(std::vector<Instr>& out) {
    for (size_t k = 0; k + 1 < out.size(); ++k) {
        Instr& in = out[k];
        const Instr& next = out[k + 1];
        if (!givesWhole(in.op) || (in.flag & 3) != kOperandRegister || (in.flag & kOperandWiden) ||
            !givesWhole(next.op))
            continue;
        const bool asLeft = (next.flag >> 2 & 3) == kOperandRegister && next.b == in.a;
        const bool asRight = !carriesWhole(next.op) && (next.flag >> 4 & 3) == kOperandRegister && next.c == in.a;
        if (asLeft || asRight) in.flag |= kOperandChained;
    }
}

}  // namespace

int32_t toRegisterCode(std::vector<Instr>& code, const std::vector<Instr>& fused, const CompiledProgram& program,
                       const std::vector<int32_t>& entries, std::vector<int32_t>& groupStart) {
    std::vector<uint8_t> entry(code.size() + 1, 0);
    for (int32_t e : entries) entry[static_cast<size_t>(e)] = 1;
    for (size_t i = 0; i < code.size(); ++i) {
        const Instr& in = code[i];
        switch (in.op) {
            case Op::Jump:
            case Op::JumpFalse:
            case Op::JumpTrue:
                entry[static_cast<size_t>(in.a)] = 1;
                break;
            case Op::ForTest:
            case Op::ForIncr:
                entry[static_cast<size_t>(in.c)] = 1;
                break;
            case Op::CallFunc:
            case Op::CallProc:
                entry[i + 1] = 1;
                break;
            default:
                break;
        }
    }
    groupStart.assign(code.size(), -1);
    int32_t registers = 0;
    for (size_t start = 0; start < code.size();) {
        Group g(code, program, entry, start);
        // A group fits in the place of what it replaces, and is worth it when it runs fewer
        // instructions than the pair-fused stack code.
        const size_t cost = stackCost(fused, start, start + g.covered, g.jumps);
        if (g.covered == 0 || g.out.size() > g.covered || g.out.size() >= cost) {
            ++start;  // a shorter group from the next instruction may still be worth it
            continue;
        }
        chain(g.out);
        for (size_t k = 0; k < g.out.size(); ++k) {
            code[start + k] = g.out[k];
            groupStart[start + k] = static_cast<int32_t>(start);
        }
        code[start + g.out.size() - 1].d = static_cast<int32_t>(g.covered - g.out.size() + 1);
        registers = std::max(registers, g.registers);
        start += g.covered;
    }
    return registers;
}

}  // namespace vex
