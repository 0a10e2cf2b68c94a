// PENDING file: what DOS still holds as console input when the tool
// starts (typed keys, the second byte of an extended key that a program
// left), read through INT 21h function 06h without waiting, into a new
// file: one byte a character, at most 64; an empty file when none.
#include "tool.inc"

max_bytes = 64

main:
    call    next_name
    jc      exit_failed
    movw    %dx, name
    cld
    movw    $bytes, %di
    xorw    %cx, %cx
1:  cmpw    $max_bytes, %cx
    jae     2f
    movb    $0x06, %ah
    movb    $0xFF, %dl
    int     $0x21
    jz      2f
    stosb
    incw    %cx
    jmp     1b
2:  movw    %cx, count
    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    name, %dx
    int     $0x21
    jc      exit_failed
    movw    %ax, %bx
    movb    $0x40, %ah
    movw    count, %cx
    movw    $bytes, %dx
    int     $0x21
    jc      exit_failed
    movb    $0x3E, %ah
    int     $0x21
    jmp     exit_ok

name:   .word 0
count:  .word 0
bytes:  .skip max_bytes

    .section .note.GNU-stack, "", @progbits
