/* The handheld program as one ARM image at the executable's fixed base, 0x00010000.
   The first page is left to the executable's headers; each segment starts on a page,
   because tools/pe turns each into a section of the executable. */
ENTRY(WinMainCRTStartup)

PHDRS {
    code PT_LOAD FLAGS(5);
    constants PT_LOAD FLAGS(4);
    data PT_LOAD FLAGS(6);
}

SECTIONS {
    . = 0x00011000;
    .text : {
        *(.text.startup.entry)
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    } :code

    . = ALIGN(0x1000);
    .rodata : {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    } :constants

    . = ALIGN(0x1000);
    .data : {
        KEEP(*(.iat))
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
    } :data
    .bss : {
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        end = .;
    } :data

    /* No exceptions: the unwind tables and the code that would read them stay out. */
    /DISCARD/ : { *(.ARM.exidx* .ARM.extab* .fini_array* .init .fini .eh_frame) }
}
