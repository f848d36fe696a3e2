#include "ui/JpegErrors.h"

namespace {

void JpegErrorExit(j_common_ptr Info)
{
    auto* manager = reinterpret_cast<TJpegErrorManager*>(Info->err);
    (*Info->err->format_message)(Info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Warnings (a truncated file, for instance) would go to stderr; decoding goes
// on as far as it can and encoding has none worth showing, so they are dropped.
void JpegOutputMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* InstallJpegErrors(TJpegErrorManager* Errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&Errors->Public);
    manager->error_exit = JpegErrorExit;
    manager->output_message = JpegOutputMessage;
    Errors->Message[0] = '\0';
    return manager;
}
