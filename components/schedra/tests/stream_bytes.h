#pragma once
// Expected byte images of records that hold other objects' records: an object's own stream form
// (what its IPersistStreamInit::Save writes) and appending one image to another.
#include <common/testing/mem_stream.h>
#include <platform/com/com_ptr.h>

#include <gtest/gtest.h>

namespace schedra_test {

inline common::testing::Bytes saved_form(IUnknown* object)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (object) object->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    auto out = common::testing::MemStream::make();
    EXPECT_TRUE(persist && persist->Save(out.get(), FALSE) == S_OK);
    return out->data();
}

inline void append(common::testing::Bytes& b, const common::testing::Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

}  // namespace schedra_test
