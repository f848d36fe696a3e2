#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return. It
// jumps back into the stage that called the library; every stage holds
// nothing but plain pointers across the jump, so no C++ object is skipped.
struct TJpegErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Points `Errors->Public` at the handlers below and returns it for the
// compress or decompress structure's `err`.
jpeg_error_mgr* InstallJpegErrors(TJpegErrorManager* Errors);
