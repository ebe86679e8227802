// A shared library for the loader's tests.
extern "C" __attribute__((visibility("default"))) int dnmcTestAnswer() {
    return 42;
}
