// PAUSEAT function: stays resident and holds the first INT 21h call of
// `function` (for the handle functions 3Eh to 42h: the first on a handle
// of 5 or more, a file the program opened) until a key is pressed on the
// keyboard: 40:F0h is 1 while it waits, so that the bench knows when to
// press it, and 2 once the key came (Ctrl-Break: the BIOS break flag;
// any other: a word in the buffer). Then the call goes on to DOS.
#include "tool.inc"

    function_hook_state

dos:
    cmpb    $0, %cs:armed
    je      pass
    at_function hold, pass
hold:
    movb    $0, %cs:armed
    pushw   %ax
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movb    $1, 0xF0
    sti
1:  hlt
    testb   $0x80, 0x71
    jnz     2f
    movw    0x1A, %ax
    cmpw    0x1C, %ax
    je      1b
2:  movb    $2, 0xF0
    popw    %ds
    popw    %ax
pass:
    ljmp    *%cs:old_dos
resident_end:

main:
    hex_argument
    movb    %al, function
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movb    $0, 0xF0
    popw    %ds
    go_resident 0x21, dos, old_dos

    .section .note.GNU-stack, "", @progbits
