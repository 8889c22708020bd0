@ The program's entry point. Windows CE calls it like WinMain, with the instance, the
@ previous instance, the command line and the show state in r0-r3, on a stack that it
@ keeps 4-byte aligned; the compiled code expects 8, so the stack is aligned here.
    .syntax unified
    .arm
    .section .text.startup.entry, "ax", %progbits
    .global WinMainCRTStartup
    .type WinMainCRTStartup, %function
WinMainCRTStartup:
    mov ip, sp
    bic sp, sp, #7
    stmfd sp!, {ip, lr}
    bl tembrelStart
    ldmfd sp!, {ip, lr}
    mov sp, ip
    mov pc, lr
    .size WinMainCRTStartup, . - WinMainCRTStartup
