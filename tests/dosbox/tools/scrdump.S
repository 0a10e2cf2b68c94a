// SCRDUMP file: writes the screen as the program left it into a new file:
//     mode, columns, rows, active page, cursor row, cursor column (from 0),
//     cursor start line, cursor end line: one byte each;
//     then rows x columns words (character, attribute) of the active page
//     in a text mode (none in a graphics mode).
#include "tool.inc"

main:
    call    next_name
    jc      exit_failed
    movb    $0x3C, %ah
    xorw    %cx, %cx
    int     $0x21
    jc      exit_failed
    movw    %ax, handle

    movb    $0x0F, %ah
    int     $0x10
    andb    $0x7F, %al
    movb    %al, header
    movb    %ah, header + 1
    movb    %bh, header + 3
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movb    0x84, %al                       // rows - 1
    movw    0x4E, %dx                       // offset of the active page
    popw    %ds
    incb    %al
    movb    %al, header + 2
    movw    %dx, page_offset
    movb    $0x03, %ah
    int     $0x10
    movb    %dh, header + 4
    movb    %dl, header + 5
    movb    %ch, header + 6
    movb    %cl, header + 7

    movw    $header, %dx
    movw    $8, %cx
    call    write

    movb    header, %al
    movw    $0xB000, %bx
    cmpb    $7, %al
    je      1f
    movw    $0xB800, %bx
    cmpb    $3, %al
    ja      2f
1:  movb    header + 1, %al
    mulb    header + 2
    shlw    $1, %ax
    movw    %ax, %cx
    movw    page_offset, %dx
    pushw   %ds
    movw    %bx, %ds
    call    write
    popw    %ds
2:  movb    $0x3E, %ah
    movw    %cs:handle, %bx
    int     $0x21
    jmp     exit_ok

// CX bytes at DS:DX to the file.
write:
    movb    $0x40, %ah
    movw    %cs:handle, %bx
    int     $0x21
    jc      exit_failed
    cmpw    %ax, %cx
    jne     exit_failed
    ret

handle:         .word 0
page_offset:    .word 0
header:         .skip 8

    .section .note.GNU-stack, "", @progbits
