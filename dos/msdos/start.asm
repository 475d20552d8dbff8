; Start-up of the DOS build. dos.ld makes CS = DS = ES = SS = the PSP's
; segment with the code at 100h. The processor test comes first and uses
; 8086 instructions only, so that an 8086 or 80286 gets the program's
; message instead of a crash; everything after it is 386 code.
        cpu 8086
        bits 16
        section .text.start progbits alloc exec
        global _start
        extern dos_main, __bss_start, __bss_end, __stack_top
        ; Supplied by the program: a pointer to its message for a processor
        ; below the 80386, and the message's length (a 16-bit word).
        extern dos_needs_386, dos_needs_386_length
_start:
        push cs
        pop ds
        push cs
        pop es
        ; 8086 class: FLAGS bits 12 to 15 cannot be cleared.
        pushf
        pop ax
        and ax, 0FFFh
        push ax
        popf
        pushf
        pop ax
        and ax, 0F000h
        cmp ax, 0F000h
        je .not386
        ; 80286: in real mode they cannot be set.
        pushf
        pop ax
        or ax, 0F000h
        push ax
        popf
        pushf
        pop ax
        test ax, 0F000h
        jz .not386

        cpu 386
        cli
        mov ax, cs
        mov ss, ax
        mov sp, __stack_top
        movzx esp, sp
        sti
        cld
        mov di, __bss_start
        mov cx, __bss_end
        sub cx, di
        xor al, al
        rep stosb
        xor ebp, ebp
        call dword dos_main
        mov ah, 4Ch
        int 21h

        cpu 8086
.not386:
        mov bx, dos_needs_386
        mov dx, [bx]
        mov bx, dos_needs_386_length
        mov cx, [bx]
        mov bx, 1
        mov ah, 40h
        int 21h
        mov ax, 4C01h
        int 21h
