// WATCH: stays resident and records, in the BIOS data area from 40:F1h,
// what the kernel does around the program:
//   F1h       how many critical errors (INT 24h) reached the program's
//             handler (up to 255);
//   FAh, FCh  AX and DI of the first of them, as the kernel passed them;
//   F9h, FEh  AH of the INT 21h call that the first and the last of them
//             came from;
//   F2h-F4h   AL, AH and DL of the first INT 21h call that came in with a
//             break pending (the BIOS break flag, 40:71h bit 7, or a
//             Ctrl-C, 03h, at the head of the keyboard buffer);
//   F5h-F7h   the same of the last such call: a kernel that acts on the
//             break ends the program inside it;
//   F8h       how many such calls there were (up to 255);
//   FFh       AH of the latest INT 21h call (0Ch: the program's key wait).
// It sees INT 24h by putting itself in front of the handler that the
// program installs with function 2524h; not in front of the shell's own
// handler, which MS-DOS's COMMAND.COM sets again after each program.
#include "tool.inc"

old_dos:        .long 0
handler_24:     .long 0
shell_24:       .long 0                     // INT 24h when WATCH started
current:        .byte 0                     // AH of the latest INT 21h call

dos:
    movb    %ah, %cs:current
    pushw   %bx
    pushw   %ds
    movw    $0x40, %bx
    movw    %bx, %ds
    movb    %ah, 0xFF
    testb   $0x80, 0x71
    jnz     1f
    movw    0x1A, %bx
    cmpw    0x1C, %bx
    je      3f
    cmpb    $0x03, (%bx)
    jne     3f
1:  cmpb    $0, 0xF8
    jne     2f
    movw    %ax, 0xF2
    movb    %dl, 0xF4
2:  movw    %ax, 0xF5
    movb    %dl, 0xF7
    cmpb    $0xFF, 0xF8
    je      3f
    incb    0xF8
3:  popw    %ds
    popw    %bx
    cmpw    $0x2524, %ax
    jne     4f
    cmpw    %cs:shell_24, %dx
    jne     set_24
    pushw   %bx
    movw    %ds, %bx
    cmpw    %cs:shell_24 + 2, %bx
    popw    %bx
    jne     set_24
4:  ljmp    *%cs:old_dos
set_24:
    movw    %dx, %cs:handler_24
    movw    %ds, %cs:handler_24 + 2
    pushw   %ds
    pushw   %dx
    pushw   %cs
    popw    %ds
    movw    $critical, %dx
    pushfw
    lcall   *%cs:old_dos
    popw    %dx
    popw    %ds
    iret

critical:
    pushw   %bx
    pushw   %ds
    movw    $0x40, %bx
    movw    %bx, %ds
    movb    %cs:current, %bl
    movb    %bl, 0xFE
    cmpb    $0, 0xF1
    jne     1f
    movw    %ax, 0xFA
    movw    %di, 0xFC
    movb    %bl, 0xF9
1:  cmpb    $0xFF, 0xF1
    je      2f
    incb    0xF1
2:  popw    %ds
    popw    %bx
    ljmp    *%cs:handler_24
resident_end:

main:
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movw    $0xF1, %di
    pushw   %ds
    popw    %es
    xorw    %ax, %ax
    movw    $15, %cx
    cld
    rep stosb
    popw    %ds
    pushw   %ds
    popw    %es
    movw    $0x3524, %ax
    int     $0x21
    movw    %bx, shell_24
    movw    %es, shell_24 + 2
    go_resident 0x21, dos, old_dos

    .section .note.GNU-stack, "", @progbits
