#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scopes/scope.hpp"
#include "text/position.hpp"
#include "values/value.hpp"

namespace vex {

// The instruction set of the machine, one entry per operation: the enum, the dispatch table and
// the handlers' labels all come from this list. Operands a..d and the flag byte are described
// per operation.
#define VEX_OPCODES(X)                                                                             \
    X(Const)         /* push constants[a] */                                                       \
    X(LoadG)         /* push globals[a]; empty: uninitialised-variable error at sites[b] */        \
    X(LoadL)         /* push locals[a]; as LoadG */                                                \
    X(LoadArgG)      /* push globals[a] or an empty value: an argument may have no value */        \
    X(LoadArgL)                                                                                    \
    X(StoreG)        /* pop into globals[a]; flag kWiden: an integer becomes real */               \
    X(StoreL)                                                                                      \
    /* Element access: pop the indices of arrays[a]; a single index may instead be carried as */  \
    /* a binary operation carries its right operand. */                                           \
    X(ArrLoad)       /* push the element, which must be assigned */                                \
    X(ArrLoadArg)    /* as ArrLoad, but an unassigned element gives an empty value */              \
    X(ArrStore)      /* then pop the value and store the element */                                \
    /* Binary operations: a: site of the operation. The right operand is on the stack, or */      \
    /* carried by the instruction (flag: an Operand; b: its constant or slot; d: its site). */    \
    X(Add) X(Sub) X(Mul) X(Pow)                                                                    \
    X(Div) X(IDiv) X(Mod)            /* in the order of Division */                                \
    X(Neg) X(Pos) X(Not)                                                                           \
    X(Eq) X(Ne) X(Lt) X(Gt) X(Le) X(Ge)  /* in the order of Compare */                            \
    X(And) X(Or)                                                                                   \
    X(Jump)          /* pc = a */                                                                  \
    X(JumpFalse)     /* pop; pc = a unless ΑΛΗΘΗΣ; d >= 0: report the condition at line d */       \
    X(JumpTrue)      /* pop; pc = a when ΑΛΗΘΗΣ (ΜΕΧΡΙΣ_ΟΤΟΥ); d >= 0: report */                   \
    X(Pause)         /* a pause point at line a; flag kHeaderPause: the pause before the run */   \
    X(Write)         /* pop a items; writes[b] describes the statement */                          \
    X(ReadEnter)     /* wait for Enter (the answer is ignored); a: line */                         \
    X(ReadValue)     /* ask for and convert the text of reads[a] into read buffer slot b */        \
    X(ReadStoreG)    /* globals[a] = read buffer[b]; flag kWiden */                                \
    X(ReadStoreL)                                                                                  \
    X(ReadStoreElem) /* pop the indices of arrays[a]; element = read buffer[b] */                  \
    X(CallBuiltin)   /* a: library index, b: argument count, c: site of the first argument */      \
    X(CallFunc)      /* a: subprogram index, b: call info, c: its entry, e: its slots */           \
    X(CallProc)      /* a: subprogram index, b: call info, c: its entry, e: its slots */           \
    X(BindParams)    /* (callee) pop the arguments into the parameters of subprograms[a] */        \
    X(ReturnFunc)    /* a: subprogram index, b: its result's slot */                               \
    X(ReturnProc)    /* a: subprogram index; keeps the parameters' final values for copy-back */  \
    X(CopyBackG)     /* globals[a] = final value of parameter b; flag kWiden */                    \
    X(CopyBackL)                                                                                   \
    X(CopyBackElem)  /* pop the indices of arrays[a]; element = final value of parameter b */      \
    X(EndCopyBack)   /* (caller) the procedure's call is over: drop the kept values */            \
    X(ForInit)       /* pop step, end, start into counter a, temps b, b+1; c: site of the step */  \
    X(ForTest)       /* counter against the end in the step's direction; report at d; else pc = c*/\
    X(ForIncr)       /* counter = counter + step; pc = c (the loop's test) */                      \
    X(Raise)         /* raise errors[a] */                                                         \
    X(Halt)                                                                                        \
    /* The traced twins: what their plain instruction does, then a row of the trace table. */    \
    /* The traced code has one of them wherever the plain code has the original, so that a */    \
    /* position means the same in both. */                                                        \
    X(TPause)        /* a statement starts: the row of the previous one is complete */            \
    X(TStoreG) X(TStoreL) X(TArrStore)                                                             \
    X(TReadStoreG) X(TReadStoreL) X(TReadStoreElem)                                                \
    X(TCopyBackG) X(TCopyBackL) X(TCopyBackElem)                                                   \
    X(TBindParams) X(TJumpFalse) X(TJumpTrue) X(TForInit) X(TForTest) X(TForIncr) X(TWrite)        \
    /* Made by the machine in the code it runs without stepping, never by the compiler: each */  \
    /* takes the place of the first of two instructions and does the work of both; the second */ \
    /* stays in place. */                                                                         \
    X(EqJump) X(NeJump) X(LtJump) X(GtJump) X(LeJump) X(GeJump)  /* compare, then the JumpFalse */ \
                     /* (c = 0) or JumpTrue (c = 1) right after it, with its report */           \
    X(ForLoop)       /* ForIncr, then the ForTest at c it goes back to: d its report, e its exit*/\
    X(AddStore) X(SubStore) X(MulStore)  /* the operation, then the StoreG or StoreL after it */  \
    X(DivStore) X(IDivStore) X(ModStore)                                                           \
    X(LoadAdd) X(LoadSub) X(LoadMul)  /* LoadG/LoadL (flag: 1 local) as the left operand of */    \
                     /* the operation after it, which carries its right one */                \
    X(LoadEqJump) X(LoadNeJump) X(LoadLtJump)  /* LoadG/LoadL (flag: 1 local) as the left */    \
    X(LoadGtJump) X(LoadLeJump) X(LoadGeJump)  /* operand of the fused comparison after it, */ \
                     /* which carries its right one */                                        \
    /* Also made by the machine in its run-mode code: an expression of variables, constants */  \
    /* and array elements as a group of instructions that name where each operand lives    */  \
    /* (flag: two bits each for a, b and c, OperandAt; kOperandWiden) instead of pushing   */  \
    /* and popping. The group takes the place of the instructions it does the work of; d:  */  \
    /* how far on the next instruction is. Whatever they would refuse sends the run back to */ \
    /* the group's start in the unfused code, which raises it in its own order.            */  \
    X(AddR) X(SubR) X(MulR) X(DivR) X(IDivR) X(ModR)  /* a = b op c */                          \
    X(AddRK) X(SubRK) X(MulRK)  /* a = b op e: e a whole number the instruction carries */      \
    X(IDivRK) X(ModRK)          /* a = b op e: e a whole number above zero */                   \
    X(EqR) X(NeR) X(LtR) X(GtR) X(LeR) X(GeR)         /* a = b op c, in the order of Compare */ \
    X(AndR) X(OrR)   /* a = b op c */                                                          \
    X(NotR) X(NegR) X(MoveR)  /* a = op b; a = b */                                             \
    X(EqJumpR) X(NeJumpR) X(LtJumpR) X(GtJumpR) X(LeJumpR) X(GeJumpR)  /* b op c, then the */   \
                     /* JumpFalse or JumpTrue d ahead with it */                               \
    X(TestJumpR)     /* b, then the JumpFalse or JumpTrue d ahead with it */                   \
    X(ALoad1R)       /* a = element b + e of the array c (e: a whole number, as in Α[κ - 1]) */ \
    X(ALoad2R)       /* a = element b, c of the array e (flag kArrayLocal: a local one) */     \
    X(AStore1R)      /* element b + e of the array c = a (kOperandWiden: made real) */        \
    X(AStore2R)      /* element b, c of arrays[e] = a */

enum class Op : uint8_t {
#define VEX_OPCODE_ENUM(name) name,
    VEX_OPCODES(VEX_OPCODE_ENUM)
#undef VEX_OPCODE_ENUM
};

// Where a binary operation finds its right operand (the flag byte).
enum Operand : uint8_t { kOnStack = 0, kConstant = 1, kGlobal = 2, kLocal = 3 };

// Flag bits of the stores, the pause point and the loop instructions.
inline constexpr uint8_t kWiden = 1;          // stores: an integer value becomes real
inline constexpr uint8_t kHeaderPause = 1;    // Pause: the pause before the run, at depth 0
inline constexpr uint8_t kCounterLocal = 1;   // For*: the counter is a local slot
inline constexpr uint8_t kTempsLocal = 2;     // For*: the end and step temporaries are local
inline constexpr uint8_t kRealCounter = 4;    // For*: the counter is real
inline constexpr uint8_t kBindAtCall = 1;     // CallFunc: the entry is the BindParams the call does itself
inline constexpr uint8_t kCallArrays = 2;     // Call*: the subprogram has arrays of its own to make
inline constexpr uint8_t kPlainParams = 4;    // CallFunc: d parameters in the first slots, none widened

// Where an operand of the run-mode register instructions lives (two bits of the flag per operand,
// a's lowest). A result that goes to kOperandPush is pushed on the stack.
enum OperandAt : uint8_t { kOperandGlobal = 0, kOperandLocal = 1, kOperandConstant = 2, kOperandRegister = 3 };
inline constexpr uint8_t kOperandPush = kOperandConstant;
inline constexpr uint8_t kOperandWiden = 64;  // the result stored in a becomes real
inline constexpr uint8_t kArrayLocal = 128;   // ALoad2R: the array is a local slot, not a global
// AddR to ModRK: the next one of them takes this result from register a as its b or c, and
// nothing reads the register after it; a whole result goes to it without being stored.
inline constexpr uint8_t kOperandChained = 128;

struct Instr {
    Op op;
    uint8_t flag = 0;
    int32_t a = 0, b = 0, c = 0, d = -1;
    int32_t e = 0;  // a fourth operand, for the register instructions only
};

// Where a value lives: a global slot or a slot of the current activation.
struct SlotRef {
    bool local = false;
    int32_t slot = 0;
};

// A message and the place an error is raised at.
struct ErrorInfo {
    std::u16string message;
    Span span;
};

// Name and position used by the messages of a variable read or an operation.
struct SiteInfo {
    std::u16string name;
    Span span;
};

struct ArrayInfo {
    SlotRef ref;
    std::u16string name;  // as written at the access
    std::vector<int64_t> dims;
    // The number of indices and the first two sizes, where the machine's fast paths read them
    // without going through dims.
    int32_t rank = 0;
    double size0 = 0, size1 = 0;
    bool realComponent = false;
    Span access;
    std::vector<Span> indexSpans;
};

struct WriteInfo {
    bool results = false;
    std::vector<std::u16string> names;  // results rows
};

enum class ReadTarget : uint8_t { Integer, Real, String, Boolean };

struct ReadInfo {
    std::u16string name;        // as written in the statement
    std::u16string autoRead;    // folded name when its type follows the first input, else empty
    ReadTarget type = ReadTarget::String;
    bool data = false;
    int32_t line = -1;
    Span target;
};

struct CallInfo {
    std::u16string name;  // as written at the call
    Span span;
};

// One row of the variables panel: a constant with its value, or a variable in a slot, with
// what an edit of it is read as (an array's: its elements').
struct SnapshotSlot {
    std::u16string name;
    bool constant = false;
    bool array = false;
    Value value;
    SlotRef ref;
    ReadTarget type = ReadTarget::String;
    std::u16string autoRead;  // as ReadInfo::autoRead
};

struct ArrayInit {
    int32_t slot;
    std::vector<int64_t> dims;
};

struct Subprogram {
    std::u16string name;
    bool function = false;
    int32_t entry = 0;
    int32_t locals = 0;
    std::vector<int32_t> params;     // local slots, in order
    std::vector<uint8_t> paramReal;  // widen integers on binding
    int32_t resultSlot = -1;
    bool resultReal = false;
    std::vector<ArrayInit> arrays;  // array locals made afresh for every activation
    std::vector<SnapshotSlot> rows;
};

// What the trace table needs of an instruction: the line of the statement it belongs to, for a
// tested condition its text (conditionTexts; a ΓΙΑ loop's test has two, ascending and
// descending), and for a pause point whether it starts a row.
struct TracePoint {
    int32_t line = -1;
    int32_t condition = -1;
    bool sameRow = false;  // a pause point inside a statement: its row goes on
};

struct CompiledProgram {
    std::vector<Instr> code;
    std::vector<TracePoint> tracePoints;  // one per instruction
    std::vector<std::u16string> conditionTexts;
    std::vector<Value> constants;
    std::vector<ErrorInfo> errors;
    std::vector<SiteInfo> sites;
    std::vector<ArrayInfo> arrays;
    std::vector<WriteInfo> writes;
    std::vector<ReadInfo> reads;
    std::vector<CallInfo> calls;
    std::vector<Subprogram> subprograms;
    int32_t globals = 0;
    std::vector<ArrayInit> globalArrays;
    std::u16string programName;
    std::vector<SnapshotSlot> programRows;
    int32_t readBufferSize = 0;
    int32_t lines = 0;  // lines of the text, for the breakpoint table
};

struct CheckedProgram;

// Compiles a checked tree, with the pause before the run at the program's header line. The
// conditions' texts are taken from `source`, the text the tree was parsed from.
CompiledProgram compileProgram(CheckedProgram& program, std::u16string_view source = {});

}  // namespace vex
