#include "scripting/win/native_invoker_win.h"

#include <cstddef>

namespace quillora {

static_assert(offsetof(TNativeReturn, integer) == 0 && offsetof(TNativeReturn, xmm0) == 8 &&
                  offsetof(TNativeReturn, x87) == 16 && offsetof(TNativeReturn, x87Popped) == 24,
              "the thunks write these offsets");

#if defined(__x86_64__)

// code, the slots (at least four), their count, where the registers go. The slots past the
// fourth are copied from the highest address down, so a large argument area meets the
// stack's guard page in order; the first four go to RCX, RDX, R8, R9 and also to XMM0-XMM3,
// which covers floating-point arguments without knowing which are. A value the call left on
// the x87 stack is always taken off, as on x86 (a function written for the x86 habit of
// returning floating-point values there would otherwise fill it up). The unwind data lets
// exceptions of the callee pass through.
extern "C" void NativeCallX64(const void* code, const uint64_t* slots, size_t count, TNativeReturn* out) asm("qv_native_call_x64");
asm(R"(
    .text
    .globl qv_native_call_x64
    .seh_proc qv_native_call_x64
qv_native_call_x64:
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rbx
    .seh_pushreg %rbx
    pushq %rsi
    .seh_pushreg %rsi
    pushq %rdi
    .seh_pushreg %rdi
    pushq %r12
    .seh_pushreg %r12
    pushq %r13
    .seh_pushreg %r13
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    movq %rcx, %rbx
    movq %rdx, %rsi
    movq %r9, %r12
    leaq 15(,%r8,8), %rax
    andq $-16, %rax
    subq %rax, %rsp
    andq $-16, %rsp
    movq %r8, %rdi
1:
    cmpq $4, %rdi
    jbe 2f
    decq %rdi
    movq (%rsi,%rdi,8), %rax
    movq %rax, (%rsp,%rdi,8)
    jmp 1b
2:
    fnstsw %ax
    movw %ax, %r13w
    movq (%rsi), %rcx
    movq 8(%rsi), %rdx
    movq 16(%rsi), %r8
    movq 24(%rsi), %r9
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
    callq *%rbx
    movq %rax, (%r12)
    movq %xmm0, 8(%r12)
    fnstsw %ax
    xorw %r13w, %ax
    testw $0x3800, %ax
    jz 3f
    fstpl 16(%r12)
    movb $1, 24(%r12)
3:
    movq %rbp, %rsp
    popq %r13
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbx
    popq %rbp
    retq
    .seh_endproc
)");

TNativeReturn RunNativeCall(const TNativeCallPlan& plan, const void* code) {
  if (plan.Abi() != TNativeAbi::X64) throw Exception("A 32-bit call plan can't run in a 64-bit program.");
  TNativeReturn returned;
  NativeCallX64(code, plan.Slots().data(), plan.Slots().size(), &returned);
  return returned;
}

#elif defined(__i386__)

// code, the stack words (lowest address first), their count, EAX/EDX/ECX, where the registers
// go. The words are copied from the highest address down (the guard page is met in order);
// the stack pointer is restored from the frame, so callee-cleaned and caller-cleaned
// functions both work. A value the call left on the x87 stack is always taken off, whatever
// result was asked for: the x87 TOP field before and after the call tells.
extern "C" void NativeCallX86(const void* code, const uint32_t* words, size_t count, const uint32_t* registers,
                              TNativeReturn* out) asm("qv_native_call_x86");
asm(R"(
    .text
    .globl qv_native_call_x86
qv_native_call_x86:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    subl %eax, %esp
    andl $-16, %esp
    movl 12(%ebp), %esi
    leal -4(%esi,%ecx,4), %esi
    leal -4(%esp,%ecx,4), %edi
    std
    rep movsl
    cld
    fnstsw %ax
    movw %ax, %bx
    movl 20(%ebp), %edx
    movl (%edx), %eax
    movl 8(%edx), %ecx
    movl 4(%edx), %edx
    call *8(%ebp)
    leal -12(%ebp), %esp
    movl 24(%ebp), %esi
    movl %eax, (%esi)
    movl %edx, 4(%esi)
    fnstsw %ax
    xorw %bx, %ax
    testw $0x3800, %ax
    jz 1f
    fstpl 16(%esi)
    movb $1, 24(%esi)
1:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

TNativeReturn RunNativeCall(const TNativeCallPlan& plan, const void* code) {
  if (plan.Abi() != TNativeAbi::X86) throw Exception("A 64-bit call plan can't run in a 32-bit program.");
  TNativeReturn returned;
  NativeCallX86(code, plan.StackWords().data(), plan.StackWords().size(), plan.Registers().data(), &returned);
  return returned;
}

#else
#error "Native calls are made on x86 and x64 only."
#endif

void InvokeNative(std::span<const TVariantData* const> arguments, std::span<const uint32_t> declaredTypes,
                  int convention, const void* code, TVarType resultType, TScriptVariant* result) {
  TNativeCallPlan plan(kHostAbi, arguments, declaredTypes, convention, resultType, result);
  plan.StoreResult(RunNativeCall(plan, code));
}

}  // namespace quillora
