// A server library with a call to a function no library defines, as a library built against a
// platform it is not run with would have. Its registration entry itself succeeds: only binding
// every reference at load time tells that the library could not make that call.
extern "C" int platform_test_function_defined_nowhere();

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) int platform_test_reaches_the_missing_function()
{
    return platform_test_function_defined_nowhere();
}
