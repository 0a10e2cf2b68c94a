// QUIT code: ends the emulator through QEMU's debug-exit device at port
// F4h, which makes QEMU's own exit status 2 x code + 1. The code is
// decimal, 0 to 127; the bench passes the program's exit code this way.
#include "tool.inc"

main:
    xorw    %bx, %bx
1:  lodsb
    cmpb    $' ', %al
    je      1b
2:  subb    $'0', %al
    cmpb    $9, %al
    ja      3f
    movw    %bx, %cx                        // bx = 10 x bx + digit
    shlw    $2, %bx
    addw    %cx, %bx
    shlw    $1, %bx
    xorb    %ah, %ah
    addw    %ax, %bx
    lodsb
    jmp     2b
3:  movb    %bl, %al
    outb    %al, $0xF4
    jmp     exit_failed                     // only without the device

    .section .note.GNU-stack, "", @progbits
