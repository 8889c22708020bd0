@ The /init of the real-Linux boot test, in the old ABI the test kernels are built
@ for (the system call's number is in the svc instruction) and with no C library.
@ It prints one line on the console, then arms the OS timer's watchdog for one
@ second and waits: the watchdog's reset ends QEMU, which runs with -no-reboot.
	.arch	armv4
	.syntax	unified
	.arm
	.global	_start

	.equ	SYS_BASE, 0x900000
	.equ	SYS_WRITE, SYS_BASE + 4
	.equ	SYS_OPEN, SYS_BASE + 5
	.equ	SYS_PAUSE, SYS_BASE + 29
	.equ	SYS_IOCTL, SYS_BASE + 54
	.equ	O_WRONLY, 1
	.equ	WDIOC_SETTIMEOUT, 0xc0045706

_start:
	mov	r0, #1
	adr	r1, line
	mov	r2, #line_end - line
	svc	#SYS_WRITE
	adr	r0, watchdog
	mov	r1, #O_WRONLY
	svc	#SYS_OPEN
	ldr	r1, =WDIOC_SETTIMEOUT
	adr	r2, one_second
	svc	#SYS_IOCTL
wait:
	svc	#SYS_PAUSE
	b	wait

one_second:
	.word	1
line:	.ascii	"tembrel init reached\n"
line_end:
watchdog:
	.asciz	"/dev/watchdog"
	.align	2
	.ltorg
	.section .note.GNU-stack,"",%progbits
