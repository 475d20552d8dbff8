; void dos_call(DosRegisters* r): loads AX to ES from *r, calls INT 21h (or
; INT 10h when r->interrupt is 10h) and stores AX to ES and FLAGS back.
; cdecl as g++ -m16 calls it: 32-bit return address and arguments.
        cpu 386
        bits 16
        section .text
        global dos_call
dos_call:
        push ebp
        mov ebp, esp
        push ebx
        push esi
        push edi
        push ds
        push es
        mov si, [ebp+8]
        push si
        mov ax, [si+0]
        mov bx, [si+2]
        mov cx, [si+4]
        mov dx, [si+6]
        mov di, [si+10]
        mov es, [si+14]
        cmp byte [si+18], 10h
        push word [si+12]
        push word [si+8]
        pop si
        pop ds
        je .video
        int 21h
        jmp short .done
.video: push bp
        int 10h
        pop bp
.done:  pushf
        push ds
        push si
        push ss
        pop ds
        mov bp, sp
        mov si, [bp+6]
        mov [si+0], ax
        mov [si+2], bx
        mov [si+4], cx
        mov [si+6], dx
        mov [si+10], di
        mov [si+14], es
        pop word [si+8]
        pop word [si+12]
        pop word [si+16]
        pop si
        pop es
        pop ds
        pop edi
        pop esi
        pop ebx
        pop ebp
        o32 ret
