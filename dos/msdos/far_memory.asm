; Block moves into and out of segments beyond the near one. An address is
; counted from the near segment's base (DS); it becomes a segment and an
; offset below 16, and each pass of a string instruction moves at most
; FFF0h bytes, so no offset ever passes 64 KiB. cdecl as g++ -m16 calls
; them. DS and ES are the near segment again on return.
        cpu 386
        bits 16
        section .text
        global far_copy, far_fill

; void far_copy(uint32 to, uint32 from, uint32 count)
far_copy:
        push ebp
        mov ebp, esp
        push esi
        push edi
        push ebx
        push ds
        push es
        mov edx, [ebp+8]
        mov ebx, [ebp+12]
.next:  mov ecx, [ebp+16]
        test ecx, ecx
        jz .done
        cmp ecx, 0FFF0h
        jbe .sized
        mov ecx, 0FFF0h
.sized: sub [ebp+16], ecx
        mov eax, edx
        shr eax, 4
        add ax, [ebp-14]
        mov es, ax
        mov di, dx
        and di, 15
        mov eax, ebx
        shr eax, 4
        add ax, [ebp-14]
        mov ds, ax
        mov si, bx
        and si, 15
        add edx, ecx
        add ebx, ecx
        rep movsb
        jmp .next
.done:  pop es
        pop ds
        pop ebx
        pop edi
        pop esi
        pop ebp
        o32 ret

; void far_fill(uint32 to, uint32 value, uint32 count)
far_fill:
        push ebp
        mov ebp, esp
        push esi
        push edi
        push es
        mov edx, [ebp+8]
.next:  mov ecx, [ebp+16]
        test ecx, ecx
        jz .done
        cmp ecx, 0FFF0h
        jbe .sized
        mov ecx, 0FFF0h
.sized: sub [ebp+16], ecx
        mov esi, edx
        shr esi, 4
        mov ax, ds
        add si, ax
        mov es, si
        mov di, dx
        and di, 15
        add edx, ecx
        mov al, [ebp+12]
        rep stosb
        jmp .next
.done:  pop es
        pop edi
        pop esi
        pop ebp
        o32 ret
