        .syntax unified
        .arm

@ Ends the emulator with `status` (r0) through semihosting SYS_EXIT_EXTENDED, whose
@ parameter block is built on the stack.
        .text
        .global exitKernel
        .type   exitKernel, %function
exitKernel:
        sub     sp, sp, #8
        ldr     r1, =0x20026            @ ADP_Stopped_ApplicationExit
        str     r1, [sp]
        str     r0, [sp, #4]
        mov     r1, sp
        mov     r0, #0x20
        svc     0x123456
4:      b       4b
        .size   exitKernel, . - exitKernel

@ Writes the zero-terminated `text` (r0) to the emulator's console through
@ semihosting SYS_WRITE0.
        .global semihostingWrite
        .type   semihostingWrite, %function
semihostingWrite:
        mov     r1, r0
        mov     r0, #0x04
        svc     0x123456
        mov     pc, lr
        .size   semihostingWrite, . - semihostingWrite
