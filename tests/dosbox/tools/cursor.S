// CURSOR start end: sets the cursor shape through INT 10h function 01h,
// the start and end scan lines as the BIOS takes them (2000h hides it).
#include "tool.inc"

main:
    hex_argument
    movb    %al, %ch
    hex_argument
    movb    %al, %cl
    movb    $0x01, %ah
    int     $0x10
    jmp     exit_ok

    .section .note.GNU-stack, "", @progbits
