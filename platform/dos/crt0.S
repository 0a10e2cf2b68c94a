// Start-up of FILTMEND.COM. DOS loads the image at 0100h of the program
// segment prefix with CS = DS = ES = SS; the compiled code keeps them so.

    .code16
    .section .text.start, "ax"

    .globl _start
_start:
    // Plain 8086 code until the processor is known: the rest of the program
    // uses 32-bit registers. FLAGS bits 12-15 are stuck at 1 on an 8086 and
    // 80186 and stuck at 0 on an 80286 in real mode.
    pushfw
    popw    %ax
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      too_old
    orw     $0x7000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    testw   $0x7000, %ax
    jz      too_old

    // DOS puts the stack at the top of the memory it gave us.
    cmpw    $__stack_top, %sp
    jb      no_memory
    movl    $__stack_top, %esp

    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorw    %ax, %ax
    cld
    rep stosb

    movw    $__init_array_start, %si
1:
    cmpw    $__init_array_end, %si
    jae     2f
    calll   *(%si)
    addw    $4, %si
    jmp     1b
2:
    calll   program_entry                   // never returns

too_old:
    movw    $too_old_message, %dx
    jmp     refuse
no_memory:
    movw    $no_memory_message, %dx
refuse:
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4C01, %ax
    int     $0x21
    int     $0x20                           // DOS 1 has no function 4Ch

too_old_message:
    .ascii  "\r\nRequires an 80386 or later processor\r\n$"
no_memory_message:
    .ascii  "\r\nNot enough memory\r\n$"

    .section .note.GNU-stack, "", @progbits
