// SETMODE mode [font]: sets a video mode through INT 10h function 00h;
// with a second argument, loads the 8x8 font (function 1112h) for 43 rows
// on an EGA or 50 on a VGA.
#include "tool.inc"

main:
    hex_argument
    movb    $0x00, %ah
    int     $0x10
    call    next_hex
    jc      exit_ok
    movw    $0x1112, %ax
    movb    $0x00, %bl
    int     $0x10
    jmp     exit_ok

    .section .note.GNU-stack, "", @progbits
