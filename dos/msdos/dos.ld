/* The MZ executable of the DOS build, header written here (no relocations).
   The image is laid out like a .COM: the header's CS and SS of FFF0h put
   CS = DS = SS = the PSP's segment, code at 100h. One near segment holds
   code, constants, data, variables and the stack and must end below 64 KiB.
   .farbss follows, each object in it aligned to a paragraph so that it
   starts a segment of its own; DOS reserves it (minimum allocation) and the
   program reaches it only through segment overrides. STACK_SIZE comes from
   the link command.
   The link makes an ELF file, which objcopy turns into the MZ file: only
   ld's ELF back end merges COMDAT groups, and C++ inline variables (a
   constant used by several files) live in one each. Linked straight to
   binary, references to the copies it dropped came out as address 0. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS {
  .mzhdr 0 : AT(0) {
    SHORT(0x5A4D)                       /* MZ */
    SHORT(__exe_len % 512)              /* bytes in the last page */
    SHORT((__exe_len + 511) / 512)      /* pages */
    SHORT(0)                            /* relocations */
    SHORT(2)                            /* header paragraphs */
    SHORT(__minalloc)
    SHORT(__minalloc)                   /* maximum = minimum: nothing more */
    SHORT(0xFFF0)                       /* SS */
    SHORT(__stack_top)                  /* SP */
    SHORT(0)                            /* checksum */
    SHORT(_start)                       /* IP */
    SHORT(0xFFF0)                       /* CS */
    SHORT(0x1C)                         /* relocation table */
    SHORT(0)                            /* overlay */
    LONG(0)
  }
  .text 0x100 : AT(0x20) { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : {
    *(.rodata .rodata.*)
    __constructors_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __constructors_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  __stack_bottom = ALIGN(__bss_end, 16);
  __stack_top = __stack_bottom + STACK_SIZE;
  .farbss ALIGN(__stack_top, 16) (NOLOAD) : { __far_start = .; *(.farbss .farbss.*) . = ALIGN(16); __far_end = .; }
  __exe_len = 0x20 + (__image_end - 0x100);
  __minalloc = (__far_end - __image_end + 15) / 16;

  /* The compiled code forms 32-bit offsets that real mode and virtual-8086
     mode only accept below 64 KiB; the stack must also stay clear of the
     wrap at 0, where 32-bit ESP arithmetic would leave the segment. */
  ASSERT(__stack_top <= 0xFFF0, "near segment (code, constants, data, variables, stack) exceeds 64 KiB")
  ASSERT(__constructors_end == __constructors_start, "static constructors are not run by the start-up")
  ASSERT(__minalloc <= 0xFFFF, "far buffers exceed what an MZ header can reserve")
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.debug*) }
}
