; The three run-time helpers that serinit calls, written for this test from
; the calling convention the compiler's generated code uses, and the direct
; addresses of bank 0's R3 and R4. sdas8051 symbols may not contain '?', so
; "?name" is spelt "Q_name" here and in the translated listing.
        .module runtime
        .area   CSEG (CODE)
        .globl  Q_auto0, Q_div, Q_neg

Q_R3    == 0x03
Q_R4    == 0x04

; R0 += SP, with SP as seen here (this call's return address on the stack).
; A is kept; only CY, AC and OV change.
Q_auto0:
        xch     a,r0
        add     a,sp
        xch     a,r0
        ret

; Unsigned 16-bit division: B:A (B high) / R4:R3 (R4 high), quotient in
; B:A, the remainder dropped. Shift and subtract, one quotient bit a turn,
; the dividend's bits shifting out of R7:R6 as the quotient's shift in.
; R3..R7 and DPTR are kept; a divisor of 0 gives 0xFFFF.
Q_div:
        push    0x05
        push    0x06
        push    0x07
        push    dpl
        push    dph
        mov     r6,a
        mov     r7,b
        clr     a
        mov     dpl,a               ; remainder, low
        mov     dph,a               ; remainder, high
        mov     r5,#16
div_bit:
        clr     c
        mov     a,r6
        rlc     a
        mov     r6,a
        mov     a,r7
        rlc     a
        mov     r7,a
        mov     a,dpl
        rlc     a
        mov     dpl,a
        mov     a,dph
        rlc     a
        mov     dph,a
        ; No carry comes out: after j of the dividend's bits the remainder
        ; is below 2^j, so it still fits 16 bits after the 16th shift.
        mov     a,dpl
        clr     c
        subb    a,r3
        mov     b,a
        mov     a,dph
        subb    a,r4
        jc      div_next                ; remainder < divisor: bit 0
        mov     dph,a
        mov     dpl,b
        inc     r6                  ; the quotient bit; the shift left it 0
div_next:
        djnz    r5,div_bit
        mov     a,r6
        mov     b,r7
        pop     dph
        pop     dpl
        pop     0x07
        pop     0x06
        pop     0x05
        ret

; B:A = -(B:A), 16-bit two's complement.
Q_neg:
        cpl     a
        add     a,#1
        xch     a,b
        cpl     a
        addc    a,#0
        xch     a,b
        ret
