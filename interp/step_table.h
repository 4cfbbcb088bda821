// The step table: every kind of step that the statement compiler emits and the
// step runner executes, one row each, by its written-out name (the name a
// debugger or `voroveze steps` shows, found here by grep), with what describes
// it to the compiler and a line saying what it does. The StepCode enumeration,
// the names, the compiler's choice of a step (FindStep, LandedForm, IfJumpForm)
// and the runner's dispatch table all derive from this one list.
//
// The step runner keeps an expression's top value in a register t and the values
// below it on a small stack; a step's operands are var (a variable number) and k
// (a constant, a byte offset or a form number), and a statement's last step names
// where execution goes on, its landing go (code_landing.h).
//
// Columns: X(name, shape, operator, inner operator, source, form)
//  - shape: what the step does (StepShape);
//  - operator: the infix operator it applies or tests (kNone: none); inner: the
//    second operator of a combined step;
//  - source: where its operand comes from (StepSource);
//  - form: what it knows of its landing (StepForm): kAny takes any landing; kSame
//    lands on a statement of its own line; kLine enters a line; kLineJump is an
//    if test's kLine form whose true path is the jump after it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp/code_landing.h"
#include "interp/operators.h"

namespace vz {

enum class StepShape : std::uint8_t {
  kLoad,                // t = the operand
  kPush,                // push t, then t = the operand
  kIndex,               // t = @(t)
  kNeg,                 // t = -t
  kNot,                 // t = not t
  kAbs,                 // t = abs(t)
  kInfix,               // t = t op the operand (kStack: the popped value op t)
  kInfixOfVariable,     // t = variable op k
  kPushInfixOfVariable, // push t, then t = variable op k
  kCombined,            // t = t op (variable inner k)
  kStore,               // variable = t
  kSet,                 // variable = k
  kInc,                 // variable = variable + k
  kIncByVariable,       // variable = variable + another variable
  kArrayRef,            // an element's index checked and pushed
  kStoreArray,          // @(popped index) = t
  kSetElement,          // @(variable) = k
  kSetElementNext,      // @(variable) = k and the next after it
  kSetElementLoopTest,  // @(variable) = k and the loop of its line, tested at its end
  kSetElementLoopJump,  // @(variable) = k and the loop of its line, tested at its start
  kIf,                  // the test of an if
  kGoto,
  kGosub,
  kReturn,
  kFor,
  kNext,
  kPset,
  kPrint,
  kContinue, // nothing but the move to the landing
  kCall,     // the statement's own routine
};

enum class StepSource : std::uint8_t {
  kNone,
  kStack, // t (and the stack)
  kConst, // k
  kGlobal,
  kLocal, // the variable var
  kGlobalElement,
  kLocalElement, // @(the variable var)
  kGlobalGlobal,
  kGlobalLocal,
  kLocalGlobal,
  kLocalLocal, // two variables: var and k
};

enum class StepForm : std::uint8_t { kAny, kSame, kLine, kLineJump };
inline constexpr std::size_t kStepForms = 4;

// An infix operator of the operator table, or none.
enum class StepOperator : std::uint8_t {
  kNone,
#define VZ_STEP_OPERATOR(name, first, second, level) name,
  VZ_INFIX_OPERATORS(VZ_STEP_OPERATOR)
#undef VZ_STEP_OPERATOR
};
constexpr StepOperator OperatorOf(InfixOp op) { return static_cast<StepOperator>(static_cast<std::uint8_t>(op) + 1); }

// clang-format off
#define VZ_STEP_TABLE(X) \
  X(kLoadConst, kLoad, kNone, kNone, kConst, kAny)                                            /* t = k */ \
  X(kLoadGlobal, kLoad, kNone, kNone, kGlobal, kAny)                                          /* t = the global variable var */ \
  X(kLoadLocal, kLoad, kNone, kNone, kLocal, kAny)                                            /* t = the local variable var */ \
  X(kPushConst, kPush, kNone, kNone, kConst, kAny)                                            /* push t, then t = k */ \
  X(kPushGlobal, kPush, kNone, kNone, kGlobal, kAny)                                          /* push t, then t = the global variable var */ \
  X(kPushLocal, kPush, kNone, kNone, kLocal, kAny)                                            /* push t, then t = the local variable var */ \
  X(kLoadArrayGlobal, kLoad, kNone, kNone, kGlobalElement, kAny)                              /* t = @(global var), its bound checked */ \
  X(kLoadArrayLocal, kLoad, kNone, kNone, kLocalElement, kAny)                                /* t = @(local var), its bound checked */ \
  X(kPushArrayGlobal, kPush, kNone, kNone, kGlobalElement, kAny)                              /* push t, then t = @(global var), its bound checked */ \
  X(kPushArrayLocal, kPush, kNone, kNone, kLocalElement, kAny)                                /* push t, then t = @(local var), its bound checked */ \
  X(kArray, kIndex, kNone, kNone, kStack, kAny)                                               /* t = @(t), its bound checked */ \
  X(kNeg, kNeg, kNone, kNone, kNone, kAny)                                                    /* t = -t */ \
  X(kNot, kNot, kNone, kNone, kNone, kAny)                                                    /* t = not t */ \
  X(kAbs, kAbs, kNone, kNone, kNone, kAny)                                                    /* t = abs(t) */ \
  X(kAddStack, kInfix, kAdd, kNone, kStack, kAny)                                             /* t = (popped) + t */ \
  X(kAddConst, kInfix, kAdd, kNone, kConst, kAny)                                             /* t = t + k */ \
  X(kAddGlobal, kInfix, kAdd, kNone, kGlobal, kAny)                                           /* t = t + the global variable var */ \
  X(kAddLocal, kInfix, kAdd, kNone, kLocal, kAny)                                             /* t = t + the local variable var */ \
  X(kAddGlobalConst, kInfixOfVariable, kAdd, kNone, kGlobal, kAny)                            /* t = global var + k (k is no divisor 0) */ \
  X(kAddLocalConst, kInfixOfVariable, kAdd, kNone, kLocal, kAny)                              /* t = local var + k (k is no divisor 0) */ \
  X(kAddPushGlobalConst, kPushInfixOfVariable, kAdd, kNone, kGlobal, kAny)                    /* push t, then t = global var + k */ \
  X(kAddPushLocalConst, kPushInfixOfVariable, kAdd, kNone, kLocal, kAny)                      /* push t, then t = local var + k */ \
  X(kSubStack, kInfix, kSub, kNone, kStack, kAny)                                             /* t = (popped) - t */ \
  X(kSubConst, kInfix, kSub, kNone, kConst, kAny)                                             /* t = t - k */ \
  X(kSubGlobal, kInfix, kSub, kNone, kGlobal, kAny)                                           /* t = t - the global variable var */ \
  X(kSubLocal, kInfix, kSub, kNone, kLocal, kAny)                                             /* t = t - the local variable var */ \
  X(kSubGlobalConst, kInfixOfVariable, kSub, kNone, kGlobal, kAny)                            /* t = global var - k (k is no divisor 0) */ \
  X(kSubLocalConst, kInfixOfVariable, kSub, kNone, kLocal, kAny)                              /* t = local var - k (k is no divisor 0) */ \
  X(kSubPushGlobalConst, kPushInfixOfVariable, kSub, kNone, kGlobal, kAny)                    /* push t, then t = global var - k */ \
  X(kSubPushLocalConst, kPushInfixOfVariable, kSub, kNone, kLocal, kAny)                      /* push t, then t = local var - k */ \
  X(kMulStack, kInfix, kMul, kNone, kStack, kAny)                                             /* t = (popped) * t */ \
  X(kMulConst, kInfix, kMul, kNone, kConst, kAny)                                             /* t = t * k */ \
  X(kMulGlobal, kInfix, kMul, kNone, kGlobal, kAny)                                           /* t = t * the global variable var */ \
  X(kMulLocal, kInfix, kMul, kNone, kLocal, kAny)                                             /* t = t * the local variable var */ \
  X(kMulGlobalConst, kInfixOfVariable, kMul, kNone, kGlobal, kAny)                            /* t = global var * k (k is no divisor 0) */ \
  X(kMulLocalConst, kInfixOfVariable, kMul, kNone, kLocal, kAny)                              /* t = local var * k (k is no divisor 0) */ \
  X(kMulPushGlobalConst, kPushInfixOfVariable, kMul, kNone, kGlobal, kAny)                    /* push t, then t = global var * k */ \
  X(kMulPushLocalConst, kPushInfixOfVariable, kMul, kNone, kLocal, kAny)                      /* push t, then t = local var * k */ \
  X(kDivStack, kInfix, kDiv, kNone, kStack, kAny)                                             /* t = (popped) / t (a divisor of 0 reported) */ \
  X(kDivConst, kInfix, kDiv, kNone, kConst, kAny)                                             /* t = t / k (a divisor of 0 reported) */ \
  X(kDivGlobal, kInfix, kDiv, kNone, kGlobal, kAny)                                           /* t = t / the global variable var (a divisor of 0 reported) */ \
  X(kDivLocal, kInfix, kDiv, kNone, kLocal, kAny)                                             /* t = t / the local variable var (a divisor of 0 reported) */ \
  X(kDivGlobalConst, kInfixOfVariable, kDiv, kNone, kGlobal, kAny)                            /* t = global var / k (k is no divisor 0) */ \
  X(kDivLocalConst, kInfixOfVariable, kDiv, kNone, kLocal, kAny)                              /* t = local var / k (k is no divisor 0) */ \
  X(kDivPushGlobalConst, kPushInfixOfVariable, kDiv, kNone, kGlobal, kAny)                    /* push t, then t = global var / k */ \
  X(kDivPushLocalConst, kPushInfixOfVariable, kDiv, kNone, kLocal, kAny)                      /* push t, then t = local var / k */ \
  X(kAndStack, kInfix, kAnd, kNone, kStack, kAny)                                             /* t = (popped) and t */ \
  X(kAndConst, kInfix, kAnd, kNone, kConst, kAny)                                             /* t = t and k */ \
  X(kAndGlobal, kInfix, kAnd, kNone, kGlobal, kAny)                                           /* t = t and the global variable var */ \
  X(kAndLocal, kInfix, kAnd, kNone, kLocal, kAny)                                             /* t = t and the local variable var */ \
  X(kAndGlobalConst, kInfixOfVariable, kAnd, kNone, kGlobal, kAny)                            /* t = global var and k (k is no divisor 0) */ \
  X(kAndLocalConst, kInfixOfVariable, kAnd, kNone, kLocal, kAny)                              /* t = local var and k (k is no divisor 0) */ \
  X(kAndPushGlobalConst, kPushInfixOfVariable, kAnd, kNone, kGlobal, kAny)                    /* push t, then t = global var and k */ \
  X(kAndPushLocalConst, kPushInfixOfVariable, kAnd, kNone, kLocal, kAny)                      /* push t, then t = local var and k */ \
  X(kOrStack, kInfix, kOr, kNone, kStack, kAny)                                               /* t = (popped) or t */ \
  X(kOrConst, kInfix, kOr, kNone, kConst, kAny)                                               /* t = t or k */ \
  X(kOrGlobal, kInfix, kOr, kNone, kGlobal, kAny)                                             /* t = t or the global variable var */ \
  X(kOrLocal, kInfix, kOr, kNone, kLocal, kAny)                                               /* t = t or the local variable var */ \
  X(kOrGlobalConst, kInfixOfVariable, kOr, kNone, kGlobal, kAny)                              /* t = global var or k (k is no divisor 0) */ \
  X(kOrLocalConst, kInfixOfVariable, kOr, kNone, kLocal, kAny)                                /* t = local var or k (k is no divisor 0) */ \
  X(kOrPushGlobalConst, kPushInfixOfVariable, kOr, kNone, kGlobal, kAny)                      /* push t, then t = global var or k */ \
  X(kOrPushLocalConst, kPushInfixOfVariable, kOr, kNone, kLocal, kAny)                        /* push t, then t = local var or k */ \
  X(kXorStack, kInfix, kXor, kNone, kStack, kAny)                                             /* t = (popped) xor t */ \
  X(kXorConst, kInfix, kXor, kNone, kConst, kAny)                                             /* t = t xor k */ \
  X(kXorGlobal, kInfix, kXor, kNone, kGlobal, kAny)                                           /* t = t xor the global variable var */ \
  X(kXorLocal, kInfix, kXor, kNone, kLocal, kAny)                                             /* t = t xor the local variable var */ \
  X(kXorGlobalConst, kInfixOfVariable, kXor, kNone, kGlobal, kAny)                            /* t = global var xor k (k is no divisor 0) */ \
  X(kXorLocalConst, kInfixOfVariable, kXor, kNone, kLocal, kAny)                              /* t = local var xor k (k is no divisor 0) */ \
  X(kXorPushGlobalConst, kPushInfixOfVariable, kXor, kNone, kGlobal, kAny)                    /* push t, then t = global var xor k */ \
  X(kXorPushLocalConst, kPushInfixOfVariable, kXor, kNone, kLocal, kAny)                      /* push t, then t = local var xor k */ \
  X(kEqStack, kInfix, kEq, kNone, kStack, kAny)                                               /* t = (popped) = t */ \
  X(kEqConst, kInfix, kEq, kNone, kConst, kAny)                                               /* t = t = k */ \
  X(kEqGlobal, kInfix, kEq, kNone, kGlobal, kAny)                                             /* t = t = the global variable var */ \
  X(kEqLocal, kInfix, kEq, kNone, kLocal, kAny)                                               /* t = t = the local variable var */ \
  X(kEqGlobalConst, kInfixOfVariable, kEq, kNone, kGlobal, kAny)                              /* t = global var = k (k is no divisor 0) */ \
  X(kEqLocalConst, kInfixOfVariable, kEq, kNone, kLocal, kAny)                                /* t = local var = k (k is no divisor 0) */ \
  X(kEqPushGlobalConst, kPushInfixOfVariable, kEq, kNone, kGlobal, kAny)                      /* push t, then t = global var = k */ \
  X(kEqPushLocalConst, kPushInfixOfVariable, kEq, kNone, kLocal, kAny)                        /* push t, then t = local var = k */ \
  X(kNeStack, kInfix, kNe, kNone, kStack, kAny)                                               /* t = (popped) <> t */ \
  X(kNeConst, kInfix, kNe, kNone, kConst, kAny)                                               /* t = t <> k */ \
  X(kNeGlobal, kInfix, kNe, kNone, kGlobal, kAny)                                             /* t = t <> the global variable var */ \
  X(kNeLocal, kInfix, kNe, kNone, kLocal, kAny)                                               /* t = t <> the local variable var */ \
  X(kNeGlobalConst, kInfixOfVariable, kNe, kNone, kGlobal, kAny)                              /* t = global var <> k (k is no divisor 0) */ \
  X(kNeLocalConst, kInfixOfVariable, kNe, kNone, kLocal, kAny)                                /* t = local var <> k (k is no divisor 0) */ \
  X(kNePushGlobalConst, kPushInfixOfVariable, kNe, kNone, kGlobal, kAny)                      /* push t, then t = global var <> k */ \
  X(kNePushLocalConst, kPushInfixOfVariable, kNe, kNone, kLocal, kAny)                        /* push t, then t = local var <> k */ \
  X(kLtStack, kInfix, kLt, kNone, kStack, kAny)                                               /* t = (popped) < t */ \
  X(kLtConst, kInfix, kLt, kNone, kConst, kAny)                                               /* t = t < k */ \
  X(kLtGlobal, kInfix, kLt, kNone, kGlobal, kAny)                                             /* t = t < the global variable var */ \
  X(kLtLocal, kInfix, kLt, kNone, kLocal, kAny)                                               /* t = t < the local variable var */ \
  X(kLtGlobalConst, kInfixOfVariable, kLt, kNone, kGlobal, kAny)                              /* t = global var < k (k is no divisor 0) */ \
  X(kLtLocalConst, kInfixOfVariable, kLt, kNone, kLocal, kAny)                                /* t = local var < k (k is no divisor 0) */ \
  X(kLtPushGlobalConst, kPushInfixOfVariable, kLt, kNone, kGlobal, kAny)                      /* push t, then t = global var < k */ \
  X(kLtPushLocalConst, kPushInfixOfVariable, kLt, kNone, kLocal, kAny)                        /* push t, then t = local var < k */ \
  X(kLeStack, kInfix, kLe, kNone, kStack, kAny)                                               /* t = (popped) <= t */ \
  X(kLeConst, kInfix, kLe, kNone, kConst, kAny)                                               /* t = t <= k */ \
  X(kLeGlobal, kInfix, kLe, kNone, kGlobal, kAny)                                             /* t = t <= the global variable var */ \
  X(kLeLocal, kInfix, kLe, kNone, kLocal, kAny)                                               /* t = t <= the local variable var */ \
  X(kLeGlobalConst, kInfixOfVariable, kLe, kNone, kGlobal, kAny)                              /* t = global var <= k (k is no divisor 0) */ \
  X(kLeLocalConst, kInfixOfVariable, kLe, kNone, kLocal, kAny)                                /* t = local var <= k (k is no divisor 0) */ \
  X(kLePushGlobalConst, kPushInfixOfVariable, kLe, kNone, kGlobal, kAny)                      /* push t, then t = global var <= k */ \
  X(kLePushLocalConst, kPushInfixOfVariable, kLe, kNone, kLocal, kAny)                        /* push t, then t = local var <= k */ \
  X(kGtStack, kInfix, kGt, kNone, kStack, kAny)                                               /* t = (popped) > t */ \
  X(kGtConst, kInfix, kGt, kNone, kConst, kAny)                                               /* t = t > k */ \
  X(kGtGlobal, kInfix, kGt, kNone, kGlobal, kAny)                                             /* t = t > the global variable var */ \
  X(kGtLocal, kInfix, kGt, kNone, kLocal, kAny)                                               /* t = t > the local variable var */ \
  X(kGtGlobalConst, kInfixOfVariable, kGt, kNone, kGlobal, kAny)                              /* t = global var > k (k is no divisor 0) */ \
  X(kGtLocalConst, kInfixOfVariable, kGt, kNone, kLocal, kAny)                                /* t = local var > k (k is no divisor 0) */ \
  X(kGtPushGlobalConst, kPushInfixOfVariable, kGt, kNone, kGlobal, kAny)                      /* push t, then t = global var > k */ \
  X(kGtPushLocalConst, kPushInfixOfVariable, kGt, kNone, kLocal, kAny)                        /* push t, then t = local var > k */ \
  X(kGeStack, kInfix, kGe, kNone, kStack, kAny)                                               /* t = (popped) >= t */ \
  X(kGeConst, kInfix, kGe, kNone, kConst, kAny)                                               /* t = t >= k */ \
  X(kGeGlobal, kInfix, kGe, kNone, kGlobal, kAny)                                             /* t = t >= the global variable var */ \
  X(kGeLocal, kInfix, kGe, kNone, kLocal, kAny)                                               /* t = t >= the local variable var */ \
  X(kGeGlobalConst, kInfixOfVariable, kGe, kNone, kGlobal, kAny)                              /* t = global var >= k (k is no divisor 0) */ \
  X(kGeLocalConst, kInfixOfVariable, kGe, kNone, kLocal, kAny)                                /* t = local var >= k (k is no divisor 0) */ \
  X(kGePushGlobalConst, kPushInfixOfVariable, kGe, kNone, kGlobal, kAny)                      /* push t, then t = global var >= k */ \
  X(kGePushLocalConst, kPushInfixOfVariable, kGe, kNone, kLocal, kAny)                        /* push t, then t = local var >= k */ \
  X(kAddMulGlobalConst, kCombined, kAdd, kMul, kGlobal, kAny)                                 /* t = t + (global var * k) */ \
  X(kAddMulLocalConst, kCombined, kAdd, kMul, kLocal, kAny)                                   /* t = t + (local var * k) */ \
  X(kAddDivGlobalConst, kCombined, kAdd, kDiv, kGlobal, kAny)                                 /* t = t + (global var / k) */ \
  X(kAddDivLocalConst, kCombined, kAdd, kDiv, kLocal, kAny)                                   /* t = t + (local var / k) */ \
  X(kSubMulGlobalConst, kCombined, kSub, kMul, kGlobal, kAny)                                 /* t = t - (global var * k) */ \
  X(kSubMulLocalConst, kCombined, kSub, kMul, kLocal, kAny)                                   /* t = t - (local var * k) */ \
  X(kSubDivGlobalConst, kCombined, kSub, kDiv, kGlobal, kAny)                                 /* t = t - (global var / k) */ \
  X(kSubDivLocalConst, kCombined, kSub, kDiv, kLocal, kAny)                                   /* t = t - (local var / k) */ \
  X(kStoreGlobal, kStore, kNone, kNone, kGlobal, kAny)                                        /* the global variable var = t; on at go */ \
  X(kStoreGlobalSame, kStore, kNone, kNone, kGlobal, kSame)                                   /* kStoreGlobal, go a statement of the same line */ \
  X(kStoreGlobalLine, kStore, kNone, kNone, kGlobal, kLine)                                   /* kStoreGlobal, go entering a line */ \
  X(kStoreLocal, kStore, kNone, kNone, kLocal, kAny)                                          /* the local variable var = t; on at go */ \
  X(kStoreLocalSame, kStore, kNone, kNone, kLocal, kSame)                                     /* kStoreLocal, go a statement of the same line */ \
  X(kStoreLocalLine, kStore, kNone, kNone, kLocal, kLine)                                     /* kStoreLocal, go entering a line */ \
  X(kSetGlobal, kSet, kNone, kNone, kGlobal, kAny)                                            /* the global variable var = k; on at go */ \
  X(kSetGlobalSame, kSet, kNone, kNone, kGlobal, kSame)                                       /* kSetGlobal, go a statement of the same line */ \
  X(kSetGlobalLine, kSet, kNone, kNone, kGlobal, kLine)                                       /* kSetGlobal, go entering a line */ \
  X(kSetLocal, kSet, kNone, kNone, kLocal, kAny)                                              /* the local variable var = k; on at go */ \
  X(kSetLocalSame, kSet, kNone, kNone, kLocal, kSame)                                         /* kSetLocal, go a statement of the same line */ \
  X(kSetLocalLine, kSet, kNone, kNone, kLocal, kLine)                                         /* kSetLocal, go entering a line */ \
  X(kIncGlobal, kInc, kNone, kNone, kGlobal, kAny)                                            /* the global variable var = itself + k; on at go */ \
  X(kIncGlobalSame, kInc, kNone, kNone, kGlobal, kSame)                                       /* kIncGlobal, go a statement of the same line */ \
  X(kIncGlobalLine, kInc, kNone, kNone, kGlobal, kLine)                                       /* kIncGlobal, go entering a line */ \
  X(kIncLocal, kInc, kNone, kNone, kLocal, kAny)                                              /* the local variable var = itself + k; on at go */ \
  X(kIncLocalSame, kInc, kNone, kNone, kLocal, kSame)                                         /* kIncLocal, go a statement of the same line */ \
  X(kIncLocalLine, kInc, kNone, kNone, kLocal, kLine)                                         /* kIncLocal, go entering a line */ \
  X(kIncGlobalByGlobal, kIncByVariable, kNone, kNone, kGlobalGlobal, kAny)                    /* the global variable var = itself + the global variable k; on at go */ \
  X(kIncGlobalByGlobalSame, kIncByVariable, kNone, kNone, kGlobalGlobal, kSame)               /* kIncGlobalByGlobal, go a statement of the same line */ \
  X(kIncGlobalByGlobalLine, kIncByVariable, kNone, kNone, kGlobalGlobal, kLine)               /* kIncGlobalByGlobal, go entering a line */ \
  X(kIncGlobalByLocal, kIncByVariable, kNone, kNone, kGlobalLocal, kAny)                      /* the global variable var = itself + the local variable k; on at go */ \
  X(kIncGlobalByLocalSame, kIncByVariable, kNone, kNone, kGlobalLocal, kSame)                 /* kIncGlobalByLocal, go a statement of the same line */ \
  X(kIncGlobalByLocalLine, kIncByVariable, kNone, kNone, kGlobalLocal, kLine)                 /* kIncGlobalByLocal, go entering a line */ \
  X(kIncLocalByGlobal, kIncByVariable, kNone, kNone, kLocalGlobal, kAny)                      /* the local variable var = itself + the global variable k; on at go */ \
  X(kIncLocalByGlobalSame, kIncByVariable, kNone, kNone, kLocalGlobal, kSame)                 /* kIncLocalByGlobal, go a statement of the same line */ \
  X(kIncLocalByGlobalLine, kIncByVariable, kNone, kNone, kLocalGlobal, kLine)                 /* kIncLocalByGlobal, go entering a line */ \
  X(kIncLocalByLocal, kIncByVariable, kNone, kNone, kLocalLocal, kAny)                        /* the local variable var = itself + the local variable k; on at go */ \
  X(kIncLocalByLocalSame, kIncByVariable, kNone, kNone, kLocalLocal, kSame)                   /* kIncLocalByLocal, go a statement of the same line */ \
  X(kIncLocalByLocalLine, kIncByVariable, kNone, kNone, kLocalLocal, kLine)                   /* kIncLocalByLocal, go entering a line */ \
  X(kArrayRef, kArrayRef, kNone, kNone, kStack, kAny)                                         /* checks the bound of index t and pushes it */ \
  X(kArrayRefGlobal, kArrayRef, kNone, kNone, kGlobal, kAny)                                  /* checks the bound of index global var and pushes it */ \
  X(kArrayRefLocal, kArrayRef, kNone, kNone, kLocal, kAny)                                    /* checks the bound of index local var and pushes it */ \
  X(kStoreArray, kStoreArray, kNone, kNone, kStack, kAny)                                     /* pops an index, @(index) = t; on at go */ \
  X(kStoreArraySame, kStoreArray, kNone, kNone, kStack, kSame)                                /* kStoreArray, go a statement of the same line */ \
  X(kStoreArrayLine, kStoreArray, kNone, kNone, kStack, kLine)                                /* kStoreArray, go entering a line */ \
  X(kSetArrayGlobal, kSetElement, kNone, kNone, kGlobalElement, kAny)                         /* @(global var) = k, its bound checked; on at go */ \
  X(kSetArrayGlobalSame, kSetElement, kNone, kNone, kGlobalElement, kSame)                    /* kSetArrayGlobal, go a statement of the same line */ \
  X(kSetArrayGlobalLine, kSetElement, kNone, kNone, kGlobalElement, kLine)                    /* kSetArrayGlobal, go entering a line */ \
  X(kSetArrayLocal, kSetElement, kNone, kNone, kLocalElement, kAny)                           /* @(local var) = k, its bound checked; on at go */ \
  X(kSetArrayLocalSame, kSetElement, kNone, kNone, kLocalElement, kSame)                      /* kSetArrayLocal, go a statement of the same line */ \
  X(kSetArrayLocalLine, kSetElement, kNone, kNone, kLocalElement, kLine)                      /* kSetArrayLocal, go entering a line */ \
  X(kSetArrayGlobalNext, kSetElementNext, kNone, kNone, kGlobalElement, kAny)                 /* @(global var) = k and the next it lands on (go names the next's step), a loop of both run at once */ \
  X(kSetArrayLocalNext, kSetElementNext, kNone, kNone, kLocalElement, kAny)                   /* @(local var) = k and the next it lands on (go names the next's step), a loop of both run at once */ \
  X(kSetArrayGlobalLoopTest, kSetElementLoopTest, kNone, kNone, kGlobalElement, kAny)          /* @(global var) = k opening a line @(V)=k:V=V+X:if V relop W then <this line>; its rounds run at once */ \
  X(kSetArrayLocalLoopTest, kSetElementLoopTest, kNone, kNone, kLocalElement, kAny)            /* the same, V local */ \
  X(kSetArrayGlobalLoopJump, kSetElementLoopJump, kNone, kNone, kGlobalElement, kAny)          /* @(global var) = k after then in a line if V relop W then @(V)=k:V=V+X:goto <this line>; its rounds run at once */ \
  X(kSetArrayLocalLoopJump, kSetElementLoopJump, kNone, kNone, kLocalElement, kAny)            /* the same, V local */ \
  X(kIf, kIf, kNone, kNone, kStack, kAny)                                                     /* t = 0: on at go (the end of the line); else on at the next step */ \
  X(kIfLine, kIf, kNone, kNone, kStack, kLine)                                                /* kIf, its line's end entering the next line */ \
  X(kIfLineJump, kIf, kNone, kNone, kStack, kLineJump)                                        /* kIfLine whose true path is the jump after then, taken at once */ \
  X(kIfEqConst, kIf, kEq, kNone, kStack, kAny)                                                /* not (t = k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqConstLine, kIf, kEq, kNone, kStack, kLine)                                           /* kIfEqConst, its line's end entering the next line */ \
  X(kIfEqConstLineJump, kIf, kEq, kNone, kStack, kLineJump)                                   /* kIfEqConstLine whose true path is the jump after then, taken at once */ \
  X(kIfEqGlobalConst, kIf, kEq, kNone, kGlobal, kAny)                                         /* not (the global variable var = k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqGlobalConstLine, kIf, kEq, kNone, kGlobal, kLine)                                    /* kIfEqGlobalConst, its line's end entering the next line */ \
  X(kIfEqGlobalConstLineJump, kIf, kEq, kNone, kGlobal, kLineJump)                            /* kIfEqGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfEqLocalConst, kIf, kEq, kNone, kLocal, kAny)                                           /* not (the local variable var = k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqLocalConstLine, kIf, kEq, kNone, kLocal, kLine)                                      /* kIfEqLocalConst, its line's end entering the next line */ \
  X(kIfEqLocalConstLineJump, kIf, kEq, kNone, kLocal, kLineJump)                              /* kIfEqLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfEqArrayGlobalConst, kIf, kEq, kNone, kGlobalElement, kAny)                             /* not (@(global var) = k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqArrayGlobalConstLine, kIf, kEq, kNone, kGlobalElement, kLine)                        /* kIfEqArrayGlobalConst, its line's end entering the next line */ \
  X(kIfEqArrayGlobalConstLineJump, kIf, kEq, kNone, kGlobalElement, kLineJump)                /* kIfEqArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfEqArrayLocalConst, kIf, kEq, kNone, kLocalElement, kAny)                               /* not (@(local var) = k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqArrayLocalConstLine, kIf, kEq, kNone, kLocalElement, kLine)                          /* kIfEqArrayLocalConst, its line's end entering the next line */ \
  X(kIfEqArrayLocalConstLineJump, kIf, kEq, kNone, kLocalElement, kLineJump)                  /* kIfEqArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfNeConst, kIf, kNe, kNone, kStack, kAny)                                                /* not (t <> k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeConstLine, kIf, kNe, kNone, kStack, kLine)                                           /* kIfNeConst, its line's end entering the next line */ \
  X(kIfNeConstLineJump, kIf, kNe, kNone, kStack, kLineJump)                                   /* kIfNeConstLine whose true path is the jump after then, taken at once */ \
  X(kIfNeGlobalConst, kIf, kNe, kNone, kGlobal, kAny)                                         /* not (the global variable var <> k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeGlobalConstLine, kIf, kNe, kNone, kGlobal, kLine)                                    /* kIfNeGlobalConst, its line's end entering the next line */ \
  X(kIfNeGlobalConstLineJump, kIf, kNe, kNone, kGlobal, kLineJump)                            /* kIfNeGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfNeLocalConst, kIf, kNe, kNone, kLocal, kAny)                                           /* not (the local variable var <> k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeLocalConstLine, kIf, kNe, kNone, kLocal, kLine)                                      /* kIfNeLocalConst, its line's end entering the next line */ \
  X(kIfNeLocalConstLineJump, kIf, kNe, kNone, kLocal, kLineJump)                              /* kIfNeLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfNeArrayGlobalConst, kIf, kNe, kNone, kGlobalElement, kAny)                             /* not (@(global var) <> k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeArrayGlobalConstLine, kIf, kNe, kNone, kGlobalElement, kLine)                        /* kIfNeArrayGlobalConst, its line's end entering the next line */ \
  X(kIfNeArrayGlobalConstLineJump, kIf, kNe, kNone, kGlobalElement, kLineJump)                /* kIfNeArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfNeArrayLocalConst, kIf, kNe, kNone, kLocalElement, kAny)                               /* not (@(local var) <> k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeArrayLocalConstLine, kIf, kNe, kNone, kLocalElement, kLine)                          /* kIfNeArrayLocalConst, its line's end entering the next line */ \
  X(kIfNeArrayLocalConstLineJump, kIf, kNe, kNone, kLocalElement, kLineJump)                  /* kIfNeArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLtConst, kIf, kLt, kNone, kStack, kAny)                                                /* not (t < k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtConstLine, kIf, kLt, kNone, kStack, kLine)                                           /* kIfLtConst, its line's end entering the next line */ \
  X(kIfLtConstLineJump, kIf, kLt, kNone, kStack, kLineJump)                                   /* kIfLtConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLtGlobalConst, kIf, kLt, kNone, kGlobal, kAny)                                         /* not (the global variable var < k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtGlobalConstLine, kIf, kLt, kNone, kGlobal, kLine)                                    /* kIfLtGlobalConst, its line's end entering the next line */ \
  X(kIfLtGlobalConstLineJump, kIf, kLt, kNone, kGlobal, kLineJump)                            /* kIfLtGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLtLocalConst, kIf, kLt, kNone, kLocal, kAny)                                           /* not (the local variable var < k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtLocalConstLine, kIf, kLt, kNone, kLocal, kLine)                                      /* kIfLtLocalConst, its line's end entering the next line */ \
  X(kIfLtLocalConstLineJump, kIf, kLt, kNone, kLocal, kLineJump)                              /* kIfLtLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLtArrayGlobalConst, kIf, kLt, kNone, kGlobalElement, kAny)                             /* not (@(global var) < k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtArrayGlobalConstLine, kIf, kLt, kNone, kGlobalElement, kLine)                        /* kIfLtArrayGlobalConst, its line's end entering the next line */ \
  X(kIfLtArrayGlobalConstLineJump, kIf, kLt, kNone, kGlobalElement, kLineJump)                /* kIfLtArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLtArrayLocalConst, kIf, kLt, kNone, kLocalElement, kAny)                               /* not (@(local var) < k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtArrayLocalConstLine, kIf, kLt, kNone, kLocalElement, kLine)                          /* kIfLtArrayLocalConst, its line's end entering the next line */ \
  X(kIfLtArrayLocalConstLineJump, kIf, kLt, kNone, kLocalElement, kLineJump)                  /* kIfLtArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLeConst, kIf, kLe, kNone, kStack, kAny)                                                /* not (t <= k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeConstLine, kIf, kLe, kNone, kStack, kLine)                                           /* kIfLeConst, its line's end entering the next line */ \
  X(kIfLeConstLineJump, kIf, kLe, kNone, kStack, kLineJump)                                   /* kIfLeConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLeGlobalConst, kIf, kLe, kNone, kGlobal, kAny)                                         /* not (the global variable var <= k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeGlobalConstLine, kIf, kLe, kNone, kGlobal, kLine)                                    /* kIfLeGlobalConst, its line's end entering the next line */ \
  X(kIfLeGlobalConstLineJump, kIf, kLe, kNone, kGlobal, kLineJump)                            /* kIfLeGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLeLocalConst, kIf, kLe, kNone, kLocal, kAny)                                           /* not (the local variable var <= k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeLocalConstLine, kIf, kLe, kNone, kLocal, kLine)                                      /* kIfLeLocalConst, its line's end entering the next line */ \
  X(kIfLeLocalConstLineJump, kIf, kLe, kNone, kLocal, kLineJump)                              /* kIfLeLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLeArrayGlobalConst, kIf, kLe, kNone, kGlobalElement, kAny)                             /* not (@(global var) <= k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeArrayGlobalConstLine, kIf, kLe, kNone, kGlobalElement, kLine)                        /* kIfLeArrayGlobalConst, its line's end entering the next line */ \
  X(kIfLeArrayGlobalConstLineJump, kIf, kLe, kNone, kGlobalElement, kLineJump)                /* kIfLeArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfLeArrayLocalConst, kIf, kLe, kNone, kLocalElement, kAny)                               /* not (@(local var) <= k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeArrayLocalConstLine, kIf, kLe, kNone, kLocalElement, kLine)                          /* kIfLeArrayLocalConst, its line's end entering the next line */ \
  X(kIfLeArrayLocalConstLineJump, kIf, kLe, kNone, kLocalElement, kLineJump)                  /* kIfLeArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGtConst, kIf, kGt, kNone, kStack, kAny)                                                /* not (t > k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtConstLine, kIf, kGt, kNone, kStack, kLine)                                           /* kIfGtConst, its line's end entering the next line */ \
  X(kIfGtConstLineJump, kIf, kGt, kNone, kStack, kLineJump)                                   /* kIfGtConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGtGlobalConst, kIf, kGt, kNone, kGlobal, kAny)                                         /* not (the global variable var > k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtGlobalConstLine, kIf, kGt, kNone, kGlobal, kLine)                                    /* kIfGtGlobalConst, its line's end entering the next line */ \
  X(kIfGtGlobalConstLineJump, kIf, kGt, kNone, kGlobal, kLineJump)                            /* kIfGtGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGtLocalConst, kIf, kGt, kNone, kLocal, kAny)                                           /* not (the local variable var > k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtLocalConstLine, kIf, kGt, kNone, kLocal, kLine)                                      /* kIfGtLocalConst, its line's end entering the next line */ \
  X(kIfGtLocalConstLineJump, kIf, kGt, kNone, kLocal, kLineJump)                              /* kIfGtLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGtArrayGlobalConst, kIf, kGt, kNone, kGlobalElement, kAny)                             /* not (@(global var) > k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtArrayGlobalConstLine, kIf, kGt, kNone, kGlobalElement, kLine)                        /* kIfGtArrayGlobalConst, its line's end entering the next line */ \
  X(kIfGtArrayGlobalConstLineJump, kIf, kGt, kNone, kGlobalElement, kLineJump)                /* kIfGtArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGtArrayLocalConst, kIf, kGt, kNone, kLocalElement, kAny)                               /* not (@(local var) > k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtArrayLocalConstLine, kIf, kGt, kNone, kLocalElement, kLine)                          /* kIfGtArrayLocalConst, its line's end entering the next line */ \
  X(kIfGtArrayLocalConstLineJump, kIf, kGt, kNone, kLocalElement, kLineJump)                  /* kIfGtArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGeConst, kIf, kGe, kNone, kStack, kAny)                                                /* not (t >= k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeConstLine, kIf, kGe, kNone, kStack, kLine)                                           /* kIfGeConst, its line's end entering the next line */ \
  X(kIfGeConstLineJump, kIf, kGe, kNone, kStack, kLineJump)                                   /* kIfGeConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGeGlobalConst, kIf, kGe, kNone, kGlobal, kAny)                                         /* not (the global variable var >= k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeGlobalConstLine, kIf, kGe, kNone, kGlobal, kLine)                                    /* kIfGeGlobalConst, its line's end entering the next line */ \
  X(kIfGeGlobalConstLineJump, kIf, kGe, kNone, kGlobal, kLineJump)                            /* kIfGeGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGeLocalConst, kIf, kGe, kNone, kLocal, kAny)                                           /* not (the local variable var >= k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeLocalConstLine, kIf, kGe, kNone, kLocal, kLine)                                      /* kIfGeLocalConst, its line's end entering the next line */ \
  X(kIfGeLocalConstLineJump, kIf, kGe, kNone, kLocal, kLineJump)                              /* kIfGeLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGeArrayGlobalConst, kIf, kGe, kNone, kGlobalElement, kAny)                             /* not (@(global var) >= k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeArrayGlobalConstLine, kIf, kGe, kNone, kGlobalElement, kLine)                        /* kIfGeArrayGlobalConst, its line's end entering the next line */ \
  X(kIfGeArrayGlobalConstLineJump, kIf, kGe, kNone, kGlobalElement, kLineJump)                /* kIfGeArrayGlobalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfGeArrayLocalConst, kIf, kGe, kNone, kLocalElement, kAny)                               /* not (@(local var) >= k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeArrayLocalConstLine, kIf, kGe, kNone, kLocalElement, kLine)                          /* kIfGeArrayLocalConst, its line's end entering the next line */ \
  X(kIfGeArrayLocalConstLineJump, kIf, kGe, kNone, kLocalElement, kLineJump)                  /* kIfGeArrayLocalConstLine whose true path is the jump after then, taken at once */ \
  X(kIfEqGlobalGlobal, kIf, kEq, kNone, kGlobalGlobal, kAny)                                  /* not (global var = global k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqGlobalGlobalLine, kIf, kEq, kNone, kGlobalGlobal, kLine)                             /* kIfEqGlobalGlobal, its line's end entering the next line */ \
  X(kIfEqGlobalGlobalLineJump, kIf, kEq, kNone, kGlobalGlobal, kLineJump)                     /* kIfEqGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfEqGlobalLocal, kIf, kEq, kNone, kGlobalLocal, kAny)                                    /* not (global var = local k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqGlobalLocalLine, kIf, kEq, kNone, kGlobalLocal, kLine)                               /* kIfEqGlobalLocal, its line's end entering the next line */ \
  X(kIfEqGlobalLocalLineJump, kIf, kEq, kNone, kGlobalLocal, kLineJump)                       /* kIfEqGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfEqLocalGlobal, kIf, kEq, kNone, kLocalGlobal, kAny)                                    /* not (local var = global k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqLocalGlobalLine, kIf, kEq, kNone, kLocalGlobal, kLine)                               /* kIfEqLocalGlobal, its line's end entering the next line */ \
  X(kIfEqLocalGlobalLineJump, kIf, kEq, kNone, kLocalGlobal, kLineJump)                       /* kIfEqLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfEqLocalLocal, kIf, kEq, kNone, kLocalLocal, kAny)                                      /* not (local var = local k): on at go (the end of the line); else on at the next step */ \
  X(kIfEqLocalLocalLine, kIf, kEq, kNone, kLocalLocal, kLine)                                 /* kIfEqLocalLocal, its line's end entering the next line */ \
  X(kIfEqLocalLocalLineJump, kIf, kEq, kNone, kLocalLocal, kLineJump)                         /* kIfEqLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfNeGlobalGlobal, kIf, kNe, kNone, kGlobalGlobal, kAny)                                  /* not (global var <> global k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeGlobalGlobalLine, kIf, kNe, kNone, kGlobalGlobal, kLine)                             /* kIfNeGlobalGlobal, its line's end entering the next line */ \
  X(kIfNeGlobalGlobalLineJump, kIf, kNe, kNone, kGlobalGlobal, kLineJump)                     /* kIfNeGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfNeGlobalLocal, kIf, kNe, kNone, kGlobalLocal, kAny)                                    /* not (global var <> local k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeGlobalLocalLine, kIf, kNe, kNone, kGlobalLocal, kLine)                               /* kIfNeGlobalLocal, its line's end entering the next line */ \
  X(kIfNeGlobalLocalLineJump, kIf, kNe, kNone, kGlobalLocal, kLineJump)                       /* kIfNeGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfNeLocalGlobal, kIf, kNe, kNone, kLocalGlobal, kAny)                                    /* not (local var <> global k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeLocalGlobalLine, kIf, kNe, kNone, kLocalGlobal, kLine)                               /* kIfNeLocalGlobal, its line's end entering the next line */ \
  X(kIfNeLocalGlobalLineJump, kIf, kNe, kNone, kLocalGlobal, kLineJump)                       /* kIfNeLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfNeLocalLocal, kIf, kNe, kNone, kLocalLocal, kAny)                                      /* not (local var <> local k): on at go (the end of the line); else on at the next step */ \
  X(kIfNeLocalLocalLine, kIf, kNe, kNone, kLocalLocal, kLine)                                 /* kIfNeLocalLocal, its line's end entering the next line */ \
  X(kIfNeLocalLocalLineJump, kIf, kNe, kNone, kLocalLocal, kLineJump)                         /* kIfNeLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfLtGlobalGlobal, kIf, kLt, kNone, kGlobalGlobal, kAny)                                  /* not (global var < global k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtGlobalGlobalLine, kIf, kLt, kNone, kGlobalGlobal, kLine)                             /* kIfLtGlobalGlobal, its line's end entering the next line */ \
  X(kIfLtGlobalGlobalLineJump, kIf, kLt, kNone, kGlobalGlobal, kLineJump)                     /* kIfLtGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfLtGlobalLocal, kIf, kLt, kNone, kGlobalLocal, kAny)                                    /* not (global var < local k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtGlobalLocalLine, kIf, kLt, kNone, kGlobalLocal, kLine)                               /* kIfLtGlobalLocal, its line's end entering the next line */ \
  X(kIfLtGlobalLocalLineJump, kIf, kLt, kNone, kGlobalLocal, kLineJump)                       /* kIfLtGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfLtLocalGlobal, kIf, kLt, kNone, kLocalGlobal, kAny)                                    /* not (local var < global k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtLocalGlobalLine, kIf, kLt, kNone, kLocalGlobal, kLine)                               /* kIfLtLocalGlobal, its line's end entering the next line */ \
  X(kIfLtLocalGlobalLineJump, kIf, kLt, kNone, kLocalGlobal, kLineJump)                       /* kIfLtLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfLtLocalLocal, kIf, kLt, kNone, kLocalLocal, kAny)                                      /* not (local var < local k): on at go (the end of the line); else on at the next step */ \
  X(kIfLtLocalLocalLine, kIf, kLt, kNone, kLocalLocal, kLine)                                 /* kIfLtLocalLocal, its line's end entering the next line */ \
  X(kIfLtLocalLocalLineJump, kIf, kLt, kNone, kLocalLocal, kLineJump)                         /* kIfLtLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfLeGlobalGlobal, kIf, kLe, kNone, kGlobalGlobal, kAny)                                  /* not (global var <= global k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeGlobalGlobalLine, kIf, kLe, kNone, kGlobalGlobal, kLine)                             /* kIfLeGlobalGlobal, its line's end entering the next line */ \
  X(kIfLeGlobalGlobalLineJump, kIf, kLe, kNone, kGlobalGlobal, kLineJump)                     /* kIfLeGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfLeGlobalLocal, kIf, kLe, kNone, kGlobalLocal, kAny)                                    /* not (global var <= local k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeGlobalLocalLine, kIf, kLe, kNone, kGlobalLocal, kLine)                               /* kIfLeGlobalLocal, its line's end entering the next line */ \
  X(kIfLeGlobalLocalLineJump, kIf, kLe, kNone, kGlobalLocal, kLineJump)                       /* kIfLeGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfLeLocalGlobal, kIf, kLe, kNone, kLocalGlobal, kAny)                                    /* not (local var <= global k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeLocalGlobalLine, kIf, kLe, kNone, kLocalGlobal, kLine)                               /* kIfLeLocalGlobal, its line's end entering the next line */ \
  X(kIfLeLocalGlobalLineJump, kIf, kLe, kNone, kLocalGlobal, kLineJump)                       /* kIfLeLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfLeLocalLocal, kIf, kLe, kNone, kLocalLocal, kAny)                                      /* not (local var <= local k): on at go (the end of the line); else on at the next step */ \
  X(kIfLeLocalLocalLine, kIf, kLe, kNone, kLocalLocal, kLine)                                 /* kIfLeLocalLocal, its line's end entering the next line */ \
  X(kIfLeLocalLocalLineJump, kIf, kLe, kNone, kLocalLocal, kLineJump)                         /* kIfLeLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfGtGlobalGlobal, kIf, kGt, kNone, kGlobalGlobal, kAny)                                  /* not (global var > global k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtGlobalGlobalLine, kIf, kGt, kNone, kGlobalGlobal, kLine)                             /* kIfGtGlobalGlobal, its line's end entering the next line */ \
  X(kIfGtGlobalGlobalLineJump, kIf, kGt, kNone, kGlobalGlobal, kLineJump)                     /* kIfGtGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfGtGlobalLocal, kIf, kGt, kNone, kGlobalLocal, kAny)                                    /* not (global var > local k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtGlobalLocalLine, kIf, kGt, kNone, kGlobalLocal, kLine)                               /* kIfGtGlobalLocal, its line's end entering the next line */ \
  X(kIfGtGlobalLocalLineJump, kIf, kGt, kNone, kGlobalLocal, kLineJump)                       /* kIfGtGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfGtLocalGlobal, kIf, kGt, kNone, kLocalGlobal, kAny)                                    /* not (local var > global k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtLocalGlobalLine, kIf, kGt, kNone, kLocalGlobal, kLine)                               /* kIfGtLocalGlobal, its line's end entering the next line */ \
  X(kIfGtLocalGlobalLineJump, kIf, kGt, kNone, kLocalGlobal, kLineJump)                       /* kIfGtLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfGtLocalLocal, kIf, kGt, kNone, kLocalLocal, kAny)                                      /* not (local var > local k): on at go (the end of the line); else on at the next step */ \
  X(kIfGtLocalLocalLine, kIf, kGt, kNone, kLocalLocal, kLine)                                 /* kIfGtLocalLocal, its line's end entering the next line */ \
  X(kIfGtLocalLocalLineJump, kIf, kGt, kNone, kLocalLocal, kLineJump)                         /* kIfGtLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfGeGlobalGlobal, kIf, kGe, kNone, kGlobalGlobal, kAny)                                  /* not (global var >= global k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeGlobalGlobalLine, kIf, kGe, kNone, kGlobalGlobal, kLine)                             /* kIfGeGlobalGlobal, its line's end entering the next line */ \
  X(kIfGeGlobalGlobalLineJump, kIf, kGe, kNone, kGlobalGlobal, kLineJump)                     /* kIfGeGlobalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfGeGlobalLocal, kIf, kGe, kNone, kGlobalLocal, kAny)                                    /* not (global var >= local k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeGlobalLocalLine, kIf, kGe, kNone, kGlobalLocal, kLine)                               /* kIfGeGlobalLocal, its line's end entering the next line */ \
  X(kIfGeGlobalLocalLineJump, kIf, kGe, kNone, kGlobalLocal, kLineJump)                       /* kIfGeGlobalLocalLine whose true path is the jump after then, taken at once */ \
  X(kIfGeLocalGlobal, kIf, kGe, kNone, kLocalGlobal, kAny)                                    /* not (local var >= global k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeLocalGlobalLine, kIf, kGe, kNone, kLocalGlobal, kLine)                               /* kIfGeLocalGlobal, its line's end entering the next line */ \
  X(kIfGeLocalGlobalLineJump, kIf, kGe, kNone, kLocalGlobal, kLineJump)                       /* kIfGeLocalGlobalLine whose true path is the jump after then, taken at once */ \
  X(kIfGeLocalLocal, kIf, kGe, kNone, kLocalLocal, kAny)                                      /* not (local var >= local k): on at go (the end of the line); else on at the next step */ \
  X(kIfGeLocalLocalLine, kIf, kGe, kNone, kLocalLocal, kLine)                                 /* kIfGeLocalLocal, its line's end entering the next line */ \
  X(kIfGeLocalLocalLineJump, kIf, kGe, kNone, kLocalLocal, kLineJump)                         /* kIfGeLocalLocalLine whose true path is the jump after then, taken at once */ \
  X(kGoto, kGoto, kNone, kNone, kNone, kAny)                                                  /* a jump: go enters its line; on at go */ \
  X(kGotoSame, kGoto, kNone, kNone, kNone, kSame)                                             /* kGoto, go a statement of the same line */ \
  X(kGotoLine, kGoto, kNone, kNone, kNone, kLine)                                             /* kGoto, go entering a line */ \
  X(kGosub, kGosub, kNone, kNone, kNone, kAny)                                                /* pushes a frame resuming at byte k, its landing the next step's; on at go */ \
  X(kGosubSame, kGosub, kNone, kNone, kNone, kSame)                                           /* kGosub, go a statement of the same line */ \
  X(kGosubLine, kGosub, kNone, kNone, kNone, kLine)                                           /* kGosub, go entering a line */ \
  X(kReturn, kReturn, kNone, kNone, kNone, kAny)                                              /* pops to the innermost gosub frame and goes on at its landing */ \
  X(kForGlobal, kFor, kNone, kNone, kGlobal, kAny)                                            /* pops limit and start (step is t), global var = start, pushes a frame resuming at byte k */ \
  X(kForLocal, kFor, kNone, kNone, kLocal, kAny)                                              /* pops limit and start (step is t), local var = start, pushes a frame resuming at byte k */ \
  X(kNext, kNext, kNone, kNone, kNone, kAny)                                                  /* steps the top for frame: on at its landing, or at go when the loop is done */ \
  X(kPset, kPset, kNone, kNone, kStack, kAny)                                                 /* pops x, pset x,t; on at go */ \
  X(kPsetSame, kPset, kNone, kNone, kStack, kSame)                                            /* kPset, go a statement of the same line */ \
  X(kPsetLine, kPset, kNone, kNone, kStack, kLine)                                            /* kPset, go entering a line */ \
  X(kPsetGlobalGlobal, kPset, kNone, kNone, kGlobalGlobal, kAny)                              /* pset of two variables: global var, global k; on at go */ \
  X(kPsetGlobalGlobalSame, kPset, kNone, kNone, kGlobalGlobal, kSame)                         /* kPsetGlobalGlobal, go a statement of the same line */ \
  X(kPsetGlobalGlobalLine, kPset, kNone, kNone, kGlobalGlobal, kLine)                         /* kPsetGlobalGlobal, go entering a line */ \
  X(kPsetGlobalLocal, kPset, kNone, kNone, kGlobalLocal, kAny)                                /* pset of two variables: global var, local k; on at go */ \
  X(kPsetGlobalLocalSame, kPset, kNone, kNone, kGlobalLocal, kSame)                           /* kPsetGlobalLocal, go a statement of the same line */ \
  X(kPsetGlobalLocalLine, kPset, kNone, kNone, kGlobalLocal, kLine)                           /* kPsetGlobalLocal, go entering a line */ \
  X(kPsetLocalGlobal, kPset, kNone, kNone, kLocalGlobal, kAny)                                /* pset of two variables: local var, global k; on at go */ \
  X(kPsetLocalGlobalSame, kPset, kNone, kNone, kLocalGlobal, kSame)                           /* kPsetLocalGlobal, go a statement of the same line */ \
  X(kPsetLocalGlobalLine, kPset, kNone, kNone, kLocalGlobal, kLine)                           /* kPsetLocalGlobal, go entering a line */ \
  X(kPsetLocalLocal, kPset, kNone, kNone, kLocalLocal, kAny)                                  /* pset of two variables: local var, local k; on at go */ \
  X(kPsetLocalLocalSame, kPset, kNone, kNone, kLocalLocal, kSame)                             /* kPsetLocalLocal, go a statement of the same line */ \
  X(kPsetLocalLocalLine, kPset, kNone, kNone, kLocalLocal, kLine)                             /* kPsetLocalLocal, go entering a line */ \
  X(kPrint, kPrint, kNone, kNone, kNone, kAny)                                                /* the print of form k of the print table; on at go */ \
  X(kPrintSame, kPrint, kNone, kNone, kNone, kSame)                                           /* kPrint, go a statement of the same line */ \
  X(kPrintLine, kPrint, kNone, kNone, kNone, kLine)                                           /* kPrint, go entering a line */ \
  X(kContinue, kContinue, kNone, kNone, kNone, kAny)                                          /* only the move to go (a comment, a gosub's return landing); on at go */ \
  X(kContinueSame, kContinue, kNone, kNone, kNone, kSame)                                     /* kContinue, go a statement of the same line */ \
  X(kContinueLine, kContinue, kNone, kNone, kNone, kLine)                                     /* kContinue, go entering a line */ \
  X(kCall, kCall, kNone, kNone, kNone, kAny)                                                  /* the statement's own routine; k: where it last ended, go: the landing from there */

// clang-format on

enum class StepCode : std::uint16_t {
#define VZ_STEP_CODE(name, shape, op, inner, source, form) name,
  VZ_STEP_TABLE(VZ_STEP_CODE)
#undef VZ_STEP_CODE
};

struct StepInfo {
  std::string_view name;
  StepShape shape;
  StepOperator op;
  StepOperator inner;
  StepSource source;
  StepForm form;
  // The same step but for its form.
  constexpr bool Like(const StepInfo& other) const {
    return shape == other.shape && op == other.op && inner == other.inner && source == other.source;
  }
};

// One row per step code, in the order of StepCode (the table's length is its count).
inline constexpr auto kStepInfo = std::to_array<StepInfo>({
#define VZ_STEP_INFO(name, shape, op, inner, source, form) \
  StepInfo{#name, StepShape::shape, StepOperator::op, StepOperator::inner, StepSource::source, StepForm::form},
    VZ_STEP_TABLE(VZ_STEP_INFO)
#undef VZ_STEP_INFO
});
inline constexpr std::size_t kStepCodeCount = kStepInfo.size();
static_assert(kStepCodeCount <= 0x10000, "a step code is 16 bits");

constexpr const StepInfo& InfoOf(StepCode code) { return kStepInfo[static_cast<std::size_t>(code)]; }
constexpr std::string_view StepName(StepCode code) { return InfoOf(code).name; }

// The step of the given description in its form kAny, or kContinue when the
// table has none (kContinue describes itself: it is never asked for).
constexpr StepCode FindStep(StepShape shape, StepSource source, StepOperator op = StepOperator::kNone,
                            StepOperator inner = StepOperator::kNone) {
  const StepInfo wanted{{}, shape, op, inner, source, StepForm::kAny};
  for (std::size_t i = 0; i < kStepCodeCount; ++i)
    if (kStepInfo[i].form == StepForm::kAny && kStepInfo[i].Like(wanted)) return static_cast<StepCode>(i);
  return StepCode::kContinue;
}

namespace step_table_detail {
// A step's other forms follow it in the table, so each row's plain form (kAny)
// is the nearest one above it: the row itself, or null where the table breaks
// that order (which the assertion below refuses).
constexpr std::size_t kNoBase = kStepCodeCount;
constexpr std::size_t BaseOf(std::size_t row) {
  for (std::size_t i = row + 1; i-- > 0;)
    if (kStepInfo[i].form == StepForm::kAny) return kStepInfo[i].Like(kStepInfo[row]) ? i : kNoBase;
  return kNoBase;
}
// For every step, its step of each form (itself where the table has no such form).
inline constexpr auto kForms = [] {
  std::array<std::array<StepCode, kStepForms>, kStepCodeCount> forms{};
  for (std::size_t i = 0; i < kStepCodeCount; ++i) forms[i].fill(static_cast<StepCode>(i));
  for (std::size_t i = 0; i < kStepCodeCount; ++i)
    if (const std::size_t base = BaseOf(i); base != kNoBase && base != i)
      forms[base][static_cast<std::size_t>(kStepInfo[i].form)] = static_cast<StepCode>(i);
  for (std::size_t i = 0; i < kStepCodeCount; ++i)
    if (const std::size_t base = BaseOf(i); base != kNoBase) forms[i] = forms[base];
  return forms;
}();
// Every row follows its plain form, and no form is written twice.
static_assert([] {
  std::array<std::array<bool, kStepForms>, kStepCodeCount> seen{};
  for (std::size_t i = 0; i < kStepCodeCount; ++i) {
    const std::size_t base = BaseOf(i);
    if (base == kNoBase || seen[base][static_cast<std::size_t>(kStepInfo[i].form)]) return false;
    seen[base][static_cast<std::size_t>(kStepInfo[i].form)] = true;
  }
  return true;
}());
} // namespace step_table_detail

constexpr StepCode FormOf(StepCode code, StepForm form) {
  return step_table_detail::kForms[static_cast<std::size_t>(code)][static_cast<std::size_t>(form)];
}

// The form of a step that knows its landing's kind: kSame for a statement of the
// same line, kLine for one entering a line; the step as it is for a kind that
// neither knows (a slow landing, one still unresolved) or that it has no form of.
constexpr StepCode LandedForm(StepCode code, CodeLanding::Kind kind) {
  using Kind = CodeLanding::Kind;
  if (kind == Kind::kStatement) return FormOf(code, StepForm::kSame);
  return kind < Kind::kStatement ? FormOf(code, StepForm::kLine) : code;
}

// The form kLineJump of an if test's form kLine (for an if whose true path is the
// jump after it, which enters its line); any other step as it is.
constexpr StepCode IfJumpForm(StepCode code) {
  return InfoOf(code).form == StepForm::kLine ? FormOf(code, StepForm::kLineJump) : code;
}

// Every comparison of the operator table has its if tests, each in every form.
static_assert(std::ranges::all_of(kInfixOperators, [](const InfixOperator& o) {
  if (o.level != 2) return true;
  const StepCode test = FindStep(StepShape::kIf, StepSource::kGlobal, OperatorOf(o.op));
  return test != StepCode::kContinue && FormOf(test, StepForm::kLineJump) != test;
}));
// Each description is written once (the enumeration makes each name unique).
static_assert([] {
  for (std::size_t i = 0; i < kStepCodeCount; ++i)
    for (std::size_t j = i + 1; j < kStepCodeCount; ++j)
      if (kStepInfo[i].form == StepForm::kAny && kStepInfo[j].form == StepForm::kAny && kStepInfo[i].Like(kStepInfo[j]))
        return false;
  return true;
}());

} // namespace vz
