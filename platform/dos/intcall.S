// pc::intcall(uint8_t vector, Regs& regs): the one software interrupt of the
// seam. Called from g++ -m16 -mregparm=3 code: the vector in AL, &regs in
// EDX; ebx, esi, edi and ebp kept; return with retl. DS, ES and SS are the
// program's segment on entry and again on return.

    .code16
    .text

    .globl intcall                          // pc::intcall(uint8_t, pc::Regs&)
intcall:
    pushl   %ebp
    pushl   %edi
    pushl   %esi
    pushl   %ebx

    movb    %al, interrupt + 1              // the vector goes into the INT below
    jmp     1f                              // the prefetch queue may hold the old byte
1:
    movl    %edx, %esi
    pushw   %si                             // &regs, for the way back

    // Regs is laid out as the pops below take it: ax bx cx dx si di bp ds es flags.
    subw    $20, %sp
    movw    %sp, %di
    movw    $10, %cx
    cld
    rep movsw
    // Only the status flags come from regs; interrupts stay on, direction up.
    movw    %sp, %bp
    andw    $0x08D5, 18(%bp)
    orw     $0x0200, 18(%bp)
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    popfw
    movw    %sp, %cs:dos_call_sp            // for a break that abandons the call
interrupt:
    int     $0x21
    .globl  dos_call_return
dos_call_return:
    pushfw
    pushw   %es
    pushw   %ds
    pushw   %bp
    pushw   %di
    pushw   %si
    pushw   %dx
    pushw   %cx
    pushw   %bx
    pushw   %ax
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %sp, %si
    movw    20(%si), %di
    movw    $10, %cx
    cld
    rep movsw
    addw    $22, %sp

    popl    %ebx
    popl    %esi
    popl    %edi
    popl    %ebp

    // A critical error or a break abandons the DOS call and comes back here
    // (traps.S); what follows starts now, on this stack, with DOS usable.
    cmpb    $0, dos_break_pending
    jne     3f
    cmpb    $0, dos_critical_pending
    jne     2f
    retl
3:
    movb    $0, dos_break_pending
    calll   take_break                      // pc::take_break(), never returns
2:
    movb    $0, dos_critical_pending
    movl    $dos_critical_record, %eax
    calll   critical_error                  // pc::critical_error(), never returns

    .bss
    .globl  dos_call_sp
dos_call_sp:
    .skip   2                               // SP at the INT 21h of the call under way

    .section .note.GNU-stack, "", @progbits
