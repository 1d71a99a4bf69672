#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scopes/scope.hpp"
#include "text/position.hpp"
#include "values/value.hpp"

namespace vex {

// The instruction set of the machine. Operands a..d and the flag byte are described per op.
enum class Op : uint8_t {
    Const,         // push constants[a]
    LoadG,         // push globals[a]; empty: uninitialised-variable error (b: name/span info)
    LoadL,         // push locals[a]; as LoadG
    LoadArgG,      // push globals[a] or an empty value: a procedure argument may have no value
    LoadArgL,
    StoreG,        // pop into globals[a]; flag 1: widen an integer to real
    StoreL,
    ArrLoad,       // pop the indices of arrays[a], push the element (must be assigned); a single
                   // index may be carried instead, as a binary operation carries its right operand
    ArrLoadArg,    // as ArrLoad, but an unassigned element gives an empty value
    ArrStore,      // pop the indices of arrays[a] (or carry one), then the value, store the element
    // Binary operations: a: site of the operation. The right operand is on the stack (flag 0),
    // or carried by the instruction: constants[b] (flag 1), globals[b] (2), locals[b] (3),
    // with d the site of that variable for the uninitialised-variable error.
    Add, Sub, Mul, Div, IDiv, Mod, Pow,
    Neg, Pos, Not,
    Eq, Ne, Lt, Gt, Le, Ge,
    And, Or,
    Jump,          // pc = a
    JumpFalse,     // pop; pc = a unless ΑΛΗΘΗΣ; d >= 0: report the condition at line d
    JumpTrue,      // pop; pc = a when ΑΛΗΘΗΣ (ΜΕΧΡΙΣ_ΟΤΟΥ); d >= 0: report
    Pause,         // a pause point at line a; flag 1: the header pause, at depth 0
    Write,         // pop a items; writes[b] describes the statement
    ReadEnter,     // wait for Enter (the answer is ignored); a: line
    ReadValue,     // ask for and convert the text of reads[a] into the read buffer slot b
    ReadStoreG,    // globals[a] = read buffer[b]; flag 1: widen
    ReadStoreL,
    ReadStoreElem, // pop the indices of arrays[a]; element = read buffer[b]
    CallBuiltin,   // a: library index, b: argument count, c: span info of the first argument
    CallFunc,      // a: subprogram index, b: call info
    CallProc,      // a: subprogram index, b: call info
    BindParams,    // (callee) pop the arguments into the parameters of subprograms[a]
    ReturnFunc,    // a: subprogram index
    ReturnProc,    // a: subprogram index
    CopyBackG,     // globals[a] = final value of parameter b; flag 1: widen
    CopyBackL,
    CopyBackElem,  // pop the indices of arrays[a]; element = final value of parameter b
    ForInit,       // pop step, end, start: counter = start, temps = end, step; c: span info of the step
    ForTest,       // counter against the end in the step's direction; report at d; else pc = c
    ForIncr,       // counter = counter + step; pc = c (the loop's test)
    Raise,         // raise errors[a]
    Halt,
};

struct Instr {
    Op op;
    uint8_t flag = 0;
    int32_t a = 0, b = 0, c = 0, d = -1;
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

// One row of the variables panel: a constant with its value, or a variable in a slot.
struct SnapshotSlot {
    std::u16string name;
    bool constant = false;
    Value value;
    SlotRef ref;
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

struct CompiledProgram {
    std::vector<Instr> code;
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

// Compiles a checked tree; `headerLine` is the line of the pause before the run (-1: none).
CompiledProgram compileProgram(CheckedProgram& program, int headerLine, int lineCount);

}  // namespace vex
