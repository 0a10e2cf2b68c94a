// The program's interrupt handlers: divide error (00h), overflow (04h) and
// critical error (24h). Their addresses go to DOS through pc::trap_stub.

    .code16
    .text

    .globl dos_divide_error_stub, dos_overflow_stub, dos_critical_error_stub, dos_break_stub

dos_divide_error_stub:
    movl    $0, %ebx                        // Trap::divide_error
    jmp     processor_trap_stub
dos_overflow_stub:
    movl    $1, %ebx                        // Trap::overflow

// Both come from the program's own code: only make the segments and the
// stack what the compiled code expects, then report. Neither returns.
processor_trap_stub:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ss, %dx
    cmpw    %ax, %dx
    je      1f
    movw    %ax, %ss
    movw    $__stack_top, %sp
1:
    movzwl  %sp, %esp
    cld
    sti
    movl    %ebx, %eax
    calll   processor_trap                  // pc::processor_trap(Trap)

// DOS calls this on the program's own stack (the stack of the interrupted
// INT 21h), with DS and ES its own:
//     IP CS FLAGS of DOS's INT 24h | AX BX CX DX SI DI BP DS ES of the
//     program at its INT 21h | IP CS FLAGS of the program's INT 21h
//
// While the run time resets the disks from its own handling, DOS gets
// "ignore" at once. Any other critical error abandons the DOS call, the same
// way on every DOS version: drop DOS's frame, put back the program's
// registers and return past its INT 21h, into intcall, which then starts the
// report on the program's own stack. The other way out, answering "fail",
// does not exist under DOS 2; under DOS 3 or later it turns into "abort"
// where fail is not allowed (the program would end without its report and
// without giving back the screen and the vectors), and DOS then records the
// failed call's own error (53h, fail on INT 24h) as the extended error,
// where function 59h should still find the cause, such as a sharing or lock
// violation. After an abandoned call DOS is unstable until a call with AH
// above 0Ch: function 19h, done first, is one that cannot fail, so it leaves
// the extended error as it was.
dos_critical_error_stub:
    pushw   %ds
    pushw   %es
    pushal
    movw    %cs, %bx
    movw    %bx, %ds
    movw    %bx, %es
    movzwl  %sp, %esp
    cld
    calll   critical_error_answer           // pc::critical_error_answer()
    movb    %al, %cs:dos_critical_answer
    popal
    popw    %es
    popw    %ds
    cmpb    $0xFF, %cs:dos_critical_answer  // pc::no_answer
    je      abandon
    movb    %cs:dos_critical_answer, %al    // ignore or fail
    iret

abandon:
    movb    %ah, %cs:dos_critical_record    // CriticalError: ah, code, attribute
    movw    %di, %bx
    movb    %bl, %cs:dos_critical_record + 1
    movw    %bp, %es
    movw    %es:4(%si), %bx
    movw    %bx, %cs:dos_critical_record + 2
    movb    $1, %cs:dos_critical_pending
    addw    $6, %sp                         // DOS's INT 24h frame
    movb    $0x19, %ah
    int     $0x21
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    iret                                    // to the instruction after the INT 21h

// DOS calls this (INT 23h) with the registers of the INT 21h that met the
// break, on the program's stack; what lies on the stack below its own
// frame differs between kernels. An IRET lets DOS carry on with that call.
// A break the program takes abandons the call without reading the stack:
// SP goes back to where intcall's INT 21h left it, and the code after that
// INT picks the break up.
dos_break_stub:
    pushw   %ds
    pushw   %es
    pushal
    movw    %cs, %bx
    movw    %bx, %ds
    movw    %bx, %es
    movzwl  %sp, %esp
    cld
    calll   break_wanted                    // pc::break_wanted()
    testb   %al, %al
    popal
    popw    %es
    popw    %ds
    jnz     1f
    iret
1:
    movb    $1, %cs:dos_break_pending
    movw    %cs:dos_call_sp, %sp
    sti
    jmp     dos_call_return

    .bss
    .globl dos_break_pending
dos_break_pending:
    .skip   1
dos_critical_answer:
    .skip   1
    .globl dos_critical_record, dos_critical_pending
dos_critical_record:
    .skip   4                               // a pc::CriticalError
dos_critical_pending:
    .skip   1

    .section .note.GNU-stack, "", @progbits
