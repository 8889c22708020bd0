/* The tagged-list test kernel as a zImage: everything in one range from the header
 * on, its zeroed data included, since a zImage has no part to clear. */
ENTRY(zimageHead)

SECTIONS {
    . = ZIMAGE_BASE;
    __zimage_start = .;
    .image : {
        *(.text.head)
        *(.text .text.* .text.start)
        *(.rodata .rodata.*)
        *(.data .data.*)
        *(.bss .bss.* COMMON)
        . = ALIGN(8);
    }
    __zimage_end = .;
    /* The stack lies behind the image, in RAM the image does not claim. */
    __stack_top = __zimage_end + 0x1000;
    __zimage_length = __zimage_end - __zimage_start;
    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) *(.got*) }
}
