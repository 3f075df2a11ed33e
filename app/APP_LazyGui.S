// draxim's calls into the GUI library (pictures: QImage, QImageReader,
// QColor) go through these entries, so that the library and the ones it
// needs are loaded at the first picture instead of at every start. Each entry
// jumps through its slot; a slot first holds the entry's resolver, which
// saves the argument registers, has APP_LazyGuiResolve load the library and
// look the function up, stores its address in the slot and jumps there.
// A function of the library that draxim calls and this list lacks brings
// the library back into the start (tests/startup checks that it is absent).
// x86-64 System V only; elsewhere draxim links the library as usual.

#if defined(__x86_64__) && defined(__ELF__)

#define LAZY_GUI_FUNCTIONS(F) \
    F(0, _ZN12QImageReader11setClipRectERK5QRect) \
    F(1, _ZN12QImageReader11setFileNameERK7QString) \
    F(2, _ZN12QImageReader13setScaledSizeERK5QSize) \
    F(3, _ZN12QImageReader26setDecideFormatFromContentEb) \
    F(4, _ZN12QImageReader4readEP6QImage) \
    F(5, _ZN12QImageReader4readEv) \
    F(6, _ZN12QImageReaderC1Ev) \
    F(7, _ZN12QImageReaderD1Ev) \
    F(8, _ZN6QColor13setNamedColorERK7QString) \
    F(9, _ZN6QImage4fillERK6QColor) \
    F(10, _ZN6QImage4loadERK7QStringPKc) \
    F(11, _ZN6QImage8scanLineEi) \
    F(12, _ZN6QImageC1ERKS_) \
    F(13, _ZN6QImageC1EiiNS_6FormatE) \
    F(14, _ZN6QImageC1Ev) \
    F(15, _ZN6QImageD1Ev) \
    F(16, _ZNK12QImageReader11errorStringEv) \
    F(17, _ZNK12QImageReader4sizeEv) \
    F(18, _ZNK12QImageReader7canReadEv) \
    F(19, _ZNK6QColor3rgbEv) \
    F(20, _ZNK6QImage11sizeInBytesEv) \
    F(21, _ZNK6QImage22convertToFormat_helperENS_6FormatE6QFlagsIN2Qt19ImageConversionFlagEE) \
    F(22, _ZNK6QImage4copyERK5QRect) \
    F(23, _ZNK6QImage4saveERK7QStringPKci) \
    F(24, _ZNK6QImage4sizeEv) \
    F(25, _ZNK6QImage5depthEv) \
    F(26, _ZNK6QImage5widthEv) \
    F(27, _ZNK6QImage6formatEv) \
    F(28, _ZNK6QImage6heightEv) \
    F(29, _ZNK6QImage6isNullEv) \
    F(30, _ZNK6QImage6scaledERK5QSizeN2Qt15AspectRatioModeENS3_18TransformationModeE) \
    F(31, _ZNK6QImage8cacheKeyEv) 

    .text
    .p2align 4
    .type lazy_gui_resolve, @function
// Entered with the entry's number on the stack, above the caller's return
// address: rsp is then a multiple of 16.
lazy_gui_resolve:
    .cfi_startproc
    .cfi_def_cfa_offset 16
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    pushq %rdx
    .cfi_adjust_cfa_offset 8
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    pushq %r8
    .cfi_adjust_cfa_offset 8
    pushq %r9
    .cfi_adjust_cfa_offset 8
    pushq %rax
    .cfi_adjust_cfa_offset 8
    subq $136, %rsp
    .cfi_adjust_cfa_offset 136
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 192(%rsp), %rdi
    leaq lazy_gui_names(%rip), %rsi
    movq (%rsi,%rdi,8), %rsi
    leaq lazy_gui_slots(%rip), %rdx
    leaq (%rdx,%rdi,8), %rdx
    call APP_LazyGuiResolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    .cfi_adjust_cfa_offset -136
    popq %rax
    .cfi_adjust_cfa_offset -8
    popq %r9
    .cfi_adjust_cfa_offset -8
    popq %r8
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    popq %rdx
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdi
    .cfi_adjust_cfa_offset -8
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    jmp *%r11
    .cfi_endproc
    .size lazy_gui_resolve, .-lazy_gui_resolve

#define ENTRY(Number, Name) \
    .globl Name; \
    .hidden Name; \
    .type Name, @function; \
    .p2align 4; \
Name: \
    jmp *(lazy_gui_slots + 8 * Number)(%rip); \
lazy_gui_first_##Number: \
    pushq $Number; \
    jmp lazy_gui_resolve; \
    .size Name, .-Name;
    LAZY_GUI_FUNCTIONS(ENTRY)

    .data
    .p2align 3
lazy_gui_slots:
#define SLOT(Number, Name) .quad lazy_gui_first_##Number;
    LAZY_GUI_FUNCTIONS(SLOT)

    .section .data.rel.ro,"aw"
    .p2align 3
lazy_gui_names:
#define NAME_POINTER(Number, Name) .quad lazy_gui_name_##Number;
    LAZY_GUI_FUNCTIONS(NAME_POINTER)

    .section .rodata.str1.1,"aMS",@progbits,1
#define NAME(Number, Name) lazy_gui_name_##Number: .asciz #Name;
    LAZY_GUI_FUNCTIONS(NAME)

#endif

    .section .note.GNU-stack,"",@progbits
