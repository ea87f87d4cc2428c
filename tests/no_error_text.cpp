// Preloaded into the program, stands in for a C library that has no text
// for a reason, as glibc has none for a reason it does not know when it
// cannot allocate one.
extern "C" char* strerror(int /*reason*/) noexcept
{
    return nullptr;
}
