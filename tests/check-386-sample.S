// For the test of check-386: a 386 instruction, then two that need a later
// processor; the check must name both.
    .code16
    movl    $1, %eax
    cpuid
    bswap   %eax
    ret
