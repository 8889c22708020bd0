@ The zImage header of the tagged-list test kernel and its entry. A boot loader
@ enters at the first byte with r0 = 0, r1 = the machine number and r2 = the tagged
@ list, the MMU off; the kernel runs where it is linked, the bank base + 0x8000.

        .syntax unified
        .arm
        .section .text.head, "ax"
        .global zimageHead
zimageHead:
        .rept 8
        mov     r0, r0
        .endr
        b       1f
        .word   0x016F2818              @ the zImage magic
        .word   0                       @ start address: the image runs where it is put
        .word   __zimage_length         @ end address, so the length
        .word   0x04030201              @ little-endian
        .word   0                       @ no size table
        .word   0
        .word   0                       @ balance: the image's words sum to 0
1:      ldr     sp, =__stack_top
        bl      kernelMain              @ (r0, machine number, tagged list)
        bl      exitKernel
2:      b       2b
