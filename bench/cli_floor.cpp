// Floor for the command-line benchmark: prints the bytes that
// "vantorel-cli 11059200" prints, and nothing else.
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {
const char kListing[] = R"(*
* Filename Serinit.ASM
* Set up the serial port: serinit(speed)
*
serinit      MOV     R0,#-5
             LCALL   ?auto0
             MOV     ?R3,[R0]
             INC     R0
             MOV     ?R4,[R0]
             MOV     A,#28800
             MOV     B,#=28800
             LCALL   ?div
             LCALL   ?neg
             MOV     TMOD,#%00100000
             MOV     TH1,A
             MOV     TL1,A
             MOV     TCON,#%01001001
             MOV     SCON,#%01010010
             RET
)";
}

int main() {
#ifdef _WIN32
    // Bytes as they are, as vantorel-cli writes them: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fwrite(kListing, 1, sizeof kListing - 1, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
