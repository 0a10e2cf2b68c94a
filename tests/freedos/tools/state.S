// STATE file: writes what a program must give back to DOS into a new file:
// the vectors 00h, 04h, 1Bh, 23h and 24h (offset, segment: 4 bytes each),
// DOS's break checking (3300h: one byte), the BIOS break flag (40:71h
// bit 7: one byte), then the 16 bytes at 40:F0h, where PAUSEAT and WATCH
// leave what they saw.
#include "tool.inc"

main:
    call    next_name
    jc      exit_failed
    movb    $0x3C, %ah
    xorw    %cx, %cx
    int     $0x21
    jc      exit_failed
    movw    %ax, handle

    movw    $buffer, %di
    movw    $vectors, %si
1:  movb    (%si), %al
    incw    %si
    movb    $0x35, %ah
    int     $0x21
    movw    %bx, (%di)
    movw    %es, 2(%di)
    addw    $4, %di
    cmpw    $vectors + 5, %si
    jb      1b
    pushw   %ds
    popw    %es

    movw    $0x3300, %ax
    int     $0x21
    movb    %dl, (%di)
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movb    0x71, %al
    andb    $0x80, %al
    movb    %al, %es:1(%di)
    movw    $0xF0, %si
    addw    $2, %di
    movw    $16, %cx
    cld
    rep movsb
    popw    %ds

    movb    $0x40, %ah
    movw    handle, %bx
    movw    $buffer, %dx
    movw    $20 + 2 + 16, %cx
    int     $0x21
    jc      exit_failed
    movb    $0x3E, %ah
    int     $0x21
    jmp     exit_ok

vectors:        .byte 0x00, 0x04, 0x1B, 0x23, 0x24
handle:         .word 0
buffer:         .skip 20 + 2 + 16

    .section .note.GNU-stack, "", @progbits
