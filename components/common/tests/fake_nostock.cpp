// A library that is registered for the stock pages but exports no frame.
extern "C" __attribute__((visibility("default"))) int not_a_frame()
{
    return 0;
}
