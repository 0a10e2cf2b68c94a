// KEYS word...: puts BIOS key words (scan code, character) into the
// keyboard buffer through INT 16h function 05h, for the next program.
// Exit code 1 when the buffer is full.
#include "tool.inc"

main:
    call    next_hex
    jc      exit_ok
    movw    %ax, %cx
    movb    $0x05, %ah
    int     $0x16
    testb   %al, %al
    jnz     exit_failed
    jmp     main

    .section .note.GNU-stack, "", @progbits
