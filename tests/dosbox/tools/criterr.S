// CRITERR function code [extended]: stays resident and turns the first
// INT 21h call of `function` (for the handle functions 3Eh to 42h: the
// first on a handle of 5 or more, a file the program opened) into a
// critical error on drive C: with error code `code` (0 write-protected,
// 2 not ready, ...). It enters the installed INT 24h vector as DOS does:
// the caller's AX BX CX DX SI DI BP DS ES pushed on the caller's stack
// under its INT 21h frame, AH = disk error in the data area while writing
// (with ignore, retry and fail allowed under DOS 3 or later), AL = drive,
// DI = code, BP:SI = a block device's header. The call itself never
// reaches DOS. A handler that returns gets its answer followed: ignore
// (the call seems to succeed), retry (the error again, three times, then
// fail), fail (CF set, AX = 53h; abort under DOS 2), abort (function 4Ch).
// From then on function 59h gives AX = `extended` (default 13h + code).
#include "tool.inc"

    function_hook_state
fired:          .byte 0
tries:          .byte 0
code:           .word 0
extended:       .word 0
device:         .word 0xFFFF, 0xFFFF        // next driver
                .word 0x0842                // block device: removable, IOCTL
                .word 0, 0                  // strategy, interrupt
                .byte 1, 0, 0, 0, 0, 0, 0, 0

dos:
    cmpb    $0, %cs:armed
    je      1f
    at_function fire, pass
fire:
    movb    $0, %cs:armed
    movb    $1, %cs:fired
    jmp     inject
1:  cmpb    $0, %cs:fired
    je      pass
    cmpb    $0x59, %ah
    jne     pass
    pushfw
    lcall   *%cs:old_dos
    movw    %cs:extended, %ax
    sti
    lret    $2
pass:
    ljmp    *%cs:old_dos

inject:
    sti
    pushw   %es
    pushw   %ds
    pushw   %bp
    pushw   %di
    pushw   %si
    pushw   %dx
    pushw   %cx
    pushw   %bx
    pushw   %ax
    movb    $0, %cs:tries
again:
    call    dos_major
    movb    $0x07, %ah                      // disk error, data area, write
    cmpb    $3, %al
    jb      1f
    orb     $0x38, %ah                      // ignore, retry, fail allowed
1:  movb    $2, %al                         // C:
    movw    %cs:code, %di
    movw    %cs, %bp
    movw    $device, %si
    pushw   %cs
    popw    %ds
    int     $0x24
    cmpb    $0, %al
    je      ignore
    cmpb    $1, %al
    je      retry
    cmpb    $3, %al
    je      fail
abort:
    movw    $0x4C00, %ax
    pushfw
    lcall   *%cs:old_dos
retry:
    incb    %cs:tries
    cmpb    $3, %cs:tries
    jb      again
fail:
    call    dos_major
    cmpb    $3, %al
    jb      abort
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    movw    $0x53, %ax
    stc
    lret    $2
ignore:
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    movw    %cx, %ax                        // a read or write "did" it all
    clc
    lret    $2

// AL = DOS's major version.
dos_major:
    pushw   %bx
    pushw   %cx
    movw    $0x3000, %ax
    pushfw
    lcall   *%cs:old_dos
    popw    %cx
    popw    %bx
    ret
resident_end:

main:
    hex_argument
    movb    %al, function
    hex_argument
    movw    %ax, code
    addw    $0x13, %ax
    movw    %ax, extended
    call    next_hex
    jc      1f
    movw    %ax, extended
1:
    go_resident 0x21, dos, old_dos

    .section .note.GNU-stack, "", @progbits
