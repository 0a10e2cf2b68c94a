// TRAPAT function vector: stays resident and, at the first INT 21h call of
// `function` (for the handle functions 3Eh to 42h: the first on a handle
// of 5 or more), executes INT `vector` instead of the call, on the
// caller's stack: a processor trap (00h divide error, 04h overflow)
// reaching the program's own handler while it is inside a DOS call. If the
// handler returns, the call goes on to DOS.
#include "tool.inc"

    function_hook_state

dos:
    cmpb    $0, %cs:armed
    je      pass
    at_function fire, pass
fire:
    movb    $0, %cs:armed
    sti
trap:
    int     $0xFF                           // the vector is put here at start
pass:
    ljmp    *%cs:old_dos
resident_end:

main:
    hex_argument
    movb    %al, function
    hex_argument
    movb    %al, trap + 1
    go_resident 0x21, dos, old_dos

    .section .note.GNU-stack, "", @progbits
