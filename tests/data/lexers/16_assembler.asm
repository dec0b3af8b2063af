; Checksum helpers, 32-bit flat model
; (mixed style: MASM procedures plus a NASM-style macro block)
        .386
        .model flat, stdcall
        option casemap:none

BUF_LEN     equ 256
MASK_LO     equ 0FFh
MASK_HI     equ 0xFF00
FLAGS       equ 101b

Header  struct
        magic   dd 0CAFEh
        count   dw ?
Header  ends

ZERO_REG macro reg
        xor     reg, reg
        endm

%macro SAVE_ALL 0
        pushad
        pushfd
%endmacro

        .data
banner  db "Checksum v1.0", 13, 10, 0
quote   db 'it''s', 0
table   dd 1, 2, 3, 17o, 0b1101, $1F
ratio   dq 1.5e3

        .code
; eax = checksum of the buffer at esi, ecx bytes long
Checksum proc uses esi ecx
        ZERO_REG eax
        test    ecx, ecx
        jz      done
next_byte:
        movzx   edx, byte ptr [esi]
        add     eax, edx
        rol     eax, 3
        inc     esi
        loop    next_byte
done:
        and     eax, MASK_LO or MASK_HI
        ret
Checksum endp

Fill proc
        cld
        mov     edi, offset table
        mov     ecx, BUF_LEN / 4
        mov     al, ' '
        rep     stosb
%ifdef DEBUG
        int     3
%endif
        ret
Fill endp

        end
