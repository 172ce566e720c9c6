#!/bin/sh
# Exits 0 when this machine's kernel runs 32-bit (i386) Linux programs, which
# wine32 needs; some kernels run none ("Exec format error"), and then the x86
# builds run in the emulated guest of scripts/x86vm/ instead.
# The probe is a 96-byte static i386 program (ELF header, one program header,
# then "mov eax,1; mov ebx,42; int 0x80": exit(42)), so it needs no 32-bit
# libraries and no compiler: only the kernel decides.
# Written into build/ (where the project runs its programs anyway) rather than
# /tmp, which may be mounted noexec and would then answer "no" for another reason.
dir="$(cd "$(dirname "$0")/.." && pwd)/build"
mkdir -p "$dir" && probe=$(mktemp "$dir/i386-probe.XXXXXX") || exit 1
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
rc=$?
rm -f "$probe"
[ "$rc" -eq 42 ]
