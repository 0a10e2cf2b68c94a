// KEYLATER ticks word...: stays resident and types the key words later,
// from the timer (INT 1Ch): each one once the keyboard buffer has been
// empty for `ticks` timer ticks. The last word is typed again each time
// the buffer has stayed empty four times that long (a key that a program
// dropped on purpose, as the key wait after a failure does), up to 100
// times: long enough that the program that took it has ended and the
// batch has gone on to the next tool, which should find nothing typed.
#include "tool.inc"

old_timer:      .long 0
quiet_needed:   .word 0
quiet:          .word 0
next:           .word 0
count:          .word 0                     // bytes of words
repeats:        .word 100
words:          .skip 32

timer:
    pushw   %ax
    pushw   %bx
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movw    0x1A, %ax                       // head == tail: the buffer is empty
    cmpw    0x1C, %ax
    jne     busy
    incw    %cs:quiet
    movw    %cs:quiet_needed, %ax
    movw    %cs:next, %bx
    cmpw    %cs:count, %bx
    jb      4f
    shlw    $2, %ax                         // a repeat waits four times as long
4:  cmpw    %ax, %cs:quiet
    jb      done
    movw    $0, %cs:quiet
    cmpw    %cs:count, %bx
    jb      1f
    cmpw    $0, %cs:repeats
    je      done
    decw    %cs:repeats
    subw    $2, %bx
    jmp     2f
1:  addw    $2, %cs:next
2:  movw    %cs:words(%bx), %ax
    movw    0x1C, %bx                       // store at the tail, then move it on
    movw    %ax, (%bx)
    addw    $2, %bx
    cmpw    0x82, %bx                       // the buffer's end and start
    jb      3f
    movw    0x80, %bx
3:  movw    %bx, 0x1C
    jmp     done
busy:
    movw    $0, %cs:quiet
done:
    popw    %ds
    popw    %bx
    popw    %ax
    ljmp    *%cs:old_timer
resident_end:

main:
    hex_argument
    movw    %ax, quiet_needed
    movw    $words, %di
1:  call    next_hex
    jc      2f
    movw    %ax, (%di)
    addw    $2, %di
    cmpw    $words + 32, %di
    jb      1b
2:  subw    $words, %di
    jz      exit_failed
    movw    %di, count

    go_resident 0x1C, timer, old_timer

    .section .note.GNU-stack, "", @progbits
