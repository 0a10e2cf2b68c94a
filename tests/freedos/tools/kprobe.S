// KPROBE file: what the kernel does in the calls that FILTMEND.COM makes,
// written as a record into a new file. Needs a write-protected floppy in
// drive B: holding OLD.TXT, and a writable drive A:. The record (offsets):
//   0   INT 24h at the create of B:\NEW.TXT: InDOS, the critical-error
//       flag (the byte before InDOS), SS = the program's (1/0), the count
//   4   the words 24 and 26 bytes above SP at INT 24h entry, then the
//       offset after the program's INT 21h (where the caller's frame is)
//   10  the create: CF, -, AX, then 59h's AX (the handler answers fail)
//   16  the close of OLD.TXT after a 1-byte write, the handler answering
//       ignore: CF, -, AX, 59h's AX
//   22  INT 23h at 0Bh with a Ctrl-C at the head of the buffer: InDOS, the
//       critical-error flag, SS = the program's, the count
//   26  the words 6 and 8 bytes above SP at INT 23h entry, then the offset
//       after the program's INT 21h
//   32  a read of 4 bytes from NUL: CF, -, AX, the 4 bytes (FFh before)
//   40  0Ch AL=08h with handle 0 on a file holding "Q", a key in the BIOS
//       buffer: AL, then 1 if the key is still in the buffer
//   42  break checking off, a Ctrl-C at the head of the buffer, one byte
//       for each call of the table at `calls`: bit 0 INT 23h came, bit 1
//       the Ctrl-C is still at the head afterwards
#include "tool.inc"

indos:          .long 0
count:          .byte 0
answer:         .byte 0
handle:         .word 0
file:           .word 0
saved_stdin:    .word 0
out_name:       .word 0
record:         .skip 64
new_name:       .asciz "B:\\NEW.TXT"
old_name:       .asciz "B:\\OLD.TXT"
nul_name:       .asciz "NUL"
in_name:        .asciz "A:\\KIN.TMP"
self_name:      .asciz "A:\\KPROBE.COM"
byte:           .byte 'Q'
dot:            .byte '.'
directory:      .skip 64
old_24:         .long 0
old_23:         .long 0

// Records InDOS, the flag before it, whether SS is ours, then two stack
// words at BP+SI; BX = where in the record.
note_entry:
    pushw   %es
    pushw   %di
    lesw    %cs:indos, %di
    movb    %es:(%di), %al
    movb    %al, %cs:(%bx)
    movb    %es:-1(%di), %al
    movb    %al, %cs:1(%bx)
    movw    %ss, %ax
    movw    %cs, %di
    cmpw    %ax, %di
    sete    %cs:2(%bx)
    movw    %ss:(%bp,%si), %ax
    movw    %ax, %cs:4(%bx)
    movw    %ss:2(%bp,%si), %ax
    movw    %ax, %cs:6(%bx)
    popw    %di
    popw    %es
    ret

critical:
    pushw   %ax
    pushw   %bx
    pushw   %si
    pushw   %bp
    movw    %sp, %bp
    addw    $8, %bp                         // SP at entry
    cmpb    $0, %cs:count
    jne     1f
    movw    $record, %bx
    movw    $24, %si
    call    note_entry
1:  incb    %cs:count
    popw    %bp
    popw    %si
    popw    %bx
    popw    %ax
    movb    %cs:answer, %al
    iret

ctrl_break:
    pushw   %ax
    pushw   %bx
    pushw   %si
    pushw   %bp
    movw    %sp, %bp
    addw    $8, %bp
    cmpb    $0, %cs:count
    jne     1f
    movw    $record + 22, %bx
    movw    $6, %si
    call    note_entry
1:  incb    %cs:count
    popw    %bp
    popw    %si
    popw    %bx
    popw    %ax
    iret

// The BIOS buffer emptied, then a Ctrl-C (2E03h) put at its head.
ctrl_c_ahead:
    movb    $0x01, %ah
    int     $0x16
    jz      1f
    movb    $0x00, %ah
    int     $0x16
    jmp     ctrl_c_ahead
1:  movw    $0x2E03, %cx
    movb    $0x05, %ah
    int     $0x16
    movb    $0, count
    ret

// AL = bit 0 INT 23h came, bit 1 the Ctrl-C still at the head.
break_seen:
    movb    count, %dl
    movb    $0x01, %ah
    int     $0x16
    movb    $0, %al
    jz      1f
    cmpb    $0x03, %al
    movb    $0, %al
    jne     1f
    movb    $2, %al
1:  cmpb    $0, %dl
    je      2f
    orb     $1, %al
2:  ret

main:
    call    next_name
    jc      exit_failed
    movw    %dx, out_name
    movb    $0x34, %ah
    int     $0x21
    movw    %bx, indos
    movw    %es, indos + 2
    pushw   %ds
    popw    %es
    movw    $0x3524, %ax
    int     $0x21
    movw    %bx, old_24
    movw    %es, old_24 + 2
    movw    $0x3523, %ax
    int     $0x21
    movw    %bx, old_23
    movw    %es, old_23 + 2
    pushw   %ds
    popw    %es
    movw    $0x2524, %ax
    movw    $critical, %dx
    int     $0x21
    movw    $0x2523, %ax
    movw    $ctrl_break, %dx
    int     $0x21

    // INT 24h: a create on the write-protected floppy, answered fail.
    movb    $3, answer
    movw    $after_create, record + 8
    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    $new_name, %dx
    int     $0x21
after_create:
    setc    record + 10
    movw    %ax, record + 12
    movb    count, %al
    movb    %al, record + 3
    movb    $0x59, %ah
    xorw    %bx, %bx
    pushw   %ds
    int     $0x21
    popw    %ds
    movw    %ax, record + 14

    // The close after a buffered write, answered ignore.
    movb    $0, answer
    movw    $0x3D02, %ax
    movw    $old_name, %dx
    int     $0x21
    jc      1f
    movw    %ax, handle
    movb    $0x40, %ah
    movw    handle, %bx
    movw    $1, %cx
    movw    $byte, %dx
    int     $0x21
    movb    $0x3E, %ah
    movw    handle, %bx
    int     $0x21
    setc    record + 16
    movw    %ax, record + 18
    movb    $0x59, %ah
    xorw    %bx, %bx
    pushw   %ds
    int     $0x21
    popw    %ds
    pushw   %ds
    popw    %es
    movw    %ax, record + 20
1:
    // INT 23h: a Ctrl-C at the head of the buffer, then 0Bh.
    call    ctrl_c_ahead
    movw    $after_status, record + 30
    movb    $0x0B, %ah
    int     $0x21
after_status:
    movb    count, %al
    movb    %al, record + 25

    // A read from NUL.
    movw    $0x3D00, %ax
    movw    $nul_name, %dx
    int     $0x21
    jc      1f
    movw    %ax, handle
    movl    $0xFFFFFFFF, record + 36
    movb    $0x3F, %ah
    movw    handle, %bx
    movw    $4, %cx
    movw    $record + 36, %dx
    int     $0x21
    setc    record + 32
    movw    %ax, record + 34
    movb    $0x3E, %ah
    movw    handle, %bx
    int     $0x21
1:
    // 0Ch AL=08h with handle 0 on a file, a key in the BIOS buffer.
    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    $in_name, %dx
    int     $0x21
    jc      1f
    movw    %ax, %bx
    movb    $0x40, %ah
    movw    $1, %cx
    movw    $byte, %dx
    int     $0x21
    movb    $0x3E, %ah
    int     $0x21
    movw    $0x3D00, %ax
    movw    $in_name, %dx
    int     $0x21
    jc      1f
    movw    %ax, handle
    movb    $0x45, %ah
    xorw    %bx, %bx
    int     $0x21
    movw    %ax, saved_stdin
    movb    $0x46, %ah
    movw    handle, %bx
    xorw    %cx, %cx
    int     $0x21
    call    ctrl_c_ahead
    movb    $0x00, %ah                      // the Ctrl-C out, a 'K' in
    int     $0x16
    movw    $0x254B, %cx
    movb    $0x05, %ah
    int     $0x16
    movw    $0x0C08, %ax
    int     $0x21
    movb    %al, record + 40
    movb    $0x01, %ah
    int     $0x16
    setnz   record + 41
    movb    $0x46, %ah
    movw    saved_stdin, %bx
    xorw    %cx, %cx
    int     $0x21
    movb    $0x3E, %ah
    movw    saved_stdin, %bx
    int     $0x21
    movb    $0x3E, %ah
    movw    handle, %bx
    int     $0x21
1:
    // Break checking off: which calls act on a Ctrl-C at the head.
    movw    $0x3301, %ax
    xorb    %dl, %dl
    int     $0x21
    movw    $record + 42, %di
    movw    $calls, %si
2:  movw    (%si), %bx
    testw   %bx, %bx
    jz      3f
    pushw   %si
    pushw   %di
    call    ctrl_c_ahead
    call    *%bx
    pushw   %ds
    popw    %es
    call    break_seen
    popw    %di
    popw    %si
    movb    %al, (%di)
    incw    %di
    addw    $2, %si
    jmp     2b
3:  movb    $0x01, %ah                      // the buffer empty again
    int     $0x16
    jz      4f
    movb    $0x00, %ah
    int     $0x16
    jmp     3b
4:
    pushw   %ds
    ldsw    old_24, %dx
    movw    $0x2524, %ax
    int     $0x21
    popw    %ds
    pushw   %ds
    ldsw    old_23, %dx
    movw    $0x2523, %ax
    int     $0x21
    popw    %ds

    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    out_name, %dx
    int     $0x21
    jc      exit_failed
    movw    %ax, %bx
    movb    $0x40, %ah
    movw    $64, %cx
    movw    $record, %dx
    int     $0x21
    movb    $0x3E, %ah
    int     $0x21
    jmp     exit_ok

// The calls, each with registers as the program gives them; the test
// names them in this order.
calls:  .word c06, c19, c30, c33, c35, c25, c3d, c3f, c42, c45, c3e, c44, c47, c0d, c59, c40, c3e_file, c0b, 0
c06:    movb    $0x06, %ah
        movb    $'.', %dl
        int     $0x21
        ret
c19:    movb    $0x19, %ah
        int     $0x21
        ret
c30:    movw    $0x3000, %ax
        int     $0x21
        ret
c33:    movw    $0x3300, %ax
        int     $0x21
        ret
c35:    movw    $0x3560, %ax
        int     $0x21
        ret
c25:    pushw   %ds
        xorw    %dx, %dx
        movw    %dx, %ds
        movw    $0x2560, %ax
        int     $0x21
        popw    %ds
        ret
c3d:    movw    $0x3D00, %ax
        movw    $self_name, %dx
        int     $0x21
        movw    %ax, file
        ret
c3f:    movb    $0x3F, %ah
        movw    file, %bx
        movw    $1, %cx
        movw    $directory, %dx
        int     $0x21
        ret
c42:    movw    $0x4200, %ax
        movw    file, %bx
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        ret
c45:    movb    $0x45, %ah
        movw    file, %bx
        int     $0x21
        movw    %ax, handle
        ret
c3e:    movb    $0x3E, %ah
        movw    handle, %bx
        int     $0x21
        ret
c44:    movw    $0x4400, %ax
        xorw    %bx, %bx
        int     $0x21
        ret
c47:    movb    $0x47, %ah
        xorb    %dl, %dl
        movw    $directory, %si
        int     $0x21
        ret
c0d:    movb    $0x0D, %ah
        int     $0x21
        ret
c59:    movb    $0x59, %ah
        xorw    %bx, %bx
        pushw   %ds
        int     $0x21
        popw    %ds
        ret
c40:    movb    $0x40, %ah
        movw    $1, %bx
        movw    $1, %cx
        movw    $dot, %dx
        int     $0x21
        ret
c3e_file:
        movb    $0x3E, %ah
        movw    file, %bx
        int     $0x21
        ret
c0b:    movb    $0x0B, %ah
        int     $0x21
        ret

    .section .note.GNU-stack, "", @progbits
